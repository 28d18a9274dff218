#pragma once
// The base of a paged list whose screen is its list's scroll delegate:
// releasing a drag pulled down to 52 points above the top asks for a refresh
// (even while a page is loading); releasing at the bottom asks for the next
// page unless one is loading. The subclass fetches in refresh / loadMore and
// calls stopLoading when the page has arrived.
//
// Owned by its container. Main thread only.
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/ScrollView.h"

namespace hl {

class PushMoreViewController : public BaseViewController {
 public:
  // How far above the top a drag must be released to refresh.
  static constexpr double kRefreshPull = 52;

  PushMoreViewController() = default;
  // initWithNibName:bundle: (no interface files here: both are ignored).
  PushMoreViewController(const std::string &nibName, const std::string &bundle);

  void scrollViewDidEndDragging(kit::ScrollView &scrollView, bool willDecelerate) override;
  // Hooks for the subclass; nothing in the base.
  virtual void refresh(kit::ScrollView &scrollView) { (void)scrollView; }
  virtual void loadMore(kit::ScrollView &scrollView) { (void)scrollView; }
  // The page has arrived.
  void stopLoading() { isLoading = false; }

  bool isLoading = false;
};

}  // namespace hl
