// Every family of screens against a stand-in that refuses, fails in transport
// or has let the session expire: the screen says so with its tip, which stays
// readable, no waiting view is left over it, and its back button still pops it.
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
#include "classes/AddGroupMemberViewController.h"
#include "classes/CreateGroupViewController.h"
#include "classes/GroupInfo.h"
#include "classes/MyClassListDTO.h"
#include "classes/MyGroupViewController.h"
#include "classes/QRCodeViewController.h"
#include "feed/DrelClassDynamicDetailViewController.h"
#include "feed/DrelClassPlusHomePageViewController.h"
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
#include "standin/GroupCommands.h"
#include "standin/MessageCommands.h"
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
      // The frame returns to its root (the login screen) by itself.
      EXPECT_EQ(navigation->topViewController(), home) << "the expired session left the screen up";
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
        form->leaveReasonTextView()->setText("看牙");
        ASSERT_TRUE(driver.tap(form->m_rightBtn));
      });
  kit::UserDefaults::standard().removeObjectForKey("KEY_CURRENT_CHILERENID");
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
        ASSERT_TRUE(driver.waitFor([&] {
          return std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController()) != nullptr;
        }));
        auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
        kit::ImagePickerControllerDelegate::MediaInfo info;
        info.mediaType = kit::kMediaTypeImage;
        info.originalImage = kit::Image::fromData(kit::image::testing::jpegOf(64, 48, {90, 20, 30, 255}));
        picker->finishPicking(info);
      });
  kit::ImagePickerController::setCameraAvailableOverride(std::nullopt);
  RollCallDayPhotoViewController::forgetStoredPhoto();
}

// --- Group screens
// --------------------------------------------------------------------------------

TEST_F(WaitingViewsTest, GroupScreensEndTheirSpinnersOnEveryFailedLoadCreateAndExit) {
  runCases<MyGroupViewController>(waitCases(groups::kRequestFailed), kUserId, true, "findGroupList",
                                  [&] { return push(std::make_shared<MyGroupViewController>()); });

  runCases<CreateGroupViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "tempGroupCreate",
      [&] {
        auto create = push(std::make_shared<CreateGroupViewController>());
        create->setGroupNameAndDesc("三班家长", false);
        return create;
      },
      [&](const std::shared_ptr<CreateGroupViewController> &) { ASSERT_TRUE(driver.tapText("完成群组创建")); });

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
  // The member picker's class list, loaded as it opens.
  runCases<AddGroupMemberViewController>(
      waitCases(groups::kRequestFailed), kUserId, true, "getClassOrgs",
      [&] { return push(std::make_shared<AddGroupMemberViewController>(std::make_shared<GroupInfo>())); });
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
    purchase->telNumField->setText("13800000002");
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
        purchase->codeField->setText("123456");
        purchase->confirmImmune();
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
  // The grant is asked for by the screen that shows the application; it shows no
  // tip of its own and pushes nothing unless the grant succeeded, so the screen's
  // own back button still pops it.
  runCases<BaseViewController>(
      {{"refused", WaitFault::Refuse, ""}, {"transport failure", WaitFault::Fail, ""}}, "1002", false,
      "companyAppGrant", [&] { return push(std::make_shared<BaseViewController>()); },
      [&](const std::shared_ptr<BaseViewController> &screen) {
        auto dto = wvPricedApp();
        dto->lastDataId = dto->appId = "105";
        dto->sourceId = "4";
        dto->appAuth = "1";
        InternalApplicationDetailViewController::downloadBtnAction(dto, screen, "打开");
      },
      [](const std::shared_ptr<BaseViewController> &) {
        kit::testing::finishRequestsInFlight();
        return true;
      });
}

}  // namespace
}  // namespace hl::catalogue_test
