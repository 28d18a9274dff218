/*
 * Places the footer under a scroll view's content and adjusts the view's bottom inset and offset
 * to keep it in sight during a refresh. m_addedInset links the two halves: holdOpen records what
 * it added and release takes just that away, so each holdOpen needs its release before the next
 * one.
 */
#include "kit/ui/LoadMoreFooter.h"

#include <algorithm>

#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace kit {
namespace {

// The height the content may fill: the view less its top and bottom insets.
double visibleHeight(const ScrollView& scrollView, double bottomInset) {
  return scrollView.frame().size.height - scrollView.contentInset().top - bottomInset;
}

}  // namespace

LoadMoreFooter::LoadMoreFooter() { statusLabel()->setText(textFor(State::Normal)); }

std::string LoadMoreFooter::textFor(State state) const {
  switch (state) {
    case State::Normal:
      return "上拉加载更多";
    case State::Pulling:
      return "松开加载更多";
    case State::Refreshing:
      return "正在加载…";
  }
  return {};
}

void LoadMoreFooter::placeInScrollView(ScrollView& scrollView) {
  // The inset added by holdOpen is left out here, or under short content the footer would climb by
  // that amount while it is held open.
  const double bottomInset = scrollView.contentInset().bottom - m_addedInset;
  const double y = std::max(scrollView.contentSize().height, visibleHeight(scrollView, bottomInset));
  const Rect wanted(0, y, scrollView.frame().size.width, kHeight);
  if (frame() != wanted) setFrame(wanted);
}

double LoadMoreFooter::revealOffset(const ScrollView& scrollView, double bottomInset) {
  const double overflow = scrollView.contentSize().height - visibleHeight(scrollView, bottomInset);
  // With a view height of 600, a top inset of 64 and no bottom inset, 536 is visible: content of
  // 1000 gives 464 - 64 = 400, while content of 300 fits and gives the resting offset, -64.
  return overflow > 0 ? overflow - scrollView.contentInset().top : -scrollView.contentInset().top;
}

bool LoadMoreFooter::pulledPast(const ScrollView& scrollView) const {
  return scrollView.contentOffset().y >= revealOffset(scrollView, scrollView.contentInset().bottom) + kHeight;
}

void LoadMoreFooter::holdOpen(ScrollView& scrollView) {
  EdgeInsets inset = scrollView.contentInset();
  const double reveal = revealOffset(scrollView, inset.bottom);
  // Content shorter than the view needs the empty space below it added too, so the
  // footer can rest in view.
  const double shortfall = std::max(0.0, visibleHeight(scrollView, inset.bottom) - scrollView.contentSize().height);
  m_addedInset = kHeight + shortfall;
  inset.bottom += m_addedInset;
  scrollView.setContentInset(inset);
  scrollView.setContentOffset(Point{scrollView.contentOffset().x, reveal + kHeight});
}

void LoadMoreFooter::release(ScrollView& scrollView) {
  EdgeInsets inset = scrollView.contentInset();
  inset.bottom = std::max(0.0, inset.bottom - m_addedInset);
  // Cleared before placeInScrollView, which would otherwise subtract an inset that is already
  // gone.
  m_addedInset = 0;
  scrollView.setContentInset(inset);
  const double maxY = scrollView.maximumContentOffset().y;
  if (scrollView.contentOffset().y > maxY) scrollView.setContentOffset(Point{scrollView.contentOffset().x, maxY});
  placeInScrollView(scrollView);
}

}  // namespace kit
