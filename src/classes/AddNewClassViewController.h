#pragma once
// The join-a-class screen ("加入班级"): the child's name (typed, or one tap on a
// child name stored on this device), the class number (empty, or the text the scan
// screen read), and "加 入", which asks the class server to add the child to the
// class. Only an accepted join tells the other screens the classes changed and goes
// back to the tab bar a second later; a refusal shows its reason and keeps the form.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/TabbarBaseViewController.h"
#include "classes/AddClassTableViewCell.h"

namespace hl {

class AddNewClassViewController : public TabbarBaseViewController, public AddClassTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "加入班级";
  static constexpr const char* kJoinTitle = "加 入";
  static constexpr const char* kNoChildNameAlert = "学员名还未填写";
  static constexpr const char* kNoClassIdAlert = "班级号还未填写";
  static constexpr const char* kJoinFailedTip = "添加失败";
  static constexpr const char* kRefreshClassNotification = "KEY_REFRESH_CLASS";
  static constexpr double kBackDelay = 1.0;

  AddNewClassViewController() = default;
  // initWithAddClassId: the class id to join, or nil.
  explicit AddNewClassViewController(std::optional<std::string> classId) : m_selectClassId(std::move(classId)) {}

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void touchesBegan(const kit::Touch& touch) override;
  void backBtnClicked() override;

  // --- Actions -------------------------------------------------------------------------------
  void uploadBtnClicked();
  void OnSelectChildName(const std::string& name) override;

  // --- The child-name choices ------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // The names in rows of three, in the order given.
  static std::vector<std::vector<std::string>> rowsOfThree(const std::vector<std::string>& names);

  // --- Parts and state ----------------------------------------------------------------------------
  const std::optional<std::string>& selectClassId() const { return m_selectClassId; }
  const std::shared_ptr<kit::TextField>& m_nameInput() const { return m_nameField; }
  const std::shared_ptr<kit::TextField>& m_classIdInput() const { return m_classIdField; }
  const std::shared_ptr<kit::Button>& joinBtn() const { return m_joinBtn; }
  const std::shared_ptr<kit::TableView>& m_tableView() const { return m_choiceTable; }
  const std::vector<std::vector<std::string>>& m_arrDataResult() const { return m_rows; }

 private:
  void showTip(const std::string& text);

  std::optional<std::string> m_selectClassId;
  std::vector<std::vector<std::string>> m_rows;
  std::shared_ptr<kit::TextField> m_nameField;
  std::shared_ptr<kit::TextField> m_classIdField;
  std::shared_ptr<kit::Button> m_joinBtn;
  std::shared_ptr<kit::TableView> m_choiceTable;
  bool m_nameFocused = false;
};

}  // namespace hl
