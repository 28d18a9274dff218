#pragma once
// The applications to one class group on the class server ("班级信息"): one row per
// application (the class and the applicant); a tapped row asks "处理班级申请" and
// "同意" or "拒绝" sends the decision, after which the list is fetched again.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

// One application row: the class's name and the applicant's name.
class NewMsgtTableViewCell : public kit::TableViewCell {
 public:
  explicit NewMsgtTableViewCell(std::string reuseIdentifier);
  void setCellData(const kit::Json& application);

  const std::shared_ptr<kit::Label>& m_descLab() const { return m_desc; }
  const std::shared_ptr<kit::Label>& m_nameLab() const { return m_name; }

 private:
  std::shared_ptr<kit::Label> m_desc;
  std::shared_ptr<kit::Label> m_name;
};

class ClassNewMsgViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "班级信息";
  static constexpr const char* kAlertTitle = "处理班级申请";
  static constexpr const char* kNoneTip = "无审核消息";
  static constexpr const char* kLoadFailedTip = "请求失败";
  static constexpr const char* kDoneTip = "审批成功";
  static constexpr const char* kDealFailedTip = "审批失败";
  static constexpr double kRowHeight = 60;

  // initWithClassData:
  explicit ClassNewMsgViewController(ADTIMGroup group);

  void viewDidLoad() override;
  void requestData(bool isRefresh) override;
  // The alert's choice for the row: 1 "同意", 2 "拒绝", anything else nothing.
  void alertViewClickedButtonAtIndex(std::size_t row, int buttonIndex);

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  const ADTIMGroup& m_group() const { return m_classGroup; }
  const kit::Json& m_arrMsg() const { return m_applications; }

 private:
  void showTip(const std::string& text);

  ADTIMGroup m_classGroup;
  kit::Json m_applications = kit::Json::array();
};

// A row of one application with the applicant's picture, name, reason and "处理".
// No list shows it yet.
class ApproveTableViewCell : public kit::TableViewCell {
 public:
  explicit ApproveTableViewCell(std::string reuseIdentifier);
  void setCurrentData(const kit::Json& application);

  const std::shared_ptr<kit::View>& picture() const { return m_picture; }
  const std::shared_ptr<kit::Label>& userName() const { return m_userName; }
  const std::shared_ptr<kit::Label>& applyReason() const { return m_reason; }
  const std::shared_ptr<kit::Label>& dealLabel() const { return m_deal; }
  const std::string& pictureAddress() const { return m_pictureAddress; }

 private:
  std::shared_ptr<kit::View> m_picture;
  std::shared_ptr<kit::Label> m_userName;
  std::shared_ptr<kit::Label> m_reason;
  std::shared_ptr<kit::Label> m_deal;
  std::string m_pictureAddress;
};

}  // namespace hl
