#pragma once
// The list-screen base on the list whose refresh header shows nothing (the message
// centre tabs): the same initialisers and frames, its list is a
// SpeCustomHeaderTableView with no _header, so nothing refreshes by itself and the
// screens fetch when they appear. Owned by its container; main thread only.
#include "app/SpeRefreshAndLoadViewController.h"
#include "ui/SpeCustomHeaderTableView.h"

namespace hl {

class SpeRefreshAndLoadCustomHeaderViewController : public SpeRefreshAndLoadViewController {
 public:
  SpeRefreshAndLoadCustomHeaderViewController(kit::TableViewStyle initWithStyle, bool withIsNeedPullDown,
                                              bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar);
  SpeRefreshAndLoadCustomHeaderViewController(kit::TableViewStyle initWithStyle, bool withIsNeedPullDown,
                                              bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
                                              long withIsCustomNavigatiionHeight);
  SpeRefreshAndLoadCustomHeaderViewController(NoNeedAutoRefresh, kit::TableViewStyle initNoNeedAutoRefreshWithStyle,
                                              bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore,
                                              bool withIsNeedBottobBar);

  // The list as what it is.
  std::shared_ptr<SpeCustomHeaderTableView> customTableView() const;

  // Ends the custom header's and the footer's refreshing and reloads the list.
  void reloadDeals() override;
};

}  // namespace hl
