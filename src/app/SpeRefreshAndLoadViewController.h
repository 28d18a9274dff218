#pragma once
// The base of the list screens: a full-width list below the bar whose pull-down
// refresh header and pull-up load-more footer both lead to one hook, requestData
// (true: the first page, false: the next page). The first refresh starts by itself on
// the next turn of the run loop unless the screen was made without it. A screen ends
// both refresh animations with reloadDeals when its data has arrived, and may show the
// empty-list tip. Page numbers and sizes are the screen's own.
//
// The screen is its list's refresh delegate. Owned by its container; main thread only.
#include <memory>

#include "app/TabbarBaseViewController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"
#include "ui/EmptyTipView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

class SpeRefreshAndLoadViewController : public TabbarBaseViewController, public kit::RefreshViewDelegate {
 public:
  // Selects the initialiser without the automatic first refresh.
  struct NoNeedAutoRefresh {};
  static constexpr NoNeedAutoRefresh initNoNeedAutoRefresh{};

  // --- Creation ----------------------------------------------------------------------------------
  // The usual screen: the list from the bar down, automatic first refresh.
  SpeRefreshAndLoadViewController(kit::TableViewStyle initWithStyle, bool withIsNeedPullDown,
                                  bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar);
  // A taller or shorter header: the list starts at `withIsCustomNavigatiionHeight`.
  SpeRefreshAndLoadViewController(kit::TableViewStyle initWithStyle, bool withIsNeedPullDown,
                                  bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar,
                                  long withIsCustomNavigatiionHeight);
  // The usual screen without the automatic first refresh.
  SpeRefreshAndLoadViewController(NoNeedAutoRefresh, kit::TableViewStyle initNoNeedAutoRefreshWithStyle,
                                  bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore, bool withIsNeedBottobBar);

  void viewDidLoad() override;

  // --- The hook and the refresh controls ----------------------------------------------------------
  // The fetch of every list screen: true for the first page, false for the next.
  virtual void requestData(bool firstPage) { (void)firstPage; }
  // Called by the refresh controls: the standard pull-down header (exactly that
  // class) asks for the first page after removing the empty tip; every other control
  // asks for the next page.
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  // The list's header asks for the first page; nothing calls it.
  virtual void refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView);
  // Ends both refresh animations and reloads the list.
  virtual void reloadDeals();

  // --- Empty tip -----------------------------------------------------------------------------------
  // Makes the tip (once) over the list's whole height with the separators off; the
  // screen places it.
  void showEmptyView();
  void removeEmptyView();

  const std::shared_ptr<SpeCommonTableView>& tableView() const { return m_tableView; }
  std::shared_ptr<EmptyTipView> m_emptyTipView;
  bool m_isNeedAutoReload = true;

 protected:
  enum class ListKind { Common, CustomHeader };
  // For the custom-header base: the same frames on the other list.
  SpeRefreshAndLoadViewController(ListKind kind, kit::TableViewStyle style, bool pullDown, bool pullUp, bool bottomBar,
                                  long customTop, bool autoReload);

 private:
  void makeList(ListKind kind, kit::TableViewStyle style, bool pullDown, bool pullUp, bool bottomBar, double top);

  std::shared_ptr<SpeCommonTableView> m_tableView;
};

}  // namespace hl
