/*
 * Keeps the scroll position as the origin of the view's bounds; the moves made here all go through
 * moveTo, which tells the subclass hook, then the observers, then the delegate. Code enters by
 * setContentOffset, scrollRectToVisible or scrollToTop. A finger enters by beginDragging,
 * dragContent and endDragging, in that order, and drag runs the three in one call. They share
 * m_dragStart and m_dragReached, and the settling after a drag is a single jump, not a series of
 * frames.
 */
#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/RunLoop.h"

namespace kit {

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

// The offset stays where it was even if the content shrank. Observers are told even when the size
// is the same.
void ScrollView::setContentSize(Size size) {
  m_contentSize = size;
  setNeedsLayout();
  notifyObservers();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
  m_contentInset = insets;
  setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  Size size = bounds().size;
  // Never below the minimum, as std::clamp requires: content 500 high in a 568-point view without
  // insets gives max(0, -68) = 0, so it rests only at 0.
  return {std::max(min.x, m_contentSize.width + m_contentInset.right - size.width),
          std::max(min.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

Point ScrollView::clamp(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::moveTo(Point offset) {
  // An unchanged offset is reported to nobody.
  if (offset == contentOffset()) return;
  setBounds(Rect(offset, bounds().size));
  setNeedsLayout();
  contentOffsetDidChange();
  notifyObservers();
  if (auto d = m_delegate.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // A callback may drop the last outside reference to the view; this one holds it until the method
  // returns.
  auto keep = shared_from_this();
  moveTo(offset);
  if (!animated) return;
  std::weak_ptr<View> weak = weak_from_this();
  // The offset has already jumped; only the end of the animation is reported later, even when
  // nothing moved. The weak pointer lets the view die in the meantime.
  RunLoop::main().after(kScrollAnimationDuration, [weak] {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
      if (auto d = self->m_delegate.lock()) d->scrollViewDidEndScrollingAnimation(*self);
  });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Point offset = contentOffset();
  Size size = bounds().size;
  if (rect.minY() < offset.y) {
    offset.y = rect.minY();
  } else if (rect.maxY() > offset.y + size.height) {
    // With 568 points showing from 0, a rect from 600 to 640 scrolls to 72. One from 100 to 900 is
    // too tall to fit, so its top wins: min(100, 332) = 100.
    offset.y = std::min(rect.minY(), rect.maxY() - size.height);
  }
  if (rect.minX() < offset.x) {
    offset.x = rect.minX();
  } else if (rect.maxX() > offset.x + size.width) {
    offset.x = std::min(rect.minX(), rect.maxX() - size.width);
  }
  setContentOffset(clamp(offset), animated);
}

Point ScrollView::settleTarget(Point offset) const {
  if (!m_pagingEnabled) return clamp(offset);
  // The page is chosen from where the finger left the content, before the edges
  // hold it: content that is not a whole number of pages wide has a last page that
  // ends at the content's edge (less than a page after the one before), and a drag
  // past half a page must still reach it.
  Point target = offset;
  Size page = bounds().size;
  // With pages 320 wide and content 800 wide (no insets), a reach of 490 rounds to 640 and is
  // clamped to 480, while 470 goes back to 320. The test avoids a division by zero.
  if (page.width > 0) target.x = std::round(target.x / page.width) * page.width;
  if (page.height > 0) target.y = std::round(target.y / page.height) * page.height;
  return clamp(target);
}

bool ScrollView::scrollsHorizontally() const {
  return m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width() ||
         m_alwaysBounceHorizontal;
}

bool ScrollView::scrollsVertically() const {
  return m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height() ||
         m_alwaysBounceVertical;
}

bool ScrollView::drag(Point distance, int steps) {
  if (!isVisibleOnScreen()) return false;
  auto keep = shared_from_this();
  if (!beginDragging()) return false;
  steps = std::max(1, steps);
  // Each step passes the whole movement so far, not an increment: 100 points in 4 steps are sent
  // as 25, 50, 75, 100.
  for (int i = 1; i <= steps; ++i) dragContent({distance.x * i / steps, distance.y * i / steps});
  endDragging();
  return true;
}

bool ScrollView::beginDragging() {
  if (!m_scrollEnabled) return false;
  auto keep = shared_from_this();
  m_dragging = true;
  m_dragStart = contentOffset();
  // Lets a drag that ends without a move settle from where it began.
  m_dragReached = m_dragStart;
  if (auto d = m_delegate.lock()) d->scrollViewWillBeginDragging(*this);
  return true;
}

void ScrollView::dragContent(Point translation) {
  if (!m_dragging) return;
  auto keep = shared_from_this();
  // The content moves along an axis only where it scrolls; a finger moving down
  // pulls the content down (the offset decreases).
  m_dragReached = {m_dragStart.x - (scrollsHorizontally() ? translation.x : 0),
                   m_dragStart.y - (scrollsVertically() ? translation.y : 0)};
  // Without bounces only the shown offset is clamped; m_dragReached keeps the finger's full reach
  // for settleTarget.
  moveTo(m_bounces ? m_dragReached : clamp(m_dragReached));
}

void ScrollView::endDragging() {
  if (!m_dragging) return;
  auto keep = shared_from_this();
  // Cleared before the delegate is told, so isDragging() is already false in did-end-dragging.
  m_dragging = false;
  Point target = settleTarget(m_dragReached);
  bool decelerate = target != contentOffset();
  if (auto d = m_delegate.lock()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) {
    m_decelerating = true;
    // The delegate is locked again for each call because the one before may have replaced or
    // released it.
    if (auto d = m_delegate.lock()) d->scrollViewWillBeginDecelerating(*this);
    moveTo(target);
    m_decelerating = false;
    if (auto d = m_delegate.lock()) d->scrollViewDidEndDecelerating(*this);
  }
}

void ScrollView::scrollToTop() {
  if (!m_scrollsToTop) return;
  auto d = m_delegate.lock();
  if (d && !d->scrollViewShouldScrollToTop(*this)) return;
  moveTo({contentOffset().x, minimumContentOffset().y});
  if (auto del = m_delegate.lock()) del->scrollViewDidScrollToTop(*this);
}

std::uint64_t ScrollView::addChangeObserver(ChangeObserver observer) {
  std::uint64_t id = m_nextObserverId++;
  m_observers.emplace_back(id, std::move(observer));
  return id;
}

void ScrollView::removeChangeObserver(std::uint64_t id) {
  std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void ScrollView::notifyObservers() {
  if (m_observers.empty()) return;
  // An observer may remove itself (or others) while being told.
  auto observers = m_observers;
  // The loop runs over the copy, so an observer added during this round is first told in the next;
  // the lookup skips one removed meanwhile.
  for (auto& [id, observer] : observers) {
    bool stillThere =
        std::any_of(m_observers.begin(), m_observers.end(), [id = id](const auto& e) { return e.first == id; });
    if (stillThere) observer(*this);
  }
}

}  // namespace kit
