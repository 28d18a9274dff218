#pragma once
// A view whose content is larger than itself: the content offset is its bounds'
// origin. Scrolling in code (setContentOffset) and by the user (drag, which the
// window's input and the test driver send) tell the delegate as the platform did:
// did-scroll on every move, will-begin / did-end dragging around a drag, and
// deceleration when a drag ends past an edge (bouncing back) or between pages.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    (void)willDecelerate;
  }
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
  virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) {
    (void)scrollView;
    return true;
  }
  virtual void scrollViewDidScrollToTop(ScrollView& scrollView) { (void)scrollView; }
};

class ScrollView : public View {
 public:
  // How long an animated scroll takes.
  static constexpr double kScrollAnimationDuration = 0.3;

  ScrollView();
  explicit ScrollView(const Rect& frame);

  // --- Content ------------------------------------------------------------------------
  Size contentSize() const { return m_contentSize; }
  virtual void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Moves the content (not clamped, as on the platform) and tells the delegate.
  void setContentOffset(Point offset, bool animated = false);
  const EdgeInsets& contentInset() const { return m_contentInset; }
  void setContentInset(const EdgeInsets& insets);
  const EdgeInsets& scrollIndicatorInsets() const { return m_indicatorInsets; }
  void setScrollIndicatorInsets(const EdgeInsets& insets) { m_indicatorInsets = insets; }
  // The offsets the content rests between (insets included).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  // Scrolls as little as needed to show `rect` (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  // --- Behaviour ----------------------------------------------------------------------
  bool isScrollEnabled() const { return m_scrollEnabled; }
  void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
  bool isPagingEnabled() const { return m_pagingEnabled; }
  void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
  bool bounces() const { return m_bounces; }
  void setBounces(bool bounces) { m_bounces = bounces; }
  bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
  void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
  bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
  void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
  bool showsVerticalScrollIndicator() const { return m_showsVertical; }
  void setShowsVerticalScrollIndicator(bool shows) { m_showsVertical = shows; }
  bool showsHorizontalScrollIndicator() const { return m_showsHorizontal; }
  void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontal = shows; }
  bool scrollsToTop() const { return m_scrollsToTop; }
  void setScrollsToTop(bool scrolls) { m_scrollsToTop = scrolls; }
  bool isDirectionalLockEnabled() const { return m_directionalLock; }
  void setDirectionalLockEnabled(bool enabled) { m_directionalLock = enabled; }
  double zoomScale() const { return m_zoomScale; }
  void setZoomScale(double scale) { m_zoomScale = scale; }
  double minimumZoomScale() const { return m_minimumZoomScale; }
  void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
  double maximumZoomScale() const { return m_maximumZoomScale; }
  void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }
  bool isDragging() const { return m_dragging; }
  bool isDecelerating() const { return m_decelerating; }

  std::weak_ptr<ScrollViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- The user's finger ------------------------------------------------------------------
  // A drag that moves the content by `distance` (a finger moving down pulls the
  // content down: the offset decreases). With bounces the content follows past its
  // edges and springs back after the finger lifts; without, it stops at them. False
  // when scrolling is off or the view is not on screen.
  bool drag(Point distance, int steps = 1);
  // The same drag a move at a time, as the window's touches make it: begin (the
  // delegate hears will-begin-dragging; false when scrolling is off), then the
  // finger's whole movement since it went down, as often as it moves (did-scroll),
  // then the end (did-end-dragging, and the settling after it).
  bool beginDragging();
  void dragContent(Point translation);
  void endDragging();
  // Whether the content scrolls along an axis: larger than the view there, or asked
  // to bounce anyway.
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  // The status bar tap: back to the top.
  void scrollToTop();

  // --- Observers (controls attached to the content, such as pull-to-refresh) -----------------
  // Called after every change of the content offset (before the delegate hears of it)
  // and of the content size, until removed. Ids are never 0.
  using ChangeObserver = std::function<void(ScrollView& scrollView)>;
  std::uint64_t addChangeObserver(ChangeObserver observer);
  void removeChangeObserver(std::uint64_t id);

 protected:
  // Called after every change of the offset (before the delegate hears of it).
  virtual void contentOffsetDidChange() {}
  // The delegate as the subclass's richer interface (the table's, the text view's).
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return m_delegate.lock(); }

 private:
  void moveTo(Point offset);
  Point clamp(Point offset) const;
  Point settleTarget(Point offset) const;

  Size m_contentSize;
  EdgeInsets m_contentInset;
  EdgeInsets m_indicatorInsets;
  bool m_scrollEnabled = true;
  bool m_pagingEnabled = false;
  bool m_bounces = true;
  bool m_alwaysBounceVertical = false;
  bool m_alwaysBounceHorizontal = false;
  bool m_showsVertical = true;
  bool m_showsHorizontal = true;
  bool m_scrollsToTop = true;
  bool m_directionalLock = false;
  double m_zoomScale = 1;
  double m_minimumZoomScale = 1;
  double m_maximumZoomScale = 1;
  bool m_dragging = false;
  Point m_dragStart;    // the offset where the drag began
  Point m_dragReached;  // where the finger took the content, edges or not
  bool m_decelerating = false;
  std::weak_ptr<ScrollViewDelegate> m_delegate;
  std::vector<std::pair<std::uint64_t, ChangeObserver>> m_observers;
  std::uint64_t m_nextObserverId = 1;

  void notifyObservers();
};

}  // namespace kit
