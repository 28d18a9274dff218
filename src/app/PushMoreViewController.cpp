/*
 * Turns the end of a drag into a refresh or a next-page request, with isLoading holding back
 * further next-page requests until the subclass calls stopLoading.
 */
#include "app/PushMoreViewController.h"

namespace hl {

PushMoreViewController::PushMoreViewController(const std::string &nibName, const std::string &bundle) {
  (void)nibName;
  (void)bundle;
}

void PushMoreViewController::scrollViewDidEndDragging(kit::ScrollView &scrollView, bool willDecelerate) {
  (void)willDecelerate;
  const double offset = scrollView.contentOffset().y;
  // Tested first, so a strong pull refreshes even in a short list: content 300 in a frame of 600
  // puts the bottom threshold below at -300.
  if (offset <= -kRefreshPull) {
    isLoading = true;
    refresh(scrollView);
  } else if (offset >= scrollView.contentSize().height - scrollView.frame().height() && !isLoading) {
    isLoading = true;
    loadMore(scrollView);
  }
}

}  // namespace hl
