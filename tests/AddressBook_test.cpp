// The address book against the stand-in's demo school, driven as a user would: the
// friend tab of a teacher and of a parent, chats and profiles from it, deleting a
// friend, the school and class address books, friend search with its paging, the
// friend request round trip between two accounts, two accounts on one device, and
// the class tab's chat rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/VORDataTool.h"
#include "chat/ChatMainViewController.h"
#include "classes/ClassListTableViewCell.h"
#include "classes/waitAuditListViewController.h"
#include "contacts/AddNewFriendsViewController.h"
#include "contacts/ClassroomAddressListViewController.h"
#include "contacts/ContactsTableViewCell.h"
#include "contacts/ContactsViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "contacts/SchoolAddressListViewController.h"
#include "contacts/SearchFriendViewController.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/services/NetworkActivityIndicatorManager.h"
#include "kit/testing/RequestsInFlight.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "platform/ZUVEncrypt.h"
#include "standin/Directory.h"
#include "standin/LoginAccounts.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

namespace book_dir = standin::directory;

class AddressBookTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    wang = idOf(book_dir::kDemoTeacherAccount);
    li = idOf(book_dir::kDemoParentAccount);
    zhao = idOf(standin::accounts::kTeacherAccount);
    sun = idOf(standin::accounts::kParentAccount);
    zhou = idOf(book_dir::kDemoStaffAccount);
    if (zhou.empty()) {
      zhou = book_dir::createUser(platform.store(), book_dir::kDemoStaffAccount, ZUVEncrypt::ZUVmd5("123456"),
                                  book_dir::kTeacherType, "周老师")
                 .value_or("");
      platform.store().execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES ('1', ?)",
                               {zhou});
    }
    demoFriendships();
  }

  void TearDown() override {
    demoFriendships();
    if (window) window->setRootViewController(nullptr);
    navigation.reset();
    home.reset();
    VORDataTool::sharedVORDataTool().checkBPushMinus(kit::Json{{"type", "3"}, {"sub_type", "20"}});
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // The demo's friendships: 王老师 with 李明家长, 赵老师 and 孙家长; 赵老师 with 孙家长.
  void demoFriendships() {
    auto& store = platform.store();
    const std::vector<std::string> people{wang, li, zhao, sun, zhou};
    for (const auto& a : people) {
      for (const auto& b : people) {
        store.execute("DELETE FROM standin_friends WHERE userId = ? AND friendId = ?", {a, b});
      }
    }
    for (const auto& [a, b] : {std::pair{wang, li}, std::pair{wang, zhao}, std::pair{wang, sun}, std::pair{zhao, sun}}) {
      store.execute("INSERT OR REPLACE INTO standin_friends (userId, friendId, state) VALUES (?, ?, 'friend')", {a, b});
      store.execute("INSERT OR REPLACE INTO standin_friends (userId, friendId, state) VALUES (?, ?, 'friend')", {b, a});
    }
  }

  std::string idOf(const std::string& account) {
    auto user = book_dir::userByAccount(platform.store(), account);
    return user ? user->value("userId", "") : std::string();
  }

  void signIn(const std::string& userId, bool teacher, const std::string& name) {
    session = platform.store().createSession(userId);
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", userId);
    defaults.setString("KEY_LOGINID_IMTOKEN", session.imToken);
    defaults.setString("account", "book");
    defaults.setString("KEY_CURRENT_USER_TYPE_book", teacher ? "1" : "2");
    defaults.setString("userType", teacher ? "1" : "3");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", userId}, {"type", teacher ? 2 : 1}, {"userName", name}, {"id", userId}}));
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }

  // Opens the address book and waits for its friend list.
  std::shared_ptr<ContactsViewController> openBook() {
    const int before = sentCount("getJoinedFriendList");
    auto book = std::make_shared<ContactsViewController>();
    navigation->pushViewController(book, false);
    driver.settle();
    // Every account of these tests has a friend: the book's own list says it loaded.
    EXPECT_TRUE(driver.waitFor(
        [&] { return sentCount("getJoinedFriendList") > before && idle() && !book->friendListArr().empty(); }));
    driver.advance(1.1);
    return book;
  }

  static bool idle() { return kit::NetworkActivityIndicatorManager::sharedManager().activityCount() == 0; }

  template <class Screen>
  std::shared_ptr<Screen> top() const {
    return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
  }
  // No request in flight and what their answers posted has run: an operation stops
  // counting just before it posts its answer, so no request counted is not enough.
  void settleOn() {
    EXPECT_TRUE(kit::testing::settleRequestsInFlight());
    driver.advance(0.5);
  }
  // The class tab loads its classes when it first shows; nothing of it is idle until
  // that load has begun, so wait for its rows, not only for no request in flight.
  void openClassTab(const std::shared_ptr<ContactsViewController>& book) {
    ASSERT_TRUE(driver.tap(book->classBtn()));
    ASSERT_TRUE(driver.waitFor([&] { return !book->classListdataArr()[0].empty() && idle(); }));
    settleOn();
  }

  // A tap on the field, the delete key until it is empty, then `text` typed.
  void retype(const std::shared_ptr<kit::TextField>& field, const std::string& text) {
    ASSERT_TRUE(driver.retype(field, text));
  }
  bool shows(const std::string& tip) {
    return driver.waitFor([&] {
      auto texts = driver.hudTexts();
      return std::find(texts.begin(), texts.end(), tip) != texts.end();
    });
  }

  int sentCount(const std::string& command) const {
    int count = 0;
    for (auto& r : platform.received()) count += r.command == command ? 1 : 0;
    return count;
  }
  std::vector<standin::ReceivedRequest> sent(const std::string& command) const {
    std::vector<standin::ReceivedRequest> out;
    for (auto& r : platform.received()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  static std::vector<std::string> names(const ContactsViewController::FriendGroups& groups) {
    std::vector<std::string> out;
    for (const auto& group : groups) {
      for (const auto& f : group) out.push_back(f.m_strNickName.value_or(""));
    }
    return out;
  }
  static std::vector<std::string> letters(const ContactsViewController::FriendGroups& groups) {
    std::vector<std::string> out;
    for (const auto& group : groups) out.push_back(group.front().m_strFirstChar.value_or(""));
    return out;
  }
  std::string friendState(const std::string& a, const std::string& b) {
    return book_dir::friendState(platform.store(), a, b);
  }
  // The index path of a friend's row on the friend tab.
  static std::optional<kit::IndexPath> rowOf(const ContactsViewController& book, const std::string& name) {
    const auto& groups = book.friendListArr();
    for (std::size_t s = 0; s < groups.size(); ++s) {
      for (std::size_t r = 0; r < groups[s].size(); ++r) {
        if (groups[s][r].m_strNickName == name) return kit::IndexPath::forRow(int(r), int(s + 1));
      }
    }
    return std::nullopt;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
  std::string wang, li, zhao, sun, zhou;
};

// --- The friend tab ----------------------------------------------------------------------------------------------

TEST_F(AddressBookTest, ATeacherSeesTheEntriesThenHisFriendsUnderTheirLettersAndTheSchoolBookListsOtherStaff) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  const auto table = book->tableView();
  EXPECT_EQ(book->numberOfRowsInSection(*table, 0), 3);
  for (const char* entry : {"好友确认", "校园通讯录", "班级通讯录"}) EXPECT_NE(driver.findByText(entry), nullptr) << entry;
  EXPECT_EQ(names(book->friendListArr()), (std::vector<std::string>{"李明家长", "孙家长", "赵老师"}));
  EXPECT_EQ(letters(book->friendListArr()), (std::vector<std::string>{"L", "S", "Z"}));
  EXPECT_EQ(book->numberOfSectionsInTableView(*table), 4);
  EXPECT_EQ(book->heightForRowAtIndexPath(*table, kit::IndexPath::forRow(0, 1)), 65);
  EXPECT_EQ(book->heightForHeaderInSection(*table, 1), 20);
  EXPECT_LT(book->heightForHeaderInSection(*table, 0), 0.001);
  // The school contact is stored but listed only in the school book.
  ASSERT_EQ(book->schoolFriendListArr().size(), 1u);
  EXPECT_EQ(book->schoolFriendListArr()[0].m_strNickName, "周老师");

  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(1, 0)));
  settleOn();
  auto school = top<SchoolAddressListViewController>();
  ASSERT_NE(school, nullptr);
  ASSERT_EQ(school->schoolFriendArr().size(), 1u);
  EXPECT_EQ(school->schoolFriendArr()[0].m_strFriendId, "1062_" + zhou);
  EXPECT_NE(driver.findByText("周老师"), nullptr);
  // Its row opens the one-to-one chat.
  ASSERT_TRUE(driver.tapRow(school->tableView(), kit::IndexPath::forRow(0, 0)));
  settleOn();
  auto chat = top<ChatMainViewController>();
  ASSERT_NE(chat, nullptr);
  navigation->popToViewController(book, false);
  driver.settle();

  // A friend row opens the chat with that friend; its avatar opens the profile.
  settleOn();
  driver.advance(1.0);  // the reload's waiting view goes
  const auto sunRow = rowOf(*book, "孙家长");
  ASSERT_TRUE(sunRow);
  ASSERT_TRUE(driver.tapRow(table, *sunRow));
  settleOn();
  ASSERT_NE(top<ChatMainViewController>(), nullptr);
  navigation->popToViewController(book, false);
  driver.settle();
  driver.settle();
  std::shared_ptr<ClassListTableViewCell> cell;
  for (const auto& shown : table->visibleCells()) {
    auto candidate = std::dynamic_pointer_cast<ClassListTableViewCell>(shown);
    if (candidate && table->indexPathForCell(*candidate) == *sunRow) cell = candidate;
  }
  ASSERT_NE(cell, nullptr);
  driver.advance(1.0);  // coming back reloads the book: its waiting view goes first
  ASSERT_TRUE(driver.tap(cell->classImage()));
  settleOn();
  auto profile = top<UserDetailViewController>();
  ASSERT_NE(profile, nullptr);
}

TEST_F(AddressBookTest, AParentSeesOnlyTheFriendRequestEntryAboveHisFriends) {
  signIn(li, false, "李明家长");
  auto book = openBook();
  EXPECT_EQ(book->numberOfRowsInSection(*book->tableView(), 0), 1);
  EXPECT_NE(driver.findByText("好友确认"), nullptr);
  EXPECT_EQ(driver.findByText("校园通讯录"), nullptr);
  EXPECT_EQ(driver.findByText("班级通讯录"), nullptr);
  EXPECT_EQ(names(book->friendListArr()), std::vector<std::string>{"王老师"});
}

// The push that a friend ended the friendship reaches the book while it is on screen
// (however it came there): the list is fetched again without that friend and the
// push's text shows. Behind another screen the book no longer hears it.
TEST_F(AddressBookTest, AFriendWhoEndsTheFriendshipLeavesTheBookOnScreenWithItsText) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  ASSERT_TRUE(rowOf(*book, "孙家长"));
  for (const auto& [a, b] : {std::pair{wang, sun}, std::pair{sun, wang}}) {
    platform.store().execute("DELETE FROM standin_friends WHERE userId = ? AND friendId = ?", {a, b});
  }
  kit::NotificationCenter::defaultCenter().post("keydissolvefriend", nullptr, "孙家长已与您解除好友关系");
  EXPECT_TRUE(shows("孙家长已与您解除好友关系"));
  ASSERT_TRUE(driver.waitFor([&] { return idle() && !rowOf(*book, "孙家长"); }));
  EXPECT_EQ(names(book->friendListArr()).size(), 2u) << "the other two friends stay";
  driver.advance(2.1);
  const auto texts = driver.hudTexts();
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "孙家长已与您解除好友关系"), texts.end()) << "it shows for 2 s";

  // Back on screen after another screen covered it, the book hears it again.
  auto cover = std::make_shared<kit::ViewController>();
  navigation->pushViewController(cover, false);
  driver.settle();
  // Counted once nothing is in flight, and compared once nothing is: a request the
  // notice started would have landed by then.
  ASSERT_TRUE(driver.waitFor([&] { return idle(); }));
  const int covered = sentCount("getJoinedFriendList");
  kit::NotificationCenter::defaultCenter().post("keydissolvefriend", nullptr, "李明家长已与您解除好友关系");
  driver.settle();
  ASSERT_TRUE(driver.waitFor([&] { return idle(); }));
  EXPECT_EQ(sentCount("getJoinedFriendList"), covered) << "the book is not on screen";
  navigation->popViewController(false);
  driver.settle();
  settleOn();
  driver.advance(1.1);
  const int back = sentCount("getJoinedFriendList");
  kit::NotificationCenter::defaultCenter().post("keydissolvefriend", nullptr, "赵老师已与您解除好友关系");
  EXPECT_TRUE(shows("赵老师已与您解除好友关系"));
  EXPECT_TRUE(driver.waitFor([&] { return sentCount("getJoinedFriendList") > back && idle(); }));
}

// The tab switch is one view in the middle of the bar: "班级" on the left, "好友" on
// the right, each switching the tab at a tap.
TEST_F(AddressBookTest, TheTabSwitchSitsInTheMiddleOfTheBarAndSwitchesAtATap) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  const auto& segmented = book->segmentedView();
  ASSERT_NE(segmented, nullptr);
  EXPECT_EQ(segmented->frame().size, kit::Size(110, 25));
  EXPECT_DOUBLE_EQ(segmented->frame().midX(), 160);
  EXPECT_EQ(book->classBtn()->superview(), segmented);
  EXPECT_EQ(book->friendBtn()->superview(), segmented);
  EXPECT_EQ(book->classBtn()->frame(), kit::Rect(0, 0, 55, 25));
  EXPECT_EQ(book->friendBtn()->frame(), kit::Rect(55, 0, 55, 25));
  EXPECT_TRUE(book->friendBtn()->isSelected());
  ASSERT_TRUE(driver.tap(book->classBtn()));
  EXPECT_TRUE(book->isClassTabShowing());
  EXPECT_TRUE(book->classBtn()->isSelected());
  EXPECT_FALSE(book->friendBtn()->isSelected());
  settleOn();
  driver.advance(1.1);
  ASSERT_TRUE(driver.tap(book->friendBtn()));
  EXPECT_FALSE(book->isClassTabShowing());
  EXPECT_TRUE(book->friendBtn()->isSelected());
  settleOn();
}

TEST_F(AddressBookTest, ASwipeDeleteEndsTheFriendshipThereAndHereWithTheStoredMessagesAndPostsTheBareIdOnce) {
  signIn(wang, true, "王老师");
  ADTChatMessage stored;
  stored.m_chatId = "1062_" + sun;
  stored.m_strMessageBody = "明天见";
  ASSERT_TRUE(sqliteADO::insertMessage(stored));
  auto book = openBook();
  std::vector<std::string> posted;
  int observer = 0;
  kit::NotificationCenter::defaultCenter().addObserver(&observer, ContactsViewController::kFriendDeleteFinish,
                                                       [&](const kit::Notification& n) {
                                                         posted.push_back(n.userInfo.get<std::string>());
                                                       });
  const auto row = rowOf(*book, "孙家长");
  ASSERT_TRUE(row);
  ASSERT_TRUE(driver.deleteRow(book->tableView(), *row));
  ASSERT_TRUE(shows("删除成功"));
  kit::NotificationCenter::defaultCenter().removeObserver(&observer);
  EXPECT_EQ(posted, std::vector<std::string>{sun});
  ASSERT_EQ(sent("deleteFriend").size(), 1u);
  EXPECT_EQ(sent("deleteFriend")[0].field("friendId"), sun);
  EXPECT_NE(friendState(wang, sun), "friend");
  EXPECT_NE(friendState(sun, wang), "friend");
  EXPECT_EQ(names(book->friendListArr()), (std::vector<std::string>{"李明家长", "赵老师"}));
  EXPECT_FALSE(sqliteADO::isExistFriendInfoWithFriendId("1062_" + sun));
  auto messages = sqliteADO::queryAllMessagesWithChatId("1062_" + sun);
  EXPECT_TRUE(!messages || messages->empty());
  // The emptied "S" section keeps no row and a header of no height.
  EXPECT_EQ(book->numberOfRowsInSection(*book->tableView(), 2), 0);
  EXPECT_LT(book->heightForHeaderInSection(*book->tableView(), 2), 0.001);
}

TEST_F(AddressBookTest, TheFriendSearchIsLocalLimitedTo100CharactersAndTakesPatternsLiterally) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  const auto field = book->searchTextField();
  struct Case {
    std::string text;
    std::vector<std::string> found;
    const char* tip;
  };
  const Case cases[] = {
      {"李", {"李明家长"}, nullptr},
      {"", {"李明家长", "孙家长", "赵老师"}, nullptr},
      {std::string(100, '9'), {}, "未搜索到好友"},
      {"%", {}, "未搜索到好友"},
      {"_", {}, "未搜索到好友"},
      {"' OR '1'='1", {}, "未搜索到好友"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    retype(field, c.text);
    ASSERT_TRUE(driver.tap(book->searchBtn()));
    EXPECT_EQ(names(book->friendListArr()), c.found);
    if (c.tip) {
      EXPECT_TRUE(shows(c.tip));
    }
    driver.advance(1.1);
  }
  // 101 characters: the tip, and the list as it was.
  retype(field, "");
  ASSERT_TRUE(driver.tap(book->searchBtn()));
  retype(field, std::string(101, '9'));
  ASSERT_TRUE(driver.tap(book->searchBtn()));
  EXPECT_TRUE(shows("搜索文字不能大于100"));
  EXPECT_EQ(names(book->friendListArr()).size(), 3u);
}

// --- Friend search and requests ----------------------------------------------------------------------------------

TEST_F(AddressBookTest, AParentFindsAnotherBySearchAndAsksHimFromTheProfile) {
  platform.store().execute("DELETE FROM standin_friends WHERE state = 'waiting'");
  // His school has a teacher who is nobody's friend (周老师): a suggestion.
  platform.store().execute("INSERT OR IGNORE INTO standin_school_members (schoolId, userId) VALUES ('1', ?)", {sun});
  signIn(sun, false, "孙家长");
  auto book = openBook();
  ASSERT_TRUE(driver.tap(book->searchFrinedBtn()));
  settleOn();
  auto finder = top<SearchFriendViewController>();
  ASSERT_NE(finder, nullptr);
  // The suggestions: people of his school and classes who are not yet friends (the
  // answer fills the list on the main run loop after its request has ended).
  ASSERT_TRUE(driver.waitFor(
      [&] { return sentCount("findInterstedFriendList") > 0 && idle() && !finder->interestFriendList().empty(); }))
      << "his school has people who are not yet his friends";
  for (const auto& person : finder->interestFriendList()) {
    EXPECT_NE(person.userId, sun);
    EXPECT_NE(person.userId, wang);  // a friend
    EXPECT_TRUE(person.school.has_value());
  }
  // The keyboard's search key only closes the keyboard.
  const int before = sentCount("findFriend");
  ASSERT_TRUE(driver.typeText(finder->searchTextField(), "李"));
  ASSERT_TRUE(driver.pressReturn(finder->searchTextField()));
  EXPECT_EQ(sentCount("findFriend"), before);
  ASSERT_TRUE(driver.tap(finder->searchBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return top<FriendSearchResultViewController>() != nullptr; }));
  settleOn();
  auto results = top<FriendSearchResultViewController>();
  const auto& found = *results->searchResultList();
  auto at = std::find_if(found.begin(), found.end(), [&](const AddFriendListDTO& p) { return p.friendUserId == li; });
  ASSERT_NE(at, found.end());
  EXPECT_EQ(at->friendName, "李明家长");
  ASSERT_TRUE(driver.tapRow(results->tableView(), kit::IndexPath::forRow(int(at - found.begin()), 0)));
  ASSERT_TRUE(driver.waitFor([&] { return top<UserDetailViewController>() && top<UserDetailViewController>()->personDto(); }));
  driver.advance(1.1);
  auto page = top<UserDetailViewController>();
  ASSERT_TRUE(driver.tap(page->applyFriend()));
  ASSERT_TRUE(driver.typeText(page->reasonView()->reasonContentTextView(), "孙小明的家长"));
  ASSERT_TRUE(driver.tap(page->reasonView()->sureBtn()));
  ASSERT_TRUE(shows("申请成功,请等待..."));
  EXPECT_EQ(friendState(sun, li), "waiting");
}

TEST_F(AddressBookTest, ARequestShowsItsBadgeIsAcceptedOnceAndASecondIsRefusedWithoutAFriendship) {
  platform.store().execute("DELETE FROM standin_friends WHERE state = 'waiting'");
  platform.store().execute(
      "INSERT OR REPLACE INTO standin_friends (userId, friendId, state, applyReason) VALUES (?, ?, 'waiting', ?)",
      {sun, li, "孙小明的家长"});
  signIn(li, false, "李明家长");
  auto book = openBook();
  auto entry = [&] {
    return std::dynamic_pointer_cast<ContactsTableViewCell>(
        book->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  };
  ASSERT_NE(entry(), nullptr);
  EXPECT_TRUE(entry()->notifyflag()->isHidden());
  // The book is left and opened again; the push mark then arrives while it shows,
  // and its badge shows at once (the screen still observes the marks).
  navigation->popToViewController(home, false);
  driver.settle();
  const int loads = sentCount("getJoinedFriendList");
  navigation->pushViewController(book, false);
  driver.settle();
  ASSERT_TRUE(driver.waitFor([&] { return sentCount("getJoinedFriendList") > loads && idle(); }));
  driver.advance(1.1);
  EXPECT_TRUE(entry()->notifyflag()->isHidden());
  VORDataTool::sharedVORDataTool().checkBPushInput(kit::Json{{"type", "3"}, {"sub_type", "20"}, {"src_id", "9001"}});
  kit::RunLoop::main().drain();
  driver.settle();
  ASSERT_FALSE(entry()->notifyflag()->isHidden());

  // "好友确认" clears the mark and lists the request.
  ASSERT_TRUE(driver.tapRow(book->tableView(), kit::IndexPath::forRow(0, 0)));
  // The mark is cleared on the global queue.
  EXPECT_TRUE(driver.waitFor([] { return !VORDataTool::sharedVORDataTool().checkHaveMenuOne(); }));
  auto requests = top<AddNewFriendsViewController>();
  ASSERT_NE(requests, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return requests->m_arrData().size() == 1; }));
  settleOn();
  EXPECT_NE(driver.findByText("孙家长"), nullptr);
  EXPECT_NE(driver.findByText("孙小明的家长"), nullptr);
  ASSERT_TRUE(driver.tapText("接受"));
  ASSERT_TRUE(driver.tapAlertButton("添加"));
  ASSERT_TRUE(shows("添加成功"));
  ASSERT_TRUE(driver.waitFor([&] { return requests->m_arrData().empty() && idle(); }));
  EXPECT_EQ(sent("approveFriendInvitation").back().field("isApprove"), "1");
  EXPECT_EQ(friendState(li, sun), "friend");
  EXPECT_EQ(friendState(sun, li), "friend");
  navigation->popToViewController(book, false);
  driver.settle();
  book->initData();
  settleOn();
  const auto now = names(book->friendListArr());
  EXPECT_NE(std::find(now.begin(), now.end(), "孙家长"), now.end());

  // A second request, refused, leaves no friendship.
  demoFriendships();
  platform.store().execute(
      "INSERT OR REPLACE INTO standin_friends (userId, friendId, state, applyReason) VALUES (?, ?, 'waiting', ?)",
      {sun, li, "再试一次"});
  ASSERT_TRUE(driver.tapRow(book->tableView(), kit::IndexPath::forRow(0, 0)));
  requests = top<AddNewFriendsViewController>();
  ASSERT_NE(requests, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return requests->m_arrData().size() == 1; }));
  settleOn();
  ASSERT_TRUE(driver.tapText("接受"));
  ASSERT_TRUE(driver.tapAlertButton("拒绝"));
  ASSERT_TRUE(shows("已拒绝"));
  EXPECT_EQ(sent("approveFriendInvitation").back().field("isApprove"), "2");
  EXPECT_EQ(friendState(li, sun), "");
  EXPECT_EQ(friendState(sun, li), "");
}

// The result screen pages by the last match's user id once ten are shown; the
// platform has no end mark, so an empty page leaves the cursor where it was.
TEST_F(AddressBookTest, TheResultScreenPagesByTheLastUserIdOnceTenAreShown) {
  signIn(wang, true, "王老师");
  struct Case {
    int matches;
    std::vector<std::string> cursors;  // sent by three pull-ups
  };
  const Case cases[] = {{9, {}}, {10, {"10", "10", "10"}}, {20, {"10", "20", "20"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matches);
    platform.registerCommand(standin::Service::Terminal, "findFriend", [n = c.matches](const standin::CommandRequest& r) {
      kit::Json data = kit::Json::array();
      const int after = std::stoi(r.param("id"));
      for (int id = after + 1; id <= std::min(n, after + 10); ++id) {
        data.push_back({{"userId", std::to_string(id)}, {"nickName", "人" + std::to_string(id)}});
      }
      return standin::Reply(kit::Json{{"ret", 0}, {"data", data}});
    });
    auto finder = std::make_shared<SearchFriendViewController>();
    navigation->pushViewController(finder, false);
    driver.settle();
    retype(finder->searchTextField(), "人");
    platform.clearReceived();
    ASSERT_TRUE(driver.tap(finder->searchBtn()));
    ASSERT_TRUE(driver.waitFor([&] { return top<FriendSearchResultViewController>() != nullptr; }));
    auto results = top<FriendSearchResultViewController>();
    // Three pulls up at the list's foot.
    for (int pull = 0; pull < 3; ++pull) {
      driver.advance(1.0);  // the footer settles from the last pull
      ASSERT_TRUE(driver.pullUp(results->tableView()));
      settleOn();
    }
    std::vector<std::string> cursors;
    for (const auto& r : sent("findFriend")) {
      cursors.push_back(r.field("id").value_or(""));
      EXPECT_EQ(r.field("pageSize"), "10");
      EXPECT_EQ(r.field("name"), "人");
    }
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors.front(), "0");
    cursors.erase(cursors.begin());
    EXPECT_EQ(cursors, c.cursors);
    EXPECT_EQ(results->searchResultList()->size(), std::size_t(c.matches));
    navigation->popToViewController(home, false);
    driver.settle();
  }
}

TEST_F(AddressBookTest, AnEmptySearchIsRefusedAndNoMatchStillOpensTheEmptyResultScreen) {
  signIn(li, false, "李明家长");
  auto finder = std::make_shared<SearchFriendViewController>();
  navigation->pushViewController(finder, false);
  driver.settle();
  const int before = sentCount("findFriend");
  for (const std::string& text : {std::string(), std::string(101, 'a')}) {
    retype(finder->searchTextField(), text);
    ASSERT_TRUE(driver.tap(finder->searchBtn()));
    EXPECT_TRUE(shows(SearchFriendViewController::kBadText));
    driver.advance(1.1);
  }
  EXPECT_EQ(sentCount("findFriend"), before);
  retype(finder->searchTextField(), std::string(100, 'a'));
  ASSERT_TRUE(driver.tap(finder->searchBtn()));
  ASSERT_TRUE(driver.waitFor([&] { return top<FriendSearchResultViewController>() != nullptr; }));
  settleOn();
  EXPECT_TRUE(top<FriendSearchResultViewController>()->searchResultList()->empty());
  EXPECT_TRUE(top<FriendSearchResultViewController>()->tableView()->isHidden());
}

// --- The class and school books ----------------------------------------------------------------------------------

TEST_F(AddressBookTest, TheClassBookListsBothClassesOpensOwnProfileWithoutEditAndKeepsItsSectionsOnReturn) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  ASSERT_TRUE(driver.tapRow(book->tableView(), kit::IndexPath::forRow(2, 0)));
  auto classes = top<ClassroomAddressListViewController>();
  ASSERT_NE(classes, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return !classes->classroomsData().empty() && idle(); }));
  settleOn();
  std::vector<std::string> classNames;
  for (const auto& c : classes->classroomsData()) classNames.push_back(c->className.value_or(""));
  EXPECT_NE(std::find(classNames.begin(), classNames.end(), "一年级一班"), classNames.end());
  auto table = classes->recipientTableView();
  EXPECT_EQ(classes->numberOfRowsInSection(*table, 0), 0);  // closed
  // The header's clear button over the class name takes the finger.
  ASSERT_TRUE(driver.tapAt(driver.findByText(classNames[0])));
  const int members = classes->numberOfRowsInSection(*table, 0);
  ASSERT_GT(members, 0);
  // The own row: the own profile without "编辑".
  const auto& list = classes->classroomsData()[0]->classMemberList;
  auto own = std::find_if(list.begin(), list.end(), [&](const ClassroomMemberDTo& m) { return m.userId == wang; });
  ASSERT_NE(own, list.end());
  const int sentBefore = sentCount("getClassroomContacts");
  ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(int(own - list.begin()), 0)));
  settleOn();
  auto profile = top<PersonalDetailViewController>();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->showEditBtnStr(), "1");
  navigation->popViewController(false);
  driver.settle();
  settleOn();
  EXPECT_EQ(sentCount("getClassroomContacts"), sentBefore);
  EXPECT_TRUE(classes->classroomsData()[0]->isOpened());
  EXPECT_EQ(classes->numberOfRowsInSection(*table, 0), members);
}

TEST_F(AddressBookTest, TwoAccountsOnOneDeviceEachSeeOnlyTheirOwnFriendsAndSchoolContacts) {
  signIn(li, false, "李明家长");
  openBook();
  signIn(wang, true, "王老师");
  auto book = openBook();
  EXPECT_EQ(names(book->friendListArr()), (std::vector<std::string>{"李明家长", "孙家长", "赵老师"}));
  // The empty-text search and the school book's search read this account's rows only.
  retype(book->searchTextField(), "");
  ASSERT_TRUE(driver.tap(book->searchBtn()));
  EXPECT_EQ(names(book->friendListArr()), (std::vector<std::string>{"李明家长", "孙家长", "赵老师"}));
  auto school = std::make_shared<SchoolAddressListViewController>();
  navigation->pushViewController(school, false);
  driver.settle();
  ASSERT_TRUE(driver.tap(school->searchBtn()));
  ASSERT_EQ(school->schoolFriendArr().size(), 1u);
  EXPECT_EQ(school->schoolFriendArr()[0].m_strNickName, "周老师");
  navigation->popToViewController(home, false);
  driver.settle();

  signIn(li, false, "李明家长");
  book = openBook();
  // None of the other account's rows shows.
  const auto onlyOwn = [](const std::vector<std::string>& shown) {
    return std::all_of(shown.begin(), shown.end(), [](const std::string& n) { return n == "王老师"; });
  };
  EXPECT_TRUE(onlyOwn(names(book->friendListArr())));
  retype(book->searchTextField(), "");
  ASSERT_TRUE(driver.tap(book->searchBtn()));
  EXPECT_TRUE(onlyOwn(names(book->friendListArr())));
  for (const auto& contact : book->schoolFriendListArr()) EXPECT_NE(contact.m_strNickName, "李明家长");
}

// --- The class tab -----------------------------------------------------------------------------------------------

TEST_F(AddressBookTest, AClassWithoutAChatGroupOrClassroomIdOpensNoChatAndStoresNoGroup) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  openClassTab(book);
  EXPECT_EQ(book->m_rightBtn->image(), kit::Image::named("settings"));
  const auto table = book->classView()->classListTableView();
  struct Case {
    const char* classroomId;
    const char* taskid;
  };
  for (const Case& c : {Case{"31", ""}, Case{"", "10699"}}) {
    SCOPED_TRACE(c.classroomId);
    MyClassListDTO room;
    room.encodeFromDictionary({{"className", "无群班"}, {"classroomId", c.classroomId}, {"taskid", c.taskid}});
    book->classView()->classListdataArr = {{room}, {}};
    table->reloadData();
    driver.settle();
    ASSERT_TRUE(driver.tapRow(table, kit::IndexPath::forRow(0, 0)));
    EXPECT_TRUE(shows(ContactsViewController::kNoClassChat));
    EXPECT_EQ(top<ContactsViewController>(), book);
    EXPECT_FALSE(sqliteADO::isExistedGroupWith(""));
    EXPECT_FALSE(sqliteADO::isExistedGroupWith("10699"));
    // The tip lasts 1.5 s.
    driver.advance(1.2);
    EXPECT_TRUE(shows(ContactsViewController::kNoClassChat));
    driver.advance(0.8);
  }
  // The approvals of all classes open from the class view's report.
  book->waitauditListBtnActionClassViewDelegate(nullptr);
  driver.settle();
  auto approvals = top<waitAuditListViewController>();
  ASSERT_NE(approvals, nullptr);
  EXPECT_TRUE(approvals->isAllWaitAudit());
}

// A class found by the local search opens its chat: the search reads the chat group.
TEST_F(AddressBookTest, AClassFoundByTheLocalSearchOpensItsChat) {
  signIn(wang, true, "王老师");
  auto book = openBook();
  openClassTab(book);
  auto field = book->classView()->searchTextField();
  ASSERT_TRUE(driver.typeText(field, "一年级一班"));
  ASSERT_TRUE(driver.pressReturn(field));
  ASSERT_FALSE(book->classView()->classListdataArr[0].empty());
  EXPECT_EQ(book->classView()->classListdataArr[0][0].taskid, "10621");
  ASSERT_TRUE(driver.tapRow(book->classView()->classListTableView(), kit::IndexPath::forRow(0, 0)));
  settleOn();
  auto chat = top<ChatMainViewController>();
  ASSERT_NE(chat, nullptr);
  EXPECT_TRUE(sqliteADO::isExistedGroupWith("10621"));
}

}  // namespace
}  // namespace hl::catalogue_test
