// Every family of screens against a stand-in that refuses, fails in transport
// or has let the session expire: the screen says so with its tip, which stays
// readable, no waiting view is left over it, and its back button still pops it;
// where a person typed or marked something it stays, and a second try goes through.
// The screens run as the user meets them, automatic first refresh included.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appcentre/AuthorizationInfoViewController.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "attendance/ParentLeaveViewController.h"
#include "attendance/RollCallDayPhotoViewController.h"
#include "attendance/RollCallDayViewController.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupInfo.h"
#include "classes/GroupNameDescViewController.h"
#include "classes/MyClassListDTO.h"
#include "classes/MyGroupViewController.h"
#include "classes/QRCodeViewController.h"
#include "feed/DrelClassDynamicDetailViewController.h"
#include "feed/DrelClassPlusHomePageViewController.h"
#include "feed/FeedRecords.h"
#include "kit/foundation/Date.h"
#include "kit/image/TestPictures.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"
#include "messages/HomeworkListViewController.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/RecipientListViewController.h"
#include "standin/DemoSchool.h"
#include "standin/GroupCommands.h"
#include "standin/MessageCommands.h"
#include "standin/RollCallStore.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

// How the stand-in lets the screen's request down.
enum class WaitFault { Refuse, Fail, Expire };

struct WaitCase {
  const char *name;
  WaitFault fault;
  std::string tip;  // "" where the screen shows no tip for it
};

constexpr const char *kWaitRefusal = "消息不存在";
constexpr const char *kWaitFailed = "请求失败";

// The three faults, with the tip the screen shows for a transport failure (an
// expired session reaches the same failure path).
std::vector<WaitCase> waitCases(const std::string &failedTip) {
  return {{"refused", WaitFault::Refuse, kWaitRefusal},
          {"transport failure", WaitFault::Fail, failedTip},
          {"expired session", WaitFault::Expire, failedTip}};
}

// The shown waiting views (spinners) that are not already hiding.
int wvWaitingViewsShown(const kit::UIDriver &driver) {
  int count = 0;
  for (const auto &hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
  return count;
}

class WaitingViewsTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }

  void TearDown() override {
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_USER_TYPE_waiting-views");
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // `userId` signed in afresh (a new live session) as a teacher or a parent.
  void signIn(const std::string &userId, bool teacher) {
    session = platform.store().createSession(userId);
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("KEY_LOGINID_IMTOKEN", session.imToken);
    defaults.setString("account", "waiting-views");
    defaults.setString("KEY_CURRENT_USER_TYPE_waiting-views", teacher ? "1" : "2");
    defaults.setString("KEY_CURRENT_CHILERENID", "1");
    defaults.removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", "user " + userId}, {"id", userId}}));
    LocalImageHelper::createUploadFileInDocument();
  }

  // A fresh navigation controller whose root lies below the screen under test.
  void freshNavigation() {
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }

  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    navigation->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  void arm(const WaitCase &c, const std::string &command) {
    switch (c.fault) {
      case WaitFault::Refuse:
        platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::refuse(3, kWaitRefusal));
        break;
      case WaitFault::Fail:
        platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::fail());
        break;
      case WaitFault::Expire:
        platform.store().expireSession(session.token);
        break;
    }
  }

  bool shows(const std::string &tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  std::string shownTexts() const {
    std::string all;
    for (const auto &text : driver.hudTexts()) all += "[" + text + "] ";
    return all;
  }

  // Waits for the screen's own sign of the failure (its tip, else `done`),
  // then: the tip is still there late in its second, no waiting view is left
  // once the timed views have had their time, and the back button pops the
  // screen (a tab page: `usable` checks a tap of its own reaches it).
  void expectUsableAfter(const std::shared_ptr<BaseViewController> &screen, const WaitCase &c,
                         const std::function<bool()> &done, const std::function<void()> &usable) {
    if (!c.tip.empty()) {
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0))
          << "no tip \"" << c.tip << "\"; shown: " << shownTexts();
      driver.advance(0.9);
      EXPECT_TRUE(shows(c.tip)) << "the tip went before its time; shown: " << shownTexts();
    }
    if (done) {
      ASSERT_TRUE(kit::RunLoop::main().runUntil(done, 10.0));
    }
    driver.advance(2.5);
    // Requests still in flight (a second fetch of the same list) answer, end their
    // own spinners and show their own tips, which take touches for their time; a
    // spinner that nothing removes is still there at the end.
    auto hudsGone = [&] { return driver.findAllOf<kit::ProgressHUD>().empty(); };
    bool gone = false;
    for (int round = 0; round < 20 && !gone; ++round) {
      gone = kit::RunLoop::main().runUntil(hudsGone, 0.25);
      if (!gone) driver.advance(0.5);
    }
    EXPECT_EQ(wvWaitingViewsShown(driver), 0) << "waiting views left";
    EXPECT_TRUE(gone) << "shown: " << shownTexts();
    if (c.fault == WaitFault::Expire) {
      // The frame returns to its root (the login screen) by itself; the screen it took
      // away holds no waiting view either (it may be shown again).
      EXPECT_EQ(navigation->topViewController(), home) << "the expired session left the screen up";
      int left = 0;
      for (const auto &hud : kit::ProgressHUD::allHUDsForView(screen->view())) {
        left += hud->isWaitingView() && !hud->isHiding();
      }
      EXPECT_EQ(left, 0) << "the screen taken away keeps a waiting view";
      return;
    }
    if (usable) return usable();
    ASSERT_TRUE(driver.tap(screen->backBtn()));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), home)
        << "the back button did not pop the screen; on top: " << typeid(*navigation->topViewController()).name();
  }

  // For each case: a fresh session and navigation; the fault armed before
  // `open` (a load) or, given `act`, after it (an action on a loaded screen).
  template <class Screen>
  void runCases(const std::vector<WaitCase> &cases, const std::string &userId, bool teacher, const std::string &command,
                const std::function<std::shared_ptr<Screen>()> &open,
                const std::function<void(const std::shared_ptr<Screen> &)> &act = nullptr,
                const std::function<bool(const std::shared_ptr<Screen> &)> &done = nullptr,
                const std::function<void(const std::shared_ptr<Screen> &)> &usable = nullptr) {
    for (const WaitCase &c : cases) {
      SCOPED_TRACE(c.name);
      platform.clearFaults();
      signIn(userId, teacher);
      freshNavigation();
      if (!act) arm(c, command);
      std::shared_ptr<Screen> screen = open();
      ASSERT_TRUE(screen);
      if (act) {
        arm(c, command);
        act(screen);
      }
      expectUsableAfter(screen, c, done ? std::function<bool()>([&] { return done(screen); }) : nullptr,
                        usable ? std::function<void()>([&] { usable(screen); }) : nullptr);
      kit::testing::finishRequestsInFlight();
      driver.advance(1.0);
    }
  }

  // The camera screen a page opened: once its viewfinder shows a picture, a finger
  // presses the shutter.
  void takePicture() {
    auto picker = [&] { return std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController()); };
    ASSERT_TRUE(driver.waitFor([&] {
      auto shown = picker();
      return shown && shown->shutterButton() && shown->shutterButton()->isEnabled();
    })) << "no camera screen with a picture to take";
    ASSERT_TRUE(driver.tap(picker()->shutterButton()));
  }

  std::string deliverHomework(const std::string &senderId) {
    standin::messages::Outgoing m;
    m.kind = "14";
    m.senderId = senderId;
    m.content = "等待视图作业 " + std::to_string(std::time(nullptr));
    return standin::messages::deliver(platform.store(), m);
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// --- Mailboxes
// ----------------------------------------------------------------------------------

// The suites that install the whole demo school in the stand-in the process shares
// run in a process of their own (see the tests' build file).
class WaitingViewsDemoTest : public WaitingViewsTest {};

TEST_F(WaitingViewsTest, MailboxesEndTheirSpinnersOnEveryFailedLoadAndDelete) {
  runCases<HomeworkListViewController>(waitCases(HomeworkListViewController::kRequestFailed), kUserId, true,
                                       "getMessageList",
                                       [&] { return push(std::make_shared<HomeworkListViewController>()); });
  runCases<PHomeworkListViewController>(waitCases(HomeworkListViewController::kRequestFailed), "1002", false,
                                        "getMessageList",
                                        [&] { return push(std::make_shared<PHomeworkListViewController>()); });

  // The delete's refusal ("消息不存在") is read for its full second.
  deliverHomework(kUserId);
  runCases<HomeworkListViewController>(
      waitCases(HomeworkListViewController::kRequestFailed), kUserId, true, "deleteMessage",
      [&]() -> std::shared_ptr<HomeworkListViewController> {
        auto mailbox = push(std::make_shared<HomeworkListViewController>());
        if (!kit::RunLoop::main().runUntil([&] { return !mailbox->homeworkListArr.empty(); }, 10.0)) return nullptr;
        driver.advance(1.0);
        return mailbox;
      },
      [&](const std::shared_ptr<HomeworkListViewController> &mailbox) {
        ASSERT_TRUE(driver.deleteRow(mailbox->tableView(), kit::IndexPath::forRow(0, 0)));
      });
}

// --- Message details
// ------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, MessageDetailsEndTheirSpinnersOnEveryFailedLoad) {
  const std::string id = deliverHomework(kUserId);
  runCases<NotificationDetailViewController>(waitCases(TeacherMessageDetailViewController::kRequestFailed), kUserId,
                                             true, "getMessageDetailNew", [&] {
                                               auto detail = std::make_shared<NotificationDetailViewController>();
                                               detail->setDataMarkId(id);
                                               return push(detail);
                                             });
  runCases<PHomeworkDetailViewController>(waitCases(ParentMessageDetailViewController::kRequestFailed), "1002", false,
                                          "getMessageDetail", [&] {
                                            auto detail = std::make_shared<PHomeworkDetailViewController>();
                                            detail->setDataMarkId(id);
                                            return push(detail);
                                          });
}

TEST_F(WaitingViewsTest, TheRecipientPickerEndsItsSpinnerOnEveryFailedLoad) {
  runCases<RecipientListViewController>(waitCases(RecipientListViewController::kRequestFailed), kUserId, true,
                                        "getHomeSchoolGroupInfo",
                                        [&] { return push(std::make_shared<RecipientListViewController>()); });
}

// --- Class screens
// --------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, TheClassCodeEndsItsSpinnerOnEveryFailedLoad) {
  // A refusal shows the platform's text; a transport failure shows only the
  // failure picture.
  std::vector<WaitCase> cases = waitCases("");
  runCases<QRCodeViewController>(
      cases, kUserId, true, "clazzQrcode",
      [&] {
        sqliteADO::deleteUserAllClassTable();
        MyClassListDTO room;
        room.classroomIdStr = "1";
        room.classNameStr = "一年级一班";
        EXPECT_TRUE(sqliteADO::saveUserAllClassInfoToDB(room));
        return push(std::make_shared<QRCodeViewController>());
      },
      nullptr,
      [](const std::shared_ptr<QRCodeViewController> &screen) {
        auto image = screen->imageView()->image();
        return image && image->name() == QRCodeViewController::kFailedImageName;
      });
}

// --- Leave request
// ------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, TheLeaveFormEndsItsSpinnerOnEveryFailedSend) {
  kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "1");  // 李明
  runCases<ParentLeaveViewController>(
      waitCases(ParentLeaveViewController::kRequestFailed), "1002", false, "createAttendance",
      [&] { return push(std::make_shared<ParentLeaveViewController>()); },
      [&](const std::shared_ptr<ParentLeaveViewController> &form) {
        ASSERT_TRUE(driver.typeText(form->leaveReasonTextView(), "看牙"));
        ASSERT_TRUE(driver.tap(form->m_rightBtn));
      },
      nullptr,
      // The reason is still there: a second tap of "提交" sends it, and the success
      // alert's button closes the form.
      [&](const std::shared_ptr<ParentLeaveViewController> &form) {
        EXPECT_EQ(form->leaveReasonTextView()->text(), "看牙") << "the typed reason was lost";
        platform.clearFaults();
        platform.clearReceived();
        ASSERT_TRUE(driver.tap(form->m_rightBtn));
        ASSERT_TRUE(driver.waitFor([&] { return driver.topAlert() != nullptr; }));
        EXPECT_EQ(driver.topAlert()->message(), ParentLeaveViewController::kSucceeded);
        EXPECT_EQ(wvWaitingViewsShown(driver), 0) << "the sent form's waiting view is left";
        ASSERT_EQ(platform.received().size(), 1u);
        EXPECT_EQ(platform.received()[0].field("reason"), std::optional<std::string>("看牙"));
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        ASSERT_TRUE(driver.waitFor([&] { return navigation->topViewController() == home; }));
      });
  kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_CHILERENID");
  platform.store().execute("DELETE FROM standin_leaves");
}

// --- Roll-call photo
// ------------------------------------------------------------------------------

// A retaken class photo whose upload is let down: the page keeps its picture and
// stays, usable.
TEST_F(WaitingViewsTest, TheRollCallPhotoEndsItsSpinnerOnEveryFailedUpload) {
  kit::ImagePickerController::setCameraAvailableOverride(true);
  const kit::ImagePtr kept = kit::Image::fromData(kit::image::testing::jpegOf(64, 48, {10, 20, 30, 255}));
  runCases<RollCallDayPhotoViewController>(
      waitCases(BaseViewController::kConnectionErrorText), "1001", true, "sendMessageAttachment",
      [&] { return push(std::make_shared<RollCallDayPhotoViewController>(kept)); },
      [&](const std::shared_ptr<RollCallDayPhotoViewController> &photo) {
        ASSERT_TRUE(driver.tap(photo->retakePicBtn));
        takePicture();
      });
  kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
  RollCallDayPhotoViewController::forgetStoredPhoto();
}

// --- Daily roll call
// ------------------------------------------------------------------------------

// The teacher's roll call of class 1 for today: its pupils' load, the confirmation and
// the class photo's upload, each let down. The page keeps its marks, the finger still
// reaches its back button.
TEST_F(WaitingViewsDemoTest, TheRollCallDayEndsItsSpinnerOnEveryFailedLoadConfirmAndUpload) {
  standin::demo::prepare(platform.store());
  standin::rollcall::prepare(platform.store());
  const std::string today = kit::DateFormatter("yyyyMMdd").format(kit::Date::now());
  platform.store().execute(
      "DELETE FROM standin_rollcall_states WHERE rollcallId IN (SELECT id FROM standin_rollcalls WHERE day = ?)",
      {today});
  platform.store().execute("DELETE FROM standin_rollcalls WHERE day = ?", {today});
  kit::UserDefaults &defaults = kit::UserDefaults::standard();
  defaults.setBool("KEY_IS_TOURIST", false);
  defaults.setBool(RollCallDayViewController::kMonthPushedKey, false);
  kit::ImagePickerController::setCameraAvailableOverride(true);
  RollCallDayPhotoViewController::forgetStoredPhoto();

  auto openDay = [&] {
    std::vector<MyClassListDTO> classes(1);
    classes[0].classroomIdStr = "1";
    classes[0].classNameStr = "一年级一班";
    return push(std::make_shared<RollCallDayViewController>(classes, 0, home, false));
  };
  // Loaded, its pupils shown and no tip left over the page (today not taken yet).
  auto openLoaded = [&]() -> std::shared_ptr<RollCallDayViewController> {
    platform.store().execute(
        "DELETE FROM standin_rollcall_states WHERE rollcallId IN (SELECT id FROM standin_rollcalls WHERE day = ?)",
        {today});
    platform.store().execute("DELETE FROM standin_rollcalls WHERE day = ?", {today});
    defaults.setBool(RollCallDayViewController::kMonthPushedKey, false);
    auto day = openDay();
    if (!driver.waitFor([&] { return day->studentInfos().size() == 20; })) return nullptr;
    if (!driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); })) return nullptr;
    return day;
  };
  const auto pupilsKept = [](const std::shared_ptr<RollCallDayViewController> &day) {
    return day->studentInfos().size() == 20 && day->totalNum() == "20";
  };

  runCases<RollCallDayViewController>(waitCases(BaseViewController::kConnectionErrorText), "1001", true,
                                      "getAttendanceMembers", openDay, nullptr,
                                      [](const std::shared_ptr<RollCallDayViewController> &day) {
                                        return day->studentInfos().empty() && day->totalNum() == "0";
                                      });
  runCases<RollCallDayViewController>(
      waitCases(BaseViewController::kConnectionErrorText), "1001", true, "comfirmAttendance", openLoaded,
      // The first child marked on leave, then the roll call confirmed.
      [&](const std::shared_ptr<RollCallDayViewController> &day) {
        ASSERT_TRUE(driver.tap(day->gridView->cellAtIndex(0)));
        ASSERT_TRUE(driver.tapSheetButton("请假"));
        ASSERT_EQ(day->leaveNum(), 1);
        ASSERT_TRUE(driver.tap(day->confirmButton));
        ASSERT_TRUE(driver.tapAlertButton(RollCallDayViewController::kConfirmTitle));
      },
      [&](const std::shared_ptr<RollCallDayViewController> &day) {
        return pupilsKept(day) && day->leaveNum() == 1 && !standin::rollcall::rollCallOf(platform.store(), "1", today);
      },
      // Confirmed again, the roll call goes through and the month follows.
      [&](const std::shared_ptr<RollCallDayViewController> &day) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tap(day->confirmButton));
        ASSERT_TRUE(driver.tapAlertButton(RollCallDayViewController::kConfirmTitle));
        ASSERT_TRUE(driver.waitFor([&] { return shows(RollCallDayViewController::kUploadedText); }, false));
        EXPECT_EQ(wvWaitingViewsShown(driver), 0) << "the confirmation's waiting view is left";
        const auto kept = standin::rollcall::rollCallOf(platform.store(), "1", today);
        ASSERT_TRUE(kept);
        EXPECT_EQ((*kept)["displayKqQj"], "1") << "the mark made before the let-down confirmation was lost";
        EXPECT_TRUE(driver.waitFor([&] { return navigation->topViewController() != day; }));
      });
  runCases<RollCallDayViewController>(
      waitCases(BaseViewController::kConnectionErrorText), "1001", true, "sendMessageAttachment", openLoaded,
      [&](const std::shared_ptr<RollCallDayViewController> &day) {
        ASSERT_TRUE(driver.tapText(RollCallDayViewController::kAddPicTitle));
        takePicture();
        (void)day;
      },
      [&](const std::shared_ptr<RollCallDayViewController> &day) { return day->imageUrl().empty() && pupilsKept(day); },
      // Taken again, the picture goes up.
      [&](const std::shared_ptr<RollCallDayViewController> &day) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText(RollCallDayViewController::kAddPicTitle));
        takePicture();
        ASSERT_TRUE(driver.waitFor([&] { return !day->imageUrl().empty(); }));
        EXPECT_TRUE(driver.waitFor([&] { return wvWaitingViewsShown(driver) == 0; }));
      });
  kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
  RollCallDayPhotoViewController::forgetStoredPhoto();
  defaults.setBool(RollCallDayViewController::kMonthPushedKey, false);
}

// --- Group screens
// --------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, GroupScreensEndTheirSpinnersOnEveryFailedLoadCreateAndExit) {
  runCases<MyGroupViewController>(waitCases(groups::kRequestFailed), kUserId, true, "findGroupList",
                                  [&] { return push(std::make_shared<MyGroupViewController>()); });

  // The name is typed in the editor the name row opens; a let-down create keeps it.
  runCases<CreateGroupViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "tempGroupCreate",
      [&]() -> std::shared_ptr<CreateGroupViewController> {
        auto create = push(std::make_shared<CreateGroupViewController>());
        if (!driver.tapText("群组名称")) return nullptr;
        std::shared_ptr<GroupNameDescViewController> editor;
        if (!driver.waitFor([&] {
              editor = std::dynamic_pointer_cast<GroupNameDescViewController>(navigation->topViewController());
              return editor != nullptr;
            })) {
          return nullptr;
        }
        driver.advance(kit::ViewController::kTransitionDuration + 0.1);
        if (!driver.typeText(editor->textView(), "三班家长") || !driver.tapText("完成")) return nullptr;
        if (!driver.waitFor([&] { return navigation->topViewController() == create; })) return nullptr;
        driver.advance(kit::ViewController::kTransitionDuration + 0.1);
        return create->gi()->groupName == "三班家长" ? create : nullptr;
      },
      [&](const std::shared_ptr<CreateGroupViewController> &) { ASSERT_TRUE(driver.tapText("完成群组创建")); },
      [&](const std::shared_ptr<CreateGroupViewController> &create) {
        return create->gi()->groupName == "三班家长" && driver.findByText("三班家长") != nullptr;
      });

  const std::string groupId = standin::createTempGroup(platform.store(), kUserId, "等待群", "", {"1002"});
  ASSERT_FALSE(groupId.empty());
  runCases<CreateGroupViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "exitTempGroup",
      [&]() -> std::shared_ptr<CreateGroupViewController> {
        auto settings = std::make_shared<CreateGroupViewController>();
        settings->groupId = groupId;
        push(settings);
        if (!kit::RunLoop::main().runUntil([&] { return driver.findByText("解散群组") != nullptr; }, 10.0)) {
          return nullptr;
        }
        driver.advance(1.0);
        return settings;
      },
      [&](const std::shared_ptr<CreateGroupViewController> &) { ASSERT_TRUE(driver.tapText("解散群组")); });
  // The settings page's own load of the group, as it appears: the rows stay as they
  // were (the empty record's), the back button still pops it.
  runCases<CreateGroupViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "getTempGroupDetail",
      [&] {
        auto settings = std::make_shared<CreateGroupViewController>();
        settings->groupId = groupId;
        return push(settings);
      },
      nullptr, [](const std::shared_ptr<CreateGroupViewController> &settings) { return settings->isCreating(); });
  // The member picker's class list, loaded as it opens.
  runCases<AddGroupMemberViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "getClassOrgs",
      [&] { return push(std::make_shared<AddGroupMemberViewController>(std::make_shared<GroupInfo>())); });
}

// The owner renames the group in the editor; the change is let down. The editor stays
// with the typed name, and the back button still pops it.
TEST_F(WaitingViewsTest, TheGroupEditorKeepsTheTypedTextAndEndsItsSpinnerOnEveryFailedChange) {
  const std::string groupId = standin::createTempGroup(platform.store(), kUserId, "编辑群", "", {"1002"});
  ASSERT_FALSE(groupId.empty());
  for (const bool desc : {false, true}) {
    SCOPED_TRACE(desc ? "introduction" : "name");
    const std::string before = desc ? "旧的介绍" : "编辑群";
    runCases<GroupNameDescViewController>(
        waitCases(groups::kRequestFailed), kUserId, true, desc ? "tempGroupIntroductionModify" : "tempGroupModify",
        [&] {
          auto info = std::make_shared<GroupInfo>();
          info->groupId = groupId;
          auto editor = std::make_shared<GroupNameDescViewController>(info);
          editor->isDesc = desc;
          editor->titleName = desc ? "修改群组介绍" : "修改群组名称";
          editor->inputStr = before;
          editor->maxNum = desc ? "100" : "20";
          return push(editor);
        },
        [&](const std::shared_ptr<GroupNameDescViewController> &editor) {
          ASSERT_TRUE(driver.typeText(editor->textView(), "新"));
          ASSERT_TRUE(driver.tapText("完成"));
        },
        [&](const std::shared_ptr<GroupNameDescViewController> &editor) {
          return editor->textView()->text() == before + "新";
        },
        // "完成" again: the kept text goes, and the editor closes.
        [&](const std::shared_ptr<GroupNameDescViewController> &) {
          platform.clearFaults();
          ASSERT_TRUE(driver.tapText("完成"));
          ASSERT_TRUE(driver.waitFor([&] { return navigation->topViewController() == home; }));
          EXPECT_EQ(wvWaitingViewsShown(driver), 0) << "the change's waiting view is left";
        });
  }
}

// --- Feed
// -----------------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, FeedScreensEndTheirSpinnersOnEveryFailedLoad) {
  auto storeClasses = [] {
    sqliteADO::deleteUserAllClassTable();
    MyClassListDTO room;
    room.classroomIdStr = "1";
    room.classNameStr = "一年级一班";
    EXPECT_TRUE(sqliteADO::saveUserAllClassInfoToDB(room));
    kit::UserDefaults::standard().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, "0");
  };
  // The page is a tab's root: its own tabs still take a tap.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases("请求失败"), "1002", false, "getClassTalk",
      [&] {
        storeClasses();
        return push(std::make_shared<DrelClassPlusHomePageViewController>());
      },
      nullptr, nullptr,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText("我的帖子"));
        EXPECT_EQ(page->currentSelectState, 2);
      });
  runCases<DrelClassDynamicDetailViewController>(waitCases("请求失败"), "1002", false, "getClassTalkDetail", [&] {
    auto detail = std::make_shared<DrelClassDynamicDetailViewController>();
    detail->classTalk.talkID = 1;
    return push(detail);
  });
}

// A post's praise, comment and deletion, a comment's deletion and the album tab's load
// on the class feed page, each let down: the page says so, no spinner stays, the typed
// comment stays in its bar, and the page still takes a finger (a second try goes
// through).
TEST_F(WaitingViewsDemoTest, TheFeedPageEndsItsSpinnerOnEveryFailedPostAction) {
  standin::demo::prepare(platform.store());
  auto storeClasses = [] {
    sqliteADO::deleteUserAllClassTable();
    MyClassListDTO room;
    room.classroomIdStr = "1";
    room.classNameStr = "一年级一班";
    EXPECT_TRUE(sqliteADO::saveUserAllClassInfoToDB(room));
    kit::UserDefaults::standard().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, "0");
  };
  const std::string ownPost = "谢谢老师们的照顾";
  const std::string typed = "明天 见";
  auto rowOf = [](const DrelClassPlusHomePageViewController &page, const std::string &text) {
    for (std::size_t i = 0; i < page.classTalkListArr.size(); ++i) {
      if (page.classTalkListArr[i].value("content", "").starts_with(text)) return static_cast<int>(i);
    }
    return -1;
  };
  // The page with its first page of posts and nothing over it.
  auto openPage = [&]() -> std::shared_ptr<DrelClassPlusHomePageViewController> {
    storeClasses();
    auto page = push(std::make_shared<DrelClassPlusHomePageViewController>());
    if (!driver.waitFor([&] { return rowOf(*page, ownPost) >= 0; })) return nullptr;
    if (!driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); })) return nullptr;
    return page;
  };
  // The cell of `row` once a finger has dragged the list until `control` shows whole.
  using Control = std::function<std::shared_ptr<kit::View>(ClassRoomDynamicTableViewCell &)>;
  auto reach = [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page, int row,
                   Control control) -> std::shared_ptr<kit::View> {
    auto table = page->tableView();
    const kit::IndexPath path = kit::IndexPath::forRow(0, row);
    auto cell = std::dynamic_pointer_cast<ClassRoomDynamicTableViewCell>(table->cellForRowAtIndexPath(path));
    if (cell && control(*cell)) {
      const kit::Rect shown = table->bounds();
      const kit::Rect wanted = control(*cell)->convertRect(control(*cell)->bounds(), table.get());
      if (wanted.y() < shown.y() + 8 || wanted.maxY() > shown.maxY() - 8) {
        const double most = std::max(0.0, table->contentSize().height - table->bounds().height());
        EXPECT_TRUE(driver.scrollTo(table, kit::Point(0, std::clamp(wanted.y() - 80, 0.0, most))));
      }
    } else {
      const kit::Rect rect = table->rectForRowAtIndexPath(path);
      const double most = std::max(0.0, table->contentSize().height - table->bounds().height());
      EXPECT_TRUE(driver.scrollTo(table, kit::Point(0, std::clamp(rect.y() - 80, 0.0, most))));
    }
    driver.settle();
    cell = std::dynamic_pointer_cast<ClassRoomDynamicTableViewCell>(table->cellForRowAtIndexPath(path));
    return cell ? control(*cell) : nullptr;
  };
  const Control love = [](ClassRoomDynamicTableViewCell &cell) { return cell.loveButton; };
  const Control comment = [](ClassRoomDynamicTableViewCell &cell) { return cell.commentButton; };
  auto praised = [](const DrelClassPlusHomePageViewController &page, int row) {
    return ClassTalk::initWithData(page.classTalkListArr[static_cast<std::size_t>(row)]).isPraise;
  };

  // The praise: a second tap praises (or takes the praise back) and the post shows it.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases("请求失败"), "1002", false, "praiseTalk", openPage,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        ASSERT_TRUE(driver.tap(reach(page, 0, love)));
      },
      nullptr,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        const int before = praised(*page, 0);
        platform.clearFaults();
        ASSERT_TRUE(driver.tap(reach(page, 0, love)));
        EXPECT_TRUE(driver.waitFor([&] { return praised(*page, 0) != before; })) << "the second praise did not land";
        EXPECT_TRUE(driver.waitFor([&] { return wvWaitingViewsShown(driver) == 0; }));
      });

  // A praise that lands, whose post is then read again and let down: the list keeps
  // the post as it was and its tabs still take a tap.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases("请求失败"), "1002", false, "getClassTalkDetail", openPage,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        ASSERT_TRUE(driver.tap(reach(page, 0, love)));
      },
      nullptr,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText("我的帖子"));
        EXPECT_EQ(page->currentSelectState, 2);
      });

  // The album tab's own load (it shows no spinner): the tip, and the posts tab still
  // takes a tap.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases("请求失败"), "1002", false, "getClassAlbum", openPage,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &) { ASSERT_TRUE(driver.tapText("班级相册")); },
      nullptr,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        EXPECT_EQ(page->currentSelectState, 1);
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText("班级动态"));
        EXPECT_EQ(page->currentSelectState, 0);
      });

  // The comment: the typed words stay in the bar; return sends them again.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases("回复/评论失败"), "1002", false, "replyTalk", openPage,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        ASSERT_TRUE(driver.tap(reach(page, 0, comment)));
        ASSERT_TRUE(driver.typeText(page->commentView->input(), typed));
        ASSERT_TRUE(driver.typeText(page->commentView->input(), "\n"));
      },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        return !page->commentView->isHidden() && page->commentView->text() == typed;
      },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        platform.clearFaults();
        ASSERT_TRUE(driver.typeText(page->commentView->input(), "\n"));
        EXPECT_TRUE(driver.waitFor([&] { return page->commentView->isHidden() && page->commentView->text().empty(); }))
            << "the kept comment did not go";
        EXPECT_TRUE(driver.waitFor([&] { return wvWaitingViewsShown(driver) == 0; }));
      });

  // The deletion of one's own comment (it shows no spinner), chosen by a tap on it and
  // confirmed in the sheet: the comment stays and the page's tabs still take a tap.
  const std::string ownComment = "要删的话";
  auto commentOf = [&](const DrelClassPlusHomePageViewController &page) {
    const ClassTalk talk = ClassTalk::initWithData(page.classTalkListArr.front());
    if (talk.replyArray && talk.replyArray->is_array()) {
      for (std::size_t i = 0; i < talk.replyArray->size(); ++i) {
        if (ReplyModel::initWithData((*talk.replyArray)[i]).content.value_or("") == ownComment) {
          return static_cast<int>(i);
        }
      }
    }
    return -1;
  };
  runCases<DrelClassPlusHomePageViewController>(
      {{"refused", WaitFault::Refuse, kWaitRefusal},
       {"transport failure", WaitFault::Fail, "删除回复失败"},
       {"expired session", WaitFault::Expire, "删除回复失败"}},
      "1002", false, "deleteReplyTalk",
      [&]() -> std::shared_ptr<DrelClassPlusHomePageViewController> {
        auto page = openPage();
        if (!page) return nullptr;
        if (commentOf(*page) < 0) {
          if (!driver.tap(reach(page, 0, comment))) return nullptr;
          if (!driver.typeText(page->commentView->input(), ownComment + "\n")) return nullptr;
          if (!driver.waitFor([&] { return commentOf(*page) >= 0 && page->commentView->isHidden(); })) return nullptr;
          if (!driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); })) return nullptr;
        }
        return page;
      },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        auto replies = std::dynamic_pointer_cast<kit::TableView>(
            reach(page, 0, [](ClassRoomDynamicTableViewCell &cell) { return cell.replyTable; }));
        ASSERT_TRUE(replies);
        ASSERT_TRUE(driver.tapRow(replies, kit::IndexPath::forRow(commentOf(*page), 0)));
        ASSERT_TRUE(driver.tapSheetButton("确定"));
      },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) { return commentOf(*page) >= 0; },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText("我的帖子"));
        EXPECT_EQ(page->currentSelectState, 2);
      });

  // The deletion of one's own post, confirmed in its alert: the post stays listed and
  // the page's tabs still take a tap.
  runCases<DrelClassPlusHomePageViewController>(
      waitCases(BaseViewController::kConnectionErrorText), "1002", false, "deleteTalk", openPage,
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        const Control remove = [](ClassRoomDynamicTableViewCell &cell) { return cell.deleteBtn; };
        auto button = reach(page, rowOf(*page, ownPost), remove);
        ASSERT_TRUE(button);
        ASSERT_FALSE(button->isHidden());
        ASSERT_TRUE(driver.tap(button));
        ASSERT_TRUE(driver.tapAlertButton("确定"));
      },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) { return rowOf(*page, ownPost) >= 0; },
      [&](const std::shared_ptr<DrelClassPlusHomePageViewController> &page) {
        platform.clearFaults();
        ASSERT_TRUE(driver.tapText("我的帖子"));
        EXPECT_EQ(page->currentSelectState, 2);
      });
}

// --- Application centre
// ---------------------------------------------------------------------------

// The monthly priced application of the stand-in's demo set, as its list gives it.
std::shared_ptr<InternalApplicationDTO> wvPricedApp() {
  auto dto = std::make_shared<InternalApplicationDTO>();
  dto->lastDataId = "102";
  dto->appId = "102";
  dto->appName = "成长档案";
  dto->appType = "2";
  dto->appPrice_me = "5";
  dto->Price_type = "2";
  return dto;
}

TEST_F(WaitingViewsTest, PurchaseEndsItsSpinnerAndFreesTheCodeButtonOnEveryFailedRequest) {
  auto openPurchase = [&] {
    auto purchase = push(std::make_shared<InternalApplicationPurchaseViewController>(wvPricedApp()));
    // The field starts with the account's name: a finger clears it and types the number.
    EXPECT_TRUE(driver.typeText(purchase->telNumField, ""));
    driver.deleteBackward(purchase->telNumField, static_cast<int>(purchase->telNumField->text().size()));
    EXPECT_TRUE(driver.typeText(purchase->telNumField, "13800000002"));
    EXPECT_EQ(purchase->telNumField->text(), "13800000002");
    return purchase;
  };
  // The code button takes taps again once the request failed: a second code can be asked for.
  runCases<InternalApplicationPurchaseViewController>(
      {{"refused", WaitFault::Refuse, kWaitRefusal},
       {"transport failure", WaitFault::Fail, "发送失败"},
       {"expired session", WaitFault::Expire, "发送失败"}},
      "1002", false, "sendPayCode", openPurchase,
      [&](const std::shared_ptr<InternalApplicationPurchaseViewController> &purchase) {
        // The button's state while the request is in flight depends on when the answer
        // lands (the tap may pump the run loop); the purchase test checks that state.
        ASSERT_TRUE(driver.tap(purchase->getCodeBtn));
      },
      [](const std::shared_ptr<InternalApplicationPurchaseViewController> &purchase) {
        return purchase->getCodeBtn->isUserInteractionEnabled() && !purchase->isCountingDown();
      });
  runCases<InternalApplicationPurchaseViewController>(
      {{"refused", WaitFault::Refuse, kWaitRefusal},
       {"transport failure", WaitFault::Fail, "支付失败"},
       {"expired session", WaitFault::Expire, "支付失败"}},
      "1002", false, "appPay", openPurchase,
      [&](const std::shared_ptr<InternalApplicationPurchaseViewController> &purchase) {
        ASSERT_TRUE(driver.typeText(purchase->codeField, "123456"));
        if (!purchase->immuneSelected()) {
          ASSERT_TRUE(driver.tap(purchase->immuneBtn));
        }
        ASSERT_TRUE(driver.tap(purchase->confirmBtn));
      },
      [&](const std::shared_ptr<InternalApplicationPurchaseViewController> &purchase) {
        return purchase->appInfo()->openid.value_or("").empty() && !driver.findByText("购买成功");
      });
}

// The grants carry no session token: only a refusal and a transport failure reach them.
TEST_F(WaitingViewsTest, AuthorisationPageStaysUsableOnEveryFailedGrant) {
  runCases<AuthorizationInfoViewController>(
      {{"refused", WaitFault::Refuse, kWaitRefusal}, {"transport failure", WaitFault::Fail, "请求失败"}}, "1002", false, "appSimpleGrant",
      [&] {
        auto page = std::make_shared<AuthorizationInfoViewController>();
        auto dto = wvPricedApp();
        dto->lastDataId = dto->appId = "104";
        dto->appPrice_me = "0";
        page->setDto(dto);
        return push(page);
      },
      [&](const std::shared_ptr<AuthorizationInfoViewController> &) { ASSERT_TRUE(driver.tapText("确认授权")); });
}

TEST_F(WaitingViewsTest, FailedCompanyGrantOpensNothingAndLeavesTheScreenUsable) {
  // The grant is asked for by the screen that shows the application, at a tap of its
  // "打开"; it shows no tip of its own and pushes nothing unless the grant succeeded,
  // so the screen's own back button still pops it.
  runCases<InternalApplicationDetailViewController>(
      {{"refused", WaitFault::Refuse, ""}, {"transport failure", WaitFault::Fail, ""}}, "1002", false,
      "companyAppGrant",
      [&]() -> std::shared_ptr<InternalApplicationDetailViewController> {
        auto page = push(std::make_shared<InternalApplicationDetailViewController>("105", ""));
        if (!driver.waitFor([&] { return page->detail && page->appPrizeLabel->text() == "打开"; })) return nullptr;
        if (!driver.waitFor([&] { return driver.findAllOf<kit::ProgressHUD>().empty(); })) return nullptr;
        return page;
      },
      [&](const std::shared_ptr<InternalApplicationDetailViewController> &page) {
        platform.clearReceived();
        ASSERT_TRUE(driver.tap(page->downloadBtn));
      },
      [&](const std::shared_ptr<InternalApplicationDetailViewController> &) {
        kit::testing::finishRequestsInFlight();
        const auto received = platform.received();
        return std::count_if(received.begin(), received.end(),
                             [](const standin::ReceivedRequest &r) { return r.command == "companyAppGrant"; }) == 1;
      });
}

}  // namespace
}  // namespace hl::catalogue_test
