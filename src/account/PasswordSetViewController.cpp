/*
 * Shows a three-row form for changing the login password and sends the change to the server.
 * viewDidLoad puts a save button into the navigation bar and makes the screen its table's data
 * source and delegate; the cells then carry three secure text fields which the screen creates on
 * first use and keeps. Saving runs post(), which checks the input locally before any request goes
 * out. A successful answer leads to didChangePassword(), which renews the locally stored
 * credentials and leaves the screen a second later; a refusal or a failed request changes nothing
 * stored.
 */
#include "account/PasswordSetViewController.h"

#include "account/AccountForms.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "platform/DES3Util.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr const char* kCellIdentifier = "cellIdentifier";

}  // namespace

PasswordSetViewController::PasswordSetViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, false, false) {}

PasswordSetViewController::~PasswordSetViewController() = default;

double PasswordSetViewController::textFieldWith() { return kit::Device::isPad() ? 360 : 180; }

void PasswordSetViewController::viewDidLoad() {
  setTitle("修改密码");
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle("修改密码");
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  const double width = kit::Screen::mainBounds().width();
  m_saveBtn = std::make_shared<kit::Button>();
  m_saveBtn->setTitle("保存");
  m_saveBtn->setTitleColor(kit::Color::whiteColor());
  // Leaves 10 points to the right edge: on a 320-point screen the button runs from 270 to 310.
  m_saveBtn->setFrame(kit::Rect(width - 50, 27, 40, 30));
  // The handler holds a plain this. The screen owns the button, so a shared pointer in here would
  // make the two keep each other alive.
  m_saveBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { post(); });
  navigationBG->addSubview(m_saveBtn);
  // The button sits inside this view and gets touches only if the view accepts them itself.
  navigationBG->setUserInteractionEnabled(true);

  auto table = tableView();
  // shared_from_this() needs a screen already owned by a shared pointer, so this wiring cannot
  // move to the constructor.
  auto me = std::dynamic_pointer_cast<BaseViewController>(shared_from_this());
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setSeparatorColor(kit::Color::clear());
  table->reloadData();
}

// --- Fields ---------------------------------------------------------------------------------------

std::shared_ptr<kit::TextField> PasswordSetViewController::makeField(const char* placeholder,
                                                                     kit::ReturnKeyType returnKey) {
  auto field = std::make_shared<kit::TextField>();
  field->setFrame(kit::Rect(0, 0, textFieldWith(), 30));
  field->setSecureTextEntry(true);
  field->setTextColor(kit::Color::rgba(0, 0, 1));
  field->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
  field->setFont(kit::Font::system(18));
  field->setPlaceholder(placeholder);
  field->setReturnKeyType(returnKey);
  // Needs an owned screen as well, which holds because the fields are made on demand and not
  // during construction.
  field->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
  return field;
}

// Returns the same field on each call, so typed text survives a reload of the table, and post()
// can read a field even if its row has not been shown yet.
std::shared_ptr<kit::TextField> PasswordSetViewController::oldPasswordTextField() {
  if (!m_oldPasswordTextField) m_oldPasswordTextField = makeField("请输入旧密码", kit::ReturnKeyType::Next);
  return m_oldPasswordTextField;
}

std::shared_ptr<kit::TextField> PasswordSetViewController::nevPasswordTextField1() {
  if (!m_nevPasswordTextField1) m_nevPasswordTextField1 = makeField("请输入新密码", kit::ReturnKeyType::Next);
  return m_nevPasswordTextField1;
}

std::shared_ptr<kit::TextField> PasswordSetViewController::nevPasswordTextField2() {
  if (!m_nevPasswordTextField2) m_nevPasswordTextField2 = makeField("请再次输入新密码", kit::ReturnKeyType::Default);
  return m_nevPasswordTextField2;
}

// --- Table ------------------------------------------------------------------------------------------

int PasswordSetViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 3;
}

double PasswordSetViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

std::shared_ptr<kit::TableViewCell> PasswordSetViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                     const kit::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  // The separator is added only to a new cell; adding it on reuse would stack another line on the
  // cell each time.
  if (!cell) {
    cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Value1, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->textLabel()->setTextColor(kit::Color::black());
    cell->textLabel()->setFont(kit::Font::system(18));
    auto line = std::make_shared<kit::View>();
    // The line is half a point high and ends at 49.5 + 0.5 = 50.
    line->setFrame(kit::Rect(0, 49.5, kit::Screen::mainBounds().width(), 0.5));
    line->setBackgroundColor(kit::Color::rgba(0.5, 0.5, 0.5));
    line->setAlpha(0.5);
    cell->contentView()->addSubview(line);
  }
  // Text and field are set outside the creation branch, because a reused cell may still carry
  // those of another row. With three rows, default stands for row 2.
  switch (indexPath.row) {
    case 0:
      cell->textLabel()->setText("旧密码");
      cell->setAccessoryView(oldPasswordTextField());
      break;
    case 1:
      cell->textLabel()->setText("新密码");
      cell->setAccessoryView(nevPasswordTextField1());
      break;
    default:
      cell->textLabel()->setText("确认新密码");
      cell->setAccessoryView(nevPasswordTextField2());
      break;
  }
  return cell;
}

// --- Saving -------------------------------------------------------------------------------------------

void PasswordSetViewController::post() {
  view()->endEditing(true);
  const std::string oldPassword = oldPasswordTextField()->text();
  const std::string first = nevPasswordTextField1()->text();
  const std::string second = nevPasswordTextField2()->text();
  // The checks run from the top field down and stop at the first failure, so one message is shown
  // at a time.
  if (oldPassword.empty()) {
    showMsg(kNoOldPasswordText);
    return;
  }
  if (first.empty() || second.empty()) {
    showMsg(kNoNewPasswordText);
    return;
  }
  if (first != second) {
    showMsg(kMismatchText);
    return;
  }
  // Checking one of the two new passwords is enough, since they are known to be equal here.
  if (!accountforms::isLoginPassword(first)) {
    showMsg(kPasswordFormText);
    return;
  }
  // Both callbacks hold this pointer, so the screen and its view exist until the answer arrives,
  // even if the user has gone back meanwhile.
  auto screen = std::static_pointer_cast<PasswordSetViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().modifyPassword(
      DES3Util::encrypt(first), accountforms::loginHash(oldPassword),
      [screen, second](const kit::Json& answer) {
        // The request got through but the change was refused: the server's own msg is shown, or an
        // empty text if it has none, and the user stays on the form.
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg").value_or(std::string()),
                                                 screen->view(), 1);
          return;
        }
        screen->didChangePassword(second);
      },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kFailedText), screen->view(), 1);
      });
}

void PasswordSetViewController::didChangePassword(const std::string& newPassword) {
  // Without a current account there is no record to renew; the change still counts as done and the
  // user is told so.
  if (std::optional<std::string> account = LoginUserUtil::accountOfCurrentLoginer(); account && !account->empty()) {
    // The history row takes the password as typed, as the login form fills its field from that
    // history, while the credential set below is the hash.
    sqliteADO::updateUserWithPassword(newPassword, *account);
    // The automatic login of the next launch sends this credential; the old one
    // would be refused from now on.
    LoginUserUtil::setPwdOfLoginer(*account, accountforms::loginHash(newPassword));
  }
  PubllicMaskViewHelper::showTipViewWith(std::string(kChangedText), view(), 1);
  // The timer holds the screen weakly: if it is gone within the second in which the tip can be
  // read, nothing happens.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::RunLoop::main().after(1.0, [weak] {
    if (auto alive = std::dynamic_pointer_cast<PasswordSetViewController>(weak.lock())) alive->backBtnClicked();
  });
}

void PasswordSetViewController::backBtnClicked() {
  // A screen that is no longer on a navigation stack has no controller here, so the delayed call
  // then does nothing.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void PasswordSetViewController::showMsg(const std::string& text) {
  auto hud = kit::ProgressHUD::showHUDAddedTo(view(), true);
  hud->setMode(kit::HUDMode::Text);
  hud->setLabelText(text);
  hud->setMargin(10);
  hud->setYOffset(150);
  // The HUD takes itself off the view once hidden, so repeated messages do not pile up there.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, 1.0);
}

}  // namespace hl
