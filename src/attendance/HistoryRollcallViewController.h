#pragma once
// The roll-call history of one class on the class server, one section a month
// (newest first), four flags a row. A teacher sees the whole class's roll calls
// ("历史点名") and opens who came by a tap on a flag; a parent sees the own child's
// (the title is the child's name) and the flags do not react. Pull-down loads the
// first page again; pull-up adds the next page's roll calls to their months.
//
// Made with a class's chat group by the roll call's history button and by the tab
// bar's "选择学员". Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "attendance/ADTCommentMonthInfo.h"
#include "attendance/HistoryTableViewCell.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class HistoryRollcallViewController : public SpeRefreshAndLoadViewController, public HistoryTableViewCellDelegate {
 public:
  static constexpr const char* kTeacherTitle = "历史点名";
  static constexpr const char* kNoRecord = "无此学员记录";
  static constexpr const char* kFailed = "获取点名记录失败";
  static constexpr int kPageSize = 6;
  static constexpr double kReloadDelay = 1.0;

  // initWith: the class's group (for a parent, with the child).
  explicit HistoryRollcallViewController(ADTIMGroup group);

  void viewDidLoad() override;

  // --- Loading ------------------------------------------------------------------------------------
  // Pull-down: page 1 again, replacing the sections; pull-up: the next page.
  void requestData(bool refresh) override;
  // A flag's tap (teachers): the detail of that roll call, shown by the review.
  void OnCheckAllInfo(const kit::IndexPath& path) override;

  // --- Table --------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  const ADTIMGroup& group() const { return m_group; }
  // Another class (for a parent, with the child) for the loads from now on; the
  // title follows it.
  void setGroup(ADTIMGroup group);
  // The page the sections reach (0 before the first answer).
  int page() const { return m_page; }

  std::vector<ADTCommentMonthInfo> m_arrHistoryData;
  ADTIMGroup m_group;

 private:
  void didReceiveHistory(const kit::Json& answer, bool refresh, int page);
  void reloadLater();
  void showTitle();

  int m_page = 0;
};

}  // namespace hl
