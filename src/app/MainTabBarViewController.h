#pragma once
// The main view of a signed-in user: a four-tab container whose pages follow the
// login select type ("1" teacher side, "2" parent side). It draws its own bar
// (TabbarButtonsBGView) in place of the platform's, keeps the unread-chat bubble
// of the first tab current, refuses the class-feed tab to tourists, copies the
// user's chat groups from the platform into the local store when it is made, and
// when its view loads sets the automatic-login flag and logs in to the
// instant-messaging service. An expired session (TOKEN_OUTDATE) takes the window
// back to the login screen, which signs in again by itself.
//
// Owned by the side-menu container's navigation controller. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "app/SelectMoreFunctionView.h"
#include "app/TabbarButtonsBGView.h"
#include "messages/AddSendViewController.h"
#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"

namespace hl {

// What the side-menu container answers to the tab bar.
class MainTabBarViewControllerDelegate {
 public:
  virtual ~MainTabBarViewControllerDelegate() = default;
  virtual void sidesLipshowLeftView() {}
  virtual void sidesLipshowMainView() {}
  virtual void backRootViewController() {}
  virtual void onResetY() {}
};

class MainTabBarViewController : public kit::TabBarController,
                                 public TabbarButtonsBGViewDelegate,
                                 public BaseViewControllerDelegate,
                                 public SelectMoreFunctionViewDelegate,
                                 public AddSendViewControllerDelegate,
                                 public kit::AlertViewDelegate {
 public:
  static constexpr double kBarHeight = 49;
  static constexpr int kButtonCount = 4;
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  // The prefix of chat ids of platform groups.
  static constexpr const char* kGroupIdPrefix = "1062";

  // --- Creation and lifetime -----------------------------------------------------------------
  // Selects the home-school tab and starts the group sync.
  MainTabBarViewController();
  ~MainTabBarViewController() override;

  // The title and images of tab `index` for a select type (the fallback beyond 3).
  static std::string tabTitle(int index, const std::string& selectType);
  static std::string tabImage(int index, const std::string& selectType);
  static std::string tabSelectedImage(int index, const std::string& selectType);

  // --- View -------------------------------------------------------------------------------------
  // Observes showUnreadNotification, stores "1" under KEY_IS_LOGINED, builds the bar
  // and the pages, highlights the home-school button and logs in to the
  // instant-messaging service.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // --- Tabs -------------------------------------------------------------------------------------
  // Shows or hides the bar's unread bubble by the stored unread chat messages.
  void showUnreadNotification();
  void selectWithIndex(int index);
  // The own bar's button of tab `index` (what a finger taps).
  std::shared_ptr<kit::View> tabButton(int index) override;
  // The bar's tap: tourists are refused the class-feed tab.
  void onSelectedWithButtonIndex(int index) override;
  void hiddenRemindImage();
  void OnBackEduProtalVC();

  // --- Callbacks of the pages ----------------------------------------------------------------------
  void onShowLeftView() override;
  void onshowMainView() override;
  void showTabBar() override;
  void hiddenTabBar() override;
  void initData() override;

  // --- Functions nothing starts -----------------------------------------------------------------------
  // The more-functions menu: 0 a chat with the teacher of a chosen class, 1 the
  // group send of a chosen class, 2 the scan screen, 3 joining a class, 4 the
  // roll-call history of a chosen class.
  void onSelectFun(int tag) override;
  // The send menu's choice opens the teacher's mailbox of that kind.
  void sendHomeworkBtnActionDelegate(AddSendViewController& menu) override;
  void sendNotificationBtnActionDelegate(AddSendViewController& menu) override;
  void sendCommentBtnActionDelegate(AddSendViewController& menu) override;
  void sendOfficeMessageBtnActionDelegate(AddSendViewController& menu) override;
  // The version check's alerts: tag 2000 (button 1 opens the download address) and
  // tag 20001 (opens it and logs out); the microphone probe follows both.
  static constexpr int kUpdateAlertTag = 2000;
  static constexpr int kForceUpdateAlertTag = 20001;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  // Asks the platform for the newest version (unless the account is exempt) and
  // keeps its download address; the microphone probe follows.
  void checkVersionUpdate();
  // Records for a second so that the platform asks for the microphone.
  void checkRecordPermission();
  // Refills the stored friends and saves the members of every joined class.
  void initRequestData();

  // --- Group sync -------------------------------------------------------------------------------
  // Replaces the stored self-made groups with the listed ones (ids of digits only);
  // the class groups and their members stay.
  static void parseGroupList(const kit::Json& list);

  std::shared_ptr<TabbarButtonsBGView> m_tabbar;
  std::weak_ptr<MainTabBarViewControllerDelegate> mdelegate;
  std::string m_trackViewURL;
  std::string deviceNumber;
  int m_currentIndex = 0;

  // --- Kept but unused -------------------------------------------------------------------------
  // A tap recogniser and a left view that nothing sets (the side-menu container keeps
  // its own); four lists made empty when the tab bar is made, and two that the tab
  // bar never touches (null). No step of the tab bar reads any of them.
  std::shared_ptr<kit::TapGestureRecognizer> sideslipTapGes;
  std::shared_ptr<kit::View> leftView;
  kit::Json classListdataArr;
  kit::Json friendListArr;
  kit::Json schoolFriendListArr;
  kit::Json classroomMemberList;
  kit::Json m_arrSchool;
  kit::Json m_arrFriend;

 private:
  void didReceiveVersion(const kit::Json& answer);
  // A list of the stored groups titled `title`, one row per group as `rowText`
  // gives it, with the button "关闭"; the chosen group goes to `chosen`.
  void chooseGroup(const std::string& title, std::string (*rowText)(const ADTIMGroup&),
                   std::function<void(const ADTIMGroup&)> chosen);
  void openTeacherChat(const ADTIMGroup& group);
  void pushOnTabStack(const std::shared_ptr<kit::ViewController>& controller);
  void initView();
  void initViewControllers();
  // Logs in to the chat service.
  void refreshIMContactsAndConnectServer();
  void requestGroupData();
  void showTip(const std::string& text);
  static void returnToLoginScreen();

  // Alive while the tab bar is: answers arriving later touch no view.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace hl
