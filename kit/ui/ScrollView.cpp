#include "kit/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/RunLoop.h"

namespace kit {

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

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
  return {std::max(min.x, m_contentSize.width + m_contentInset.right - size.width),
          std::max(min.y, m_contentSize.height + m_contentInset.bottom - size.height)};
}

Point ScrollView::clamp(Point offset) const {
  Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::moveTo(Point offset) {
  if (offset == contentOffset()) return;
  setBounds(Rect(offset, bounds().size));
  setNeedsLayout();
  contentOffsetDidChange();
  notifyObservers();
  if (auto d = m_delegate.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  auto keep = shared_from_this();
  moveTo(offset);
  if (!animated) return;
  std::weak_ptr<View> weak = weak_from_this();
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
  if (page.width > 0) target.x = std::round(target.x / page.width) * page.width;
  if (page.height > 0) target.y = std::round(target.y / page.height) * page.height;
  return clamp(target);
}

bool ScrollView::drag(Point distance, int steps) {
  if (!m_scrollEnabled || !isVisibleOnScreen()) return false;
  auto keep = shared_from_this();
  steps = std::max(1, steps);
  m_dragging = true;
  if (auto d = m_delegate.lock()) d->scrollViewWillBeginDragging(*this);
  Point start = contentOffset();
  // The content scrolls along an axis only when it is larger than the view (or is
  // asked to bounce anyway).
  Size size = bounds().size;
  bool vertical = m_contentSize.height + m_contentInset.top + m_contentInset.bottom > size.height ||
                  m_alwaysBounceVertical;
  bool horizontal = m_contentSize.width + m_contentInset.left + m_contentInset.right > size.width ||
                    m_alwaysBounceHorizontal;
  Point reached = start;  // where the finger took the content, edges or not
  for (int i = 1; i <= steps; ++i) {
    reached = {start.x - (horizontal ? distance.x * i / steps : 0), start.y - (vertical ? distance.y * i / steps : 0)};
    moveTo(m_bounces ? reached : clamp(reached));
  }
  m_dragging = false;
  Point target = settleTarget(reached);
  bool decelerate = target != contentOffset();
  if (auto d = m_delegate.lock()) d->scrollViewDidEndDragging(*this, decelerate);
  if (decelerate) {
    m_decelerating = true;
    if (auto d = m_delegate.lock()) d->scrollViewWillBeginDecelerating(*this);
    moveTo(target);
    m_decelerating = false;
    if (auto d = m_delegate.lock()) d->scrollViewDidEndDecelerating(*this);
  }
  return true;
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
  for (auto& [id, observer] : observers) {
    bool stillThere =
        std::any_of(m_observers.begin(), m_observers.end(), [id = id](const auto& e) { return e.first == id; });
    if (stillThere) observer(*this);
  }
}

}  // namespace kit
