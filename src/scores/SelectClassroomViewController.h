#pragma once
// The class chooser of the teacher's score statistics, "选择班级": the user's classes
// from the local store, one a row. A tap tells the delegate the row and the class's id,
// and the chooser pops itself; "取消" pops it without a choice.
//
// Owned by the navigation controller that shows it; the delegate is weak. Main thread
// only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableView.h"

namespace hl {

class SelectClassroomViewControllerDelegate {
 public:
  virtual ~SelectClassroomViewControllerDelegate() = default;
  virtual void selectedSomeOneClassroom(const kit::IndexPath& indexPath, const std::string& classroomId) = 0;
};

class SelectClassroomViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "选择班级";
  static constexpr const char* kCancel = "取消";

  SelectClassroomViewController();
  void viewDidLoad() override;

  std::weak_ptr<SelectClassroomViewControllerDelegate> selectDelegate;

  // --- The list ----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  const std::shared_ptr<kit::TableView>& classroomListTableView() const { return m_table; }
  std::vector<MyClassListDTO> classroomListArr;

 private:
  std::shared_ptr<kit::TableView> m_table;
};

}  // namespace hl
