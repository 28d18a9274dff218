#pragma once
// The applications waiting for approval ("待审核列表"): of one class (class
// management), or of every class the user manages (the "data2" list of the friend
// approvals). "接受" accepts one and the list is fetched anew.
//
// The one-class list comes in pages of ten: a pull-down asks the first page, a
// pull-up the page after the last application listed (an empty page adds nothing,
// and the next pull-up asks after the same one). The all-classes list comes whole.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "classes/ClassListRecords.h"
#include "classes/ClassListTableViewCell.h"

namespace hl {

class waitAuditListViewController : public SpeRefreshAndLoadViewController, public ClassListTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "待审核列表";
  static constexpr const char* kAcceptedTip = "添加成功";
  static constexpr const char* kFailedTip = "请求失败";
  static constexpr double kRowHeight = 65;
  static constexpr const char* kPageSize = "10";

  waitAuditListViewController();

  void setIsAllWaitAudit(bool all) { m_isAllWaitAudit = all; }
  bool isAllWaitAudit() const { return m_isAllWaitAudit; }
  void setClassDetailDto(ClassDetailListDTO dto) { m_classDetailDto = std::move(dto); }
  const ClassDetailListDTO& classDetailDto() const { return m_classDetailDto; }

  void viewDidLoad() override;
  // true: the first page, replacing the list; false: the next page, appended.
  void requestData(bool isRefresh) override;
  void parseWaitAuditReturnList(const kit::Json& answer);
  void parseWaitAuditMoreList(const kit::Json& answer);
  void parseAllWaitAuditReturnList(const kit::Json& answer);

  // A row's "接受": the button's tag is the row.
  bool cellBtnActionClassListTableViewCellDelegate(kit::Button& sender, const std::string& userId) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // The listed applications: one-class rows, or all-classes rows with their class.
  const std::vector<ClassWaitAuditListDTO>& waitAuditList() const { return m_oneClassList; }
  const std::vector<AllClassWaitAuditListDTO>& allWaitAuditList() const { return m_allList; }

 private:
  void showTip(const std::string& text);
  void loadMoreWaitAudit();

  bool m_isAllWaitAudit = false;
  ClassDetailListDTO m_classDetailDto;
  std::vector<ClassWaitAuditListDTO> m_oneClassList;
  std::vector<AllClassWaitAuditListDTO> m_allList;
  std::string m_lastAuditId = "0";  // the paging cursor: the last application listed
  unsigned m_listGeneration = 0;    // one more at each refresh; older pages are dropped
};

}  // namespace hl
