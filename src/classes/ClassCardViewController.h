#pragma once
// The class visit card screen ("班级名片"): the user's account, id and the nickname
// he shows in one class, which "保存" sends to the platform. The caller sets the
// class and the user's fields before pushing it; the screen stores nothing.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "kit/foundation/Json.h"

namespace hl {

class ClassCardViewController : public BaseViewController, public ClassListTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "班级名片";
  static constexpr const char* kEmptyNameTip = "昵称不能为空";
  static constexpr const char* kSavedTip = "修改成功";
  static constexpr const char* kFailedTip = "网络请求失败";
  static constexpr double kRowHeight = 65;

  // Set by the caller before the push.
  std::string classroomId;
  std::string userName;
  std::string userType;
  std::string userNickName;
  std::string userID;

  void viewDidLoad() override;

  // "保存".
  void rightBtnAction();

  // --- The rows ------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- The nickname field -------------------------------------------------------------------------
  std::optional<bool> textFieldShouldBeginEditingClassListTableViewCellDelegate(kit::TextField& textField) override;
  void textFieldDidEndEditingClassListTableViewCellDelegate(kit::TextField& textField) override;
  std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegate(kit::TextField& textField) override;

  const std::optional<std::string>& editName() const { return m_editName; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_saveBtn; }
  // A list the card keeps and does not use.
  kit::Json classCardList = kit::Json::array();

 private:
  void showTip(const std::string& text);

  std::optional<std::string> m_editName;
  std::shared_ptr<kit::Button> m_saveBtn;
};

}  // namespace hl
