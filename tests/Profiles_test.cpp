// The profile pages against the stand-in's demo school, driven as a user would:
// another user's page with its friend request and chat, the own profile with its
// editing and head image, the stand-in's rights, and every page's failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/ApplyTeacherViewController.h"
#include "app/BaseViewController.h"
#include "app/SideslipViewController.h"
#include "chat/ChatMainView.h"
#include "chat/ChatMainViewController.h"
#include "classes/AddFriendInClassViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "classes/SearchSchoolViewController.h"
#include "contacts/ContactsViewController.h"
#include "contacts/EditUserDetailViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "contacts/UserDetailTableViewCell.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "platform/ZUVEncrypt.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

namespace profiles_dir = standin::directory;

// The part of `view` that is drawn, in window points: its box cut by every ancestor
// that clips.
kit::Rect profilesShownRect(const kit::View& view) {
  kit::Rect shown = view.convertRect(view.bounds(), nullptr);
  for (const kit::View* up = view.superviewPtr(); up; up = up->superviewPtr()) {
    if (!up->clipsToBounds()) continue;
    const kit::Rect clip = up->convertRect(up->bounds(), nullptr);
    const double left = std::max(shown.minX(), clip.minX()), right = std::min(shown.maxX(), clip.maxX());
    const double top = std::max(shown.minY(), clip.minY()), bottom = std::min(shown.maxY(), clip.maxY());
    shown = kit::Rect(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
  }
  return shown;
}

struct ProfileNameRecorder : PersonalDetailViewControllerDelegate {
  void updateSidesAcountName(const std::string& name) override { names.push_back(name); }
  std::vector<std::string> names;
};

class ProfilesTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    wang = idOf(profiles_dir::kDemoTeacherAccount);
    li = idOf(profiles_dir::kDemoParentAccount);
    zhao = idOf(standin::accounts::kTeacherAccount);
    tourist = idOf(standin::accounts::kTouristAccount);
    forgetRequests();
  }

  void TearDown() override {
    kit::PhotoLibrary::reset();
    forgetRequests();
    if (joinedZhao) {
      platform.store().execute("DELETE FROM standin_class_members WHERE classroomId = '1' AND userId = ?", {zhao});
    }
    platform.store().execute("UPDATE standin_users SET nickName = '李明家长', mail = '' WHERE id = ?", {li});
    for (const std::string& child : addedChildren) {
      platform.store().execute("DELETE FROM standin_children WHERE id = ?", {child});
    }
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    for (const char* key : {"KEY_IS_TOURIST", "KEY_IS_REGISTER_ORGIN", "KEY_IS_OUTDEATE_TOKEN"}) {
      defaults.removeObjectForKey(key);
    }
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // Friend requests made by the tests go; the demo's friendships stay.
  void forgetRequests() { platform.store().execute("DELETE FROM standin_friends WHERE state = 'waiting'"); }

  // A child of `parentId` at the stand-in for this test only; TearDown takes it away.
  void addChild(const std::string& parentId, const std::string& name) {
    auto& store = platform.store();
    ASSERT_TRUE(store.execute("INSERT INTO standin_children (parentId, name, school, ismale) VALUES (?, ?, '1', '0')",
                              {parentId, name}));
    addedChildren.push_back(std::to_string(store.lastInsertRowId()));
  }

  std::string idOf(const std::string& account) {
    auto user = profiles_dir::userByAccount(platform.store(), account);
    return user ? user->value("userId", "") : std::string();
  }

  void signIn(const std::string& userId, bool teacher, const std::string& name = "") {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("KEY_LOGINID_IMTOKEN", session.imToken);
    defaults.setString("account", "profiles");
    defaults.setString("KEY_CURRENT_USER_TYPE_profiles", teacher ? "1" : "2");
    defaults.removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", name}, {"id", userId}}));
    LocalImageHelper::createUploadFileInDocument();
    freshNavigation();
  }

  void freshNavigation(std::shared_ptr<kit::ViewController> root = nullptr) {
    home = root ? root : std::make_shared<kit::ViewController>();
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

  // Opens the member list of the demo's class 1 (王老师, 李明家长, 赵老师 and 孙家长
  // are in it) and taps the row of `userId`; the page it opens, with its first
  // answer in.
  template <class Page>
  std::shared_ptr<Page> openFromMemberList(const std::string& userId) {
    // 赵老师 joins class 1 for these tests when the demo did not put him there.
    if (profiles_dir::memberState(platform.store(), "1", zhao).empty()) {
      platform.store().execute(
          "INSERT INTO standin_class_members (classroomId, userId, state, type) VALUES ('1', ?, 'joined', '1')", {zhao});
      joinedZhao = true;
    }
    auto card = std::make_shared<ClassDetailListDTO>();
    card->encodeFromDictionary({{"classroomId", "1"}});
    auto members = std::make_shared<AddFriendInClassViewController>();
    members->setDto(card);
    push(members);
    int row = -1;
    EXPECT_TRUE(driver.waitFor([&] {
      const auto& listed = members->addFriendList();
      for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].friendUserId == userId) row = static_cast<int>(i);
      }
      return row >= 0;
    }));
    if (row < 0) return nullptr;
    driver.advance(1.1);  // the list's waiting view goes
    EXPECT_TRUE(driver.tapRow(members->tableView(), kit::IndexPath::forRow(row, 0)));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto page = std::dynamic_pointer_cast<Page>(navigation->topViewController());
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    EXPECT_TRUE(driver.waitFor([&] { return page->personDto().has_value(); }));
    driver.advance(1.1);
    return page;
  }

  // The side menu over an empty main page, as a sign-in leaves it, opened.
  std::shared_ptr<SideslipViewController> openSideMenu(const std::string& name) {
    auto container = std::make_shared<SideslipViewController>(nullptr, std::make_shared<kit::ViewController>(), nullptr,
                                                              nullptr, name);
    freshNavigation(container);
    container->showLeftView();
    driver.advance(0.5);
    return container;
  }

  // The own profile from the side menu's header, with its first answer in.
  std::shared_ptr<PersonalDetailViewController> openOwnProfile(const std::shared_ptr<SideslipViewController>& menu) {
    EXPECT_TRUE(driver.tap(menu->leftView->gotoPersonDetailBtn()));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto profile = std::dynamic_pointer_cast<PersonalDetailViewController>(navigation->topViewController());
    EXPECT_NE(profile, nullptr);
    if (!profile) return nullptr;
    EXPECT_TRUE(driver.waitFor([&] { return profile->personDto().has_value(); }));
    driver.advance(1.1);
    return profile;
  }

  // "编辑" on the own profile: the editing page.
  std::shared_ptr<EditUserDetailViewController> openEditor(const std::shared_ptr<PersonalDetailViewController>& profile) {
    EXPECT_TRUE(driver.tap(profile->editButton()));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto editor = std::dynamic_pointer_cast<EditUserDetailViewController>(navigation->topViewController());
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // The own profile's editor, reached from the side menu as a person reaches it.
  std::shared_ptr<EditUserDetailViewController> openOwnEditor(const std::shared_ptr<SideslipViewController>& menu) {
    auto profile = openOwnProfile(menu);
    EXPECT_NE(profile, nullptr);
    return profile ? openEditor(profile) : nullptr;
  }

  std::shared_ptr<UserDetailViewController> openPerson(const std::string& userId, const std::string& name) {
    AddFriendListDTO person;
    person.friendUserId = userId;
    person.friendName = name;
    auto page = std::make_shared<UserDetailViewController>();
    page->setMyNewFriendListDTO(person);
    push(page);
    EXPECT_TRUE(driver.waitFor([&] { return page->personDto().has_value(); }));
    driver.advance(1.1);
    return page;
  }

  bool shows(const std::string& tip) {
    return driver.waitFor([&] {
      auto texts = driver.hudTexts();
      return std::find(texts.begin(), texts.end(), tip) != texts.end();
    });
  }

  std::vector<standin::ReceivedRequest> sent(const std::string& command) const {
    std::vector<standin::ReceivedRequest> out;
    for (auto& r : platform.received()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  int waitingViews() const {
    int count = 0;
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  std::shared_ptr<UserDetailTableViewCell> editRow(const std::shared_ptr<EditUserDetailViewController>& editor,
                                                   int row) {
    return std::dynamic_pointer_cast<UserDetailTableViewCell>(
        editor->editDetailTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 1)));
  }

  // Types `text` into the editing page's row in place of what it held and leaves the field.
  void retype(const std::shared_ptr<EditUserDetailViewController>& editor, int row, const std::string& text) {
    auto field = editRow(editor, row)->cellContentField();
    // A tip covers the page and takes its taps while it shows, as on the platform.
    driver.advance(1.5);
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field->isFirstResponder());
    if (!field->text().empty()) {
      ASSERT_TRUE(driver.deleteBackward(field, static_cast<int>(field->text().size())));
    }
    ASSERT_EQ(field->text(), "");
    ASSERT_TRUE(driver.typeText(field, text));
    ASSERT_TRUE(driver.pressReturn(field));
    ASSERT_FALSE(field->isFirstResponder());
    driver.settle();
  }

  std::string storedNickName() {
    return profiles_dir::userById(platform.store(), li).value_or(kit::Json::object()).value("nickName", "");
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
  std::string wang, li, zhao, tourist;
  bool joinedZhao = false;
  std::vector<std::string> addedChildren;
};

// --- Another user's page ------------------------------------------------------------------------------------

// The child rows of both profile pages (one row a child with the child's 50-point
// picture: 45 points high on the own profile, 53 on another user's page, where each
// section's first row is 53) keep what they draw inside their rows, as the phone's rows
// cut what sticks out: no row draws over the next, and the picture still shows.
TEST_F(ProfilesTest, TheChildRowsOfBothProfilePagesDrawNothingOverTheNextRow) {
  // 李明家长 has 李明 and, for this test, 李华: the first child's row has a row below it.
  addChild(li, "李华");
  struct Page {
    const char* name;
    double childRowHeight;
    std::function<std::shared_ptr<kit::TableView>()> open;
  };
  const std::vector<Page> pages = {
      {"own profile", 45,
       [&] {
         signIn(li, false, "李明家长");
         auto page = openOwnProfile(openSideMenu("李明家长"));
         return page ? page->userDetailTableView() : nullptr;
       }},
      {"another user's page", 53,
       [&] {
         signIn(wang, true, "王老师");
         auto page = openFromMemberList<UserDetailViewController>(li);
         return page ? page->userDetailTableView() : nullptr;
       }},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.name);
    auto table = p.open();
    ASSERT_NE(table, nullptr);
    ASSERT_GE(table->numberOfSections(), 3) << "李明家长 has two children";
    const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
    ASSERT_TRUE(driver.scrollTo(table, {0, end}));
    for (int section = 1; section < table->numberOfSections(); ++section) {
      SCOPED_TRACE(section);
      const kit::IndexPath path = kit::IndexPath::forRow(0, section);
      auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(table->cellForRowAtIndexPath(path));
      ASSERT_NE(cell, nullptr);
      const kit::Rect row = table->convertRect(table->rectForRowAtIndexPath(path), nullptr);
      EXPECT_EQ(row.height(), p.childRowHeight);
      std::vector<std::shared_ptr<kit::View>> drawn = cell->subviews();
      while (!drawn.empty()) {
        auto view = drawn.back();
        drawn.pop_back();
        if (view->isHidden()) continue;
        for (const auto& sub : view->subviews()) drawn.push_back(sub);
        const kit::Rect shown = profilesShownRect(*view);
        if (shown.width() <= 0 || shown.height() <= 0) continue;
        EXPECT_GE(shown.minY(), row.minY() - 0.01);
        EXPECT_LE(shown.maxY(), row.maxY() + 0.01);
      }
      const kit::Rect picture = profilesShownRect(*cell->userImage());
      EXPECT_FALSE(cell->userImage()->isHidden());
      EXPECT_GT(picture.height(), 40) << "the child's picture shows";
    }
  }
}

TEST_F(ProfilesTest, AParentAsksATeacherToBeAFriendAndTheTeacherSeesItWaiting) {
  signIn(li, false, "李明家长");
  auto page = openFromMemberList<UserDetailViewController>(zhao);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->userDetailTableView()->numberOfRowsInSection(0), 3);
  EXPECT_FALSE(page->applyFriend()->isHidden());
  EXPECT_EQ(page->applyFriend()->title(), "申请加为好友");
  EXPECT_TRUE(page->sendMessageForFriend()->isHidden());

  ASSERT_TRUE(driver.tap(page->applyFriend()));
  ASSERT_TRUE(driver.typeText(page->reasonView()->reasonContentTextView(), "我是 李明的家长"));
  ASSERT_TRUE(driver.tap(page->reasonView()->sureBtn()));
  ASSERT_TRUE(shows("申请成功,请等待..."));
  const auto requests = sent("addFriend");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].field("friendId"), zhao);
  EXPECT_EQ(requests[0].field("applyReason"), "我是 李明的家长");
  EXPECT_EQ(page->applyFriend()->title(), "等待审核...");
  EXPECT_FALSE(page->applyFriend()->isEnabled());
  driver.advance(1.5);
  EXPECT_EQ(navigation->topViewController(), page);
  driver.advance(0.6 + kit::ViewController::kTransitionDuration);
  EXPECT_NE(std::dynamic_pointer_cast<AddFriendInClassViewController>(navigation->topViewController()), nullptr);

  signIn(zhao, true, "赵老师");
  auto back = openFromMemberList<UserDetailViewController>(li);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->applyFriend()->title(), "等待审核...");
  EXPECT_FALSE(back->applyFriend()->isEnabled());
  EXPECT_EQ(back->userDetailTableView()->numberOfRowsInSection(0), 3);
  // Nothing private of the parent reached the teacher.
  EXPECT_EQ(back->personDto()->userPhone, "");
  EXPECT_EQ(back->personDto()->email, "");
  EXPECT_EQ(back->personDto()->name, "李明家长");
}

TEST_F(ProfilesTest, AFriendIsMessagedAndFromTheChatThePageOnlyReturns) {
  signIn(wang, true, "王老师");
  auto page = openFromMemberList<UserDetailViewController>(li);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->userDetailTableView()->numberOfRowsInSection(0), 5);
  EXPECT_EQ(page->personDto()->userPhone, profiles_dir::kDemoParentAccount);
  EXPECT_FALSE(page->sendMessageForFriend()->isHidden());
  EXPECT_TRUE(page->applyFriend()->isHidden());
  // One section per child, with the band under the first.
  EXPECT_EQ(page->userDetailTableView()->numberOfSections(), 1 + static_cast<int>(page->personDto()->childrenListArr.size()));
  EXPECT_NE(driver.findByText("孩子信息"), nullptr);
  ASSERT_TRUE(driver.tap(page->sendMessageForFriend()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto chat = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->m_currentMsg().m_chatId, "1062_" + li);
  const std::size_t depth = navigation->viewControllers().size();

  // The chat's "好友资料" opens the page of the person it finds among the stored
  // class members; there "发消息" only returns to the chat.
  AddFriendListDTO member;
  member.friendUserId = li;
  member.friendName = "李明家长";
  member.index = "1-" + li;
  ASSERT_TRUE(sqliteADO::saveClassMembers(member));
  ASSERT_TRUE(driver.tap(chat->m_mainView()->rightButton()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto fromChat = std::dynamic_pointer_cast<UserDetailViewController>(navigation->topViewController());
  ASSERT_NE(fromChat, nullptr);
  EXPECT_TRUE(fromChat->isFromSingleView());
  ASSERT_TRUE(driver.waitFor([&] { return fromChat->personDto().has_value(); }));
  driver.advance(1.1);
  ASSERT_TRUE(driver.tap(fromChat->sendMessageForFriend()));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), chat);
  EXPECT_EQ(navigation->viewControllers().size(), depth);

  // The address books hand over the chat-id form: the same person.
  auto fromBook = openPerson("1062_" + li, "李明家长");
  EXPECT_EQ(fromBook->userDetailTableView()->numberOfRowsInSection(0), 5);
  EXPECT_FALSE(fromBook->sendMessageForFriend()->isHidden());
}

TEST_F(ProfilesTest, TheOfferedActionFollowsTheRelationAndTheIdNotTheName) {
  signIn(li, false, "李明家长");
  // The stand-in answers the relation each case names.
  std::string state;
  standin::CommandOptions options;
  platform.registerCommand(
      standin::Service::Terminal, "findUserMassge",
      [&state](const standin::CommandRequest&) {
        return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""},
                                        {"data", {{"name", "李明家长"}, {"ruf_auditStatus", state}}}});
      },
      options);
  struct RelationCase {
    const char* name;
    std::string userId, state;
    bool apply, send;
    std::string title;
    bool enabled;
    int rows;
  };
  const RelationCase cases[] = {{"same id", li, "1", false, false, "申请加为好友", true, 5},
                                {"same id in chat form", "1062_" + li, "0", false, false, "申请加为好友", true, 3},
                                {"not friends", zhao, "0", true, false, "申请加为好友", true, 3},
                                {"friends", zhao, "1", false, true, "申请加为好友", true, 5},
                                {"waiting", zhao, "2", true, false, "等待审核...", false, 3},
                                {"empty state", zhao, "", true, false, "等待审核...", false, 3},
                                {"a namesake", "999", "0", true, false, "申请加为好友", true, 3}};
  for (const RelationCase& c : cases) {
    SCOPED_TRACE(c.name);
    state = c.state;
    freshNavigation();
    auto page = openPerson(c.userId, "李明家长");
    EXPECT_EQ(!page->applyFriend()->isHidden(), c.apply);
    EXPECT_EQ(!page->sendMessageForFriend()->isHidden(), c.send);
    EXPECT_EQ(page->applyFriend()->title(), c.title);
    EXPECT_EQ(page->applyFriend()->isEnabled(), c.enabled);
    EXPECT_EQ(page->userDetailTableView()->numberOfRowsInSection(0), c.rows);
  }
}

TEST_F(ProfilesTest, ANamesakeOnTheStandInIsAStranger) {
  const std::string account = "13900000099";
  if (idOf(account).empty()) {
    profiles_dir::createUser(platform.store(), account, ZUVEncrypt::ZUVmd5("x"), profiles_dir::kParentType, "李明家长");
  }
  signIn(li, false, "李明家长");
  auto page = openPerson(idOf(account), "李明家长");
  EXPECT_FALSE(page->applyFriend()->isHidden());
  EXPECT_EQ(page->applyFriend()->title(), "申请加为好友");
  EXPECT_TRUE(page->applyFriend()->isEnabled());
}

TEST_F(ProfilesTest, TheEndOfAFriendshipClosesOnlyThatFriendsPage) {
  signIn(wang, true, "王老师");
  auto contacts = std::make_shared<ContactsViewController>();
  freshNavigation(contacts);
  auto stranger = openPerson(tourist, "新用户");
  ASSERT_EQ(stranger->personDto()->ruf_auditStatus, "0");
  kit::NotificationCenter::defaultCenter().post("keydissolvefriend", nullptr, "好友已删除");
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), stranger);

  navigation->popToRootViewController(false);
  auto friendPage = openPerson(li, "李明家长");
  ASSERT_EQ(friendPage->personDto()->ruf_auditStatus, "1");
  // The push handling removes the friend locally before it posts.
  sqliteADO::deleteFriendInfoWithFriendId("1062_" + li);
  kit::NotificationCenter::defaultCenter().post("keydissolvefriend", nullptr, "好友已删除");
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), contacts);
  EXPECT_TRUE(shows("好友已删除"));
  driver.advance(1.5);
  EXPECT_TRUE(shows("好友已删除"));
}

// --- The own profile and its editing -----------------------------------------------------------------------

TEST_F(ProfilesTest, TheOwnProfileIsEditedFieldByFieldAndTellsTheMenuItsName) {
  signIn(li, false, "李明家长");
  auto menu = openSideMenu("李明家长");
  auto profile = openOwnProfile(menu);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->personDto()->name, "李明家长");
  EXPECT_EQ(profile->userDetailTableView()->numberOfRowsInSection(0), 5);
  EXPECT_GE(profile->userDetailTableView()->numberOfSections(), 2);
  EXPECT_NE(driver.findByText("孩子信息"), nullptr);
  ASSERT_NE(profile->editButton(), nullptr);

  auto editor = openEditor(profile);
  ASSERT_NE(editor, nullptr);
  retype(editor, 0, "李 家长");
  ASSERT_TRUE(driver.waitFor([&] { return storedNickName() == "李 家长"; }));
  ASSERT_TRUE(driver.waitFor([&] { return !editor->isSaving(); }));

  // A refused address returns to the saved one; the next change still saves.
  retype(editor, 3, "x li@example.cn y");
  EXPECT_TRUE(shows("输入正确邮箱"));
  EXPECT_EQ(editor->email(), "");
  EXPECT_EQ(editRow(editor, 3)->cellContentField()->text(), "");
  retype(editor, 0, "李明 家长");
  ASSERT_TRUE(driver.waitFor([&] { return storedNickName() == "李明 家长"; }));
  ASSERT_TRUE(driver.waitFor([&] { return !editor->isSaving(); }));

  // Back on the profile, then back on the menu: the menu shows the saved name.
  driver.advance(1.5);  // the save's tip goes
  ASSERT_TRUE(driver.tap(editor->backBtn()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  ASSERT_TRUE(driver.waitFor([&] { return profile->personDto()->name == "李明 家长"; }));
  driver.advance(1.1);
  ASSERT_TRUE(driver.tap(profile->bannerBackButton()));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), menu);
  EXPECT_EQ(menu->leftView->accountName, "李明 家长");
  EXPECT_NE(driver.findByText("李明 家长"), nullptr);
}

// A parent's own profile offers "申请教师"; the application is sent from the page it
// opens. A teacher's own profile offers nothing of the kind.
TEST_F(ProfilesTest, AParentAppliesToTeachFromTheOwnProfile) {
  signIn(li, false, "李明家长");
  auto menu = openSideMenu("李明家长");
  auto profile = openOwnProfile(menu);
  ASSERT_NE(profile, nullptr);
  ASSERT_EQ(profile->personDto()->userType, "家长");
  auto button = driver.find([](kit::View& v) {
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && b->title() == UserDetailTableViewCell::kApplyTeacherTitle;
  });
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(driver.tap(button));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto apply = std::dynamic_pointer_cast<ApplyTeacherViewController>(navigation->topViewController());
  ASSERT_NE(apply, nullptr);

  // The platform refuses an empty note; the screen stays usable and sends again.
  ASSERT_TRUE(driver.tap(apply->rightBtn()));
  EXPECT_TRUE(shows("申请说明为空"));
  EXPECT_EQ(navigation->topViewController(), apply);
  driver.advance(1.1);
  ASSERT_TRUE(driver.typeText(apply->backupInfo(), "我在示范小学教数学"));
  ASSERT_TRUE(driver.tap(apply->rightBtn()));
  EXPECT_TRUE(shows(ApplyTeacherViewController::kAppliedText));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), profile);
  auto stored = platform.store().query("SELECT teacherApplication FROM standin_users WHERE id = ?", {li});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].value("teacherApplication", ""), "我在示范小学教数学");
  platform.store().execute("UPDATE standin_users SET teacherApplication = '' WHERE id = ?", {li});
}

TEST_F(ProfilesTest, ATeachersOwnProfileOffersNoTeacherApplication) {
  signIn(wang, true, "王老师");
  auto menu = openSideMenu("王老师");
  auto profile = openOwnProfile(menu);
  ASSERT_NE(profile, nullptr);
  EXPECT_NE(profile->personDto()->userType, "家长");
  EXPECT_NE(driver.findByText(profile->personDto()->name), nullptr);
  auto button = driver.findByText("申请教师");
  EXPECT_TRUE(button == nullptr || !button->isVisibleOnScreen());
}

// Saves and edits cross: a refusal, from the checks or from the platform, takes back
// only the value it refused; a save in flight and a change queued behind it keep
// theirs, so nothing the platform took is sent back later.
TEST_F(ProfilesTest, ARefusalTakesBackOnlyWhatItRefusedWhileSavesAreUnderWay) {
  signIn(li, false, "李明家长");
  auto menu = openSideMenu("李明家长");
  auto editor = openOwnEditor(menu);
  ASSERT_NE(editor, nullptr);
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "updateUserInfo"; });
  struct Release {
    standin::Platform& platform;
    ~Release() {
      platform.holdRequests({});
      platform.releaseAllHeld();
    }
  } release{platform};
  auto answerHeldSave = [&] {
    ASSERT_TRUE(platform.waitForHeld(1));
    platform.releaseHeld(1);
    ASSERT_TRUE(driver.waitFor([&] { return !editor->isSaving(); }));
  };

  // The checks refuse an address while a new nick name is on its way: only the
  // address goes back.
  retype(editor, 0, "李 家长");
  ASSERT_TRUE(platform.waitForHeld(1));
  ASSERT_TRUE(editor->isSaving());
  retype(editor, 3, "no address");
  EXPECT_TRUE(shows("输入正确邮箱"));
  EXPECT_EQ(editor->nickName(), "李 家长");
  EXPECT_EQ(editRow(editor, 0)->cellContentField()->text(), "李 家长");
  EXPECT_EQ(editor->email(), "");
  EXPECT_EQ(editRow(editor, 3)->cellContentField()->text(), "");
  answerHeldSave();
  // The next change carries the nick name the platform now holds.
  retype(editor, 3, "li@example.cn");
  answerHeldSave();
  ASSERT_EQ(sent("updateUserInfo").size(), 2u);
  EXPECT_EQ(sent("updateUserInfo").back().field("nickName"), "李 家长");
  EXPECT_EQ(sent("updateUserInfo").back().field("mail"), "li@example.cn");
  EXPECT_EQ(storedNickName(), "李 家长");

  // The platform refuses a nick name while an address waits behind it: the nick
  // name goes back, the address still goes out.
  retype(editor, 0, "李家长甲");
  ASSERT_TRUE(platform.waitForHeld(1));
  retype(editor, 3, "li@example.org");
  EXPECT_TRUE(editor->isSaving());
  EXPECT_EQ(sent("updateUserInfo").size(), 3u) << "the address waits for the answer";
  platform.injectFault(standin::Service::Terminal, "updateUserInfo", standin::CommandFault::refuse(5, "昵称不可用"));
  platform.releaseHeld(1);
  EXPECT_TRUE(shows("昵称不可用"));
  ASSERT_TRUE(platform.waitForHeld(1));
  platform.clearFaults();
  EXPECT_EQ(editor->nickName(), "李 家长");
  EXPECT_EQ(editRow(editor, 0)->cellContentField()->text(), "李 家长");
  EXPECT_EQ(editor->email(), "li@example.org");
  answerHeldSave();
  const auto saves = sent("updateUserInfo");
  ASSERT_EQ(saves.size(), 4u);
  EXPECT_EQ(saves.back().field("nickName"), "李 家长");
  EXPECT_EQ(saves.back().field("mail"), "li@example.org");
  EXPECT_EQ(storedNickName(), "李 家长");
  EXPECT_EQ(profiles_dir::userById(platform.store(), li).value_or(kit::Json::object()).value("mail", ""),
            "li@example.org");
}

TEST_F(ProfilesTest, LeftBeforeItsAnswerTheOwnProfileTellsTheMenuNothing) {
  signIn(li, false, "李明家长");
  platform.injectFault(standin::Service::Terminal, "findUserMassge", standin::CommandFault::fail());
  auto menu = std::make_shared<ProfileNameRecorder>();
  auto profile = std::make_shared<PersonalDetailViewController>();
  profile->delegate = menu;
  push(profile);
  navigation->popViewController(false);
  driver.settle();
  EXPECT_TRUE(menu->names.empty());
}

TEST_F(ProfilesTest, APickedHeadImageIsSavedOnceAt120PixelsAndShownAgain) {
  signIn(li, false, "李明家长");
  auto menu = openSideMenu("李明家长");
  auto editor = openOwnEditor(menu);
  ASSERT_NE(editor, nullptr);
  int posted = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "UpdateUseImage", [&](const kit::Notification&) { ++posted; });

  kit::PhotoLibrary::setPictures({kit::image::makeImage(kit::Bitmap::filled(640, 320, kit::Rgba{30, 160, 60, 255}), 1.0)});
  ASSERT_TRUE(driver.tap(editor->changeImageBtn()));
  ASSERT_TRUE(driver.tapSheetButton("相册"));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
  ASSERT_TRUE(driver.waitFor([&] { return posted == 1 && !editor->isSaving(); }));
  EXPECT_FALSE(editor->imageData().has_value());
  auto uploads = sent("updateUserInfo");
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].files.size(), 1u);
  auto stored = profiles_dir::avatarJpeg(platform.store(), li);
  ASSERT_TRUE(stored.has_value());
  auto decoded = kit::image::decode(*stored);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.bitmap->width(), 120);
  EXPECT_EQ(decoded.bitmap->height(), 120);
  driver.settle();
  const std::string url = kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or("");
  EXPECT_NE(url.find("/avatar/" + li + ".jpg"), std::string::npos) << url;

  // A small picture goes as it is; a larger square one is drawn into 120 × 120.
  struct PictureCase {
    int width, height, sentWidth, sentHeight;
  } pictures[] = {{100, 100, 100, 100}, {640, 640, 120, 120}};
  for (const PictureCase& c : pictures) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    driver.advance(1.5);  // the last save's tip goes
    const int before = posted;
    kit::PhotoLibrary::setPictures(
        {kit::image::makeImage(kit::Bitmap::filled(c.width, c.height, kit::Rgba{90, 60, 160, 255}), 1.0)});
    ASSERT_TRUE(driver.tap(editor->changeImageBtn()));
    ASSERT_TRUE(driver.tapSheetButton("相册"));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto next = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
    ASSERT_TRUE(driver.waitFor([&] { return posted == before + 1 && !editor->isSaving(); }));
    auto kept = kit::image::decode(profiles_dir::avatarJpeg(platform.store(), li).value_or(""));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.bitmap->width(), c.sentWidth);
    EXPECT_EQ(kept.bitmap->height(), c.sentHeight);
  }

  // A later change goes without the picture.
  const std::size_t saves = sent("updateUserInfo").size();
  const int before = posted;
  driver.advance(1.5);
  retype(editor, 0, "李 家长");
  ASSERT_TRUE(driver.waitFor([&] { return posted == before + 1 && !editor->isSaving(); }));
  uploads = sent("updateUserInfo");
  ASSERT_EQ(uploads.size(), saves + 1);
  EXPECT_TRUE(uploads.back().files.empty());

  // Back on the menu, its avatar shows the new picture, fetched from the stand-in.
  navigation->popToViewController(menu, false);
  driver.settle();
  ASSERT_TRUE(driver.waitFor([&] {
    auto avatar = menu->leftView->headerAvatar();
    return avatar && avatar->image() && avatar->image()->size().width == 120;
  }));
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// The editing page's "相册" fades the photo library in over the page (a cross
// dissolve); its "取消" leaves it.
TEST_F(ProfilesTest, TheEditingPagesLibraryFadesIn) {
  signIn(li, false, "李明家长");
  auto menu = openSideMenu("李明家长");
  auto editor = openOwnEditor(menu);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(driver.tap(editor->changeImageBtn()));
  ASSERT_TRUE(driver.tapSheetButton("相册"));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  EXPECT_EQ(picker->modalTransitionStyle(), kit::ViewController::ModalTransitionStyle::CrossDissolve);
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController()), nullptr);
  EXPECT_EQ(navigation->topViewController(), editor);
}

TEST_F(ProfilesTest, ATouristMayNeitherEditNorAskForFriends) {
  signIn(tourist, false, "新用户");
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  auto menu = openSideMenu("游客");
  auto profile = openOwnProfile(menu);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->personDto()->name, "游客");
  ASSERT_TRUE(driver.tap(profile->editButton()));
  EXPECT_TRUE(shows(PersonalDetailViewController::kTouristTip));
  EXPECT_EQ(navigation->topViewController(), profile);

  Calls forged;
  HttpConnctionManager::sharedInstance().addFriendRegisterUser(wang, "你好", forged.success(), forged.failure());
  ASSERT_TRUE(wait(forged));
  EXPECT_NE(forged.answer.value("ret", 0), 0);
  EXPECT_FALSE(forged.answer.value("msg", "").empty());
}

TEST_F(ProfilesTest, TheProfilePagesHeadImageRoadUploadsThePictureAsTakenAndShowsIt) {
  signIn(li, false, "李明家长");
  int posted = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, "UpdateUseImage", [&](const kit::Notification&) { ++posted; });
  struct ObserverGuard {
    void* owner;
    ~ObserverGuard() { kit::NotificationCenter::defaultCenter().removeObserver(owner); }
  } guard{this};
  auto uploads = [&] {
    std::vector<standin::ReceivedRequest> heads;
    for (auto& r : platform.received()) {
      if (r.path == "/userApi/updateUserInfo") heads.push_back(r);
    }
    return heads;
  };
  // The width of the head image the stand-in keeps (0 for none).
  auto storedWidth = [&] {
    auto stored = profiles_dir::avatarJpeg(platform.store(), li);
    const kit::image::DecodeResult decoded = stored ? kit::image::decode(*stored) : kit::image::DecodeResult{};
    return decoded ? decoded.bitmap->width() : 0;
  };
  // Starts the road from row 0's cell (the cells themselves never report the tap),
  // picks from the library and hands the picker a photo and the crop made of it.
  auto pick = [&](ProfilePageViewController& page, const kit::BitmapPtr& photo) {
    auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(
        page.userDetailTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
    if (!cell) return std::string();
    page.imageExViewDidOkFromUserDetailCell(*cell);
    EXPECT_NE(driver.findByText(ProfilePageViewController::kSourceSheetTitle), nullptr);
    EXPECT_TRUE(driver.tapSheetButton(ProfilePageViewController::kLibraryEntry));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
    if (!picker) return std::string();
    EXPECT_TRUE(picker->allowsEditing());  // the picker offers its crop
    kit::ImagePickerControllerDelegate::MediaInfo info;
    info.mediaType = kit::kMediaTypeImage;
    info.originalImage = kit::image::makeImage(photo, 1.0);
    info.editedImage = kit::image::makeImage(kit::Bitmap::filled(10, 10, kit::Rgba{0, 0, 0, 255}), 1.0);
    const std::string jpeg = *kit::image::encodeJPEG(*photo, 1.0);
    picker->finishPicking(info);
    return jpeg;
  };

  // Another user's page: the signed-in user's picture goes up, as taken, with the
  // stored nick name.
  auto page = openPerson(zhao, "赵老师");
  const std::string first = pick(*page, kit::Bitmap::filled(64, 48, kit::Rgba{20, 90, 200, 255}));
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(driver.waitFor([&] { return posted == 1; }));
  auto stored = profiles_dir::avatarJpeg(platform.store(), li);
  ASSERT_TRUE(stored.has_value());
  auto decoded = kit::image::decode(*stored);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.bitmap->width(), 64);
  EXPECT_EQ(decoded.bitmap->height(), 48);
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(uploads()[0].field("nickName"), "李明家长");
  EXPECT_FALSE(driver.hudTexts().empty());
  driver.advance(1.5);
  EXPECT_EQ(waitingViews(), 0);

  // A cancelled picker sends nothing.
  auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(
      page->userDetailTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  page->imageExViewDidOkFromUserDetailCell(*cell);
  ASSERT_TRUE(driver.tapSheetButton(ProfilePageViewController::kLibraryEntry));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kCancelTitle));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_EQ(uploads().size(), 1u);

  // The own profile: after the upload its banner shows the new picture, fetched
  // from the stand-in again although its address is the old one.
  navigation->popViewController(false);
  auto profile = push(std::make_shared<PersonalDetailViewController>());
  ASSERT_TRUE(driver.waitFor([&] { return profile->personDto().has_value(); }));
  driver.advance(1.1);
  ASSERT_TRUE(driver.waitFor([&] {
    auto head = profile->bannerHeadImage();
    return head && head->image() && head->image()->size().width == 64;
  }));
  const std::string second = pick(*profile, kit::Bitmap::filled(40, 30, kit::Rgba{200, 30, 30, 255}));
  ASSERT_FALSE(second.empty());
  ASSERT_TRUE(driver.waitFor([&] { return posted == 2 && storedWidth() == 40; }));
  ASSERT_TRUE(driver.waitFor([&] {
    auto head = profile->bannerHeadImage();
    return head && head->image() && head->image()->size().width == 40;
  }));
  EXPECT_EQ(uploads().back().field("nickName"), "李明家长");
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// --- The stand-in's rights ----------------------------------------------------------------------------------

TEST_F(ProfilesTest, TheStandInChecksWhatItKeeps) {
  signIn(li, false, "李明家长");
  auto send = [](auto call) {
    Calls calls;
    call(HttpConnctionManager::sharedInstance(), calls.success(), calls.failure());
    kit::RunLoop::main().runUntil([&] { return calls.done(); }, 10.0);
    return calls;
  };
  const std::string notJpeg = "PNG?";
  EXPECT_NE(send([&](auto& m, auto s, auto f) { m.updateUserInfo(notJpeg, "李明家长", "1", "", "", s, f); })
                .answer.value("ret", 0),
            0);
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.updateUserInfo(std::nullopt, "   ", "1", "", "", s, f); })
                .answer.value("msg", ""),
            "昵称不能为空");
  EXPECT_EQ(send([](auto& m, auto s, auto f) { m.updateUserInfo(std::nullopt, "李明家长", "1", "", "x a@b.cn", s, f); })
                .answer.value("msg", ""),
            "输入正确邮箱");
  // Another user's row is not the caller's to change.
  kit::Json profile = profiles_dir::personalProfile(platform.store(), *profiles_dir::userById(platform.store(), wang), li);
  EXPECT_EQ(profile.value("ruf_auditStatus", ""), "1");
  EXPECT_FALSE(profile.value("phone", "").empty());
  kit::Json stranger = profiles_dir::personalProfile(platform.store(), *profiles_dir::userById(platform.store(), li), zhao);
  EXPECT_EQ(stranger.value("phone", "x"), "");
  EXPECT_EQ(stranger.value("email", "x"), "");
  std::vector<std::string> keys;
  for (auto it = stranger.begin(); it != stranger.end(); ++it) keys.push_back(it.key());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"accountID", "auditStatus", "brith", "email", "name", "phone",
                                            "ruf_auditStatus", "sex", "students", "useravatar", "usertype"}));
}

// --- Failure paths -----------------------------------------------------------------------------------------------

enum class ProfileFault { Refuse, Fail, Expire };

TEST_F(ProfilesTest, EveryPageEndsItsSpinnerAndStaysUsableOnEveryFailure) {
  struct FaultCase {
    const char* name;
    ProfileFault fault;
    std::string tip;
  };
  const FaultCase faults[] = {{"refused", ProfileFault::Refuse, "资料不可用"},
                              {"transport failure", ProfileFault::Fail, "请求失败"},
                              {"expired session", ProfileFault::Expire, "请求失败"}};
  auto arm = [&](const FaultCase& c, const std::string& command) {
    if (c.fault == ProfileFault::Refuse) {
      platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::refuse(3, "资料不可用"));
    } else if (c.fault == ProfileFault::Fail) {
      platform.injectFault(standin::Service::Terminal, command, standin::CommandFault::fail());
    } else {
      platform.store().expireSession(session.token);
    }
  };
  auto settleAndCheck = [&](const FaultCase& c, const std::function<std::shared_ptr<kit::Button>()>& back) {
    if (c.fault != ProfileFault::Expire) {
      EXPECT_TRUE(shows(c.tip)) << c.name;
    }
    driver.advance(2.5);
    EXPECT_TRUE(driver.waitFor([&] { return waitingViews() == 0; })) << c.name;
    if (c.fault == ProfileFault::Expire) {
      // Every answer of the expired session is in (each takes the app back to its
      // first screen) before the next page opens for a finger.
      kit::testing::finishRequestsInFlight();
      driver.advance(BaseViewController::kForceLogoutDelay + kit::ViewController::kTransitionDuration + 0.1);
      // A person answers any alert the logout left.
      for (int n = 0; n < 5; ++n) {
        auto alert = driver.topAlert();
        if (!alert) break;
        ASSERT_TRUE(driver.tapAlertButton(alert->buttonTitleAtIndex(0)));
      }
      return;
    }
    auto button = back();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(driver.tap(button));
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(navigation->topViewController(), home) << c.name;
  };
  for (const FaultCase& c : faults) {
    SCOPED_TRACE(c.name);
    // Another user's page and its friend request.
    platform.clearFaults();
    signIn(li, false, "李明家长");
    arm(c, "findUserMassge");
    auto page = std::make_shared<UserDetailViewController>();
    AddFriendListDTO person;
    person.friendUserId = zhao;
    page->setMyNewFriendListDTO(person);
    push(page);
    settleAndCheck(c, [&] { return page->bannerBackButton(); });

    platform.clearFaults();
    signIn(li, false, "李明家长");
    auto asking = openPerson(zhao, "赵老师");
    ASSERT_TRUE(driver.tap(asking->applyFriend()));
    ASSERT_TRUE(driver.typeText(asking->reasonView()->reasonContentTextView(), "你好"));
    arm(c, "addFriend");
    ASSERT_TRUE(driver.tap(asking->reasonView()->sureBtn()));
    settleAndCheck(c, [&] { return asking->bannerBackButton(); });

    // The own profile.
    platform.clearFaults();
    signIn(li, false, "李明家长");
    arm(c, "findUserMassge");
    auto own = push(std::make_shared<PersonalDetailViewController>());
    settleAndCheck(c, [&] { return own->bannerBackButton(); });

    // A save of the editing page.
    platform.clearFaults();
    signIn(li, false, "李明家长");
    PersonalDetailModel record;
    record.name = "李明家长";
    auto editor = std::make_shared<EditUserDetailViewController>();
    editor->setPersonDto(record);
    push(editor);
    arm(c, "updateUserInfo");
    {
      auto field = editRow(editor, 0)->cellContentField();
      ASSERT_TRUE(driver.tap(field));
      ASSERT_TRUE(field->isFirstResponder());
      ASSERT_TRUE(driver.deleteBackward(field, static_cast<int>(field->text().size())));
      ASSERT_EQ(field->text(), "");
      ASSERT_TRUE(driver.typeText(field, "李明家长二"));
      ASSERT_TRUE(driver.pressReturn(field));
    }
    FaultCase saved = c;
    if (c.fault != ProfileFault::Refuse) saved.tip = "保存失败";
    settleAndCheck(saved, [&] { return editor->backBtn(); });
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    driver.advance(1.0);
  }
}

}  // namespace
}  // namespace hl::catalogue_test

namespace hl::catalogue_test {
namespace {

TEST_F(ProfilesTest, ATapBesideTheRowsEndsEditingAndTheUnusedBackPops) {
  signIn(li, false, "李明家长");
  auto below = navigation->topViewController();
  auto editor = std::make_shared<EditUserDetailViewController>();
  push(editor);
  auto field = editRow(editor, 0)->cellContentField();
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  // A tap on the row itself leaves the field editing; one on the header's
  // background, beside the head image, ends it.
  ASSERT_TRUE(driver.tap(editRow(editor, 0)));
  EXPECT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(driver.tapAt(editor->editDetailTableView(), kit::Point{20, 20}));
  EXPECT_FALSE(field->isFirstResponder());
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  // So does one on the page below the rows, once the list is pushed up to show it
  // above the keys (the list leaves room for them below its rows).
  auto table = editor->editDetailTableView();
  ASSERT_TRUE(driver.drag(table, kit::Point{0, -300}));
  driver.advance(1.0);
  ASSERT_TRUE(field->isFirstResponder());
  auto last = editRow(editor, 3);  // "邮箱"
  ASSERT_TRUE(last);
  const kit::Rect lastRow = last->convertRect(last->bounds(), editor->view().get());
  const kit::Point underRows{160, lastRow.maxY() + 10};
  ASSERT_LT(underRows.y, kit::Keyboard::shownFrame().y());
  ASSERT_TRUE(driver.tapAt(editor->view(), underRows));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_TRUE(sent("updateUserInfo").empty()) << "nothing changed, nothing saved";
  EXPECT_EQ(editor->school(), "");
  EXPECT_EQ(editor->rightBtn(), nullptr);
  EXPECT_EQ(editor->changContentTextField(), nullptr);

  editor->backPerviousView();
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(navigation->topViewController(), below);
}

TEST_F(ProfilesTest, TheHiddenRoadsWorkWhenCalled) {
  // The editing page's third section: codes from the property list's positions.
  auto editor = std::make_shared<EditUserDetailViewController>();
  auto field = std::make_shared<kit::TextField>();
  const struct {
    int tag;
    std::string text;
  } edits[] = {{20004, "初中"}, {20006, "三年级"}, {0, "家长"}};
  for (const auto& e : edits) {
    field->setTag(e.tag);
    field->setText(e.text);
    editor->setParamValue(*field);
  }
  EXPECT_EQ(editor->educationSystem(), "21");
  EXPECT_EQ(editor->classroom(), "3");
  EXPECT_EQ(editor->role(), "0");
  field->setTag(20004);
  field->setText("不在表中");
  editor->setParamValue(*field);
  EXPECT_EQ(editor->educationSystem(), "");

  // Its school row opens the school search, whose choice the page keeps.
  signIn(li, false, "李明家长");
  push(editor);
  // The table shows no school row to tap: the page's own way to the search.
  EXPECT_EQ(editor->editDetailTableView()->numberOfSections(), 2);
  editor->openSchoolSearch();
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  auto chooser = std::dynamic_pointer_cast<SearchSchoolViewController>(navigation->topViewController());
  ASSERT_NE(chooser, nullptr);
  chooser->processReturnData(kit::Json{{"ret", 0}, {"data", {{{"schoolId", "2"}, {"schoolName", "实验中学"}}}}});
  chooser->tableView()->reloadData();
  driver.settle();
  ASSERT_TRUE(driver.tapRow(chooser->tableView(), kit::IndexPath::forRow(0, 0)));
  driver.advance(kit::ViewController::kTransitionDuration + 0.1);
  EXPECT_EQ(editor->schoolId(), "2");
  EXPECT_EQ(navigation->topViewController(), editor);
  EXPECT_EQ(editor->numberOfSectionsInTableView(*editor->editDetailTableView()), 2) << "the row itself stays hidden";
  navigation->popToRootViewController(false);
  driver.settle();

  // The own profile keeps its sample rows and its rank button's target, which
  // change nothing.
  auto profile = push(std::make_shared<PersonalDetailViewController>());
  ASSERT_EQ(profile->personalDetailDataSource().size(), 6u);
  EXPECT_EQ(profile->personalDetailDataSource()[0].value("userImageUrl", "none"), "");
  for (const kit::Json& row : profile->personalDetailDataSource()) {
    EXPECT_TRUE(row.contains("cellName") && row.contains("content")) << row.dump();
  }
  EXPECT_EQ(profile->m_input, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return profile->personDto().has_value(); }));
  driver.advance(1.1);
  auto rankRow = std::dynamic_pointer_cast<UserDetailTableViewCell>(
      profile->userDetailTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(1, 0)));
  ASSERT_NE(rankRow, nullptr);
  ASSERT_TRUE(rankRow->rankName()->hasActions(kit::controlEvent::TouchUpInside));
  // The button has no frame, so no finger reaches it: its target is the page's own
  // handler, which changes nothing.
  EXPECT_EQ(rankRow->rankName()->frame().size, (kit::Size{0, 0}));
  profile->userEquityClick();
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), profile);

  // Its head-image upload sends the stored nick name and keeps the picture.
  const std::string jpeg =
      *kit::image::encodeJPEG(*kit::Bitmap::filled(100, 100, kit::Rgba{200, 40, 40, 255}), 1.0);
  profile->uploadHead(jpeg);
  ASSERT_TRUE(driver.waitFor([&] { return profiles_dir::avatarJpeg(platform.store(), li) == jpeg; }));
  driver.advance(1.5);
  std::vector<standin::ReceivedRequest> heads;
  for (auto& r : platform.received()) {
    if (r.path == "/userApi/updateUserInfo") heads.push_back(r);
  }
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].field("nickName"), "李明家长");
  EXPECT_EQ(profiles_dir::avatarJpeg(platform.store(), li), jpeg);
  // A refusal is shown as one.
  profile->uploadHead("not a picture");
  EXPECT_TRUE(shows("头像格式错误"));
  // An acceptance shows the platform's word too, and no word of the app's own when
  // the platform sends none.
  driver.advance(1.5);
  platform.injectFault(standin::Service::ClassServer, "/userApi/updateUserInfo",
                       standin::CommandFault::refuse(0, "头像已保存"));
  profile->uploadHead(jpeg);
  EXPECT_TRUE(shows("头像已保存"));
  driver.advance(1.5);
  platform.injectFault(standin::Service::ClassServer, "/userApi/updateUserInfo", standin::CommandFault::refuse(0, ""));
  const std::size_t fetches = sent("findUserMassge").size();
  profile->uploadHead(jpeg);
  // Taken in once the page asks for the profile again; the clock stands, so a tip
  // shown with the acceptance would still be there.
  ASSERT_TRUE(driver.waitFor([&] { return sent("findUserMassge").size() > fetches; }, false));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{});
  platform.clearFaults();
}

}  // namespace
}  // namespace hl::catalogue_test
