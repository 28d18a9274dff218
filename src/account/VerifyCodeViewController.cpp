/*
 * Runs a form in two phases that share the number field. First the number is confirmed in an
 * alert, the code is requested, and a successful answer starts the countdown that blocks the
 * get-code button. Then the next-step button checks the input locally, has the code checked
 * remotely and pushes the following screen with the accepted values. The views are created by
 * their getters during the layout pass, so the order of calls there also decides which view lies
 * on top. The value of forgetOrRegister picks the title and the type sent with both requests, so
 * it has to be set before the view loads.
 */
#include "account/VerifyCodeViewController.h"

#include <cstdio>

#include "account/AccountForms.h"
#include "account/InputCodeViewController.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A string that can't be read as a colour gives a transparent one, so a typing mistake shows as a
// missing background and not as an error.
kit::Color verifyCodeHexColor(std::string_view hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

kit::Color darkGray() { return kit::Color::white(1.0 / 3.0); }

// An answer without "msg" gives an empty string, and the tip then has no text.
std::string verifyCodeMsgOf(const kit::Json& answer) { return DictStringForKey(answer, "msg").value_or(std::string()); }

std::shared_ptr<kit::ImageView> verifyCodeSeparator() {
  auto line = std::make_shared<kit::ImageView>();
  line->setImage(kit::Image::named("sett_sep"));
  return line;
}

// Autocorrection and spell checking are off because they would alter or underline numbers and
// codes. The caller sets the delegate and the frame.
std::shared_ptr<kit::TextField> inputField(const char* placeholder) {
  auto field = std::make_shared<kit::TextField>();
  field->setPlaceholder(placeholder);
  field->setFont(kit::Font::system(16));
  field->setTextColor(kit::Color::black());
  field->setBackgroundColor(kit::Color::clear());
  field->setTextAlignment(kit::TextAlignment::Left);
  field->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
  field->traits().autocorrectionType = kit::AutocorrectionType::No;
  field->traits().spellCheckingType = kit::SpellCheckingType::No;
  return field;
}

// The selected state alone switches the picture, so the role handlers need no image code. With
// insets of 10 on every side, the 40 by 40 frame leaves 20 by 20 for the picture.
std::shared_ptr<kit::Button> verifyCodeRoleButton() {
  auto button = std::make_shared<kit::Button>();
  button->setImage(kit::Image::named("login_unselected"));
  button->setImage(kit::Image::named("login_selected"), kit::controlState::Selected);
  button->setImageEdgeInsets(kit::EdgeInsets{10, 10, 10, 10});
  button->setTitleColor(verifyCodeHexColor("#69D25B"));
  button->titleLabel()->setFont(kit::Font::system(14));
  button->setBackgroundColor(kit::Color::clear());
  button->setSelected(false);
  return button;
}

std::shared_ptr<kit::Label> verifyCodeRoleLabel(const char* text) {
  auto label = std::make_shared<kit::Label>();
  label->setText(text);
  label->setFont(kit::Font::system(14));
  label->setTextAlignment(kit::TextAlignment::Left);
  return label;
}

}  // namespace

// --- Creation and life cycle ------------------------------------------------------------------

VerifyCodeViewController::VerifyCodeViewController(bool isLogin) : m_isLogin(isLogin) {
  // The stored value follows isLogin alone. The requests made by this screen don't read it back;
  // their type comes from forgetOrRegister.
  kit::UserDefaults::standard().setString(accountforms::KEY_SENDCODE_TYPE, isLogin ? "2" : "1");
}

VerifyCodeViewController::~VerifyCodeViewController() {
  // The run loop owns the timer, so it would go on firing after the screen is gone, finding only
  // an expired weak pointer.
  if (m_timer != 0) kit::RunLoop::main().cancel(m_timer);
}

// Works only while a shared pointer owns the controller, so it must not be called from the
// constructor or the destructor.
std::shared_ptr<VerifyCodeViewController> VerifyCodeViewController::self() {
  return std::static_pointer_cast<VerifyCodeViewController>(shared_from_this());
}

void VerifyCodeViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(forgetOrRegister == 0 ? "找回密码" : "注册账号");
  titleLabel()->setTextColor(kit::Color::whiteColor());
  if (m_bgView) m_bgView->setHidden(true);
  view()->setBackgroundColor(verifyCodeHexColor("#F1F2F3"));
  // The layout comes last because it creates the form's views, which then lie above what the base
  // class has added.
  setUIFrame();
}

void VerifyCodeViewController::viewDidDisappear(bool animated) {
  TabbarBaseViewController::viewDidDisappear(animated);
  // Covered by the next step the countdown goes on; popped, it ends.
  if (!parentViewController() && m_timer != 0) {
    kit::RunLoop::main().cancel(m_timer);
    // Zero means that no timer runs. It keeps the destructor from cancelling the same id again and
    // makes isCountingDown() false.
    m_timer = 0;
  }
}

// Example for a width of 320: the number row covers y 79 to 124, the separator 124 to 125 and the
// code row 125 to 170. The teacher button starts at x = (320 - 210) * 0.5 - 10 = 45, its label at
// 85, the parent button at 120 + 80 = 200 and its label at 240. The next-step button starts at y =
// 240.
void VerifyCodeViewController::setUIFrame() {
  const double width = kit::Screen::mainBounds().width();
  accountNumberView()->setFrame(kit::Rect(0, 79, width, 45));
  lineMid()->setFrame(kit::Rect(0, accountNumberView()->frame().maxY(), width, 1));
  passwordView()->setFrame(kit::Rect(0, accountNumberView()->frame().maxY() + 1, width, 45));
  const kit::Rect password = passwordView()->frame();
  // This line covers the last point of the code row, so the row has to be added to the view first
  // or it would hide the line.
  lineBottom()->setFrame(kit::Rect(0, password.maxY() - 1, width, 1));
  // The two input fields are placed in the coordinates of their rows, hence y = 0. The get-code
  // button is a child of the whole view and therefore needs the row's y.
  telInput()->setFrame(kit::Rect(25, 0, 200, 45));
  m_classIdInput()->setFrame(kit::Rect(25, 0, 200, 45));
  getVerifyCodeBtn()->setFrame(kit::Rect(width - 75, password.minY(), 75, 44));
  teacherLoginSelectBtn()->setFrame(kit::Rect((width - 210) * 0.5 - 10, password.maxY(), 40, 40));
  const kit::Rect teacher = teacherLoginSelectBtn()->frame();
  teacherLoginSelectLabel()->setFrame(kit::Rect(teacher.maxX(), teacher.minY(), 35, 40));
  parentLoginSelectBtn()->setFrame(kit::Rect(teacherLoginSelectLabel()->frame().maxX() + 80, teacher.minY(), 40, 40));
  parentLoginSelectLabel()->setFrame(kit::Rect(parentLoginSelectBtn()->frame().maxX(), teacher.minY(), 35, 40));
  confirmBtn()->setFrame(kit::Rect(22, password.maxY() + 70, width - 45, 35));
  sendTimeLabel()->setFrame(kit::Rect(password.minX() + 25, password.maxY() + 10, password.width() - 50, 40));
}

void VerifyCodeViewController::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  // The members are tested directly because the getters would create a missing field, and
  // telInput() would even raise the keyboard.
  if (m_codeInput) m_codeInput->resignFirstResponder();
  if (m_telInput) m_telInput->resignFirstResponder();
}

// --- Views ----------------------------------------------------------------------------------------

std::shared_ptr<kit::View> VerifyCodeViewController::accountNumberView() {
  if (!m_accountNumberView) {
    m_accountNumberView = std::make_shared<kit::View>();
    m_accountNumberView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(m_accountNumberView);
  }
  return m_accountNumberView;
}

std::shared_ptr<kit::View> VerifyCodeViewController::passwordView() {
  if (!m_passwordView) {
    m_passwordView = std::make_shared<kit::View>();
    m_passwordView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(m_passwordView);
  }
  return m_passwordView;
}

std::shared_ptr<kit::ImageView> VerifyCodeViewController::lineMid() {
  // The assignment inside the call stores the new line and passes it on, so a second call finds it
  // and adds nothing.
  if (!m_lineMid) view()->addSubview(m_lineMid = verifyCodeSeparator());
  return m_lineMid;
}

std::shared_ptr<kit::ImageView> VerifyCodeViewController::lineBottom() {
  if (!m_lineBottom) view()->addSubview(m_lineBottom = verifyCodeSeparator());
  return m_lineBottom;
}

std::shared_ptr<kit::TextField> VerifyCodeViewController::telInput() {
  if (!m_telInput) {
    m_telInput = inputField("请输入手机号码");
    // The cast goes through the dynamic type because this class doesn't list TextFieldDelegate
    // among its own bases. If no inherited base implements it, the result is null.
    m_telInput->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    accountNumberView()->addSubview(m_telInput);
    // Focus is taken after the field has joined its row, since a view outside the hierarchy can't
    // become first responder. It happens once, when the field is created.
    m_telInput->becomeFirstResponder();
  }
  return m_telInput;
}

// A method in spite of its prefix: it creates and returns the field for the SMS code, which is
// stored in m_codeInput.
std::shared_ptr<kit::TextField> VerifyCodeViewController::m_classIdInput() {
  if (!m_codeInput) {
    m_codeInput = inputField("请输入验证码");
    m_codeInput->setSecureTextEntry(true);
    m_codeInput->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    passwordView()->addSubview(m_codeInput);
  }
  return m_codeInput;
}

std::shared_ptr<kit::Button> VerifyCodeViewController::getVerifyCodeBtn() {
  if (!m_getVerifyCodeBtn) {
    m_getVerifyCodeBtn = std::make_shared<kit::Button>();
    m_getVerifyCodeBtn->setTitle("获取验证码");
    m_getVerifyCodeBtn->setTitleColor(kit::Color::whiteColor());
    m_getVerifyCodeBtn->titleLabel()->setFont(kit::Font::system(12));
    m_getVerifyCodeBtn->setBackgroundImage(kit::Image::named("accountSubmit_rect-5"));
    m_getVerifyCodeBtn->addAction(kit::controlEvent::TouchUpInside,
                                  [this](kit::Control&) { getVerifyCodeBtnAction(); });
    view()->addSubview(m_getVerifyCodeBtn);
  }
  return m_getVerifyCodeBtn;
}

std::shared_ptr<kit::Button> VerifyCodeViewController::confirmBtn() {
  if (!m_confirmBtn) {
    m_confirmBtn = std::make_shared<kit::Button>();
    m_confirmBtn->setTitle("下一步");
    m_confirmBtn->setTitleColor(kit::Color::whiteColor());
    m_confirmBtn->titleLabel()->setFont(kit::Font::system(18));
    const kit::EdgeInsets caps{40, 26, 40, 26};
    // The caps keep the borders of the picture unstretched. Both images are used without a null
    // test, so the two names must resolve.
    m_confirmBtn->setBackgroundImage(kit::Image::named("login_button_image")->resizable(caps));
    m_confirmBtn->setBackgroundImage(kit::Image::named("login_button_image_s")->resizable(caps),
                                     kit::controlState::Highlighted);
    m_confirmBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { sendBtnClicked(); });
    view()->addSubview(m_confirmBtn);
  }
  return m_confirmBtn;
}

std::shared_ptr<kit::Button> VerifyCodeViewController::teacherLoginSelectBtn() {
  if (!m_teacherLoginSelectBtn) {
    m_teacherLoginSelectBtn = verifyCodeRoleButton();
    m_teacherLoginSelectBtn->addAction(kit::controlEvent::TouchUpInside,
                                       [this](kit::Control&) { teacherLoginSelectBtnAction(); });
    view()->addSubview(m_teacherLoginSelectBtn);
  }
  return m_teacherLoginSelectBtn;
}

std::shared_ptr<kit::Label> VerifyCodeViewController::teacherLoginSelectLabel() {
  if (!m_teacherLoginSelectLabel) view()->addSubview(m_teacherLoginSelectLabel = verifyCodeRoleLabel("教师"));
  return m_teacherLoginSelectLabel;
}

std::shared_ptr<kit::Button> VerifyCodeViewController::parentLoginSelectBtn() {
  if (!m_parentLoginSelectBtn) {
    m_parentLoginSelectBtn = verifyCodeRoleButton();
    m_parentLoginSelectBtn->addAction(kit::controlEvent::TouchUpInside,
                                      [this](kit::Control&) { parentLoginSelectBtnAction(); });
    view()->addSubview(m_parentLoginSelectBtn);
  }
  return m_parentLoginSelectBtn;
}

std::shared_ptr<kit::Label> VerifyCodeViewController::parentLoginSelectLabel() {
  if (!m_parentLoginSelectLabel) view()->addSubview(m_parentLoginSelectLabel = verifyCodeRoleLabel("家长"));
  return m_parentLoginSelectLabel;
}

std::shared_ptr<kit::Label> VerifyCodeViewController::sendTimeLabel() {
  if (!m_sendTimeLabel) {
    m_sendTimeLabel = std::make_shared<kit::Label>();
    m_sendTimeLabel->setBackgroundColor(kit::Color::clear());
    m_sendTimeLabel->setTextColor(darkGray());
    m_sendTimeLabel->setFont(kit::Font::system(13));
    m_sendTimeLabel->setNumberOfLines(0);
    m_sendTimeLabel->setLineBreakMode(kit::LineBreak::WordWrap);
    view()->addSubview(m_sendTimeLabel);
  }
  return m_sendTimeLabel;
}

// --- Getting a code ----------------------------------------------------------------------------------

void VerifyCodeViewController::getVerifyCodeBtnAction() {
  const std::string number = telInput()->text();
  // Only an empty number is stopped here; its format is checked later, in sendBtnClicked().
  if (number.empty()) {
    showAlert(kNoNumberText, "好");
    return;
  }
  auto alert = std::make_shared<kit::AlertView>(kConfirmNumberTitle, "我们将发送验证码短信到这个号码:\n" + number,
                                                std::dynamic_pointer_cast<kit::AlertViewDelegate>(shared_from_this()),
                                                "取消", std::vector<std::string>{"好"});
  // The tag lets the shared delegate method tell this question from the notice shown after a
  // successful send.
  alert->setTag(kConfirmNumberTag);
  alert->show();
}

void VerifyCodeViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  // The "sent" notice also reports here, with tag 0, and is dropped, so closing it can't request
  // another code.
  if (alert.tag() != kConfirmNumberTag) return;
  sendType = forgetOrRegister != 0 ? "2" : "1";
  // Index 0 is the cancel button and index 1 the first other one, "好". sendType is set just before
  // because the request reads it.
  if (buttonIndex == 1) sendVerifyCode();
}

void VerifyCodeViewController::sendVerifyCode() {
  showWaitingView();
  // The strong pointer keeps the screen alive until the request is answered, even if it is popped
  // in the meantime.
  auto screen = self();
  HttpConnctionManager::sharedInstance().sendVerifyCode(
      telInput()->text(), sendType,
      [screen](const kit::Json& answer) {
        // The waiting view goes first: removing it takes every HUD of the view.
        screen->removeAllWaitingView();
        // A request that got through can still be refused by the platform, which gives the reason
        // in the answer's message.
        if (!envelope::retSucceeded(answer)) {
          screen->showTip(verifyCodeMsgOf(answer));
        } else {
          auto sent = std::make_shared<kit::AlertView>(
              "", kSentText, std::dynamic_pointer_cast<kit::AlertViewDelegate>(screen->shared_from_this()), "好");
          sent->setTag(0);
          sent->show();
          // The button is blocked only after a successful send, so a refused or failed one can be
          // repeated at once.
          screen->startTime(screen->getVerifyCodeBtn());
        }
      },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        screen->removeAllWaitingView();
        screen->showTip(kSendFailedText);
      });
}

// --- Countdown ----------------------------------------------------------------------------------------

void VerifyCodeViewController::startTime(const std::shared_ptr<kit::Button>& button) {
  // Without this a second start would lose the id of the running timer, and both timers would then
  // lower the same counter.
  if (m_timer != 0) kit::RunLoop::main().cancel(m_timer);
  m_counter = kCountdownSeconds;
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  std::weak_ptr<kit::Button> weakButton = button;
  // The first step shows at once, the next one each second.
  m_timer = kit::RunLoop::main().every(1.0, [weak, weakButton] {
    // Both pointers are weak because the run loop keeps this closure: strong ones would hold the
    // screen and the button for as long as the timer runs.
    auto screen = std::dynamic_pointer_cast<VerifyCodeViewController>(weak.lock());
    auto shownOn = weakButton.lock();
    if (screen && shownOn) screen->countdownTick(shownOn);
  });
  // With a start of 59, this call shows 59, the timer shows 58 after one second and 01 after 58
  // seconds. The step at 59 seconds finds zero and frees the button.
  countdownTick(button);
}

void VerifyCodeViewController::countdownTick(const std::shared_ptr<kit::Button>& button) {
  // The end has a step of its own, so the last second stays visible for its full length. The timer
  // is cancelled here from within its own callback.
  if (m_counter <= 0) {
    stopCountdown();
    button->setBackgroundImage(kit::Image::named("accountSubmit_rect-5"));
    button->setUserInteractionEnabled(true);
    sendTimeLabel()->setText("");
    return;
  }
  char seconds[8];
  // Two digits with a leading zero, as in 5 giving "05", keep the text at the same length
  // throughout. The remainder stays below 60, so the buffer is large enough.
  std::snprintf(seconds, sizeof seconds, "%.2d", m_counter % 60);
  button->setBackgroundImage(kit::Image::named("accountSubmit_rect_disable.png"));
  button->setUserInteractionEnabled(false);
  const std::string text = std::string("验证码已发送") + seconds + "秒，如超时未收到验证码，请重新获取";
  kit::TextAttributes plain;
  plain.foregroundColor = darkGray();
  kit::AttributedString shown(text, plain);
  kit::TextAttributes red;
  red.foregroundColor = kit::Color::rgba(1, 0, 0);
  // The digits start at offset 6, behind the six characters of "验证码已发送". Changing that wording
  // means changing the offset too, or the red will colour the wrong characters.
  shown.addAttributes(kit::TextRange{6, kit::text::length(seconds)}, red);
  sendTimeLabel()->setAttributedText(shown);
  // Lowered after the text is built, so the counter holds the value for the next step.
  --m_counter;
}

// May be called with no timer running; it then changes nothing.
void VerifyCodeViewController::stopCountdown() {
  if (m_timer != 0) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
}

// --- Roles --------------------------------------------------------------------------------------------

void VerifyCodeViewController::teacherLoginSelectBtnAction() {
  // Pressing a selected role clears it, so it is possible to have none chosen. Clearing the other
  // button keeps the two from being selected together.
  teacherLoginSelectBtn()->setSelected(!teacherLoginSelectBtn()->isSelected());
  parentLoginSelectBtn()->setSelected(false);
}

void VerifyCodeViewController::parentLoginSelectBtnAction() {
  parentLoginSelectBtn()->setSelected(!parentLoginSelectBtn()->isSelected());
  teacherLoginSelectBtn()->setSelected(false);
}

// --- Next step ----------------------------------------------------------------------------------------

void VerifyCodeViewController::sendBtnClicked() {
  // Both texts are copied once, so the checks, the request and the next screen work with the same
  // values even if the fields are edited while the answer is pending.
  const std::string number = telInput()->text();
  const std::string code = m_classIdInput()->text();
  if (number.empty()) {
    showAlert(kNoNumberText, "好");
    return;
  }
  const std::size_t codeLength = kit::text::length(code);
  // Only the length counts here: "123456" passes, "1234567" and an empty code don't. Whether the
  // code is right is for the platform to decide.
  if (codeLength == 0 || codeLength > 6) {
    showAlert(kCodeLengthText, "确定");
    return;
  }
  if (teacherLoginSelectBtn()->isSelected()) {
    // The role is stored before the number's format is checked, so it stays set when that check
    // ends the method.
    userType = "1";
  } else if (parentLoginSelectBtn()->isSelected()) {
    userType = "3";
  } else {
    showAlert(kNoRoleText, "确定");
    return;
  }
  if (!accountforms::isMobileNumber(number)) {
    showTip(kBadNumberText);
    return;
  }
  auto screen = self();
  HttpConnctionManager::sharedInstance().checkSMSCode(
      number, code, forgetOrRegister != 0 ? "2" : "1",
      [screen, number, code](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          screen->showTip(verifyCodeMsgOf(answer));
          return;
        }
        // The next screen gets its values before the push, so they are in place when its view
        // loads.
        auto next = std::make_shared<InputCodeViewController>(number);
        next->smsCodeStr = code;
        next->accountStr = number;
        next->forgetOrRegister = screen->forgetOrRegister;
        next->userType = screen->userType;
        // If the screen has left its navigation stack by the time of the answer, there is nothing
        // to push on and the result is dropped.
        if (auto navigation = screen->navigationController()) navigation->pushViewController(next, true);
      },
      [screen](const RequestOperationPtr&, const PlatformError&) { screen->showTip(kSendFailedText); });
}

// --- Alerts and tips -----------------------------------------------------------------------------------

void VerifyCodeViewController::showAlert(const std::string& message, const std::string& button) {
  // The empty delegate keeps presses on these plain notices from reaching clickedButtonAtIndex().
  auto alert = std::make_shared<kit::AlertView>("", message, std::weak_ptr<kit::AlertViewDelegate>(), button);
  alert->show();
}

void VerifyCodeViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
