// The refresh of the stored friends and classes against the stand-in platform: what
// each answer leaves in the tables, the class preselected for the pickers, and what
// the delegate is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommandTableSupport.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/ContactsViewController.h"
#include "contacts/FriendClassDownloader.h"
#include "kit/foundation/Log.h"
#include "kit/testing/RequestsInFlight.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// Each vector grows by one flag per finished download, in the order the calls arrive. The tests
// wait on its size and then read the flag. Friends and classes are kept apart so that two
// downloads running at once can be told from each other.
struct Outcomes : FriendClassDownloaderDelegate {
  std::vector<bool> friends;
  std::vector<bool> classes;
  void downloadFriendsFinish(bool succeeded) override { friends.push_back(succeeded); }
  void downloadClassesFinish(bool succeeded) override { classes.push_back(succeeded); }
};

class FriendClassDownloaderTest : public catalogue_test::CommandTableTest {
 protected:
  // The signed-in user is stored under kUserId, the same id the class queries below pass. The
  // friend table is emptied so that rows left by an earlier test cannot enter the name
  // comparisons.
  void SetUp() override {
    CommandTableTest::SetUp();
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kUserId}, {"userName", "赵老师"}}));
    sqliteADO::deleteFriendTable();
    // The fixture keeps its own reference because the downloader does not keep its delegate alive.
    // Without this member the outcomes would be gone before the first answer came.
    outcomes = std::make_shared<Outcomes>();
    downloader = std::make_shared<FriendClassDownloader>(outcomes);
  }

  // Registering a command again puts the new reply in place of the old one, which tests use to
  // change the answer between downloads. The envelope is captured by value because the handler
  // runs after this function has returned.
  void answer(const std::string& command, kit::Json envelope) {
    platform.registerCommand(standin::Service::Terminal, command,
                             [envelope](const standin::CommandRequest&) { return standin::Reply(envelope); });
  }
  // Turns the main run loop until the condition holds or the time limit passes. Callers assert on
  // the result, so a download that never reports fails the test instead of hanging it.
  bool settled(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, 10.0); }

  // Order and duplicates are kept, so comparisons on the result also check row order. A class
  // without a name comes out as an empty string.
  static std::vector<std::string> names(const std::vector<MyClassListDTO>& classes) {
    std::vector<std::string> out;
    for (const auto& c : classes) out.push_back(c.classNameStr.value_or(""));
    return out;
  }
  // An absent nickname and an empty one look the same here; a test that must tell them apart has
  // to read the field itself.
  static std::vector<std::string> storedFriendNames() {
    std::vector<std::string> out;
    for (const auto& f : sqliteADO::queryFriendInfoFromFriendTable()) out.push_back(f.m_strNickName.value_or(""));
    return out;
  }

  std::shared_ptr<Outcomes> outcomes;
  std::shared_ptr<FriendClassDownloader> downloader;
};

// An answer accepted by the platform is the whole list: an empty one empties the
// table, while an answer without `data` says nothing and changes nothing.
TEST_F(FriendClassDownloaderTest, AFriendListAnswerReplacesTheStoredFriends) {
  struct Case {
    const char* name;
    kit::Json answer;
    std::vector<std::string> stored;
  };
  // Every case starts with 旧朋友 as the only row, so seeing that name afterwards means the answer
  // was ignored. In the fourth case 无号 is dropped, yet the answer still counts as a list: 旧朋友 goes
  // and 有号 alone remains.
  const Case cases[] = {
      {"empty list", {{"ret", 0}, {"data", kit::Json::array()}}, {}},
      {"missing data", {{"ret", 0}}, {"旧朋友"}},
      {"data not a list", {{"ret", 0}, {"data", "x"}}, {"旧朋友"}},
      {"a friend without userId is skipped",
       {{"ret", 0}, {"data", kit::Json::array({{{"friendName", "无号"}}, {{"userId", 5}, {"friendName", "有号"}}})}},
       {"有号"}},
      {"a name with a quote",
       {{"ret", 0}, {"data", kit::Json::array({{{"userId", 21}, {"friendName", "O'Brien"}, {"usertype", "1"}}})}},
       {"O'Brien"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sqliteADO::deleteFriendTable();
    ADT_JoinedFriendInfo old;
    old.m_strFriendId = "1062_9";
    old.m_strNickName = "旧朋友";
    ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(old));
    // An entry left from the previous case would satisfy the wait below at once, and the table
    // would be read before this answer had arrived.
    outcomes->friends.clear();
    answer("getJoinedFriendList", c.answer);
    downloader->downloadFriends();
    ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 1; }));
    // Success follows from ret 0 alone: even the cases with missing or unusable data report true.
    EXPECT_TRUE(outcomes->friends[0]);
    EXPECT_EQ(storedFriendNames(), c.stored);
  }

  // One userId is a number and the other a string, and both must be accepted. The second friend
  // has a null friendName beside a real tureName.
  answer("getJoinedFriendList",
         {{"ret", 0},
          {"data", kit::Json::array({{{"userId", 21}, {"friendName", "O'Brien"}, {"usertype", "1"}},
                                     {{"userId", "22"}, {"friendName", nullptr}, {"tureName", "孙丽"}}})}});
  outcomes->friends.clear();
  downloader->downloadFriends();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 1; }));
  const auto stored = sqliteADO::queryFriendInfoFromFriendTable();
  ASSERT_EQ(stored.size(), 2u);
  // The stored id is the userId behind the prefix 1062_, so 21 becomes 1062_21.
  EXPECT_EQ(stored[0].m_strFriendId, std::optional<std::string>("1062_21"));
  EXPECT_EQ(stored[0].m_strNickName, std::optional<std::string>("O'Brien"));
  // A null friendName is stored as an empty string, not as an absent value, and is not filled from
  // tureName, which goes to its own field.
  EXPECT_EQ(stored[1].m_strNickName, std::optional<std::string>(""));
  EXPECT_EQ(stored[1].userTureName, std::optional<std::string>("孙丽"));
}

// The address book's own replacement: the letter groups show usertype "1" only, the
// school book gets usertype "2", and other kinds are stored but shown nowhere.
TEST_F(FriendClassDownloaderTest, TheAddressBookBuildsLetterSectionsOfFriendsAndKeepsSchoolContactsApart) {
  auto book = std::make_shared<ContactsViewController>();
  // The list is handed over directly, so no request or run loop is involved and the results can be
  // read right after the call.
  book->refreshFriendList(kit::Json::array({{{"userId", 1}, {"friendName", "李四"}, {"usertype", "1"}},
                                            {{"userId", 2}, {"friendName", "刘校长"}, {"usertype", "2"}},
                                            {{"userId", 3}, {"friendName", "林家长"}, {"usertype", "3"}},
                                            {{"userId", 4}, {"friendName", "Amy"}, {"usertype", "1"}},
                                            {{"userId", 5}, {"friendName", "123"}, {"usertype", "1"}}}));
  std::vector<std::vector<std::string>> sections;
  for (const auto& group : book->friendListArr()) {
    auto& names = sections.emplace_back();
    for (const auto& f : group) names.push_back(f.m_strNickName.value_or(""));
  }
  // Amy falls under A and 李四 under L, while 123 has no letter and goes last under #. 林家长 would
  // also fall under L, but its usertype 3 keeps it out of that group.
  EXPECT_EQ(sections, (std::vector<std::vector<std::string>>{{"Amy"}, {"李四"}, {"123"}}));
  EXPECT_EQ(book->friendListArr().back().front().m_strFirstChar, std::optional<std::string>("#"));
  ASSERT_EQ(book->schoolFriendListArr().size(), 1u);
  EXPECT_EQ(book->schoolFriendListArr()[0].m_strNickName, std::optional<std::string>("刘校长"));
  EXPECT_EQ(storedFriendNames().size(), 5u);

  // A missing list keeps everything; an empty one empties table and sections.
  book->refreshFriendList(kit::Json());
  // The 3 counts letter groups and the 5 below counts stored rows, which include the school
  // contact and the usertype 3 friend.
  EXPECT_EQ(book->friendListArr().size(), 3u);
  EXPECT_EQ(storedFriendNames().size(), 5u);
  book->refreshFriendList(kit::Json::array());
  EXPECT_TRUE(book->friendListArr().empty());
  EXPECT_TRUE(book->schoolFriendListArr().empty());
  EXPECT_TRUE(storedFriendNames().empty());
}

// The school grouping no path calls: schools grouped by id as numbers, ordered by name.
TEST_F(FriendClassDownloaderTest, SchoolEntriesGroupBySchoolIdAsNumbers) {
  auto book = std::make_shared<ContactsViewController>();
  // The ids "2" and 2 fall into one group, so three entries give two groups. A小学 is listed second
  // but comes out first because groups are ordered by name.
  book->refreshSchoolList(kit::Json::array({{{"schoolId", "2"}, {"schoolName", "实验中学"}, {"friendName", "甲"}},
                                            {{"schoolId", "01"}, {"schoolName", "A小学"}, {"friendName", "乙"}},
                                            {{"schoolId", 2}, {"schoolName", "实验中学"}, {"friendName", "丙"}}}));
  ASSERT_EQ(book->m_arrSchool().size(), 2u);
  EXPECT_EQ(book->m_arrSchool()[0].front().m_strSchoolName, std::optional<std::string>("A小学"));
  ASSERT_EQ(book->m_arrSchool()[1].size(), 2u);
  // Within a group the entries keep their input order, 甲 then 丙, and each friendName is held in
  // m_strClassName.
  EXPECT_EQ(book->m_arrSchool()[1][1].m_strClassName, std::optional<std::string>("丙"));
  book->refreshSchoolList(kit::Json::array());
  // Unlike the friend list, an empty school list leaves the existing groups standing.
  EXPECT_EQ(book->m_arrSchool().size(), 2u);
}

TEST_F(FriendClassDownloaderTest, ARefusalOrATransportFailureChangesNothingAndReportsFailure) {
  ADT_JoinedFriendInfo old;
  old.m_strFriendId = "1062_9";
  old.m_strNickName = "旧朋友";
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(old));
  // The refusal carries a list on purpose: if ret were not checked first, the entry with userId 5
  // would replace 旧朋友 and the last check would catch it.
  answer("getJoinedFriendList", {{"ret", 1}, {"msg", "不行"}, {"data", kit::Json::array({{{"userId", 5}}})}});
  answer("getJoinedClassroomList", {{"ret", 1}, {"msg", "不行"}});
  downloader->downloadFriends();
  downloader->downloadClasses();
  // Both requests are out together and may be answered in either order, so the wait needs both
  // reports.
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 1 && outcomes->classes.size() == 1; }));
  EXPECT_FALSE(outcomes->friends[0]);
  EXPECT_FALSE(outcomes->classes[0]);
  EXPECT_EQ(storedFriendNames(), std::vector<std::string>{"旧朋友"});

  // This time the request itself fails with status 500 and no envelope, instead of being answered
  // with a ret of 1. The outcomes are not cleared, so this report is the second entry.
  platform.registerCommand(standin::Service::Terminal, "getJoinedFriendList",
                           [](const standin::CommandRequest&) { return standin::Reply(kit::Json(), 500); });
  downloader->downloadFriends();
  ASSERT_TRUE(settled([&] { return outcomes->friends.size() == 2; }));
  EXPECT_FALSE(outcomes->friends[1]);
  EXPECT_EQ(storedFriendNames(), std::vector<std::string>{"旧朋友"});
}

TEST_F(FriendClassDownloaderTest, ClassListsFillTheirTablesMembersAndThePreselectedClass) {
  // The managed classes come in data and the joined ones in data2. Class 31 is in both, and 32
  // leads the joined list, so the checks below can tell the two lists and their order apart.
  answer("getJoinedClassroomList",
         {{"ret", 0},
          {"data", kit::Json::array({{{"classroomId", "31"}, {"className", "一班"}, {"taskid", "401"}}})},
          {"data2", kit::Json::array({{{"classroomId", "32"}, {"className", "二班"}},
                                      {{"classroomId", "31"}, {"className", "一班"}}})}});
  answer("getClassroomRemListByCId",
         {{"ret", 0}, {"data", kit::Json::array({{{"id", "m7"}, {"userId", "77"}, {"nickName", "孙家长"}}})}});
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 1; }));
  EXPECT_TRUE(outcomes->classes[0]);
  EXPECT_EQ(names(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel("", kUserId)),
            std::vector<std::string>{"一班"});
  EXPECT_EQ(names(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", kUserId)),
            (std::vector<std::string>{"二班", "一班"}));
  // A class listed as managed and joined is in the all-class table twice.
  EXPECT_EQ(names(sqliteADO::queryUserAllClassListWithUserId(kUserId)),
            (std::vector<std::string>{"一班", "二班", "一班"}));
  // The preselected class is the head of the managed list, 31, and not 32, which heads the joined
  // one.
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"), "31");

  // One member request per class; the members arrive after the delegate was told.
  ASSERT_TRUE(settled([&] { return !sqliteADO::getMemberInfoWith("77").empty(); }));
  EXPECT_EQ(sqliteADO::getMemberInfoWith("77").front().friendName, std::optional<std::string>("孙家长"));

  // A later member answer is the class's whole list: a member who left goes; a
  // refused one leaves the rows as they were.
  ASSERT_TRUE(kit::testing::finishRequestsInFlight());
  // Every class got the same member answer, so 77 has to be replaced in both rooms before it is
  // gone. The lookup goes across classes, which is why 78 then has two rows, one per room.
  for (const char* room : {"31", "32"}) {
    FriendClassDownloader::parseWaitAuditReturnList(
        {{"ret", 0}, {"data", kit::Json::array({{{"id", "m8"}, {"userId", "78"}, {"nickName", "周家长"}}})}}, room);
  }
  EXPECT_TRUE(sqliteADO::getMemberInfoWith("77").empty());
  ASSERT_EQ(sqliteADO::getMemberInfoWith("78").size(), 2u);
  // This answer has ret 0 but no data, and both rows of 78 stay.
  FriendClassDownloader::parseWaitAuditReturnList({{"ret", 0}}, "31");
  EXPECT_EQ(sqliteADO::getMemberInfoWith("78").size(), 2u);

  // Only managed classes: the joined table is emptied. No class at all: no preselection.
  answer("getJoinedClassroomList",
         {{"ret", 0}, {"data", kit::Json::array({{{"classroomId", "33"}, {"className", "三班"}}})}});
  // The answer has no data2, and for classes that means an empty joined list. The friend list
  // differs: there a missing data leaves the table alone.
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 2; }));
  EXPECT_TRUE(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", kUserId).empty());
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"), "33");
  answer("getJoinedClassroomList", {{"ret", 0}});
  downloader->downloadClasses();
  ASSERT_TRUE(settled([&] { return outcomes->classes.size() == 3; }));
  EXPECT_TRUE(sqliteADO::queryUserAllClassListWithUserId(kUserId).empty());
  // With no class left the key holds no value at all, so the id 33 from the previous answer cannot
  // linger as the selection.
  EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID"));
}

TEST_F(FriendClassDownloaderTest, AGoneDelegateIsNotToldButTheTablesAreStillWritten) {
  // What a delegate is told goes to a log that outlives it.
  struct Logging : FriendClassDownloaderDelegate {
    explicit Logging(std::shared_ptr<std::vector<bool>> log) : told(std::move(log)) {}
    // Both callbacks write to the one log, so its size counts every call, whichever download it
    // came from.
    void downloadFriendsFinish(bool succeeded) override { told->push_back(succeeded); }
    void downloadClassesFinish(bool succeeded) override { told->push_back(succeeded); }
    std::shared_ptr<std::vector<bool>> told;
  };
  auto told = std::make_shared<std::vector<bool>>();

  // A delegate that stays is told.
  answer("getJoinedFriendList", {{"ret", 0}, {"data", kit::Json::array({{{"userId", 7}, {"friendName", "张三"}}})}});
  auto staying = std::make_shared<Logging>(told);
  downloader->setDelegate(staying);
  downloader->downloadFriends();
  // This shows that a call does reach the log; without it, an unchanged count at the end would
  // prove nothing.
  ASSERT_TRUE(settled([&] { return told->size() == 1; }));
  EXPECT_EQ(*told, std::vector<bool>{true});

  // One that goes while the request is out is not, and the table is written all the same.
  answer("getJoinedFriendList", {{"ret", 0}, {"data", kit::Json::array({{{"userId", 8}, {"friendName", "李四"}}})}});
  auto going = std::make_shared<Logging>(told);
  downloader->setDelegate(going);
  downloader->downloadFriends();
  // The weak pointer expires only if nobody else owns the delegate, so the check below proves that
  // neither the downloader nor the pending request keeps it alive.
  std::weak_ptr<Logging> gone = going;
  going.reset();
  staying.reset();
  ASSERT_TRUE(gone.expired());
  // No delegate is left to report the end, so the wait watches the table itself. It held 张三 until
  // now, so the condition cannot be true before the new answer is stored.
  ASSERT_TRUE(settled([&] { return storedFriendNames() == std::vector<std::string>{"李四"}; }));
  // A call to the delegate could still be queued once the row is visible. Requests are finished
  // and the loop drained so that a late call would be counted below.
  kit::testing::finishRequestsInFlight();
  kit::RunLoop::main().drain();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(told->size(), 1u) << "a delegate that went was told";
}

// A broken class list that names one class 20 000 times stores it once and asks for
// its members once; one that names more classes than an answer may load asks for
// the first kMemberLoadsPerAnswer of them and no more.
TEST_F(FriendClassDownloaderTest, ADuplicatedClassListAsksForEachClassOnceAndNoMoreThanTheBound) {
  kit::Json copies = kit::Json::array();
  for (int i = 0; i < 20000; ++i) copies.push_back({{"classroomId", "31"}, {"className", "一班"}});
  kit::Json many = kit::Json::array();
  const std::size_t distinct = FriendClassDownloader::kMemberLoadsPerAnswer + 30;
  // The ids run through the whole range twice while the names never repeat: entry 0 and entry
  // distinct share id 500 under different names. Storing only distinct rows therefore shows that
  // duplicates are found by id.
  for (std::size_t i = 0; i < 2 * distinct; ++i)
    many.push_back({{"classroomId", std::to_string(500 + i % distinct)}, {"className", "班" + std::to_string(i)}});
  struct Case {
    const char* name;
    kit::Json answer;
    std::size_t stored;  // rows of the managed table
    std::set<std::string> loaded;
  };
  std::set<std::string> firstOfMany;
  for (std::size_t i = 0; i < FriendClassDownloader::kMemberLoadsPerAnswer; ++i)
    firstOfMany.insert(std::to_string(500 + i));
  // The first case puts the same class in both lists, so its single member request also shows that
  // repeats are dropped across the managed and joined lists.
  const Case cases[] = {
      {"one class 20 000 times in each list", {{"ret", 0}, {"data", copies}, {"data2", copies}}, 1, {"31"}},
      {"more classes than one answer loads", {{"ret", 0}, {"data", many}}, distinct, firstOfMany},
  };
  answer("getClassroomRemListByCId", {{"ret", 0}, {"data", kit::Json::array()}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer("getJoinedClassroomList", c.answer);
    // Member requests of the previous case must end before the record is cleared, or they would be
    // counted in this one.
    ASSERT_TRUE(kit::testing::finishRequestsInFlight());
    platform.clearReceived();
    const std::size_t told = outcomes->classes.size();
    downloader->downloadClasses();
    ASSERT_TRUE(settled([&] { return outcomes->classes.size() == told + 1; }));
    EXPECT_TRUE(outcomes->classes.back());
    // The delegate may be told before the member requests are done, so they are finished before
    // the received commands are counted.
    ASSERT_TRUE(kit::testing::finishRequestsInFlight());
    // A multiset keeps repeats. Comparing it as a set checks which classes were asked for, and
    // comparing its size checks that none was asked for twice.
    std::multiset<std::string> asked;
    for (const auto& r : platform.received())
      if (r.command == "getClassroomRemListByCId") asked.insert(r.field("classroomId").value_or(""));
    EXPECT_EQ(std::set<std::string>(asked.begin(), asked.end()), c.loaded);
    EXPECT_EQ(asked.size(), c.loaded.size());
    // The bound limits member requests only: in the second case all distinct classes are stored,
    // including the 30 whose members were not requested.
    EXPECT_EQ(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel("", kUserId).size(), c.stored);
  }
}

// A broken class list of thousands of classes costs what a full one does: the first
// kClassesPerList of each list are stored in one transaction that logs a line per
// statement kind, not per row, and the class tab shows the same lists.
TEST_F(FriendClassDownloaderTest, AHugeClassListStoresTheBoundInOneWriteWithoutALineARow) {
  // All ids are different, so only the bound, and not the removal of duplicates, can shorten the
  // lists.
  const std::size_t listed = FriendClassDownloader::kClassesPerList * 3;
  kit::Json classes = kit::Json::array();
  for (std::size_t i = 0; i < listed; ++i)
    classes.push_back({{"classroomId", std::to_string(1000 + i)}, {"className", "班" + std::to_string(i)}});
  std::vector<std::string> lines;
  kit::log::setSink([&lines](const std::string& line) { lines.push_back(line); });
  const FriendClassDownloader::ClassLists lists =
      FriendClassDownloader::storeClassLists({{"ret", 0}, {"data", classes}, {"data2", classes}});
  // The sink writes to the local vector by reference, so it is taken out before that vector goes
  // out of scope, and before the queries below can add lines of their own.
  kit::log::setSink({});

  EXPECT_EQ(lists.managed.size(), FriendClassDownloader::kClassesPerList);
  EXPECT_EQ(lists.joined.size(), FriendClassDownloader::kClassesPerList);
  // The part that is kept is the head of the list, in its original order.
  EXPECT_EQ(lists.managed.front().classNameStr, "班0");
  EXPECT_EQ(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel("", kUserId).size(),
            FriendClassDownloader::kClassesPerList);
  EXPECT_EQ(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("", kUserId).size(),
            FriendClassDownloader::kClassesPerList);
  const auto stored = std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.find("操作数据成功") != std::string::npos; });
  // At least one such line must have reached the sink; otherwise the upper limit below would hold
  // for an empty log too.
  EXPECT_GT(stored, 0);
  EXPECT_LE(stored, 10) << "one line per statement kind, not one per row";
  // The line is recognised by the full length of the list before cutting. Managed and joined are
  // cut separately, which gives two lines.
  const auto cut = std::count_if(lines.begin(), lines.end(), [listed](const std::string& line) {
    return line.find("lists " + std::to_string(listed)) != std::string::npos;
  });
  EXPECT_EQ(cut, 2) << "each cut list is logged once";
}

}  // namespace
}  // namespace hl
