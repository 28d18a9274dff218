#pragma once
// The review of one day's evaluation, "点评详情", read-only: the four criteria with the
// side chosen, as text and icon. In its one-page mode (the one the evaluation history
// opens) that is all, and it never asks the server. Its two-page mode ("此日表现" /
// "历史表现") adds a contact's evaluation history as the evaluation screen pages it;
// made without a contact, that history asks nothing and stays empty.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMContacter.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

class CheckCommentInfoViewController : public TabbarBaseViewController, public kit::RefreshViewDelegate {
 public:
  static constexpr const char* kTitle = "点评详情";
  static constexpr const char* kRecordTab = "此日表现";
  static constexpr const char* kHistoryTab = "历史表现";

  // --- Creation and loading ---------------------------------------------------------------------
  // initWith:isOnlyShowCurrent:
  CheckCommentInfoViewController(const kit::Json& record, bool isOnlyShowCurrent);
  // initWith:isOnlyShowCurrent:WithContact:
  CheckCommentInfoViewController(const kit::Json& record, bool isOnlyShowCurrent, ADTIMContacter contact);

  void viewDidLoad() override;
  void initView() override;
  void reloadData();

  // --- Two-page mode ---------------------------------------------------------------------------
  void switchClicked(kit::Button& tab);
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  void requestData(bool refresh);

  // --- Lists -------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State -------------------------------------------------------------------------------------
  kit::Json m_commentDic;  // the record shown
  bool m_isShowCurrentData = true;
  bool m_isToday = true;
  int m_index0fMonth = 1;
  kit::Json m_arrHistory = kit::Json::array();
  const std::optional<ADTIMContacter>& m_child() const { return m_contact; }

  const std::shared_ptr<kit::ScrollView>& m_scroller() const { return m_pager; }
  const std::shared_ptr<kit::TableView>& m_todayTableView() const { return m_today; }
  const std::shared_ptr<SpeCommonTableView>& m_historyTableView() const { return m_history; }
  const std::shared_ptr<kit::Button>& leftBtn() const { return m_left; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_right; }

 private:
  void reloadDataLater();

  std::optional<ADTIMContacter> m_contact;
  std::shared_ptr<kit::ScrollView> m_pager;
  std::shared_ptr<kit::TableView> m_today;
  std::shared_ptr<SpeCommonTableView> m_history;
  std::shared_ptr<kit::Button> m_left;
  std::shared_ptr<kit::Button> m_right;
};

}  // namespace hl
