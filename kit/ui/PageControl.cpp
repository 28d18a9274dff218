/*
 * Keeps the current page within the page count and moves it one step per tap, sending ValueChanged
 * only when a tap changes it.
 */
#include "kit/ui/PageControl.h"

#include <algorithm>

namespace kit {

PageControl::PageControl() : PageControl(Rect()) {}

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
  m_pages = std::max(0, pages);
  // Clamps again: going from 5 pages to 3 moves page 4 to 2.
  setCurrentPage(m_current);
}

// With no pages the range shrinks to 0 alone.
void PageControl::setCurrentPage(int page) { m_current = std::clamp(page, 0, std::max(0, m_pages - 1)); }

void PageControl::setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }

bool PageControl::showsDots() const { return !(m_hidesForSinglePage && m_pages <= 1) && m_pages > 0; }

// Three pages give 7 * 3 + 9 * 2 = 39 points.
Size PageControl::sizeForNumberOfPages(int pages) const {
  // 7-point dots 9 points apart.
  return {pages > 0 ? 7.0 * pages + 9.0 * (pages - 1) : 0.0, 37};
}

void PageControl::touchUpInside(const Touch& touch) {
  Point p = touch.locationIn(this);
  int page = p.x < bounds().midX() ? m_current - 1 : m_current + 1;
  // A tap beyond either end sends nothing.
  if (page < 0 || page >= m_pages) return;
  m_current = page;
  sendActions(controlEvent::ValueChanged);
}

}  // namespace kit
