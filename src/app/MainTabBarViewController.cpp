/*
 * Runs the main screen: its own bar of buttons covers the platform's hidden tab bar, and the login
 * type decides which pages stand behind it. A tap arrives through onSelectedWithButtonIndex and
 * goes on to selectWithIndex, which moves page and bar together. Pages call back through a
 * delegate to hide the bar or to reach the side menu. Friends, class members and groups are
 * fetched and written to the local store. Work that answers later holds the tab bar strongly,
 * weakly or through a liveness token, depending on what it needs.
 */
#include "app/MainTabBarViewController.h"

#include <algorithm>
#include <cctype>

#include "app/ChatContactViewController.h"
#include "app/PChatContactViewController.h"
#include "app/VersionCheck.h"
#include "attendance/HistoryRollcallViewController.h"
#include "appcentre/InternalApplicationViewController.h"
#include "chat/ADTIMGroup.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatMainViewController.h"
#include "classes/AddNewClassViewController.h"
#include "chat/IMServerManager.h"
#include "classes/GroupInfo.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/FriendClassDownloader.h"
#include "feed/DrelClassPlusHomePageViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Window.h"
#include "media/RecorderManager.h"
#include "media/ScanRootViewController.h"
#include "messages/CommentListViewController.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "messages/HomeworkListViewController.h"
#include "messages/NotificationListViewController.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/PHomeAndeSchoolViewController.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/UnreadCountSetter.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

struct Tab {
  const char* title;
  const char* image;
  const char* selectedImage;
};

// These three tabs look the same for every login type. The fourth varies, so tabTitle, tabImage
// and tabSelectedImage choose it themselves.
constexpr Tab kTabs[] = {
    {"消息", "HomePage_ToolBar_Message_Normal", "HomePage_ToolBar_Message_Press"},
    {"家校互动", "HomePage_ToolBar_HomeSchool_Normal", "HomePage_ToolBar_HomeSchool_Press"},
    {"班级+", "classroom_plus_normal_image", "classroom_plus_image"},
};
constexpr const char* kFallbackImage = "HomePage_ToolBar_AddSend_Normal";

// A missing type reads as an empty text, which gets the non-"1" texts and images but no pages in
// initViewControllers.
std::string selectType() { return LoginUserUtil::userLoginSelectType().value_or(""); }

}  // namespace

// --- Creation and lifetime ------------------------------------------------------------------------------

std::string MainTabBarViewController::tabTitle(int index, const std::string& type) {
  if (index >= 0 && index < 3) return kTabs[index].title;
  // Type "1" gets the teaching title, and any other type, even an empty one, the learning title.
  // An index outside 0 to 3 gives an empty title.
  if (index == 3) return type == "1" ? "教学" : "学习";
  return {};
}

std::string MainTabBarViewController::tabImage(int index, const std::string& type) {
  if (index >= 0 && index < 3) return kTabs[index].image;
  if (index == 3) return type == "1" ? "teacher_education_normal_image" : "student_study_normal_image";
  return kFallbackImage;
}

std::string MainTabBarViewController::tabSelectedImage(int index, const std::string& type) {
  if (index >= 0 && index < 3) return kTabs[index].selectedImage;
  if (index == 3) return type == "1" ? "teacher_education_press_image" : "student_study_press_image";
  return kFallbackImage;
}

MainTabBarViewController::MainTabBarViewController() {
  m_currentIndex = 0;
  // Starts the lists as empty arrays, not as null values.
  classListdataArr = kit::Json::array();
  friendListArr = kit::Json::array();
  schoolFriendListArr = kit::Json::array();
  classroomMemberList = kit::Json::array();
  setSelectedIndex(1);
  // Every request of an expired session ends here: back to the login screen,
  // which signs in again by itself. The observation ends with the tab bar.
  kit::NotificationCenter::defaultCenter().addObserver(this, TOKEN_OUTDATE,
                                                       [](const kit::Notification&) { returnToLoginScreen(); });
  // Sent before the view exists, so its callback cannot count on the bar or on a shared owner.
  requestGroupData();
}

MainTabBarViewController::~MainTabBarViewController() {
  // Comes first and ends both observations, so the unread handler, which uses m_tabbar, cannot run
  // while the members are being released.
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  m_tabbar.reset();
  mdelegate.reset();
}

// --- View -----------------------------------------------------------------------------------------------

void MainTabBarViewController::viewDidLoad() {
  kit::TabBarController::viewDidLoad();
  // Ends in the destructor, so the handler never outlives `this`.
  kit::NotificationCenter::defaultCenter().addObserver(this, kShowUnreadNotification,
                                                       [this](const kit::Notification&) { showUnreadNotification(); });
  // From now on the login screen logs in by itself at the next launch.
  kit::UserDefaults::standard().setString("KEY_IS_LOGINED", "1");
  // The platform's bar stays out of sight and out of reach: the own bar replaces it.
  tabBar()->setHidden(true);
  tabBar()->setAlpha(0);
  tabBar()->setUserInteractionEnabled(false);
  // initView must run first: the refresh below uses m_tabbar without a check. It also highlights
  // button 1 to match the page chosen in initViewControllers.
  initView();
  initViewControllers();
  m_tabbar->refreshWithCurrentSelected(1);
  refreshIMContactsAndConnectServer();
}

void MainTabBarViewController::refreshIMContactsAndConnectServer() { IMServerManager::sharedInstance().loginIM(); }

void MainTabBarViewController::initView() {
  const std::string type = selectType();
  std::vector<std::string> titles, images, selectedImages;
  // Builds three parallel lists in which position i describes button i, the same index later used
  // to pick the page.
  for (int index = 0; index < kButtonCount; ++index) {
    titles.push_back(tabTitle(index, type));
    images.push_back(tabImage(index, type));
    selectedImages.push_back(tabSelectedImage(index, type));
  }
  const kit::Rect screen = kit::Screen::mainBounds();
  m_tabbar = TabbarButtonsBGView::make(kit::Rect(0, screen.height() - kBarHeight, screen.width(), kBarHeight), titles,
                                       images, selectedImages, kButtonCount);
  // Taps come back through this object, so a shared_ptr must already hold it when the view loads.
  m_tabbar->m_delegate = std::dynamic_pointer_cast<TabbarButtonsBGViewDelegate>(shared_from_this());
  view()->addSubview(m_tabbar);
}

void MainTabBarViewController::initViewControllers() {
  const std::string type = selectType();
  // An unknown or missing login type gets no pages, though the bar from initView is already there.
  if (type != "1" && type != "2") return;
  auto self = std::dynamic_pointer_cast<MainTabBarViewController>(shared_from_this());
  // The pages take this weak pointer as their delegate, so that link alone does not keep the tab
  // bar alive.
  std::weak_ptr<BaseViewControllerDelegate> delegate = self;

  std::vector<std::shared_ptr<kit::ViewController>> pages;
  // Type "1" and type "2" differ in the first two pages; the feed and the applications page are
  // common to both.
  if (type == "1") {
    auto chat = std::make_shared<ChatContactViewController>();
    chat->mDelegate = delegate;
    auto homeSchool = std::make_shared<HomeAndeSchoolViewController>();
    homeSchool->mDelegate = delegate;
    homeSchool->maintabVc = self;
    pages = {chat, homeSchool};
  } else {
    auto chat = std::make_shared<PChatContactViewController>();
    chat->mDelegate = delegate;
    auto homeSchool = std::make_shared<PHomeAndeSchoolViewController>();
    homeSchool->mDelegate = delegate;
    homeSchool->parentVc = self;
    pages = {chat, homeSchool};
  }
  auto feed = std::make_shared<DrelClassPlusHomePageViewController>();
  feed->mDelegate = delegate;
  feed->parentVc = self;
  auto apps = std::make_shared<InternalApplicationViewController>();
  apps->mDelegate = delegate;
  apps->parentVc = self;
  // The order in pages is the button order: chat, home-school, feed, applications. A change here
  // needs the same change in the tab texts and images.
  pages.push_back(feed);
  pages.push_back(apps);

  for (int index = 0; index < kButtonCount; ++index) {
    // Indexed without a check, so kButtonCount must not exceed the four pages put together above.
    auto& page = pages[static_cast<std::size_t>(index)];
    page->setTitle(tabTitle(index, type));
    page->tabBarItem().setImage(kit::Image::named(tabImage(index, type)));
    page->tabBarItem().setSelectedImage(kit::Image::named(tabSelectedImage(index, type)));
  }
  setViewControllers(std::move(pages));
  // Home-school is the tab shown first.
  setSelectedIndex(1);
}

void MainTabBarViewController::viewWillAppear(bool animated) {
  kit::TabBarController::viewWillAppear(animated);
  // Brings the bar back if a page hid it through hiddenTabBar.
  if (m_tabbar) m_tabbar->setHidden(false);
  showUnreadNotification();
  if (auto delegate = mdelegate.lock()) delegate->onResetY();
}

// --- Tabs -----------------------------------------------------------------------------------------------

void MainTabBarViewController::showUnreadNotification() {
  // The notification can arrive at any time, so a missing bar ends the call quietly.
  if (!m_tabbar) return;
  const std::int32_t n = sqliteADO::numOfUnreadedMessage();
  // A count of 0 hides both the mark and the number; the old text stays in the hidden label until
  // a count of 1 or more replaces it.
  const bool shown = n >= 1;
  m_tabbar->m_isExistedUnreadMsgView()->setHidden(!shown);
  m_tabbar->m_unreadeNumLab()->setHidden(!shown);
  if (shown) m_tabbar->m_unreadeNumLab()->setText(std::to_string(n));
}

void MainTabBarViewController::onSelectedWithButtonIndex(int index) {
  // A tourist who taps the third button gets a tip, and the return comes before any change of page
  // or highlight. The check belongs to taps: a direct call of selectWithIndex does not pass
  // through it.
  if (index == 2 && kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    showTip(kTouristTip);
    return;
  }
  kit::Application::shared().setStatusBarHidden(false);
  selectWithIndex(index);
}

void MainTabBarViewController::selectWithIndex(int index) {
  // Refreshes the unread mark on every change of tab, then moves the page and the highlight to the
  // same index.
  showUnreadNotification();
  setSelectedIndex(index);
  if (m_tabbar) m_tabbar->refreshWithCurrentSelected(index);
}

std::shared_ptr<kit::View> MainTabBarViewController::tabButton(int index) {
  if (!m_tabbar) return nullptr;
  const auto& buttons = m_tabbar->m_arrBGButton();
  // The size is cast to int so that a negative index compares correctly; an index out of range
  // gives a null pointer.
  if (index < 0 || index >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[static_cast<std::size_t>(index)];
}

void MainTabBarViewController::hiddenRemindImage() {
  if (m_tabbar) m_tabbar->remindImage()->setHidden(true);
}

void MainTabBarViewController::OnBackEduProtalVC() {
  // The pop waits for the end of the dismissal animation. The weak pointer lets the tab bar go in
  // the meantime, in which case nothing is popped.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  dismissViewController(true, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto navigation = self->navigationController()) navigation->popToRootViewController(true);
  });
}

void MainTabBarViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

void MainTabBarViewController::returnToLoginScreen() {
  kit::Application& app = kit::Application::shared();
  std::shared_ptr<kit::Window> window;
  // The delegate's window is preferred because the key window can be another one, such as a window
  // showing an alert.
  if (auto delegate = app.delegate()) window = delegate->window();
  if (!window) window = app.keyWindow();
  if (!window) return;
  // Relies on the login screen being the root of the window's navigation stack. With another kind
  // of root controller nothing happens.
  if (auto navigation = std::dynamic_pointer_cast<kit::NavigationController>(window->rootViewController())) {
    navigation->popToRootViewController(true);
  }
}

// --- Callbacks of the pages -------------------------------------------------------------------------------

void MainTabBarViewController::onShowLeftView() {
  if (auto delegate = mdelegate.lock()) delegate->sidesLipshowLeftView();
}

void MainTabBarViewController::onshowMainView() {
  if (auto delegate = mdelegate.lock()) delegate->sidesLipshowMainView();
}

void MainTabBarViewController::showTabBar() {
  if (m_tabbar) m_tabbar->setHidden(false);
}

void MainTabBarViewController::hiddenTabBar() {
  if (m_tabbar) m_tabbar->setHidden(true);
}

void MainTabBarViewController::initData() { hiddenTabBar(); }

void MainTabBarViewController::initRequestData() {
  // The callbacks share this strong pointer, so the tab bar stays alive until they are released
  // and can still show a tip.
  auto self = std::static_pointer_cast<MainTabBarViewController>(shared_from_this());
  auto failed = [self](const RequestOperationPtr&, const PlatformError&) { self->showTip("请求失败"); };
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.getJoinedFriendList(
      [self](const kit::Json& answer) {
        // The test for an object comes first, so retSucceeded is asked only about a JSON object.
        if (!answer.is_object() || !envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        const kit::Json data = answer.value("data", kit::Json());
        // An accepted answer without an array leaves the stored friends untouched, because the
        // table is emptied only further down.
        if (!data.is_array()) return;
        // One transaction: a long list is one write, not one per friend.
        sqliteADO::transaction([&data] {
          sqliteADO::deleteFriendTable();
          for (const kit::Json& element : data) {
            if (!element.is_object()) continue;
            ADT_JoinedFriendInfo info;
            info.encodeFromDictionary(element);
            info.m_isSearch = false;
            sqliteADO::saveFriendInfoToDB(info);
          }
          return true;
        });
      },
      failed);
  manager.getJoinedClassroomList(
      [self, failed](const kit::Json& answer) {
        // A refused class list is as silent as a failed one (no tip).
        if (!answer.is_object() || !envelope::retSucceeded(answer)) return;
        // Each class once, and no more than one answer may start.
        for (const std::string& classroomId : FriendClassDownloader::classroomsToLoad(answer)) {
          HttpConnctionManager::sharedInstance().getClassroomMemberListAll(
              classroomId,
              [self, classroomId](const kit::Json& members) {
                if (!members.is_object() || !envelope::retSucceeded(members)) {
                  self->showTip(envelope::msg(members));
                  return;
                }
                const kit::Json list = members.value("data", kit::Json());
                if (!list.is_array()) return;
                sqliteADO::transaction([&list, &classroomId] {
                  for (const kit::Json& member : list) {
                    if (!member.is_object()) continue;
                    ADT_JoinedFriendInfo info;
                    info.encodeFromDictionary(member);
                    // Set after the dictionary is read, so the class id replaces any usertype that
                    // came with the member.
                    info.usertype = classroomId;
                    sqliteADO::saveFriendInfoToDB(info);
                  }
                  return true;
                });
              },
              failed);
        }
      },
      nullptr);
}

// --- Functions nothing starts ---------------------------------------------------------------------------------

void MainTabBarViewController::pushOnTabStack(const std::shared_ptr<kit::ViewController>& controller) {
  // Does nothing while the tab bar stands in no navigation controller.
  if (auto navigation = navigationController()) navigation->pushViewController(controller, true);
}

// rowText is a plain function pointer, so it accepts only lambdas without captures; chosen may
// capture.
void MainTabBarViewController::chooseGroup(const std::string& title, std::string (*rowText)(const ADTIMGroup&),
                                           std::function<void(const ADTIMGroup&)> chosen) {
  std::vector<ADTIMGroup> groups = sqliteADO::queryAllGroupFromDB();
  auto sheet = std::make_shared<kit::ActionSheet>(title);
  // Rows are added in the order of groups, so a button's index is also the group's index. With
  // three groups the rows are 0 to 2 and the close button, added last, is 3.
  for (const ADTIMGroup& group : groups) sheet->addButtonWithTitle(rowText(group));
  sheet->setCancelButtonIndex(sheet->addButtonWithTitle("关闭"));
  // The groups move into the completion after the rows are built, so the choice is made from the
  // same list the sheet showed, even if the store changes meanwhile.
  sheet->setCompletion([groups = std::move(groups), chosen = std::move(chosen)](kit::ActionSheet& shown, int index) {
    // Covers the close button, a negative index and any index past the list; in these cases chosen
    // is not called.
    if (index == shown.cancelButtonIndex() || index < 0 || static_cast<std::size_t>(index) >= groups.size()) return;
    chosen(groups[static_cast<std::size_t>(index)]);
  });
  sheet->showInView(view());
}

void MainTabBarViewController::openTeacherChat(const ADTIMGroup& group) {
  // A class in state "0" is still awaiting approval, so the user gets a tip and no chat is opened.
  if (group.m_strState == "0") {
    showTip("该班级还在审核中");
    return;
  }
  // A one-to-one chat with the class's creator.
  ADTChatMessage message;
  // The chat id joins the prefix, an underscore and the creator's id: for creator 17 it ends in
  // "_17".
  message.m_chatId = std::string(kGroupIdPrefix) + "_" + group.m_strCreaterId;
  message.m_strOppositeSideName = group.m_strCreaterName;
  message.m_chatType = 0;
  pushOnTabStack(std::make_shared<ChatMainViewController>(std::move(message)));
}

void MainTabBarViewController::onSelectFun(int tag) {
  // Held strongly by the sheet callbacks, which run only when the user has picked a row.
  auto self = std::static_pointer_cast<MainTabBarViewController>(shared_from_this());
  switch (tag) {
    case 0:
      // Tags 0, 1 and 4 first ask for a group and open a page for it; tags 2 and 3 open theirs
      // directly, and an unknown tag does nothing. A row for group "A" and child "B" reads "A老师-B"
      // here and "A-B" in the other two.
      chooseGroup(
          "选择老师", [](const ADTIMGroup& g) { return g.m_strGroupName + "老师-" + g.m_strChildName; },
          [self](const ADTIMGroup& group) { self->openTeacherChat(group); });
      break;
    case 1:
      chooseGroup(
          "选择班级", [](const ADTIMGroup& g) { return g.m_strGroupName + "-" + g.m_strChildName; },
          [self](const ADTIMGroup& group) { self->pushOnTabStack(std::make_shared<AskQuestionViewController>(group)); });
      break;
    case 2:
      pushOnTabStack(std::make_shared<ScanRootViewController>());
      break;
    case 3:
      pushOnTabStack(std::make_shared<AddNewClassViewController>());
      break;
    case 4:
      chooseGroup(
          "选择学员", [](const ADTIMGroup& g) { return g.m_strGroupName + "-" + g.m_strChildName; },
          [self](const ADTIMGroup& group) {
            self->pushOnTabStack(std::make_shared<HistoryRollcallViewController>(group));
          });
      break;
    default:
      break;
  }
}

void MainTabBarViewController::sendHomeworkBtnActionDelegate(AddSendViewController&) {
  pushOnTabStack(std::make_shared<HomeworkListViewController>());
}

void MainTabBarViewController::sendNotificationBtnActionDelegate(AddSendViewController&) {
  pushOnTabStack(std::make_shared<NotificationListViewController>());
}

void MainTabBarViewController::sendCommentBtnActionDelegate(AddSendViewController&) {
  pushOnTabStack(std::make_shared<CommentListViewController>());
}

void MainTabBarViewController::sendOfficeMessageBtnActionDelegate(AddSendViewController&) {
  pushOnTabStack(std::make_shared<OfficeMessageListViewController>());
}

void MainTabBarViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  // In an ordinary update alert only button 1 opens the download address; whichever button was
  // pressed, the microphone check follows.
  if (alert.tag() == kUpdateAlertTag) {
    if (buttonIndex == 1) kit::Application::shared().openURL(m_trackViewURL);
    checkRecordPermission();
  } else if (alert.tag() == kForceUpdateAlertTag) {
    // A forced update leaves no choice: every button opens the address and sends the user back to
    // the root controller.
    kit::Application::shared().openURL(m_trackViewURL);
    if (auto delegate = mdelegate.lock()) delegate->backRootViewController();
    checkRecordPermission();
  }
}

void MainTabBarViewController::checkVersionUpdate() {
  deviceNumber = VersionCheck::deviceNumber();
  std::optional<kit::Json> form = VersionCheck::form(deviceNumber);
  // Without a form no request is sent and no tip appears.
  if (!form) return;
  auto self = std::static_pointer_cast<MainTabBarViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().checkVersionWithparam(
      *form, [self](const kit::Json& answer) { self->didReceiveVersion(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) {
        // A failed version request must not hold up the microphone check, so it still runs after
        // the tip.
        self->showTip("更新失败");
        self->checkRecordPermission();
      });
}

void MainTabBarViewController::didReceiveVersion(const kit::Json& answer) {
  if (!answer.is_object() || !envelope::retSucceeded(answer)) {
    showTip(envelope::msg(answer));
    checkRecordPermission();
    return;
  }
  // A missing "data" is read as an empty object, so the reader always gets a value.
  const VersionCheck::Answer version = VersionCheck::read(answer.value("data", kit::Json::object()));
  // The check runs here if the version is current or neither flag is "1". For example, not current
  // with update "1" skips it, and clickedButtonAtIndex runs it after the user's answer.
  if (version.isCurrent || (version.update != "1" && version.forceUpdate != "1")) checkRecordPermission();
  // Kept for clickedButtonAtIndex, which opens this address.
  m_trackViewURL = version.url;
}

void MainTabBarViewController::checkRecordPermission() {
  // A short recording makes the platform ask for the microphone once. Nothing
  // listens to it, so it is discarded: no file of it stays in the voice folder.
  RecorderManager& recorder = RecorderManager::sharedManager();
  // Removes any earlier listener first, so this throwaway recording is not reported to it.
  recorder.setDelegate({});
  recorder.startRecording();
  // Reaches the recorder through its singleton and captures nothing, so the recording is cancelled
  // after one second even if the tab bar has gone.
  kit::RunLoop::main().after(1.0, [] { RecorderManager::sharedManager().cancelRecording(); });
}

// --- Group sync ------------------------------------------------------------------------------------------------

void MainTabBarViewController::requestGroupData() {
  // The constructor calls this, when no shared_ptr holds the object yet and shared_from_this
  // cannot be used. The weak copy of m_alive tells the callback later whether the tab bar still
  // exists.
  std::weak_ptr<int> alive = m_alive;
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      groups::findGroupList(),
      [this, alive](const kit::Json& answer) {
        if (!answer.is_object()) return;
        if (envelope::resultSucceeded(answer)) {
          auto data = answer.find("data");
          // An accepted answer whose data is missing, no array or empty changes nothing in the
          // store and shows no tip.
          if (data != answer.end() && data->is_array() && !data->empty()) parseGroupList(*data);
          return;
        }
        // The tip needs the tab bar still there.
        if (!alive.lock()) return;
        showTip(envelope::msg(answer));
      },
      nullptr);
}

void MainTabBarViewController::parseGroupList(const kit::Json& list) {
  if (!list.is_array()) return;
  // The list names only the user's self-made groups: the class chat groups and the
  // members stored beside them come from the class lists and must stay.
  if (!groups::replaceSelfMadeGroups(groups::listedGroups(list))) {
    kit::log::warning("group sync: the store refused the self-made groups");
  }
}

}  // namespace hl
