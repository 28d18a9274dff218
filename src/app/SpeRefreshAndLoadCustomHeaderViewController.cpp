/*
 * Feeds the three public initialisers into the base's shared constructor with the CustomHeader
 * list kind, so the frame arithmetic and the refresh hook stay in the base and the list's class is
 * what differs. The typed accessor and the reload below both rely on that kind.
 */
#include "app/SpeRefreshAndLoadCustomHeaderViewController.h"

namespace hl {

// The style goes through unchanged on old systems too, unlike the base's usual initialiser, which
// falls back to Plain there.
SpeRefreshAndLoadCustomHeaderViewController::SpeRefreshAndLoadCustomHeaderViewController(
    kit::TableViewStyle initWithStyle, bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar)
    : SpeRefreshAndLoadViewController(ListKind::CustomHeader, initWithStyle, withIsNeedPullDown,
                                      withIsNeedPullUpLoadMore, withIsNeedBottobBar, -1, true) {}

SpeRefreshAndLoadCustomHeaderViewController::SpeRefreshAndLoadCustomHeaderViewController(
    kit::TableViewStyle initWithStyle, bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
    long withIsCustomNavigatiionHeight)
    : SpeRefreshAndLoadViewController(ListKind::CustomHeader, initWithStyle, withIsNeedPullDown,
                                      withIsNeedPullUpLoadMore, withIsNeedBottobBar, withIsCustomNavigatiionHeight,
                                      true) {}

SpeRefreshAndLoadCustomHeaderViewController::SpeRefreshAndLoadCustomHeaderViewController(
    NoNeedAutoRefresh, kit::TableViewStyle initNoNeedAutoRefreshWithStyle, bool withIsNeedPullDown,
    bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar)
    : SpeRefreshAndLoadViewController(ListKind::CustomHeader, initNoNeedAutoRefreshWithStyle, withIsNeedPullDown,
                                      withIsNeedPullUpLoadMore, withIsNeedBottobBar, -1, false) {}

std::shared_ptr<SpeCustomHeaderTableView> SpeRefreshAndLoadCustomHeaderViewController::customTableView() const {
  // The unchecked cast holds because all three constructors pass ListKind::CustomHeader, for which
  // the base makes this class.
  return std::static_pointer_cast<SpeCustomHeaderTableView>(tableView());
}

void SpeRefreshAndLoadCustomHeaderViewController::reloadDeals() {
  auto list = customTableView();
  // The base version looks at _header, which is null here, so without this override the custom
  // header would go on refreshing.
  if (const auto& header = list->customHeader()) header->endRefreshing();
  if (const auto& footer = list->_footer()) footer->endRefreshing();
  list->reloadData();
}

}  // namespace hl
