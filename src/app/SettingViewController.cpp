/*
 * Shows the settings table and carries out what its rows ask for: opening other screens, clearing
 * the cache and logging out. The screen is the table's data source and delegate, the cells'
 * delegate and the alerts' delegate at once; an alert's tag tells its button handler which
 * question was answered. Server answers come back through callbacks that hold the screen, while
 * cache clearing works in the background with a weak pointer. Logging out by any of its routes
 * ends in one method, which clears the login data before it returns to the window's root screen.
 */
#include "app/SettingViewController.h"

#include <filesystem>
#include <system_error>

#include "app/AboutMeViewController.h"
#include "app/FeedbackViewController.h"
#include "app/Global.h"
#include "app/VersionCheck.h"
#include "account/PasswordSetViewController.h"
#include "chat/IMServerManager.h"
#include "classes/SchoolDetailViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// "ret" read as the envelope reads it: a number or a text, 0 when missing.
bool settingIsSuccess(const kit::Json& answer) { return answer.is_object() && envelope::retSucceeded(answer); }

// An unset type becomes "", which matches neither of the types tested in this screen.
std::string settingSelectType() { return LoginUserUtil::userLoginSelectType().value_or(""); }

}  // namespace

SettingViewController::SettingViewController() { setTitle(kTitle); }

SettingViewController::~SettingViewController() = default;

// --- Life cycle ------------------------------------------------------------------------------------

void SettingViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  // The title label, background and bar are each tested for null, so the screen also loads without
  // them.
  if (m_titleLabel) m_titleLabel->setTextColor(kit::Color::whiteColor());
  if (m_bgView) m_bgView->setHidden(true);
  const kit::Rect screen = kit::Screen::mainBounds();
  // The table starts where the bar ends and fills the rest: a bar ending at 64 on a 568-point
  // screen leaves it 504 points.
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  m_tableView = std::make_shared<kit::TableView>(kit::Rect(0, top, screen.width(), screen.height() - top),
                                                 kit::TableViewStyle::Plain);
  // shared_from_this requires the screen to be owned by a shared_ptr already, so the view must not
  // be loaded from the constructor.
  auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
  m_tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_tableView->setBackgroundColor(Expanded::colorWithHexString("#F3F3F3").value_or(kit::Color::whiteColor()));
  view()->addSubview(m_tableView);
}

void SettingViewController::viewWillAppear(bool animated) {
  TabbarBaseViewController::viewWillAppear(animated);
  // Asked on each appearance rather than once at loading, so returning from a pushed screen also
  // renews the list.
  requestSchoolList();
}

void SettingViewController::requestSchoolList() {
  // The callback holds a strong pointer, so the screen stays valid for as long as the request
  // keeps that callback.
  auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getSchoolList(
      [self](const kit::Json& answer) {
        // A refused answer, like a failed request, leaves the previous list in place and shows no
        // message.
        if (!settingIsSuccess(answer)) return;
        const kit::Json data = answer.value("data", kit::Json());
        // Anything but an array is stored as an empty one, so m_arrSchool is an array after each
        // successful answer.
        self->m_arrSchool = data.is_array() ? data : kit::Json::array();
        if (self->m_tableView) self->m_tableView->reloadData();
      },
      [](const RequestOperationPtr&, const PlatformError&) {});
}

// --- The table -------------------------------------------------------------------------------------

bool SettingViewController::hasSecondSection() const {
  // Types other than these two, an unset one included, get no rows in the middle section. The
  // section itself still exists, so logout stays at section 2.
  const std::string type = settingSelectType();
  return type == "1" || type == "2";
}

int SettingViewController::numberOfSectionsInTableView(kit::TableView&) { return 3; }

// The first section shows two of the three titles that settingTitle knows, and the middle one two
// of up to four. Showing more rows means raising these counts; the titles and the tap handling
// already have entries for them.
int SettingViewController::numberOfRowsInSection(kit::TableView&, int section) {
  switch (section) {
    case 0:
      return 2;
    case 1:
      return hasSecondSection() ? 2 : 0;
    default:
      return 1;
  }
}

std::shared_ptr<kit::TableViewCell> SettingViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& indexPath) {
  // The cast gives null both when the table has no cell to reuse and when the cell is of another
  // type; either way a new one is made.
  auto cell = std::dynamic_pointer_cast<SettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
  if (!cell) cell = std::make_shared<SettingTableViewCell>(kit::TableViewCellStyle::Default, kReuseIdentifier);
  // Set again for reused cells too, so the cell reports to the screen that is showing it now.
  cell->m_Delegate = std::static_pointer_cast<SettingTableViewCellDelegate>(
      std::static_pointer_cast<SettingViewController>(shared_from_this()));
  cell->setSettingViewCellItem(indexPath);
  return cell;
}

double SettingViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 50; }
double SettingViewController::heightForHeaderInSection(kit::TableView&, int) { return 20; }
// Practically no height, yet still greater than zero.
double SettingViewController::heightForFooterInSection(kit::TableView&, int) { return 1e-8; }

// The positions here must match settingTitle, or a row would do something other than its title
// says. Counters are raised just before the matching screen is pushed, and also when there is no
// navigation controller to push it.
void SettingViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  auto navigation = navigationController();
  const bool teacher = settingSelectType() == "1";
  switch (indexPath.section) {
    case 0:
      if (indexPath.row == 0) {
        Global::shareInstance().feedbackNumAdd1();
        if (navigation) navigation->pushViewController(std::make_shared<FeedbackViewController>(), true);
      } else if (indexPath.row == 1) {
        Global::shareInstance().aboutNumAdd1();
        if (navigation) navigation->pushViewController(std::make_shared<AboutMeViewController>(), true);
      } else if (indexPath.row == 2) {
        checkVersion();
      }
      break;
    case 1:
      if (indexPath.row == 0) {
        // A tourist gets a tip instead of the password screen, and the password counter is not
        // raised.
        if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
          showTip(kTouristText);
        } else {
          Global::shareInstance().changPwdNumAdd1();
          if (navigation) navigation->pushViewController(std::make_shared<PasswordSetViewController>(), true);
        }
      } else if (indexPath.row == 1) {
        clearCache();
      } else if (indexPath.row == 2) {
        // Row 2 follows the same split as the titles: the cache for a teacher, help for others;
        // row 3 is help for a teacher only.
        if (teacher) {
          clearCache();
        } else {
          openHelp();
        }
      } else if (indexPath.row == 3 && teacher) {
        openHelp();
      }
      break;
    case 2:
      showLogoutAlert();
      break;
    default:
      break;
  }
}

// --- Clearing the cache ----------------------------------------------------------------------------

void SettingViewController::clearCache() {
  // The memory cache is emptied here, before the slower work on the disk is handed to the
  // background.
  kit::image::ImageDownloadCache::shared().clearMemory();
  const std::string folder = kit::paths::caches();
  // The background work holds the screen weakly, so closing the screen does not stop the clearing
  // and the clearing does not keep the screen alive.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  kit::dispatch::global([folder, weak] {
    namespace fs = std::filesystem;
    // This code belongs to the walk: failing to open or advance through the folder ends the loop
    // without an exception. The success tip is still requested afterwards.
    std::error_code error;
    // Every entry directly below the folder goes with all it holds; the folder stays.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      // Deletion errors go to a separate code, so one entry that cannot be removed does not stop
      // the walk over the others.
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
    // The screen may be touched on the main thread only, so the tip is sent back there.
    kit::dispatch::main([weak] {
      // The tip goes only to a screen that is still there.
      if (auto self = std::dynamic_pointer_cast<SettingViewController>(weak.lock())) self->clearCacheSuccess();
    });
  });
}

void SettingViewController::clearCacheSuccess() {
  // isViewLoaded is tested first because asking for view() could otherwise load it; without a
  // window the screen is not on display and no tip is shown.
  if (isViewLoaded() && view()->window()) showTip(kClearedText);
}

// --- Logout -------------------------------------------------------------------------------------------

void SettingViewController::showLogoutAlert() {
  auto alert = std::make_shared<kit::AlertView>(
      kLogoutTitle, kLogoutMessage,
      std::static_pointer_cast<kit::AlertViewDelegate>(
          std::static_pointer_cast<SettingViewController>(shared_from_this())),
      "取消", std::vector<std::string>{"确认"});
  // The tag must be set before the alert is shown, since the button handler relies on it to
  // recognise the question.
  alert->setTag(kLogoutAlertTag);
  alert->show();
}

void SettingViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  switch (alert.tag()) {
    case kLogoutAlertTag:
      // Index 1 is the confirming button here, the one after cancel; index 0 falls through without
      // effect.
      if (buttonIndex == 1) logout();
      break;
    case kUpdateAlertTag:
      if (buttonIndex == 1) kit::Application::shared().openURL(m_trackViewURL);
      break;
    case kForcedUpdateAlertTag:
      // This alert is made without a cancel title, so the index is not tested: whichever button is
      // reported opens the update address and then logs the user out.
      kit::Application::shared().openURL(m_trackViewURL);
      logout();
      break;
    default:
      break;
  }
}

void SettingViewController::logout() {
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  // The id of the user leaving is kept under the previous-id key. With no current id, an older
  // saved one is removed, so it cannot pass for the user who just left.
  if (auto remote = defaults.stringForKey("KEY_REMOTEID")) {
    defaults.setString("KEY_PREVIOUS_REMOTEID", *remote);
  } else {
    defaults.removeObjectForKey("KEY_PREVIOUS_REMOTEID");
  }
  defaults.removeObjectForKey("KEY_ZUV_TEL");
  defaults.removeObjectForKey("KEY_ZUV_NAME");
  defaults.removeObjectForKey("KEY_IS_LOGINED");
  // A signed-out user must receive nothing: the chat session ends with the login.
  IMServerManager::sharedInstance().logoutFromIMServer();
  LoginUserUtil::forgetSession();

  // The login screen is the root of the window's stack, below the frame that holds
  // this screen.
  kit::Application& app = kit::Application::shared();
  std::shared_ptr<kit::Window> window;
  // The application delegate's window is preferred and the key window is the fallback. With
  // neither, the method ends here with the login data already cleared.
  if (auto delegate = app.delegate()) window = delegate->window();
  if (!window) window = app.keyWindow();
  if (!window) return;
  // A root that is not a navigation controller is left as it is; the user is signed out but no
  // screen changes.
  if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(window->rootViewController())) {
    navigation->popToRootViewController(true);
  }
}

// Rebuilds the rows from the current user type, so a changed type adds or removes the middle
// section's rows. Before the view has loaded there is no table and nothing happens.
void SettingViewController::OnReloadView() {
  if (m_tableView) m_tableView->reloadData();
}
void SettingViewController::OnRefreshContact() { OnReloadView(); }
void SettingViewController::OnRefreshSettingView() { OnReloadView(); }

// --- Operations no visible row reaches --------------------------------------------------------------

void SettingViewController::checkVersion() {
  deviceNumber = VersionCheck::deviceNumber();
  std::optional<kit::Json> form = VersionCheck::form(deviceNumber);
  // Without a form no request is sent and the user sees no message.
  if (!form) return;
  auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().checkVersionWithparam(
      *form, [self](const kit::Json& answer) { self->didReceiveVersion(answer); },
      [](const RequestOperationPtr&, const PlatformError&) {});
}

void SettingViewController::didReceiveVersion(const kit::Json& answer) {
  // A refused answer shows the server's own message and leaves m_trackViewURL as it was.
  if (!settingIsSuccess(answer)) {
    showTip(envelope::msg(answer));
    return;
  }
  const VersionCheck::Answer version = VersionCheck::read(answer.value("data", kit::Json::object()));
  auto self = std::static_pointer_cast<kit::AlertViewDelegate>(
      std::static_pointer_cast<SettingViewController>(shared_from_this()));
  std::shared_ptr<kit::AlertView> alert;
  if (!version.isCurrent) {
    // Forced is tested before optional, so an answer with both flags at "1" gets the alert that
    // offers no way to postpone.
    if (version.forceUpdate == "1") {
      alert = std::make_shared<kit::AlertView>("版本升级", "有新版本,请升级？", self, "",
                                               std::vector<std::string>{"马上升级"});
      alert->setTag(kForcedUpdateAlertTag);
    } else if (version.update == "1") {
      alert = std::make_shared<kit::AlertView>("版本升级", "有新版本,是否升级？", self, "稍后升级",
                                               std::vector<std::string>{"马上升级"});
      alert->setTag(kUpdateAlertTag);
    }
  }
  // Reached when the version is current, and also when it is not but neither flag is "1"; both
  // cases tell the user that the version is up to date.
  if (!alert) alert = std::make_shared<kit::AlertView>("版本升级", "已经是最新版本", self, "确定");
  alert->show();
  // Kept in the screen because the button handler receives just the alert and its index, and opens
  // this address for both update tags.
  m_trackViewURL = version.url;
}

void SettingViewController::openHelp() {
  // The help address is built from the server address at the time of the tap, so it follows the
  // server in use.
  const std::string base = HttpConnctionManager::sharedInstance().terminalServerAddress();
  auto web = std::make_shared<WebViewViewController>(base + "/" + kHelpPath, "1", true);
  web->setTitle("帮助中心");
  if (auto navigation = navigationController()) navigation->pushViewController(web, true);
}

// The logout button of a cell logs out at once, without the alert that the logout row shows first.
void SettingViewController::onLogout() { logout(); }

void SettingViewController::onChangeSchoolOpenStatus(bool flag, const std::string& WithSchoolId) {
  auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().joinOrLogoutSchool(
      flag, WithSchoolId, [self](const kit::Json& answer) { self->showTip(envelope::msg(answer)); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip("操作失败"); });
}

void SettingViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  (void)sheet;
  // Other indices, such as that of a cancel button, are dropped before anything is built.
  if (buttonIndex != 0 && buttonIndex != 1) return;
  // Works on a copy, so adding "type" does not alter m_currentDic; a value that is not an object
  // is replaced by an empty one so that the key can be set.
  kit::Json school = m_currentDic.is_object() ? m_currentDic : kit::Json::object();
  school["type"] = buttonIndex == 0 ? "1" : "2";
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<SchoolDetailViewController>(std::move(school)), true);
  }
}

void SettingViewController::sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&, kit::TextView&) {
  logout();
}

void SettingViewController::cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>&) {
  // Hides the view rather than removing it, so the same one can be shown again.
  logoutInquiryView()->setHidden(true);
}

std::shared_ptr<ApplyReasonView> SettingViewController::logoutInquiryView() {
  // Built on first request and hidden at once, so asking for it does not make it appear; the
  // caller has to unhide it. It takes the size of the screen's view at that moment.
  if (!m_logoutInquiryView) {
    m_logoutInquiryView = std::make_shared<ApplyReasonView>(view()->frame());
    m_logoutInquiryView->creatLogoutViewItem();
    m_logoutInquiryView->delegate = std::static_pointer_cast<ApplyReasonViewDelegate>(
        std::static_pointer_cast<SettingViewController>(shared_from_this()));
    m_logoutInquiryView->setHidden(true);
    m_logoutInquiryView->setShadowColor(kit::Color::black());
    m_logoutInquiryView->setShadowOffset(kit::Size{1, 1});
    m_logoutInquiryView->setShadowRadius(5);
    m_logoutInquiryView->setShadowOpacity(1);
    view()->addSubview(m_logoutInquiryView);
  }
  return m_logoutInquiryView;
}

void SettingViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
