#pragma once
// "请假管理": a teacher's leave requests, one card each, with "全部同意" above them.
// The platform has no command that lists or approves requests, so the list stays
// empty under the base's "无数据" notice, paging only counts pages (and ends the
// refresh controls), and the approval buttons hand the request ids they have to the
// approval delegate, sending nothing.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "attendance/LeaveManageModel.h"
#include "attendance/LeaveManageTableViewCell.h"

namespace hl {

// Where an approval would go: the ids of the requests to approve.
class LeaveApprovalDelegate {
 public:
  virtual ~LeaveApprovalDelegate() = default;
  virtual void approveLeaves(const std::vector<std::string>& applyIds) = 0;
};

class LeaveManageViewController : public SpeRefreshAndLoadViewController, public LeaveManageTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "请假管理";
  static constexpr const char* kAllAgree = "全部同意";
  static constexpr const char* kAllAgreeHint = "点击同意所有请假申请";

  LeaveManageViewController();

  void viewDidLoad() override;
  // Refresh: page 1; load more: the next page. Nothing is fetched.
  void requestData(bool refresh) override;
  void allAgreeBtnClick(kit::Button& sender);
  void LeaveManageBtnClickDelegate(const LeaveManageModel& model) override;

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  int page = 0;
  std::vector<LeaveManageModel> leaveArr;
  std::shared_ptr<kit::Button> allAgreeBtn;
  std::shared_ptr<kit::Label> wordLbl;
  std::weak_ptr<LeaveApprovalDelegate> approvalDelegate;
};

}  // namespace hl
