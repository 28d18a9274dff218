#pragma once
// "点名学生": a teacher's quick roll call of a class group on the class server. The
// group's members show five a row; the teacher taps those present, checks the choice
// on the review page (which names the absent ones) and sends the ids of the chosen
// members in one request. The history button opens the class's roll-call history.
//
// The members are shared objects: the grid, the bar's count and the review read the
// same selection. Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "attendance/RollCallRows.h"
#include "attendance/RollCallShowTipView.h"
#include "attendance/RollcallTableViewCell.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class RollCallViewController : public SpeRefreshAndLoadViewController,
                               public RollCallShowTipViewDelegate,
                               public RollcallTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "点名学生";
  static constexpr const char* kNoneSelected = "未选择学员";
  static constexpr const char* kSent = "签到成功";
  static constexpr const char* kSendFailed = "签到失败";

  // initWithStudents:WithGroup: the members cut into rows of five (each member's
  // m_index its place in the row) and the class group. The members become shared
  // objects of this screen.
  RollCallViewController(const std::vector<std::vector<ADTIMContacter>>& students, ADTIMGroup group);
  RollCallViewController(RollCallRows students, ADTIMGroup group);

  void viewDidLoad() override;

  // --- The bar (RollCallShowTipViewDelegate) ------------------------------------------------------
  void OnCheckSelectedStudentsInfo() override;
  void OnSendRollcall() override;
  void OnCheckHistory() override;

  // --- The cells ----------------------------------------------------------------------------------
  void OnSelectChild(ChildSelectView& button) override;
  // The bar shows how many members are selected.
  void refreshNum();

  // --- Table --------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  const RollCallRows& students() const { return m_arrDataSource; }
  const ADTIMGroup& group() const { return m_group; }
  const std::shared_ptr<RollCallShowTipView>& tipView() const { return m_controlleView; }

  RollCallRows m_arrDataSource;
  std::string m_title;  // today, "yyyyMMdd"
  std::shared_ptr<RollCallShowTipView> m_controlleView;
  ADTIMGroup m_group;
};

}  // namespace hl
