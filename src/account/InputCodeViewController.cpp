/*
 * Builds a two-entry password form in code and sends the result to the platform. viewDidLoad calls
 * setUIFrame, whose calls to the view getters create the form. A tap on the button reaches
 * sendCodeBtnClicked, which picks findBackPassword or registerRequest; both run checkPasswords
 * first and, once the answer reports success, hand the password and its hash to rememberAccount
 * before going back to the root screen. rememberAccount and afterLogin both write the user
 * defaults and the local store, so the order of their reads and writes matters. forgetOrRegister
 * has to be set before the view loads, accountStr and smsCodeStr before the tap.
 */
#include "account/InputCodeViewController.h"

#include "account/AccountForms.h"
#include "account/AutoLoginInfoDTO.h"
#include "account/LoginReturnInfoDTO.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "app/MainTabBarViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DES3Util.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {


kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

// An unset key reads as an empty string, so callers cannot tell it from a stored empty text.
std::string defaultText(const char* key) { return defaults().stringForKey(key).value_or(std::string()); }

// A text that yields no colour gives clear rather than an error.
kit::Color inputCodeHexColor(std::string_view hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// Turns an absent value into an empty text. afterLogin relies on this: storing the empty text
// overwrites what an earlier account left under the same key.
std::string dataText(const kit::Json& data, std::string_view key) {
  return DictStringForKey(data, key).value_or(std::string());
}

std::string msgOf(const kit::Json& answer) { return dataText(answer, "msg"); }

// An answer that carries something: a dictionary with at least one key.
bool isFilledDictionary(const kit::Json& answer) { return answer.is_object() && !answer.empty(); }

// Makes a new view on each call, because lineMid and lineBottom each need their own place in the
// view tree.
std::shared_ptr<kit::ImageView> separator() {
  auto line = std::make_shared<kit::ImageView>();
  line->setImage(kit::Image::named("sett_sep"));
  return line;
}

// The settings both entries share. Correction and spell checking are off so that the keyboard
// neither alters nor marks what is typed as a password.
std::shared_ptr<kit::TextField> passwordField(const char* placeholder) {
  auto field = std::make_shared<kit::TextField>();
  field->setPlaceholder(placeholder);
  field->setSecureTextEntry(true);
  field->traits().autocorrectionType = kit::AutocorrectionType::No;
  field->traits().spellCheckingType = kit::SpellCheckingType::No;
  field->setBackgroundColor(kit::Color::clear());
  field->setTextAlignment(kit::TextAlignment::Left);
  field->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
  field->setFont(kit::Font::system(16));
  field->setTextColor(kit::Color::black());
  return field;
}

}  // namespace

// --- Creation and life cycle ------------------------------------------------------------------

InputCodeViewController::InputCodeViewController(std::string num) : m_number(std::move(num)) {}

InputCodeViewController::~InputCodeViewController() = default;

// Request callbacks capture this pointer, so the screen outlives a request even when the user has
// already left it. The screen must already be owned by a shared_ptr, which rules out a call from
// the constructor.
std::shared_ptr<InputCodeViewController> InputCodeViewController::self() {
  return std::static_pointer_cast<InputCodeViewController>(shared_from_this());
}

// The title is chosen once, here, while sendCodeBtnClicked reads the mode again at the tap:
// changing forgetOrRegister in between would leave title and request disagreeing. Zero means
// recovery and any other value registration.
void InputCodeViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  titleLabel()->setTextColor(kit::Color::whiteColor());
  setTitle(forgetOrRegister == 0 ? "找回密码" : "注册账号");
  view()->setBackgroundColor(inputCodeHexColor("#F1F2F3"));
  if (m_bgView) m_bgView->setHidden(true);
  setUIFrame();
}

void InputCodeViewController::setUIFrame() {
  const double width = kit::Screen::mainBounds().width();
  accountNumberView()->setFrame(kit::Rect(0, 79, width, 45));
  lineMid()->setFrame(kit::Rect(0, accountNumberView()->frame().maxY(), width, 1));
  passwordView()->setFrame(kit::Rect(0, accountNumberView()->frame().maxY() + 1, width, 45));
  lineBottom()->setFrame(kit::Rect(0, passwordView()->frame().maxY() - 1, width, 1));
  passwordInput()->setFrame(kit::Rect(25, 0, 200, 45));
  confirmInput()->setFrame(kit::Rect(25, 0, 200, 45));
  loginBtn()->setFrame(kit::Rect(22, passwordView()->frame().maxY() + 67, width - 45, 35));
}

void InputCodeViewController::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  // Uses the members and not the getters, which would create a missing field only to dismiss it.
  if (m_passwordInput) m_passwordInput->resignFirstResponder();
  if (m_confirmInput) m_confirmInput->resignFirstResponder();
}

// --- Views ----------------------------------------------------------------------------------------

std::shared_ptr<kit::View> InputCodeViewController::accountNumberView() {
  if (!m_accountNumberView) {
    m_accountNumberView = std::make_shared<kit::View>();
    m_accountNumberView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(m_accountNumberView);
  }
  return m_accountNumberView;
}

std::shared_ptr<kit::View> InputCodeViewController::passwordView() {
  if (!m_passwordView) {
    m_passwordView = std::make_shared<kit::View>();
    m_passwordView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(m_passwordView);
  }
  return m_passwordView;
}

std::shared_ptr<kit::ImageView> InputCodeViewController::lineMid() {
  if (!m_lineMid) view()->addSubview(m_lineMid = separator());
  return m_lineMid;
}

std::shared_ptr<kit::ImageView> InputCodeViewController::lineBottom() {
  if (!m_lineBottom) view()->addSubview(m_lineBottom = separator());
  return m_lineBottom;
}

std::shared_ptr<kit::TextField> InputCodeViewController::passwordInput() {
  if (!m_passwordInput) {
    m_passwordInput = passwordField("请输入新密码");
    // shared_from_this gives a base class pointer, so the delegate interface is reached by a
    // dynamic cast, which yields null if the screen does not implement it.
    m_passwordInput->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    // The first entry sits in accountNumberView and the repeated one in passwordView. Asking for a
    // field therefore also creates its row, whatever the order of the calls.
    accountNumberView()->addSubview(m_passwordInput);
  }
  return m_passwordInput;
}

std::shared_ptr<kit::TextField> InputCodeViewController::confirmInput() {
  if (!m_confirmInput) {
    m_confirmInput = passwordField("请再次输入新密码");
    m_confirmInput->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    passwordView()->addSubview(m_confirmInput);
  }
  return m_confirmInput;
}

std::shared_ptr<kit::Button> InputCodeViewController::loginBtn() {
  if (!m_loginBtn) {
    m_loginBtn = std::make_shared<kit::Button>();
    m_loginBtn->setTitle("完成");
    m_loginBtn->setTitleColor(kit::Color::whiteColor());
    m_loginBtn->titleLabel()->setFont(kit::Font::system(18));
    // The caps mark the border of the picture that keeps its size, so only the middle stretches
    // when the button is wider than the image.
    const kit::EdgeInsets caps{40, 26, 40, 26};
    m_loginBtn->setBackgroundImage(kit::Image::named("login_button_image")->resizable(caps));
    m_loginBtn->setBackgroundImage(kit::Image::named("login_button_image_s")->resizable(caps),
                                   kit::controlState::Highlighted);
    // The action captures a plain this because the screen owns the button; a strong pointer here
    // would make the two keep each other alive.
    m_loginBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { sendCodeBtnClicked(); });
    view()->addSubview(m_loginBtn);
  }
  return m_loginBtn;
}

// --- The new password -------------------------------------------------------------------------------

void InputCodeViewController::sendCodeBtnClicked() {
  if (forgetOrRegister != 0) {
    registerRequest();
  } else {
    findBackPassword();
  }
}

// The form of the first entry is tested before the comparison, so a malformed password gets the
// form tip even when both entries are equal, and one tap shows at most one tip. Both requests
// depend on this check having passed.
bool InputCodeViewController::checkPasswords() {
  if (!accountforms::isNewPassword(passwordInput()->text())) {
    showTip(kPasswordFormText);
    return false;
  }
  if (passwordInput()->text() != confirmInput()->text()) {
    showTip(kMismatchText);
    return false;
  }
  return true;
}

void InputCodeViewController::findBackPassword() {
  if (!checkPasswords()) return;
  // Copied now, because the field can still be edited while the request runs; what is remembered
  // must be the password that was sent.
  const std::string password = passwordInput()->text();
  auto screen = self();
  HttpConnctionManager::sharedInstance().newResetPassword(
      smsCodeStr, accountStr, DES3Util::encrypt(password), userType,
      [screen, password](const kit::Json& answer) {
        // An empty or non-dictionary answer gets a fixed tip, since it has no message to show. A
        // refusal shows the platform's own message in an alert, and the form stays open for
        // another try.
        if (!isFilledDictionary(answer)) {
          screen->showTip(kSendFailedText);
          return;
        }
        if (!envelope::retSucceeded(answer)) {
          screen->showAlert(msgOf(answer));
          return;
        }
        // Runs only after success, so a refused reset leaves the stored password as it was. The
        // request carried the enciphered password, but the login credential is the hash, so both
        // the plain text and the hash are passed on.
        screen->rememberAccount(password, accountforms::loginHash(password));
        screen->showTip(msgOf(answer));
        // The pop waits one second so the tip can be read. The timer holds the screen weakly: if
        // the user leaves during that second and the screen is destroyed, lock() gives null and
        // nothing is popped.
        std::weak_ptr<kit::ViewController> weak = screen;
        kit::RunLoop::main().after(1.0, [weak] {
          if (auto alive = std::dynamic_pointer_cast<InputCodeViewController>(weak.lock())) {
            alive->popToRootViewController();
          }
        });
      },
      [screen](const RequestOperationPtr&, const PlatformError&) { screen->showTip(kRequestFailedText); });
}

void InputCodeViewController::registerRequest() {
  if (!checkPasswords()) return;
  const std::string password = passwordInput()->text();
  // Computed once and used twice, so the credential kept after success is exactly the one the
  // account was registered with.
  const std::string hash = accountforms::loginHash(password);
  auto screen = self();
  HttpConnctionManager::sharedInstance().registerAccount(
      smsCodeStr, accountStr, hash, "",
      [screen, password, hash](const kit::Json& answer) {
        if (!isFilledDictionary(answer)) {
          screen->showTip(kSendFailedText);
          return;
        }
        if (!envelope::retSucceeded(answer)) {
          screen->showAlert(msgOf(answer));
          return;
        }
        // Follows the same order as a reset, remember and then leave, but no tip is shown here and
        // the pop comes at once.
        screen->rememberAccount(password, hash);
        screen->popToRootViewController();
      },
      [screen](const RequestOperationPtr&, const PlatformError&) { screen->showTip(kRequestFailedText); });
}

void InputCodeViewController::rememberAccount(const std::string& password, const std::string& hash) {
  // The last signed-in user's id names this account's row only when it is the same
  // account; another account's id would file the row under the wrong user.
  const std::string lastAccount = defaultText("account");
  // With "A" as the last account and "B" as m_number, the row is filed with an empty user id; with
  // "B" as the last account it gets the id stored under KEY_REMOTEID.
  const std::string userId = lastAccount == m_number ? defaultText(accountforms::KEY_REMOTEID) : std::string();
  // Rows filed earlier for the number would fill the login form with the old password:
  // they take the new one, and only a number with no row yet gets one.
  bool known = false;
  // When the query gives no list, known stays false and a row is inserted.
  if (auto users = sqliteADO::queryAllUser()) {
    for (const kit::Json& user : *users) known = known || user.value("userName", "") == m_number;
  }
  if (known) {
    sqliteADO::updateUserWithPassword(password, m_number);
  } else {
    sqliteADO::insertUserTB(m_number, password, userId, "");
  }
  // No session comes with a reset: the login screen signs in with the new
  // credential. A session left marked for another account must not sign that one
  // in under this number.
  if (lastAccount != m_number) defaults().removeObjectForKey(accountforms::KEY_IS_LOGINED);
  // Must come after the comparisons above: lastAccount was read before this write, and reading it
  // afterwards would make every account look like the last one.
  defaults().setString("account", m_number);
  // The credential is the hash, while the history row above takes the password as typed; swapping
  // the two would break the sign-in or the prefilled form.
  LoginUserUtil::setPwdOfLoginer(m_number, hash);
}

void InputCodeViewController::popToRootViewController() {
  // Without a navigation controller this does nothing, for instance when the screen has already
  // been popped.
  if (auto navigation = navigationController()) navigation->popToRootViewController(false);
}

// --- Operations no control sends --------------------------------------------------------------------

void InputCodeViewController::backBtnClicked() {
  // No tag is set on this alert, so clickedButtonAtIndex takes its pop branch and not the code
  // login.
  auto alert = std::make_shared<kit::AlertView>("", kBackConfirmText,
                                                std::dynamic_pointer_cast<kit::AlertViewDelegate>(shared_from_this()),
                                                "等待", std::vector<std::string>{"返回"});
  alert->show();
}

void InputCodeViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  // Index 1 is the alert's second button, 返回; the other one, 等待, just closes the alert and keeps
  // the form.
  if (buttonIndex != 1) return;
  if (alert.tag() != kCodeLoginAlertTag) {
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  auto screen = self();
  HttpConnctionManager::sharedInstance().login2(
      m_number, "1", "",
      [screen](const kit::Json& answer) {
        if (!isFilledDictionary(answer)) {
          screen->showTip(msgOf(answer));
          return;
        }
        if (!envelope::retSucceeded(answer)) return;
        defaults().setString("account", screen->m_number);
        const kit::Json data = answer.contains("data") ? answer["data"] : kit::Json::object();
        // The session is written before the tab screen is created, so pages that read the defaults
        // find the new account's values.
        screen->afterLogin(data);
        if (auto navigation = screen->navigationController()) {
          navigation->pushViewController(std::make_shared<MainTabBarViewController>(), true);
        }
      },
      [](const RequestOperationPtr&, const PlatformError&) {
        auto failed = std::make_shared<kit::AlertView>("", "登录失败", std::weak_ptr<kit::AlertViewDelegate>(), "好");
        failed->show();
      });
}

void InputCodeViewController::actionSheetClickedButtonAtIndex(int buttonIndex) {
  if (buttonIndex == 0) resetPwd();
}

void InputCodeViewController::resetPwd() {
  auto screen = self();
  HttpConnctionManager::sharedInstance().sendVerifyCode(
      m_number, defaultText(accountforms::KEY_SENDCODE_TYPE), [screen](const kit::Json& answer) { screen->showTip(msgOf(answer)); },
      [screen](const RequestOperationPtr&, const PlatformError&) { screen->showTip(kSendFailedText); });
}

// Replaces the previous user's stored state with the answer's, step by step: owner and keys first,
// then the login records, then the children. Later steps read what earlier ones stored, so they
// cannot be reordered freely.
void InputCodeViewController::afterLogin(const kit::Json& data) {
  kit::UserDefaults& store = defaults();
  const std::string userId = dataText(data, "userId");
  // The user and the session keys.
  sqliteADO::switchOwnerTo(userId);
  store.setString(accountforms::KEY_REMOTEID, userId);
  store.setString("KEY_LOGINID_IMTOKEN", dataText(data, "token"));
  store.setString("userType", dataText(data, "userType"));
  store.setString("userHeadImageUrl", dataText(data, "avatar"));
  store.setString("userName", dataText(data, "userName"));
  // The code login may sign in another account than the last one: the class feed and
  // the attendance pages read the selected classroom, which must not still name a
  // classroom of the previous account until the class lists choose one.
  store.setString("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID", "0");

  // The login answer, whose token the later requests carry.
  LoginReturnInfoDTO answer;
  answer.encodeFromDictionary(data);
  // Deleting before saving keeps one record per user id. The id falls back to userId when the
  // answer left the record's own id unset.
  sqliteADO::transaction([&] {
    sqliteADO::deleteLoginuserreturnInfo(answer.userId.value_or(userId));
    return sqliteADO::saveLoginUserReturnInfo(answer);
  });

  // The auto-login record with the typed password (kept in the keychain by the store).
  AutoLoginInfoDTO autoLogin;
  autoLogin.encodeFromDictionary(data);
  // Set by hand because decoding the answer does not touch these two fields.
  autoLogin.password = passwordInput()->text();
  autoLogin.isAutoLogin = "1";
  sqliteADO::transaction([&] {
    sqliteADO::deleteUserAutoLoginInfo(autoLogin.userId.value_or(userId));
    return sqliteADO::saveUserAutoLoginInfo(autoLogin);
  });

  // The children of a parent, and the current child ("" when there is none).
  const std::string remoteId = defaultText(accountforms::KEY_REMOTEID);
  // The old rows go first, so a child the answer no longer lists disappears, and an answer without
  // studentData leaves none. remoteId equals userId here, as KEY_REMOTEID was written above.
  sqliteADO::deleteUserChildrenInfo(remoteId);
  if (const kit::Json* students = DictArrayForKey(data, "studentData")) {
    for (const kit::Json& student : *students) {
      LoginUserChildrenInfoDTO child;
      child.encodeFromDictionary(student);
      // The student entry does not fill the parent's id, so it is added here before the row is
      // saved.
      child.parentId = userId;
      sqliteADO::saveUserChildrenInfo(child);
    }
  }
  // Read back from the store, so the current child is the first row the query returns, not
  // necessarily the first student in the answer.
  std::vector<LoginUserChildrenInfoDTO> children = sqliteADO::queryUserChildrenInfo(remoteId);
  store.setString("KEY_CURRENT_CHILERENID",
                  children.empty() ? std::string() : children.front().childrenId.value_or(std::string()));

  sqliteADO::insertUserTB(m_number, passwordInput()->text(), remoteId, "");
  LoginUserUtil::writeDictionaryToPlist(data);
  LocalImageHelper::createUploadFileInDocument();
}

// --- Alerts and tips -----------------------------------------------------------------------------------

void InputCodeViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

void InputCodeViewController::showAlert(const std::string& message) {
  // The empty delegate keeps this alert's button from reaching clickedButtonAtIndex, where a press
  // could pop the screen.
  auto alert = std::make_shared<kit::AlertView>("", message, std::weak_ptr<kit::AlertViewDelegate>(), "好");
  alert->show();
}

}  // namespace hl
