#pragma once
// Change of password for the signed-in user: the old password once, the new one
// twice; the platform checks the old one and stores the new one. On success the
// screen updates what the device keeps of the password (the login history's entry
// and the login's credential for the automatic login, both in the keychain) and
// goes back to the settings.
//
// The new password must be one the login screen accepts (4 to 16 letters or
// digits), so that a user cannot change to a password that can no longer sign in.
//
// Owned by the settings' navigation controller. Main thread only; request callbacks
// hold the screen strongly.
#include <memory>
#include <string>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/ui/TextField.h"

namespace hl {

class PasswordSetViewController : public SpeRefreshAndLoadViewController {
 public:
  // --- Texts the screen shows ----------------------------------------------------------
  static constexpr const char* kNoOldPasswordText = "旧密码不能为空！";
  static constexpr const char* kNoNewPasswordText = "新密码不能为空！";
  static constexpr const char* kMismatchText = "两次输入的新密码不相同！";
  static constexpr const char* kPasswordFormText = "请输入4到16位数字或者英文字母";
  static constexpr const char* kChangedText = "修改成功";
  static constexpr const char* kFailedText = "修改失败";
  static constexpr double kRowHeight = 50;

  // A plain table without refresh controls or bottom bar.
  PasswordSetViewController();
  ~PasswordSetViewController() override;
  // The width of the three fields: 360 on a pad, else 180.
  static double textFieldWith();

  // Title, background, the "保存" button on the bar and the table.
  void viewDidLoad() override;

  // --- User actions ------------------------------------------------------------------------
  // The checks, then the change.
  void post();
  // A text HUD on the screen for 1 second.
  void showMsg(const std::string& text);
  // Pops the screen, animated.
  void backBtnClicked() override;

  // --- Table ---------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Fields (made on first use) ----------------------------------------------------------
  std::shared_ptr<kit::TextField> oldPasswordTextField();
  std::shared_ptr<kit::TextField> nevPasswordTextField1();
  std::shared_ptr<kit::TextField> nevPasswordTextField2();
  std::shared_ptr<kit::Button> saveBtn() const { return m_saveBtn; }

 private:
  void didChangePassword(const std::string& newPassword);
  std::shared_ptr<kit::TextField> makeField(const char* placeholder, kit::ReturnKeyType returnKey);

  std::shared_ptr<kit::TextField> m_oldPasswordTextField;
  std::shared_ptr<kit::TextField> m_nevPasswordTextField1;
  std::shared_ptr<kit::TextField> m_nevPasswordTextField2;
  std::shared_ptr<kit::Button> m_saveBtn;
};

}  // namespace hl
