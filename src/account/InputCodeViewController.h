#pragma once
// The second step of a password recovery: the user types a new password twice and
// the platform resets the account's password with the SMS code the first step had
// accepted; the screen then remembers the account for the login screen and returns
// to it. In the registration mode (which no screen selects) the same step registers
// a new account instead.
//
// Secrets: the new password travels enciphered (reset) or hashed (registration);
// what the device keeps of it goes to the keychain (the login history's password
// and the login's credential), never to the defaults or the database. A reset opens
// no session, so it does not mark the user as logged in.
//
// Owned by the login screen's navigation controller. Main thread only; request
// callbacks hold the screen strongly.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace hl {

class InputCodeViewController : public TabbarBaseViewController, public kit::AlertViewDelegate {
 public:
  // --- Texts the screen shows ----------------------------------------------------------
  static constexpr const char* kPasswordFormText = "请输入6到16位数字或者英文字母";
  static constexpr const char* kMismatchText = "两次密码输入不正确,请重新输入";
  static constexpr const char* kSendFailedText = "发送失败";
  static constexpr const char* kRequestFailedText = "请求数据失败";
  static constexpr const char* kBackConfirmText = "验证码短信可能略有延迟,确定返回并重新开始";
  // The tag of the alert that would log in by SMS code (no alert carries it).
  static constexpr int kCodeLoginAlertTag = 1000;

  // --- Creation and life cycle -----------------------------------------------------------
  // initWithNum: the mobile number.
  explicit InputCodeViewController(std::string num = {});
  ~InputCodeViewController() override;
  // Title, colours and the form.
  void viewDidLoad() override;
  // A touch on the background puts the keyboard away.
  void touchesBegan(const kit::Touch& touch) override;

  // Set by the verification step before the push.
  std::string accountStr;
  std::string smsCodeStr;
  int forgetOrRegister = 0;  // 0: password recovery; 1: registration
  std::string userType;      // "1" teacher, "3" parent
  const std::string& m_tel() const { return m_number; }

  // --- User actions ------------------------------------------------------------------------
  // The checks, then the reset (or the registration).
  void sendCodeBtnClicked();
  void findBackPassword();
  void registerRequest();
  // Pops to the login screen, not animated.
  void popToRootViewController();

  // --- Operations no control sends ------------------------------------------------------------
  // Asks whether to go back and start again.
  void backBtnClicked() override;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  // The answer to the (never shown) action sheet: index 0 sends a new code.
  void actionSheetClickedButtonAtIndex(int buttonIndex);
  // Sends a new code to the number, with the send type the verification step kept.
  void resetPwd();
  // The part of the session set-up that a login by SMS code runs.
  void afterLogin(const kit::Json& data);

  // --- Views (each made on first use and added to the screen or its row) ----------------------
  std::shared_ptr<kit::View> accountNumberView();
  std::shared_ptr<kit::View> passwordView();
  std::shared_ptr<kit::ImageView> lineMid();
  std::shared_ptr<kit::ImageView> lineBottom();
  std::shared_ptr<kit::TextField> passwordInput();
  std::shared_ptr<kit::TextField> confirmInput();
  std::shared_ptr<kit::Button> loginBtn();

 private:
  void setUIFrame();
  // Whether the two entries pass the checks (a tip says why not).
  bool checkPasswords();
  // Files the account in the login history and keeps its credential for the login
  // screen; `hash` is the form the login sends.
  void rememberAccount(const std::string& password, const std::string& hash);
  void showTip(const std::string& text);
  void showAlert(const std::string& message);
  std::shared_ptr<InputCodeViewController> self();

  std::string m_number;
  std::shared_ptr<kit::View> m_accountNumberView;
  std::shared_ptr<kit::View> m_passwordView;
  std::shared_ptr<kit::ImageView> m_lineMid;
  std::shared_ptr<kit::ImageView> m_lineBottom;
  std::shared_ptr<kit::TextField> m_passwordInput;
  std::shared_ptr<kit::TextField> m_confirmInput;
  std::shared_ptr<kit::Button> m_loginBtn;
};

}  // namespace hl
