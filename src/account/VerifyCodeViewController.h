#pragma once
// The first step of a password recovery: the user types a mobile number, has the
// platform send an SMS code to it, types the code, picks the role and goes on; the
// platform checks the code and the new-password step opens with the number, the
// code and the role. A registration mode (title "注册账号", send type "2") exists,
// which no screen selects.
//
// After each successful send the get-code button rests for 59 seconds while a
// label counts down, one step a second on the main run loop's clock. The countdown
// timer holds the screen weakly and ends when the screen goes.
//
// Owned by the login screen's navigation controller. Main thread only; request
// callbacks hold the screen strongly.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace hl {

class VerifyCodeViewController : public TabbarBaseViewController, public kit::AlertViewDelegate {
 public:
  // --- Texts the screen shows ----------------------------------------------------------
  static constexpr const char* kNoNumberText = "手机号码不能为空!";
  static constexpr const char* kCodeLengthText = "请输入1~6位的验证码";
  static constexpr const char* kNoRoleText = "请选择角色";
  static constexpr const char* kBadNumberText = "请输入正确手机号";
  static constexpr const char* kSentText = "验证码已发送到您手机!";
  static constexpr const char* kSendFailedText = "发送失败";
  static constexpr const char* kConfirmNumberTitle = "确认手机号码";
  // The tag of the number confirmation.
  static constexpr int kConfirmNumberTag = 10000;
  // Where the countdown starts, in seconds.
  static constexpr int kCountdownSeconds = 59;

  // --- Creation and life cycle -------------------------------------------------------------
  // initWithIsLogin: opened from the login screen (YES) or from elsewhere; writes the
  // send type of a later resend ("2" for YES, "1" for NO).
  explicit VerifyCodeViewController(bool isLogin);
  ~VerifyCodeViewController() override;
  // Title, colours and the form.
  void viewDidLoad() override;
  // Ends the countdown once the screen has left its navigation stack.
  void viewDidDisappear(bool animated) override;
  // A touch on the background puts the keyboard away.
  void touchesBegan(const kit::Touch& touch) override;

  bool isLogin() const { return m_isLogin; }
  // 0: password recovery; 1: registration. Set by the opener before the push.
  int forgetOrRegister = 0;
  // The send type of the code request, set when the number confirmation is answered.
  std::string sendType;
  // The chosen role ("1" teacher, "3" parent), set by the next-step check.
  std::string userType;

  // --- User actions ------------------------------------------------------------------------
  void getVerifyCodeBtnAction();
  void sendBtnClicked();
  void teacherLoginSelectBtnAction();
  void parentLoginSelectBtnAction();
  // The number confirmation's answer.
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  // --- Countdown ---------------------------------------------------------------------------
  // Starts the resend countdown on the button.
  void startTime(const std::shared_ptr<kit::Button>& button);
  bool isCountingDown() const { return m_timer != 0; }

  // --- Views (each made on first use) -------------------------------------------------------
  std::shared_ptr<kit::View> accountNumberView();
  std::shared_ptr<kit::View> passwordView();
  std::shared_ptr<kit::ImageView> lineMid();
  std::shared_ptr<kit::ImageView> lineBottom();
  std::shared_ptr<kit::TextField> telInput();
  std::shared_ptr<kit::TextField> m_classIdInput();
  std::shared_ptr<kit::Button> getVerifyCodeBtn();
  std::shared_ptr<kit::Button> confirmBtn();
  std::shared_ptr<kit::Button> teacherLoginSelectBtn();
  std::shared_ptr<kit::Label> teacherLoginSelectLabel();
  std::shared_ptr<kit::Button> parentLoginSelectBtn();
  std::shared_ptr<kit::Label> parentLoginSelectLabel();
  std::shared_ptr<kit::Label> sendTimeLabel();

 private:
  void setUIFrame();
  void sendVerifyCode();
  // One step of the countdown: the label and the button for the counter, or the
  // end of the countdown at 0.
  void countdownTick(const std::shared_ptr<kit::Button>& button);
  void stopCountdown();
  void showAlert(const std::string& message, const std::string& button);
  void showTip(const std::string& text);
  std::shared_ptr<VerifyCodeViewController> self();

  bool m_isLogin = false;
  kit::TimerId m_timer = 0;
  int m_counter = 0;

  std::shared_ptr<kit::View> m_accountNumberView;
  std::shared_ptr<kit::View> m_passwordView;
  std::shared_ptr<kit::ImageView> m_lineMid;
  std::shared_ptr<kit::ImageView> m_lineBottom;
  std::shared_ptr<kit::TextField> m_telInput;
  std::shared_ptr<kit::TextField> m_codeInput;
  std::shared_ptr<kit::Button> m_getVerifyCodeBtn;
  std::shared_ptr<kit::Button> m_confirmBtn;
  std::shared_ptr<kit::Button> m_teacherLoginSelectBtn;
  std::shared_ptr<kit::Label> m_teacherLoginSelectLabel;
  std::shared_ptr<kit::Button> m_parentLoginSelectBtn;
  std::shared_ptr<kit::Label> m_parentLoginSelectLabel;
  std::shared_ptr<kit::Label> m_sendTimeLabel;
};

}  // namespace hl
