#pragma once
// The class chooser of the post composer and the share screen: one row per class
// and an all-classes switch in the list's header. The choice lives in the records
// themselves (`unSelected`, false = chosen), which the chooser shares with its
// opener; the opener is called back after every change. No confirm button: the
// user goes back when done.
//
// Also here: the summary every opener makes of the choice. The older range chooser
// is SendMoodSelectClassViewController.
//
// Owned by the navigation controller that shows it; the delegate is weak. Main
// thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "messages/SelectClassroomTableViewCell.h"

namespace hl {

using SharedClassList = std::vector<std::shared_ptr<MyClassListDTO>>;

// The chosen classes' ids and names, in list order, joined by ","; names is
// "全部班级" when every class of a non-empty list is chosen (decided by counting the
// chosen records, so a class name holding a "," changes nothing).
struct ClassroomSummary {
  std::string ids;
  std::string names;
};
ClassroomSummary classroomSummary(const SharedClassList& classroomList);

class DrelSelectClassroomViewControllerDelegate {
 public:
  virtual ~DrelSelectClassroomViewControllerDelegate() = default;
  virtual void selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(const SharedClassList& classroomList) = 0;
};

class DrelSelectClassroomViewController : public BaseViewController, public SelectClassroomTableViewCellDelegate {
 public:
  static constexpr const char* kAllLabel = "全部";
  static constexpr double kHeaderHeight = 44;

  // initWithNibName:bundle:classroomList: (the names are ignored).
  DrelSelectClassroomViewController(const std::string& nibName, const std::string& bundle,
                                    SharedClassList classroomList);

  void viewDidLoad() override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;

  // A row's button, already flipped by its cell.
  void selectBtnActionSelectClassroomTableViewCellDelegate(kit::Button& button) override;
  // The header's button.
  void selectallBtnAction(kit::Button& button);

  const SharedClassList& classroomList() const { return m_classroomList; }
  bool isSelectAll() const { return m_isSelectAll; }
  std::shared_ptr<kit::TableView> selectClassroomTable() const { return m_selectClassroomTable; }
  // The header button of the last header made.
  std::shared_ptr<kit::Button> selectAllButton() const { return m_selectAllButton.lock(); }
  std::weak_ptr<DrelSelectClassroomViewControllerDelegate> delegate;

 private:
  void changed();

  SharedClassList m_classroomList;
  bool m_isSelectAll = true;
  std::shared_ptr<kit::TableView> m_selectClassroomTable;
  std::weak_ptr<kit::Button> m_selectAllButton;
};

}  // namespace hl
