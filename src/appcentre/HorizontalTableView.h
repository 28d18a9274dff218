#pragma once
// A horizontally scrolling strip of equal-width columns, a table turned on its side:
// the delegate says how many columns there are, how wide one is and which view shows
// a column. Only the columns from two before the left edge to the end of the visible
// window exist as views, laid side by side in an inner scroll view; columns that
// scroll away are dropped, and up to three dropped views wait in a pool for reuse.
// The strip can fade its left and right edges into its background colour.
//
// The delegate is not retained. A column width of 0 (no delegate, or one that
// answers 0) lays out no columns. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace hl {

class HorizontalTableView;

class HorizontalTableViewDelegate {
 public:
  virtual ~HorizontalTableViewDelegate() = default;
  virtual std::size_t numberOfColumnsForTableView(HorizontalTableView& strip) = 0;
  virtual std::shared_ptr<kit::View> viewForIndex(HorizontalTableView& strip, std::size_t index) = 0;
  virtual double columnWidthForTableView(HorizontalTableView& strip) = 0;
  // Scrolling has come to rest.
  virtual void scrollDidEnd(kit::ScrollView& scrollView) { (void)scrollView; }
  // `willDecelerate` is "1" when the strip glides on, else "0".
  virtual void scrollDidEndDragging(kit::ScrollView& scrollView, const std::string& willDecelerate) {
    (void)scrollView;
    (void)willDecelerate;
  }
  // `currentIndex` is the left-edge column plus 1, in decimal.
  virtual void currentPageIndexDidChange(kit::ScrollView& scrollView, const std::string& currentIndex) {
    (void)scrollView;
    (void)currentIndex;
  }
};

class HorizontalTableView : public kit::View {
 public:
  static constexpr double kFadeWidth = 30;
  static constexpr std::size_t kPoolCapacity = 3;

  HorizontalTableView();
  explicit HorizontalTableView(const kit::Rect& frame);
  // `backGroundColor` is the colour the edge fades blend into.
  HorizontalTableView(const kit::Rect& frame, const kit::Color& backGroundColor);
  ~HorizontalTableView() override;

  // Forgets every column and lays the strip out again.
  void refreshData();
  // The last pooled column view, taken out of the pool; null when the pool is empty.
  std::shared_ptr<kit::View> dequeueColumnView();

  std::size_t currentPageIndex() const { return m_currentPageIndex; }
  std::size_t currentPhysicalPageIndex() const { return m_currentPhysicalPageIndex; }
  std::size_t initialPageIndex() const { return m_initialPageIndex; }
  void setInitialPageIndex(std::size_t index) { m_initialPageIndex = index; }
  std::weak_ptr<HorizontalTableViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<HorizontalTableViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // One entry per column: its view once loaded, null otherwise.
  const std::vector<std::shared_ptr<kit::View>>& pageViews() const { return m_pageViews; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return m_scrollView; }
  const std::vector<std::shared_ptr<kit::View>>& columnPool() const { return m_columnPool; }
  const std::shared_ptr<kit::View>& leftFadeView() const { return m_leftFadeView; }
  const std::shared_ptr<kit::View>& rightFadeView() const { return m_rightFadeView; }
  int visibleColumnCount() const { return m_visibleColumnCount; }

  // The left-edge column read from the scroll position (a negative offset is 0), or
  // scrolled to (at index × the scroll view's width).
  std::size_t physicalPageIndex();
  void setPhysicalPageIndex(std::size_t index);

  // The application-centre look: no fades, a horizontal scroll indicator and bounce
  // at both ends.
  void adjustForInternalApp();

  // Rotation hooks for a screen that forwards rotation.
  static bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation orientation);
  void didRotateFromInterfaceOrientation(kit::InterfaceOrientation fromOrientation);

  void layoutSubviews() override;

 private:
  // The inner scroll view's delegate, forwarding to the strip.
  class ScrollForwarder : public kit::ScrollViewDelegate {
   public:
    explicit ScrollForwarder(HorizontalTableView& strip) : m_strip(strip) {}
    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

   private:
    HorizontalTableView& m_strip;
  };

  void prepare();
  void addFade(std::shared_ptr<kit::View>& fade, const kit::Rect& frame, bool opaqueOnLeft,
               unsigned autoresizingMask);
  double columnWidth();
  std::size_t columnCount() const { return m_pageViews.size(); }
  void layoutPages();
  void layoutLoadingWindow();
  std::shared_ptr<kit::View> loadColumn(std::size_t index);
  void placeColumn(std::size_t index);
  void dropColumn(std::size_t index);
  void didScroll();

  std::vector<std::shared_ptr<kit::View>> m_pageViews;
  std::shared_ptr<kit::ScrollView> m_scrollView;
  std::shared_ptr<ScrollForwarder> m_scrollForwarder;
  std::size_t m_currentPageIndex = 0;
  std::size_t m_currentPhysicalPageIndex = 0;
  int m_visibleColumnCount = 0;
  std::optional<double> m_columnWidth;
  std::vector<std::shared_ptr<kit::View>> m_columnPool;
  bool m_first = true;
  std::shared_ptr<kit::View> m_leftFadeView;
  std::shared_ptr<kit::View> m_rightFadeView;
  std::optional<kit::Color> m_bgColor;
  std::weak_ptr<HorizontalTableViewDelegate> m_delegate;
  std::size_t m_initialPageIndex = 0;
};

}  // namespace hl
