/*
 * Runs the login screen: it builds its views on first use, keeps the chosen role and turns a
 * typed, stored or handed-over account into a session. The login paths meet in afterLogin, which
 * writes the session to the user defaults and the local store, and enterFrame then pushes the main
 * screen. roleValue reads the two role buttons and supplies the role to the requests, the history
 * and the stored rows. The history lists are rebuilt from the store whenever the screen is about
 * to appear. Login requests hold a strong pointer to the screen, so it lives until they are
 * answered.
 */
#include "account/LoginViewController.h"

#include <cmath>

#include "account/AutoLoginInfoDTO.h"
#include "account/LoginReturnInfoDTO.h"
#include "account/LoginUserChildrenInfoDTO.h"
#include "account/VerifyCodeViewController.h"
#include "app/Global.h"
#include "app/MainTabBarViewController.h"
#include "app/SideslipViewController.h"
#include "app/VORDataTool.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/FontSizeUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// User-defaults keys of the session (who writes and reads them is told where they
// are used).
constexpr const char* KEY_IS_LOGINED = "KEY_IS_LOGINED";
// Read together with KEY_IS_REGISTER_ORGIN: both true is a self-registered account, while this one
// true and the other false is the demo session, for which afterLogin writes no auto-login record.
constexpr const char* KEY_IS_TOURIST = "KEY_IS_TOURIST";
constexpr const char* KEY_IS_REGISTER_ORGIN = "KEY_IS_REGISTER_ORGIN";
constexpr const char* KEY_REMOTEID = "KEY_REMOTEID";
constexpr const char* KEY_LOGINID_IMTOKEN = "KEY_LOGINID_IMTOKEN";
constexpr const char* KEY_CURRENT_USER_TOKEN = "KEY_CURRENT_USER_TOKEN";
constexpr const char* KEY_CURRENT_CHILERENID = "KEY_CURRENT_CHILERENID";
constexpr const char* KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID =
    "KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID";
constexpr const char* KEY_ZUV_TEL = "KEY_ZUV_TEL";
constexpr const char* KEY_ZUV_NAME = "KEY_ZUV_NAME";
constexpr const char* kLoadingImageInLogin = "LoadingImageInLogin";
// A notification name, not a defaults key: viewDidLoad listens for it and enters the frame with
// the last typed login's answer.
constexpr const char* kEnterMainTabBar = "EnterMainTabBar";

// setUIFrame measures this text to place the "获取密码" link right behind its last words, so the text
// has to end where the link is meant to continue it.
constexpr const char* kReminderText = "登录帐号为您的手机号码或原Pelmora帐号，如果您忘记或不知道密码，请点击";

// A text that can't be read as a colour gives a clear one, so a mistyped value shows as a missing
// colour and not as an error.
kit::Color loginHexColor(std::string_view hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

kit::UserDefaults& loginDefaults() { return kit::UserDefaults::standard(); }

// A missing entry and an empty one look the same to the callers; code that has to tell them apart
// must ask the defaults itself.
std::string loginDefaultText(const char* key) { return loginDefaults().stringForKey(key).value_or(std::string()); }

// A value of the answer's data as text ("" when missing or unusable).
std::string loginDataText(const kit::Json& data, std::string_view key) {
  return DictStringForKey(data, key).value_or(std::string());
}

// A row of the account history: its texts, "" when missing.
std::string rowText(const kit::Json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Accepts 1 to 18 digits, a length that fits a signed 64-bit number, whose largest value has 19. A
// sign, a blank or a letter refuses the whole piece: "0012" passes, "12 " and "-5" don't.
bool isDecimalId(const std::string& piece) {
  if (piece.empty() || piece.size() > 18) return false;
  for (char c : piece) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// 4 to 16 ASCII letters or digits.
bool isPasswordForm(const std::string& password) {
  // size() counts bytes, not characters. The limits still hold for every accepted text, since a
  // byte outside ASCII fails the letter and digit test below.
  if (password.size() < 4 || password.size() > 16) return false;
  for (char c : password) {
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!digit && !letter) return false;
  }
  return true;
}

// Gives at least one piece, which dissolvedGroupChatIds relies on when it looks at the front.
// Empty pieces are kept: "12,,34" gives "12", "" and "34", and an empty text gives one empty
// piece.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return pieces;
}

// A 1-point separator line.
std::shared_ptr<kit::ImageView> loginSeparator() {
  auto line = std::make_shared<kit::ImageView>();
  line->setImage(kit::Image::named("sett_sep"));
  return line;
}

}  // namespace

// --- Creation and life cycle ------------------------------------------------------------------

LoginViewController::LoginViewController()
    : m_showsGuidance(kit::UserDefaults::standard().stringForKey("showGuidance") == "0") {
  // The guide is built only when the "showGuidance" entry is the text "0". A missing entry is an
  // empty optional, which equals no text, so it shows no guide.
  if (m_showsGuidance) {
    m_animationView = std::make_shared<StartAnimationView>(kit::Screen::mainBounds(), "");
  }
  // An expired session pops every screen back to this one (the base screens do
  // that); the login then starts again by itself, as the mask promised.
  observeForLifetime(TOKEN_OUTDATE, [this](const kit::Notification&) {
    // The flag is set at once but the login waits for a later turn of the main queue. If this
    // screen isn't visible by then, the flag stays set and viewDidAppear picks it up.
    m_reloginPending = true;
    // Taken when the notification arrives, not in the constructor: there no shared pointer owns
    // the object yet and the weak pointer would be empty.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    kit::dispatch::main([weak] {
      if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock())) {
        if (self->isVisible()) self->reloginAfterExpiredSession();
      }
    });
  });
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  view()->setBackgroundColor(loginHexColor("#F1F2F3"));
  navigationBG->setBackgroundColor(loginHexColor("#66CCFF"));
  setTitle("登录");
  titleLabel()->setTextColor(kit::Color::whiteColor());
  if (m_bgView) m_bgView->setHidden(true);
  if (m_backBtn) m_backBtn->setHidden(true);
  m_rightBtn->setHidden(true);

  // Creates and places the form's views; the steps below rely on it, and the guide is added
  // afterwards so that it lies on top of the form.
  setUIFrame();

  if (m_animationView) {
    m_animationView->setDelegate(std::dynamic_pointer_cast<StartAnimationViewDelegate>(shared_from_this()));
    view()->addSubview(m_animationView);
  }

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  observeForLifetime(kEnterMainTabBar, [weak](const kit::Notification&) {
    if (auto self = std::dynamic_pointer_cast<LoginViewController>(weak.lock())) self->afterAdvertisementEnterTabBar();
  });

  // The stored select type is not the role value: "2" stands for the parent here, while roleValue
  // gives "3". The history lists are still empty at this point, so selecting a role also blanks
  // both fields; viewWillAppear fills them later.
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  if (selectType == "1") {
    teacherLoginSelectBtnAction();
  } else if (selectType == "2") {
    parentLoginSelectBtnAction();
  }
  // Comes after the role buttons are restored, because the automatic login started from here reads
  // roleValue and gives up when no role is selected.
  ssoLogin();
}

void LoginViewController::setUIFrame() {
  const double width = kit::Screen::mainBounds().width();

  // Most frames below are derived from frames set just before them, so the order of the statements
  // matters: a view read before it is placed would still have its old frame.
  userHead()->setFrame(kit::Rect((width - 60) / 2, 94, 60, 60));
  const double roleTop = userHead()->frame().maxY() + 20;
  // The row is 40 + 35 + 40 + 40 + 35 = 190 points wide, and (width - 170) / 2 - 10 centres it. At
  // a width of 375 it runs from 92.5 to 282.5, around the middle at 187.5.
  teacherLoginSelectBtn()->setFrame(kit::Rect((width - 170) / 2 - 10, roleTop, 40, 40));
  teacherLoginSelectLabel()->setFrame(kit::Rect(teacherLoginSelectBtn()->frame().maxX(), roleTop, 35, 40));
  parentLoginSelectBtn()->setFrame(kit::Rect(teacherLoginSelectLabel()->frame().maxX() + 40, roleTop, 40, 40));
  parentLoginSelectLabel()->setFrame(kit::Rect(parentLoginSelectBtn()->frame().maxX(), roleTop, 35, 40));

  // With the head ending at 154 and the role row at 214, the account row covers 224 to 268. The
  // middle lines then sit at 268 and 274, and the password row covers 275 to 319.
  accountNumberView()->setFrame(kit::Rect(0, parentLoginSelectLabel()->frame().maxY() + 10, width, 44));
  const kit::Rect account = accountNumberView()->frame();
  lineTop()->setFrame(kit::Rect(0, account.minY() - 1, width, 1));
  lineMid()->setFrame(kit::Rect(0, account.maxY(), width, 1));
  lineSecMid()->setFrame(kit::Rect(0, lineMid()->frame().maxY() + 5, width, 1));
  passwordView()->setFrame(kit::Rect(0, lineSecMid()->frame().maxY() + 1, width, 44));
  const kit::Rect password = passwordView()->frame();
  lineBottom()->setFrame(kit::Rect(0, password.maxY() - 1, width, 1));

  // The icons, the fields and the arrow are subviews of the two rows, so their coordinates count
  // from the row's corner and not from the screen's.
  nameTipLab()->setFrame(kit::Rect(20, 10, 24, 24));
  m_nameInput()->setFrame(kit::Rect(nameTipLab()->frame().maxX() + 30, 0, 200, 45));
  selectHistoryBtn()->setFrame(kit::Rect(account.width() - 50, (account.height() - 40) / 2, 40, 40));
  classTipLab()->setFrame(kit::Rect(20, 10, 24, 24));
  m_classIdInput()->setFrame(kit::Rect(classTipLab()->frame().maxX() + 30, 0, 200, 45));

  rememberBtn()->setFrame(kit::Rect(20, password.maxY() + 12, 20, 20));
  rememberBtnLabel()->setFrame(kit::Rect(rememberBtn()->frame().maxX() + 12, password.maxY() + 12, 75, 20));
  loginBtn()->setFrame(kit::Rect(20, password.maxY() + 70, width - 40, 44));
  // Placed after the login button because it borrows that button's right edge: at a width of 375
  // the button ends at 355 and this one covers 295 to 355.
  forgetPwdBtn()->setFrame(kit::Rect(loginBtn()->frame().maxX() - 60, password.maxY() + 12, 60, 15));

  const kit::Rect login = loginBtn()->frame();
  const kit::Font reminderFont = kit::Font::system(14);
  const double reminderHeight = FontSizeUtil::sizeOfString(std::string(kReminderText), reminderFont).height;
  remindBtnLabel()->setFrame(kit::Rect(login.minX(), login.maxY() + 10, login.width(), reminderHeight));
  // The link sits right after the end of the reminder's second line.
  const long lineWidth = static_cast<long>(kit::measureText(kReminderText, reminderFont, 1e6).width);
  // The text is measured as one long line, and the remainder by the wrap width estimates where its
  // last line ends. At a screen width of 375 the wrap width is 335, so a text 600 points long
  // leaves 265 and linkX becomes 20 + 265 = 285. The test for a positive width avoids a division
  // by zero.
  const long wrapWidth = static_cast<long>(width - 40);
  const double linkX =
      remindBtnLabel()->frame().minX() + static_cast<double>(wrapWidth > 0 ? lineWidth % wrapWidth : 0);
  // The reminder label starts 10 points under the login button, so 28 puts the link 18 points into
  // the label, level with its second line.
  remindBtn()->setFrame(kit::Rect(linkX, login.maxY() + 28, 100, 15));

  // The list hangs directly under the account row and covers the password row while open. Its 132
  // points show three rows of 44, and it has to be in front of the views it overlaps.
  accuntNameHistoryView()->setFrame(kit::Rect(0, account.maxY(), width, 132));
  view()->bringSubviewToFront(accuntNameHistoryView().get());
}

void LoginViewController::viewWillAppear(bool animated) {
  TabbarBaseViewController::viewWillAppear(animated);
  // A failed query counts as no history. The rows are kept whole, because the two name lists
  // filled below carry no passwords and fillFromHistory looks those up here.
  m_loginUsersInfoArr = sqliteADO::queryAllUser().value_or(std::vector<kit::Json>());
  m_historyTeacherAccounList.clear();
  m_historyParentAccounList.clear();
  // Has to come before the loop, which compares each row with the name in the field to find the
  // password that belongs to it.
  m_nameInput()->setText(loginDefaultText("account"));
  changeHeadImage();
  const std::string role = roleValue();
  const std::string& account = m_nameInput()->text();
  for (const kit::Json& row : m_loginUsersInfoArr) {
    const std::string userRole = rowText(row, "userRole");
    const std::string userName = rowText(row, "userName");
    if (userRole == "1") m_historyTeacherAccounList.push_back(userName);
    if (userRole == "3") m_historyParentAccounList.push_back(userName);
    // The same name can occur under both roles, so the password is taken only where name and role
    // both match. Without a match the password field keeps what it held.
    if (userName == account && userRole == role) m_classIdInput()->setText(rowText(row, "passWord"));
  }
  changeHeadImage();
}

void LoginViewController::viewDidAppear(bool animated) {
  TabbarBaseViewController::viewDidAppear(animated);
  // Catches the case where the session expired while another screen was in front: the flag set by
  // the notification is still waiting then.
  reloginAfterExpiredSession();
}

void LoginViewController::viewWillDisappear(bool animated) {
  TabbarBaseViewController::viewWillDisappear(animated);
  // The screen can go while the keyboard is still up, before keyboardWillBeHidden has run; without
  // this the next screen would keep the dark status bar.
  kit::giveBackStatusBar(m_statusBarBeforeLift);
}

void LoginViewController::reloginAfterExpiredSession() {
  if (!m_reloginPending) return;
  // Cleared before the login starts, so that the notification and viewDidAppear, which both end up
  // here, start one login between them. The flag is used up even when nobody is logged in.
  m_reloginPending = false;
  if (LoginUserUtil::isLogined()) loginAuto();
}

void LoginViewController::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  resignFields();
}

// --- Views --------------------------------------------------------------------------------------

std::shared_ptr<kit::View> LoginViewController::accountNumberView() {
  // Like the getters below, this builds its view on the first call, adds it to its parent and
  // returns the same view afterwards. The order of first calls, mainly in setUIFrame, therefore
  // decides which views lie in front.
  if (!m_accountNumberView) {
    m_accountNumberView = std::make_shared<kit::View>();
    m_accountNumberView->setBackgroundColor(loginHexColor("#F4FCFE"));
    view()->addSubview(m_accountNumberView);
  }
  return m_accountNumberView;
}

std::shared_ptr<kit::View> LoginViewController::passwordView() {
  if (!m_passwordView) {
    m_passwordView = std::make_shared<kit::View>();
    m_passwordView->setBackgroundColor(loginHexColor("#F4FCFE"));
    view()->addSubview(m_passwordView);
  }
  return m_passwordView;
}

std::shared_ptr<kit::TextField> LoginViewController::m_nameInput() {
  if (!m_nameInputField) {
    m_nameInputField = std::make_shared<kit::TextField>();
    m_nameInputField->setPlaceholder("请输入账号");
    m_nameInputField->setFont(kit::Font::system(16));
    m_nameInputField->setTextColor(loginHexColor("#454545"));
    m_nameInputField->setTextAlignment(kit::TextAlignment::Left);
    m_nameInputField->traits().autocorrectionType = kit::AutocorrectionType::No;
    m_nameInputField->traits().spellCheckingType = kit::SpellCheckingType::No;
    m_nameInputField->setBackgroundColor(kit::Color::clear());
    // shared_from_this needs an owning shared pointer, so this getter can't be used in the
    // constructor. It yields a plain view controller, hence the cast to the delegate interface.
    m_nameInputField->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    accountNumberView()->addSubview(m_nameInputField);
  }
  return m_nameInputField;
}

std::shared_ptr<kit::TextField> LoginViewController::m_classIdInput() {
  if (!m_classIdInputField) {
    m_classIdInputField = std::make_shared<kit::TextField>();
    m_classIdInputField->setSecureTextEntry(true);
    m_classIdInputField->setPlaceholder("请输入密码");
    m_classIdInputField->setFont(kit::Font::system(16));
    m_classIdInputField->setTextColor(kit::Color::black());
    m_classIdInputField->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    passwordView()->addSubview(m_classIdInputField);
  }
  return m_classIdInputField;
}

std::shared_ptr<LumoImageView> LoginViewController::userHead() {
  if (!m_userHead) {
    m_userHead = std::make_shared<LumoImageView>();
    m_userHead->setBackgroundColor(kit::Color::clear());
    m_userHead->setClipsToBounds(true);
    m_userHead->setImage(kit::Image::named(kDefaultHeadImage));
    view()->addSubview(m_userHead);
  }
  return m_userHead;
}

std::shared_ptr<kit::ImageView> LoginViewController::nameTipLab() {
  if (!m_nameTipLab) {
    m_nameTipLab = std::make_shared<kit::ImageView>();
    m_nameTipLab->setImage(kit::Image::named("login_user_name_image_press"));
    accountNumberView()->addSubview(m_nameTipLab);
  }
  return m_nameTipLab;
}

std::shared_ptr<kit::ImageView> LoginViewController::classTipLab() {
  if (!m_classTipLab) {
    m_classTipLab = std::make_shared<kit::ImageView>();
    m_classTipLab->setImage(kit::Image::named("login_user_password_image_press"));
    passwordView()->addSubview(m_classTipLab);
  }
  return m_classTipLab;
}

std::shared_ptr<kit::ImageView> LoginViewController::lineTop() {
  // The assignment stores the new line in the member and hands the same pointer to addSubview, so
  // one statement creates, keeps and adds it.
  if (!m_lineTop) view()->addSubview(m_lineTop = loginSeparator());
  return m_lineTop;
}

std::shared_ptr<kit::ImageView> LoginViewController::lineMid() {
  if (!m_lineMid) view()->addSubview(m_lineMid = loginSeparator());
  return m_lineMid;
}

std::shared_ptr<kit::ImageView> LoginViewController::lineSecMid() {
  if (!m_lineSecMid) view()->addSubview(m_lineSecMid = loginSeparator());
  return m_lineSecMid;
}

std::shared_ptr<kit::ImageView> LoginViewController::lineBottom() {
  if (!m_lineBottom) view()->addSubview(m_lineBottom = loginSeparator());
  return m_lineBottom;
}

std::shared_ptr<kit::Button> LoginViewController::loginBtn() {
  if (!m_loginBtn) {
    m_loginBtn = std::make_shared<kit::Button>();
    m_loginBtn->setTitle("登 录");
    m_loginBtn->titleLabel()->setFont(kit::Font::system(18));
    m_loginBtn->setTitleColor(kit::Color::whiteColor());
    m_loginBtn->setBackgroundImage(kit::Image::named("circle_btn_red_bg"));
    m_loginBtn->setBackgroundImage(kit::Image::named("circle_btn_white_bg"), kit::controlState::Highlighted);
    // The handler captures the bare pointer because the screen owns the button. A shared pointer
    // here would make the two keep each other alive.
    m_loginBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { loginBtnClicked(); });
    view()->addSubview(m_loginBtn);
  }
  return m_loginBtn;
}

std::shared_ptr<kit::Button> LoginViewController::rememberBtn() {
  if (!m_rememberBtn) {
    m_rememberBtn = std::make_shared<kit::Button>();
    m_rememberBtn->setImage(kit::Image::named("login_unchecked"));
    m_rememberBtn->setImage(kit::Image::named("login_checked"), kit::controlState::Selected);
    // Ticked from the start, so afterLogin keeps the typed password in the account history unless
    // the user unticks the box.
    m_rememberBtn->setSelected(true);
    m_rememberBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { rememberBtnAction(); });
    view()->addSubview(m_rememberBtn);
  }
  return m_rememberBtn;
}

std::shared_ptr<kit::Label> LoginViewController::rememberBtnLabel() {
  if (!m_rememberBtnLabel) {
    m_rememberBtnLabel = std::make_shared<kit::Label>();
    m_rememberBtnLabel->setText("记住密码");
    m_rememberBtnLabel->setTextColor(loginHexColor("#21A2FD"));
    m_rememberBtnLabel->setFont(kit::Font::system(14));
    view()->addSubview(m_rememberBtnLabel);
  }
  return m_rememberBtnLabel;
}

std::shared_ptr<kit::Button> LoginViewController::forgetPwdBtn() {
  if (!m_forgetPwdBtn) {
    m_forgetPwdBtn = std::make_shared<kit::Button>();
    m_forgetPwdBtn->setTitle("忘记密码");
    m_forgetPwdBtn->setTitleColor(loginHexColor("#66ccff"));
    m_forgetPwdBtn->titleLabel()->setFont(kit::Font::system(14));
    m_forgetPwdBtn->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    m_forgetPwdBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { forgetPwdBtnClicked(); });
    view()->addSubview(m_forgetPwdBtn);
  }
  return m_forgetPwdBtn;
}

namespace {

// Both role buttons come from here. Their selected state is more than a picture, since roleValue
// derives the role from it. Insets of 10 leave a 20 by 20 image in the 40 by 40 touch area that
// setUIFrame gives them.
std::shared_ptr<kit::Button> roleButton() {
  auto button = std::make_shared<kit::Button>();
  button->setImage(kit::Image::named("login_unselected"));
  button->setImage(kit::Image::named("login_selected"), kit::controlState::Selected);
  button->setImageEdgeInsets(kit::EdgeInsets{10, 10, 10, 10});
  button->setBackgroundColor(kit::Color::clear());
  button->setSelected(false);
  return button;
}

std::shared_ptr<kit::Label> roleLabel(const char* text) {
  auto label = std::make_shared<kit::Label>();
  label->setText(text);
  label->setFont(kit::Font::system(14));
  label->setTextAlignment(kit::TextAlignment::Left);
  return label;
}

}  // namespace

std::shared_ptr<kit::Button> LoginViewController::teacherLoginSelectBtn() {
  if (!m_teacherLoginSelectBtn) {
    m_teacherLoginSelectBtn = roleButton();
    m_teacherLoginSelectBtn->addAction(kit::controlEvent::TouchUpInside,
                                       [this](kit::Control&) { teacherLoginSelectBtnAction(); });
    view()->addSubview(m_teacherLoginSelectBtn);
  }
  return m_teacherLoginSelectBtn;
}

std::shared_ptr<kit::Label> LoginViewController::teacherLoginSelectLabel() {
  if (!m_teacherLoginSelectLabel) view()->addSubview(m_teacherLoginSelectLabel = roleLabel("教师"));
  return m_teacherLoginSelectLabel;
}

std::shared_ptr<kit::Button> LoginViewController::parentLoginSelectBtn() {
  if (!m_parentLoginSelectBtn) {
    m_parentLoginSelectBtn = roleButton();
    m_parentLoginSelectBtn->addAction(kit::controlEvent::TouchUpInside,
                                      [this](kit::Control&) { parentLoginSelectBtnAction(); });
    view()->addSubview(m_parentLoginSelectBtn);
  }
  return m_parentLoginSelectBtn;
}

std::shared_ptr<kit::Label> LoginViewController::parentLoginSelectLabel() {
  if (!m_parentLoginSelectLabel) view()->addSubview(m_parentLoginSelectLabel = roleLabel("家长"));
  return m_parentLoginSelectLabel;
}

std::shared_ptr<kit::Label> LoginViewController::remindBtnLabel() {
  if (!m_remindBtnLabel) {
    m_remindBtnLabel = std::make_shared<kit::Label>();
    m_remindBtnLabel->setText(kReminderText);
    m_remindBtnLabel->setFont(kit::Font::system(14));
    m_remindBtnLabel->setTextColor(kit::Color::rgb255(24, 172, 239));
    m_remindBtnLabel->setNumberOfLines(0);
    m_remindBtnLabel->setLineBreakMode(kit::LineBreak::WordWrap);
    view()->addSubview(m_remindBtnLabel);
  }
  return m_remindBtnLabel;
}

std::shared_ptr<kit::Button> LoginViewController::remindBtn() {
  if (!m_remindBtn) {
    m_remindBtn = std::make_shared<kit::Button>();
    m_remindBtn->setTitle("获取密码");
    m_remindBtn->setTitleColor(kit::Color::rgb255(0, 121, 254));
    m_remindBtn->titleLabel()->setFont(kit::Font::system(14));
    m_remindBtn->titleLabel()->setTextColor(kit::Color::rgb255(24, 172, 239));
    // Underlining is a text attribute that a plain title can't carry, so the same words are set
    // once more as an attributed text.
    kit::TextAttributes underlined;
    underlined.underline = true;
    m_remindBtn->titleLabel()->setAttributedText(kit::AttributedString("获取密码", underlined));
    m_remindBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { remindBtnAction(); });
    view()->addSubview(m_remindBtn);
  }
  return m_remindBtn;
}

std::shared_ptr<kit::Button> LoginViewController::selectHistoryBtn() {
  if (!m_selectHistoryBtn) {
    m_selectHistoryBtn = std::make_shared<kit::Button>();
    m_selectHistoryBtn->setImage(kit::Image::named("login_arrow_down"));
    m_selectHistoryBtn->setImageEdgeInsets(kit::EdgeInsets{15, 10, 15, 10});
    m_selectHistoryBtn->setSelected(false);
    m_selectHistoryBtn->addAction(kit::controlEvent::TouchUpInside,
                                  [this](kit::Control&) { selectHistoryBtnAction(); });
    accountNumberView()->addSubview(m_selectHistoryBtn);
  }
  return m_selectHistoryBtn;
}

std::shared_ptr<SearchRecordView> LoginViewController::accuntNameHistoryView() {
  if (!m_accuntNameHistoryView) {
    // The frame is read from the account row, which has its final place only once setUIFrame has
    // run; that method sets this frame again after placing the row.
    const double width = kit::Screen::mainBounds().width();
    m_accuntNameHistoryView =
        std::make_shared<SearchRecordView>(kit::Rect(0, accountNumberView()->frame().maxY(), width, 132));
    m_accuntNameHistoryView->setRowHeight(44);
    m_accuntNameHistoryView->setIsLabelCenter(true);
    m_accuntNameHistoryView->setIsDelete(true);
    m_accuntNameHistoryView->setLabelFont(kit::Font::system(16));
    m_accuntNameHistoryView->setLabelColor(loginHexColor("454545"));
    m_accuntNameHistoryView->setBackgroundColor(kit::Color::rgba(1, 1, 0));
    m_accuntNameHistoryView->setIsUserChanged(false);
    m_accuntNameHistoryView->deletePath = 10000;
    m_accuntNameHistoryView->setDelegate(std::dynamic_pointer_cast<searchRecordViewDelegate>(shared_from_this()));
    // Starts hidden to match the arrow button, which starts unselected. The open list and the
    // selected arrow belong together, and closeHistory resets both.
    m_accuntNameHistoryView->setHidden(true);
    view()->addSubview(m_accuntNameHistoryView);
  }
  return m_accuntNameHistoryView;
}

// --- State --------------------------------------------------------------------------------------

std::string LoginViewController::roleValue() const {
  // Gives "1" for teacher, "3" for parent and "0" for no choice. It looks at the members and not
  // at the getters, so asking for the role builds no view. selectRole deselects the other button,
  // so the order of the two tests doesn't matter.
  if (m_teacherLoginSelectBtn && m_teacherLoginSelectBtn->isSelected()) return "1";
  if (m_parentLoginSelectBtn && m_parentLoginSelectBtn->isSelected()) return "3";
  return "0";
}

// --- User actions ---------------------------------------------------------------------------------

void LoginViewController::loginBtnClicked() {
  // In registration mode, toggled by switchBtnClicked, the same button and fields register an
  // account; the child name and class id have no field here and go out empty.
  if (m_switchSelected) {
    OnRegisterWithName(m_nameInput()->text(), m_classIdInput()->text(), "", "");
    return;
  }
  // Must be cleared before the login is sent: didReceiveLogin stores the account and its hash only
  // when this flag is false, and a demo session may have left it true.
  loginDefaults().setBool(KEY_IS_TOURIST, false);
  startLogin(m_nameInput()->text(), m_classIdInput()->text());
}

void LoginViewController::startLogin(const std::string& account, const std::string& password) {
  // The checks run from the account to the role, and the first failure ends the method before a
  // request is made. The empty password is caught ahead of the form test, so it gets its own
  // message; "ab1" then fails by length and "abc1" passes.
  if (account.empty()) {
    showAlert("提示", kNoAccountText, "确认");
    return;
  }
  if (password.empty()) {
    showAlert("提示", kNoPasswordText, "确认");
    return;
  }
  if (!isPasswordForm(password)) {
    showTip(kPasswordFormText);
    return;
  }
  if (roleValue() == "0") {
    showTip(kNoRoleText);
    return;
  }
  sendLogin(account, password);
}

void LoginViewController::sendLogin(const std::string& account, const std::string& password) {
  // The request carries the upper-case MD5 text and not the typed password. The same hash is
  // stored after a successful login, which lets loginAuto repeat the request without the user
  // typing again.
  const std::string hash = kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(password));
  showWaitingView();
  // The strong pointer keeps the screen alive until the answer arrives. The waiting view is taken
  // down by didReceiveLogin or by the failure handler.
  auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().startLoginWith(
      account, hash, roleValue(),
      [self, account, hash](const kit::Json& answer) { self->didReceiveLogin(answer, account, hash); },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->showAlert(kLoginFailedTitle, kRequestFailedText, "确认");
        self->removeWaitingView();
      });
}

void LoginViewController::didReceiveLogin(const kit::Json& answer, const std::string& account,
                                          const std::string& hash) {
  // A refusal ends here before a default is written, so the previously stored account and hash
  // stay as they were. The platform's own message is shown, or an empty one if it sent none.
  if (!envelope::retSucceeded(answer)) {
    std::string msg = DictStringForKey(answer, "msg").value_or(std::string());
    showAlert(kLoginFailedTitle, msg, "确认");
    kit::log::info("登录失败:", msg);
    removeWaitingView();
    return;
  }
  loginDefaults().setString(KEY_IS_LOGINED, "1");
  // The whole answer is kept, because the two advertisement methods near the end take the user
  // name from it when they enter the frame.
  m_dict = answer;
  m_lastName = account;
  m_lastPwd = hash;
  // A demo login leaves the stored account and hash alone, so the user's own account is still the
  // one that a later automatic login uses.
  if (!loginDefaults().boolForKey(KEY_IS_TOURIST)) {
    loginDefaults().setString("account", account);
    // The hash lives in the keychain; the "password" default holds no secret.
    LoginUserUtil::setPwdOfLoginer(account, hash);
  }
  // An answer without "data" becomes an empty object, so the lookups that follow give empty texts
  // and don't fail on a missing key.
  const kit::Json data = answer.is_object() && answer.contains("data") ? answer["data"] : kit::Json::object();
  // The session is written before the frame is pushed, so the main screen finds the token, the
  // user id and the current child already stored.
  afterLogin(data);
  removeWaitingView();
  enterFrame(loginDataText(data, "userName"), true);
}

// Passes this role's button, the other one, this role's names and its role value; selectRole does
// the work for both roles.
void LoginViewController::teacherLoginSelectBtnAction() {
  selectRole(teacherLoginSelectBtn(), parentLoginSelectBtn(), m_historyTeacherAccounList, "1");
}

void LoginViewController::parentLoginSelectBtnAction() {
  selectRole(parentLoginSelectBtn(), teacherLoginSelectBtn(), m_historyParentAccounList, "3");
}

void LoginViewController::selectRole(const std::shared_ptr<kit::Button>& chosen,
                                     const std::shared_ptr<kit::Button>& other, const std::vector<std::string>& history,
                                     const std::string& role) {
  // A press toggles, so pressing the chosen role again leaves no role and roleValue goes back to
  // "0". The other button is switched off either way, so the two are never on together.
  chosen->setSelected(!chosen->isSelected());
  other->setSelected(false);
  closeHistory();
  // The fields follow the role: its first remembered account is filled in, or both fields are
  // emptied so that no account of the other role stays behind.
  if (history.empty()) {
    m_nameInput()->setText("");
    m_classIdInput()->setText("");
  } else {
    fillFromHistory(history.front(), role);
  }
  changeHeadImage();
}

void LoginViewController::fillFromHistory(const std::string& name, const std::string& role) {
  // Looks through the rows that viewWillAppear loaded and compares name and role. The loop doesn't
  // stop at a match, so the last of several equal rows wins; with no match both fields stay
  // unchanged.
  for (const kit::Json& row : m_loginUsersInfoArr) {
    if (rowText(row, "userName") == name && rowText(row, "userRole") == role) {
      m_nameInput()->setText(rowText(row, "userName"));
      m_classIdInput()->setText(rowText(row, "passWord"));
    }
  }
}

void LoginViewController::closeHistory() {
  // The arrow and the list are reset together. A list hidden with the arrow still selected would
  // need two presses to open again.
  selectHistoryBtn()->setSelected(false);
  accuntNameHistoryView()->setHidden(true);
}

// Changes nothing that is stored yet: the tick is read when the next login succeeds, in the
// history step of afterLogin.
void LoginViewController::rememberBtnAction() { rememberBtn()->setSelected(!rememberBtn()->isSelected()); }

void LoginViewController::forgetPwdBtnClicked() {
  auto verify = std::make_shared<VerifyCodeViewController>(true);
  verify->forgetOrRegister = 0;
  // Lets go of the keyboard before the other screen is pushed, so that its hiding notification can
  // put the lifted view back.
  resignFields();
  if (auto navigation = navigationController()) navigation->pushViewController(verify, true);
}

void LoginViewController::remindBtnAction() { forgetPwdBtnClicked(); }

// --- Account history ----------------------------------------------------------------------------

void LoginViewController::selectHistoryBtnAction() {
  auto button = selectHistoryBtn();
  button->setSelected(!button->isSelected());
  const std::string role = roleValue();
  if (role == "0") {
    showAlert("提示", "请选择用户角色", "确定");
    return;
  }
  // "0" has returned above, so what isn't a teacher is a parent here and two cases are enough.
  const std::vector<std::string>& list = role == "1" ? m_historyTeacherAccounList : m_historyParentAccounList;
  if (button->isSelected() && list.empty()) {
    showAlert("提示", "没有历史账户", "确定");
    return;
  }
  auto history = accuntNameHistoryView();
  // The names are handed over and the table reloaded before the list is shown, so it opens with
  // the rows of the current role and not with those of the last one.
  history->setDataSource(list);
  history->searchRecord()->reloadData();
  history->setHidden(!button->isSelected());
  if (!history->isHidden()) view()->bringSubviewToFront(history.get());
}

void LoginViewController::searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                                              const std::string& searchContent) {
  (void)table;
  (void)searchContent;
  const std::string role = roleValue();
  // With no role chosen there is no list to pick from. The null pointer then skips the filling,
  // and the history is still closed below.
  const std::vector<std::string>* list = role == "1"   ? &m_historyTeacherAccounList
                                         : role == "3" ? &m_historyParentAccounList
                                                       : nullptr;
  // A negative row turns into a very large unsigned number, so the single comparison with the size
  // refuses it too.
  const auto row = static_cast<std::size_t>(didSelectRowAtIndexPath.row);
  if (list && row < list->size()) {
    fillFromHistory((*list)[row], role);
    changeHeadImage();
  }
  closeHistory();
}

void LoginViewController::deleteCellAtPath(long row) {
  const std::string role = roleValue();
  std::vector<std::string>* list = role == "1"   ? &m_historyTeacherAccounList
                                   : role == "3" ? &m_historyParentAccounList
                                                 : nullptr;
  if (list && row >= 0 && static_cast<std::size_t>(row) < list->size()) {
    // A copy, not a reference: the next line erases the element, and the name is still needed for
    // the stored row and the avatar key.
    const std::string name = (*list)[static_cast<std::size_t>(row)];
    list->erase(list->begin() + row);
    sqliteADO::deleteUserWithName(name);
    loginDefaults().removeObjectForKey(avatarKeyFor(name));
    auto history = accuntNameHistoryView();
    history->setDataSource(*list);
    history->searchRecord()->reloadData();
    // The deleted account may be the one in the fields, so the first remaining one replaces it.
    // For example, deleting "a" from "a", "b" fills in "b" with its password.
    if (!list->empty()) {
      fillFromHistory(list->front(), role);
      changeHeadImage();
    } else {
      m_nameInput()->setText("");
      m_classIdInput()->setText("");
      // The account that the automatic login would use is forgotten with its hash.
      const std::string account = loginDefaultText("account");
      // The hash is stored under the account's name, so it is emptied while that name is still
      // known; the next line clears the name itself.
      if (!account.empty()) LoginUserUtil::setPwdOfLoginer(account, "");
      loginDefaults().setString("account", "");
      loginDefaults().setString("password", "");
      loginDefaults().setString("userHeadImageUrl", "");
      changeHeadImage();
    }
  }
  // The list follows the arrow, so deleting a row from the open list leaves it open for further
  // deletions.
  accuntNameHistoryView()->setHidden(!selectHistoryBtn()->isSelected());
}

void LoginViewController::changeHeadImage(const std::optional<std::string>& key) {
  // Without a key the text in the account field counts. A caller passes one while the user is
  // typing, when the field doesn't hold the new text yet.
  const std::string account = key.value_or(m_nameInput()->text());
  // An empty account skips the lookup and leaves a null value, which the string test below treats
  // like a missing avatar.
  kit::Json stored = account.empty() ? kit::Json() : loginDefaults().objectForKey(avatarKeyFor(account));
  const bool none = !stored.is_string() || stored.get<std::string>().empty();
  auto head = userHead();
  if (none) {
    head->setImageForAllSDKWithLocalImage(kit::Image::named(kDefaultHeadImage), nullptr);
    head->setCornerRadius(0);
  } else {
    head->setImageForAllSDK(stored.get<std::string>(), kit::Image::named(kDefaultHeadImage));
    // Half of the 60-point side makes the user's own picture a circle; the default picture above
    // is set back to square corners.
    head->setCornerRadius(30);
  }
  const double width = kit::Screen::mainBounds().width();
  // Repeats the head frame of setUIFrame, so the two have to be changed together or the head would
  // jump when the account changes.
  head->setFrame(kit::Rect((width - 60) / 2, 94, 60, 60));
}

// --- Text fields ----------------------------------------------------------------------------------

bool LoginViewController::textFieldShouldBeginEditing(kit::TextField& field) {
  (void)field;
  return true;
}

void LoginViewController::textFieldDidBeginEditing(kit::TextField& field) {
  // The fields are told apart by address. A field other than the account field counts as the
  // password field, so a third one would need a case of its own.
  highlightRow(&field == m_nameInputField.get());
}

void LoginViewController::highlightRow(bool account) {
  // The "_press" picture marks the row being edited. Both icons are set each time, so exactly one
  // of them is marked.
  nameTipLab()->setImage(kit::Image::named(account ? "login_user_name_image_press" : "login_user_name_image"));
  classTipLab()->setImage(kit::Image::named(account ? "login_user_password_image" : "login_user_password_image_press"));
}

bool LoginViewController::textFieldShouldEndEditing(kit::TextField& field) {
  (void)field;
  return true;
}

void LoginViewController::textFieldDidEndEditing(kit::TextField& field) {
  // While typing, the head follows the text up to the caret; once the field is left, it is looked
  // up again with the complete account.
  if (&field == m_nameInputField.get()) changeHeadImage();
}

bool LoginViewController::shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                                        const std::string& replacement) {
  // The field still holds the old text when this is asked. With "138" and "0" typed at position 3
  // the key is "138" + "0" = "1380". Text behind the caret is left out: typing "9" at position 1
  // gives "19".
  if (&field == m_nameInputField.get()) {
    // The text the field is about to hold up to the caret.
    changeHeadImage(kit::text::substringTo(field.text(), range.location) + replacement);
  }
  return true;
}

bool LoginViewController::textFieldShouldClear(kit::TextField& field) {
  (void)field;
  return true;
}

bool LoginViewController::textFieldShouldReturn(kit::TextField& field) {
  (void)field;
  return true;
}

void LoginViewController::keyboardWasShown(const kit::Notification& notification) {
  (void)notification;
  kit::Rect frame = view()->frame();
  // An absolute position and not a shift, so repeated notifications, for example when the keyboard
  // changes its height, don't lift the view further than 80 points.
  frame.origin.y = -80;
  view()->setFrame(frame);
  // The former state of the status bar is kept in m_statusBarBeforeLift, from which
  // keyboardWillBeHidden or viewWillDisappear gives it back.
  kit::lendDarkStatusBar(m_statusBarBeforeLift);
}

void LoginViewController::keyboardWillBeHidden(const kit::Notification& notification) {
  (void)notification;
  kit::Rect frame = view()->frame();
  frame.origin.y = 0;
  view()->setFrame(frame);
  kit::giveBackStatusBar(m_statusBarBeforeLift);
}

void LoginViewController::resignFields() {
  // Uses the members and not the getters, so a touch or a push doesn't create a field just to take
  // the focus from it.
  if (m_nameInputField) m_nameInputField->resignFirstResponder();
  if (m_classIdInputField) m_classIdInputField->resignFirstResponder();
}

// --- First-run guide ------------------------------------------------------------------------------

void LoginViewController::startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) {
  (void)view;
  startAnimationBtnActionStartAnimationViewDelegate();
}

void LoginViewController::startAnimationBtnActionStartAnimationViewDelegate() {
  // The constructor builds the guide only for "0", so this value keeps it from coming back at the
  // next start.
  loginDefaults().setString("showGuidance", "1");
  m_showsGuidance = false;
}

void LoginViewController::hiddenAnimationView() {
  if (m_animationView) m_animationView->setHidden(true);
}

// --- Alerts and tips -------------------------------------------------------------------------------

void LoginViewController::showAlert(const std::string& title, const std::string& message, const std::string& button) {
  // The alert has no delegate: its button only closes it, and the calling code goes on without
  // waiting for the user.
  auto alert = std::make_shared<kit::AlertView>(title, message, std::weak_ptr<kit::AlertViewDelegate>(), button);
  alert->show();
}

void LoginViewController::showTip(const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, view(), 1); }

// --- Entering the frame ------------------------------------------------------------------------------

void LoginViewController::enterFrame(const std::string& userName, bool animated) {
  resignFields();
  // The main tab screen goes into the second slot and the others stay empty. A new frame with a
  // new tab screen is built at each entry, so nothing of an earlier session's screens is reused.
  auto frame = std::make_shared<SideslipViewController>(nullptr, std::make_shared<MainTabBarViewController>(), nullptr,
                                                        nullptr, userName);
  if (auto navigation = navigationController()) navigation->pushViewController(frame, animated);
}

// --- Session set-up ----------------------------------------------------------------------------------

void LoginViewController::afterLogin(const kit::Json& data) {
  // Expects an answer that already passed its success test. Missing values in data arrive as empty
  // texts and are stored as such. The order of the steps matters, since later ones read defaults
  // that earlier ones wrote.
  kit::UserDefaults& store = loginDefaults();
  const std::string account = m_nameInput()->text();
  const std::string password = m_classIdInput()->text();
  const std::string role = roleValue();

  // 2. The login select type of the stored account.
  const std::string selectType = role == "1" ? "1" : role == "3" ? "2" : "0";
  // Role "3" is stored as "2", the form that viewDidLoad compares with. Apart from the demo login,
  // the callers have the account in the defaults by now, so the key names the account that has
  // just logged in.
  store.setString("KEY_CURRENT_USER_TYPE_" + loginDefaultText("account"), selectType);

  // 3 to 8. The user and the session keys.
  const std::string userId = loginDataText(data, "userId");
  const std::string userType = loginDataText(data, "userType");
  // The local rows of another account than the last one never show to this one.
  sqliteADO::switchOwnerTo(userId);
  // Written early because the children's step further down reads this key back as the id to delete
  // and query by.
  store.setString(KEY_REMOTEID, userId);
  store.setString(KEY_LOGINID_IMTOKEN, loginDataText(data, "token"));
  store.setString("userType", userType);
  store.setString("userHeadImageUrl", loginDataText(data, "avatar"));
  store.setString("userName", loginDataText(data, "userName"));
  // 9. The avatar of the typed account, under a key of its own kind.
  if (!account.empty()) store.setString(avatarKeyFor(account), loginDataText(data, "avatar"));
  // 10.
  store.setString(KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID, "0");
  // 11. The tourist limits of a self-registered account.
  if (loginDataText(data, "orgin") == "1" && !store.boolForKey(KEY_IS_TOURIST)) {
    // The demo login has set the tourist flag beforehand, so it takes the other branch and ends
    // with tourist true and register false. A self-registered account that arrives with the flag
    // cleared ends with both true.
    store.setBool(KEY_IS_TOURIST, true);
    store.setBool(KEY_IS_REGISTER_ORGIN, true);
  } else {
    store.setBool(KEY_IS_REGISTER_ORGIN, false);
  }

  // 12 and 13. The login answer, whose token every later request carries.
  LoginReturnInfoDTO answer;
  answer.encodeFromDictionary(data);
  // The answer offers three loading pictures, picked by the screen height in points: 480 takes the
  // first, 568 the second and every other height, such as 667, the third. A missing picture is
  // stored as an empty text.
  const double height = kit::Screen::mainBounds().height();
  store.setString(kLoadingImageInLogin, height == 480   ? answer.loadingImg1.value_or("")
                                        : height == 568 ? answer.loadingImg2.value_or("")
                                                        : answer.loadingImg3.value_or(""));
  store.setString(KEY_CURRENT_USER_TOKEN, answer.token.value_or(""));
  sqliteADO::transaction([&] {
    // Removing the old row first keeps one row per user id. Both steps share a transaction, and
    // the result of the save is what the block returns to it.
    sqliteADO::deleteLoginuserreturnInfo(answer.userId.value_or(userId));
    return sqliteADO::saveLoginUserReturnInfo(answer);
  });

  // 1 (after the new token is stored, so the report goes out under this session).
  // The counters start again from zero only once the platform accepted them.
  HttpConnctionManager::sharedInstance().dataCountWithsuccessedBlock(
      [](const kit::Json& reply) {
        if (reply.is_object() && envelope::resultSucceeded(reply)) Global::shareInstance().allSetClearForStatics();
      },
      nullptr);

  // 14. The auto-login record, except in the restricted demo session.
  if (!(store.boolForKey(KEY_IS_TOURIST) && !store.boolForKey(KEY_IS_REGISTER_ORGIN))) {
    // The condition leaves out only tourist true with register false. A self-registered account
    // has both flags true, passes the test and gets its record.
    AutoLoginInfoDTO autoLogin;
    autoLogin.encodeFromDictionary(data);
    // The record is decoded from the answer first; the password comes from the input field and is
    // put in afterwards, along with the auto-login mark.
    autoLogin.password = password;
    autoLogin.isAutoLogin = "1";
    sqliteADO::transaction([&] {
      sqliteADO::deleteUserAutoLoginInfo(autoLogin.userId.value_or(userId));
      return sqliteADO::saveUserAutoLoginInfo(autoLogin);
    });
  }

  // 15 and 16. The children of a parent, and the current child.
  const std::string remoteId = loginDefaultText(KEY_REMOTEID);
  // The stored children are removed before the answer's are read, so a child that is no longer
  // listed disappears. An answer without "studentData" leaves none.
  sqliteADO::deleteUserChildrenInfo(remoteId);
  if (const kit::Json* students = DictArrayForKey(data, "studentData")) {
    for (const kit::Json& student : *students) {
      LoginUserChildrenInfoDTO child;
      child.encodeFromDictionary(student);
      // Decoding doesn't fill the parent, so it is set here before the save. KEY_REMOTEID was
      // written from the same userId above, so the query below finds these rows again.
      child.parentId = userId;
      sqliteADO::saveUserChildrenInfo(child);
    }
  }
  std::vector<LoginUserChildrenInfoDTO> children = sqliteADO::queryUserChildrenInfo(remoteId);
  // The first stored row becomes the current child. "-100" stands both for an account without
  // children and for a child whose answer gave no id.
  store.setString(KEY_CURRENT_CHILERENID,
                  children.empty() ? std::string("-100") : children.front().childrenId.value_or("-100"));

  // 17. The account history.
  const std::string remembered = rememberBtn()->isSelected() ? password : std::string();
  // A row counts as the same account only if name and role both match, so one name can have a
  // teacher row and a parent row side by side.
  bool matched = false;
  for (const kit::Json& row : sqliteADO::queryAllUser().value_or(std::vector<kit::Json>())) {
    if (rowText(row, "userName") == account && rowText(row, "userRole") == role) matched = true;
  }
  if (matched) {
    // With the box unticked the remembered text is empty, so this also wipes a password that an
    // earlier login had stored for the row.
    sqliteADO::updateUserPasswordWithUserIdAndUserRole(remembered, account, role);
  } else {
    sqliteADO::insertUserTB(account, remembered, userId, userType);
  }

  // 18 and 19.
  LoginUserUtil::writeDictionaryToPlist(data);
  LocalImageHelper::createUploadFileInDocument();

  // 20 to 22.
  saveChatConnectPeerTable(loginDataText(data, "isChat"));
  pushInit();
  // Comes after the token has been stored, since the form of this request is built from the access
  // token.
  getDissolutionGroups();
}

void LoginViewController::saveChatConnectPeerTable(const std::string& isChat) {
  // The value is a text that itself holds a JSON list. Given [{"type":"1","chat":"0"}], the loop
  // saves the pair "1" and "0". Parsing runs without exceptions, so malformed text gives a value
  // that isn't an array and nothing is saved.
  if (isChat.empty()) return;
  kit::Json permissions = kit::Json::parse(isChat, nullptr, false);
  if (!permissions.is_array()) return;
  for (const kit::Json& permission : permissions) {
    if (!permission.is_object()) continue;
    sqliteADO::saveChatConnectPeerTable(loginDataText(permission, "type"), loginDataText(permission, "chat"));
  }
}

void LoginViewController::pushInit() {
  // The request manager belongs to the main thread; its requests run beside it and
  // nothing here waits for them, which is all the background queue gave.
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.getMaxPushIds(
      [](const kit::Json& answer) {
        // The handler captures nothing, so it doesn't keep the login screen alive. A refused
        // answer, or one without "maxids", leaves the offline push check undone.
        if (!answer.is_object() || !envelope::resultSucceeded(answer)) return;
        auto maxids = answer.find("maxids");
        if (maxids != answer.end()) VORDataTool::sharedVORDataTool().checkBPushOffLine(*maxids);
      },
      nullptr);
  manager.pushLogin([](const kit::Json&) {}, nullptr);
}

std::vector<std::string> LoginViewController::dissolvedGroupChatIds(const kit::Json& answer) {
  // Turns the answer's comma-separated ids into local chat ids by putting "1062" in front: "12,34"
  // gives "106212" and "106234". A failed answer or a missing "groupId" gives an empty list, so
  // the caller deletes nothing.
  std::vector<std::string> chatIds;
  if (!answer.is_object() || !envelope::retSucceeded(answer)) return chatIds;
  std::optional<std::string> groupId = DictStringForKey(answer, "groupId");
  if (!groupId) return chatIds;
  std::vector<std::string> pieces = splitAtCommas(kit::text::trim(*groupId));
  // An empty first piece ends the method, which covers a blank "groupId" and also ",5". An empty
  // piece further on is merely skipped: "5,,6" still gives two ids.
  if (pieces.front().empty()) return chatIds;
  for (const std::string& piece : pieces) {
    // Only decimal group ids name a group; anything else deletes nothing.
    if (isDecimalId(piece)) chatIds.push_back("1062" + piece);
  }
  return chatIds;
}

void LoginViewController::getDissolutionGroups() {
  kit::Json form = {{"commandtype", "getDissolutionGroupId"},
                    {"extend", ZUVEncrypt::extendDES(LoginUserUtil::accessToken())},
                    {"origin", "l76s73w82"}};
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      form,
      [](const kit::Json& answer) {
        for (const std::string& chatId : dissolvedGroupChatIds(answer)) {
          // Group and messages are stored apart, so both have to be deleted; removing the group
          // alone would leave its messages in the local store.
          sqliteADO::deleteGroupWith(chatId);
          sqliteADO::deleteAllMessagesWith(chatId);
        }
      },
      nullptr);
}

// --- Start-up decision and automatic login -------------------------------------------------------

void LoginViewController::ssoLogin() {
  // Kept as a raw value and not as text, because the phone may have been stored as a number; it is
  // turned into text further down, 138 becoming "138".
  const kit::Json tel = loginDefaults().objectForKey(KEY_ZUV_TEL);
  const std::string name = loginDefaultText(KEY_ZUV_NAME);
  // Both the phone and the name are required. If either is missing, the method goes straight to
  // the automatic login at its end.
  if (!tel.is_null() && !name.empty()) {
    if (!kit::Config::shared().boolean("account.singleSignOn")) {
      // A phone number and a name alone prove no identity: the hand-over is refused
      // unless the settings allow it.
      kit::log::info("登录: single sign-on is turned off in the settings");
    } else {
      const std::string phone = tel.is_string() ? tel.get<std::string>() : tel.dump();
      auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
      HttpConnctionManager::sharedInstance().ssoLogin(
          name, phone,
          [self, name](const kit::Json& answer) {
            // A refused hand-over writes nothing and shows no message; the user stays on the form
            // and can log in by hand.
            if (!envelope::retSucceeded(answer)) return;
            loginDefaults().setString("account", name);
            // The hand-over brings no password, so the hash under this name is emptied; an older
            // one would not belong to this login.
            LoginUserUtil::setPwdOfLoginer(name, "");
            loginDefaults().setString("password", "");
            const kit::Json data = answer.is_object() && answer.contains("data") ? answer["data"] : kit::Json::object();
            self->afterLogin(data);
            self->enterFrame(loginDataText(data, "userName"), true);
          },
          nullptr);
      // Leaves once the hand-over is sent, so the automatic login below can't start a second
      // session beside it. When the setting refuses the hand-over, the code falls through to that
      // login.
      return;
    }
  }
  if (LoginUserUtil::isLogined()) loginAuto();
}

void LoginViewController::loginAuto() {
  const std::string account = loginDefaultText("account");
  const std::string hash = LoginUserUtil::pwdOfCurrentLoginer().value_or(std::string());
  // The role is not stored with the hash but read from the buttons, which viewDidLoad has set from
  // the stored select type.
  const std::string role = roleValue();
  if (role == "0") {
    showTip(kNoRoleText);
    return;
  }
  // Start-up and an expired session can both ask for this login; while one request is under way
  // the second call does nothing. The flag is set after the role check, so the early return above
  // can't leave it set.
  if (m_autoLoginRunning) return;
  m_autoLoginRunning = true;
  showWaitingView();
  auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().startLoginWith(
      account, hash, role,
      [self](const kit::Json& answer) {
        // Reset before the answer is judged, so a refused login can be tried again. The failure
        // handler does the same.
        self->m_autoLoginRunning = false;
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) return;
        const kit::Json data = answer.is_object() && answer.contains("data") ? answer["data"] : kit::Json::object();
        self->afterLogin(data);
        // Entered without animation, unlike the other logins, so the user doesn't watch the form
        // slide away.
        self->enterFrame(loginDataText(data, "userName"), false);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->m_autoLoginRunning = false;
        self->removeWaitingView();
      });
}

// --- Variants that no control reaches -----------------------------------------------------------------

void LoginViewController::touristBtnClicked() {
  const std::string account = kit::Config::shared().string("account.demoAccount");
  const std::string password = kit::Config::shared().string("account.demoPassword");
  if (account.empty() || password.empty()) {
    kit::log::warning("登录: no demo account in the settings");
    return;
  }
  // Set before startLogin, because the answer's handler reads the flag to leave the user's own
  // account and hash untouched. The demo account still has to pass the same password and role
  // checks.
  loginDefaults().setBool(KEY_IS_TOURIST, true);
  startLogin(account, password);
}

void LoginViewController::switchBtnClicked() {
  m_nameInput()->setText("");
  m_classIdInput()->setText("");
  // Decides what the login button does next: while true, loginBtnClicked registers the typed
  // account instead of logging in.
  m_switchSelected = !m_switchSelected;
}

void LoginViewController::OnRegisterWithName(const std::string& name, const std::string& pwd,
                                             const std::string& childName, const std::string& classId) {
  if (name.empty()) {
    showAlert("提示", kNoAccountText, "确认");
    return;
  }
  if (pwd.empty()) {
    showAlert("提示", kNoPasswordText, "确认");
    return;
  }
  // Stays up across both requests, the registration and the login that follows it; every way out
  // of the handlers below takes it down.
  showWaitingView();
  auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().registerWithChildName(
      name, pwd, childName, classId,
      [self, name, pwd](const kit::Json& answer) {
        if (!envelope::resultSucceeded(answer)) {
          self->showTip(DictStringForKey(answer, "msg").value_or(std::string()));
          self->removeWaitingView();
          return;
        }
        // Registering needs no role, but the login that follows does. Without one the new account
        // exists on the platform and the user stays on this form.
        const std::string role = self->roleValue();
        if (role == "0") {
          self->showTip(kNoRoleText);
          self->removeWaitingView();
          return;
        }
        // The platform's login takes the password's hash, as every other login does.
        const std::string hash = kit::text::toUpperAscii(ZUVEncrypt::ZUVmd5(pwd));
        HttpConnctionManager::sharedInstance().startLoginWith(
            name, hash, role,
            [self, name, hash](const kit::Json& login) {
              self->removeWaitingView();
              if (!envelope::resultSucceeded(login)) {
                self->showTip(DictStringForKey(login, "msg").value_or(std::string()));
                return;
              }
              loginDefaults().setString(KEY_IS_LOGINED, "1");
              self->m_lastName = name;
              self->m_lastPwd = hash;
              // The account and hash are stored before afterLogin runs, since that method builds
              // the select-type key from the stored account.
              loginDefaults().setString("account", name);
              LoginUserUtil::setPwdOfLoginer(name, hash);
              const kit::Json data = login.is_object() && login.contains("data") ? login["data"] : kit::Json::object();
              self->afterLogin(data);
              self->enterFrame(loginDataText(data, "userName"), true);
            },
            [self](const RequestOperationPtr&, const PlatformError&) {
              self->removeWaitingView();
              self->showTip("登录失败");
            });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->showTip("注册失败");
        self->removeWaitingView();
      });
}

void LoginViewController::loginWithOtherTypeClicked() {
  auto sheet = std::make_shared<kit::ActionSheet>("", std::weak_ptr<kit::ActionSheetDelegate>(), "取消", "",
                                                  std::vector<std::string>{"通过短信验证码登录"});
  auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
  sheet->setCompletion([self](kit::ActionSheet& shown, int index) {
    // The sheet reports its cancel button as well, so only the index of the one offered choice
    // opens the code screen.
    if (index != shown.firstOtherButtonIndex()) return;
    auto verify = std::make_shared<VerifyCodeViewController>(true);
    if (auto navigation = self->navigationController()) navigation->pushViewController(verify, true);
  });
  sheet->showInView(view());
}

void LoginViewController::registrationBtnAction() { showTip("注册"); }

void LoginViewController::showAdvertisementPictures() {
  removeWaitingView();
  // Stores the day of the month with two digits, "07" on the seventh, without month or year.
  loginDefaults().setString("NewDay", kit::DateFormatter("dd").format(kit::Date::now()));
  const kit::Json data = m_dict.is_object() && m_dict.contains("data") ? m_dict["data"] : kit::Json::object();
  enterFrame(loginDataText(data, "userName"), true);
}

void LoginViewController::afterAdvertisementEnterTabBar() {
  removeWaitingView();
  // Only didReceiveLogin fills m_dict. After an automatic or handed-over login it may hold no
  // answer, and the frame is then entered with an empty user name.
  const kit::Json data = m_dict.is_object() && m_dict.contains("data") ? m_dict["data"] : kit::Json::object();
  enterFrame(loginDataText(data, "userName"), true);
}

void LoginViewController::backToProtals() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
