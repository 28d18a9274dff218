// Chat groups and members, friends, classes, class members and the composer's last
// recipients in the store.
#include "kit/foundation/Config.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

class ContactStoreTest : public testing::StoreTest {
 protected:
  // The base fixture's setup has to run before the sign-in. User "42" then owns what the tests
  // save, which is why the queries that take a user id are given "42".
  void SetUp() override {
    StoreTest::SetUp();
    signIn("42");
  }

  // Builds a group whose child name is derived from its id, so group "300" has the child name
  // "child of 300", which the child name query is checked against. The creator is the text
  // "1062_1" unless a test replaces it.
  static ADTIMGroup group(const std::string& id, const std::string& name) {
    ADTIMGroup g;
    g.m_strGroupId = id;
    g.m_strGroupName = name;
    g.m_strCreaterId = "1062_1";
    g.m_strChildName = "child of " + id;
    return g;
  }

  // The phone number is "139" followed by the id, so a search for "139" matches each friend built
  // here. An id holding "_" carries that character into the phone number as well, which matters to
  // searches for a literal underscore.
  static ADT_JoinedFriendInfo buddy(const std::string& id, const std::string& name, const std::string& type = "1") {
    ADT_JoinedFriendInfo f;
    f.m_strFriendId = id;
    f.m_strNickName = name;
    f.m_strFriendPhone = "139" + id;
    f.m_strHeadUrl = "http://img/" + id;
    f.usertype = type;
    return f;
  }

  // School name and class level are the same for each class built here, so a search by school or
  // level finds all of them, while the name and task id tell them apart.
  static MyClassListDTO schoolClass(const std::string& id, const std::string& name, const std::string& taskid) {
    MyClassListDTO c;
    c.classroomIdStr = id;
    c.classNameStr = name;
    c.schoolNameStr = "第一小学";
    c.classLevelStr = "三年级";
    c.classNumberStr = "40";
    c.classImageUrl = "http://img/c" + id;
    c.schoolIdStr = "9";
    c.taskid = taskid;
    return c;
  }

  // Reads the first column straight from the database, without the conversions the sqliteADO
  // readers apply, so a test can see what is really stored. With several rows the last one wins,
  // and with none the result is the empty text.
  static std::string rawText(const std::string& sql) {
    std::string value;
    SqliteDataManager::sharedInstance()->query(sql, {}, [&](const SqlRow& r) { value = r.text(0); });
    return value;
  }
};

// --- Groups and members -------------------------------------------------------------

TEST_F(ContactStoreTest, MembersOfTypeTwoAreNeverStored) {
  // An empty list is reported as false, whereas a list whose single member is skipped for its type
  // still counts as a successful save. The query that follows shows that nothing was stored in
  // either case.
  EXPECT_FALSE(sqliteADO::saveContactToDB(kit::Json::array(), 300));
  EXPECT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"1","type":"2"}])"), 300));
  EXPECT_TRUE(sqliteADO::queryAllContactFromDBWith("300").empty());

  // The four members cover a numeric id, the skipped type "2", a null type, and a missing type
  // together with a quote in the name. Only the explicit "2" is left out, so three of the four
  // remain.
  kit::Json members = kit::Json::parse(R"([
      {"id": 5, "type": "1", "childName": "小明", "childid": "70", "childPicture": "/p/70.jpg"},
      {"id": "6", "type": "2", "childName": "skipped"},
      {"id": "7", "type": null, "childName": "没有类型"},
      {"id": "8", "childName": "O'Neil"}])");
  EXPECT_TRUE(sqliteADO::saveContactToDB(members, 300));
  std::vector<ADTIMContacter> stored = sqliteADO::queryAllContactFromDBWith("300");
  ASSERT_EQ(stored.size(), 3u);
  // The id was the JSON number 5 and comes back as text. The group id, passed as the number 300,
  // is likewise read back as the text "300".
  EXPECT_EQ(stored[0].m_strId, "5");
  EXPECT_EQ(stored[0].m_strGroupId, "300");
  EXPECT_EQ(stored[0].m_strName, "小明");
  EXPECT_EQ(stored[0].m_strType, "1");
  EXPECT_EQ(stored[0].m_strChildId, "70");
  // The saved path "/p/70.jpg" comes back as a full address on the class server. The port is taken
  // from the configuration, so the test holds whichever port is set there.
  EXPECT_EQ(stored[0].m_strchildPicture, "http://127.0.0.1:" +
                                             std::to_string(kit::Config::shared().integer("servers.classServer.port")) +
                                             "/p/70.jpg");
  EXPECT_EQ(stored[1].m_strName, "没有类型");
  EXPECT_EQ(stored[2].m_strName, "O'Neil");
  // A member without a childid is stored with the text "(null)", so a reader gets that placeholder
  // and not an empty string.
  EXPECT_EQ(stored[2].m_strChildId, "(null)");
  // This lookup takes only the member's id and no group. An id that is not stored gives no value
  // rather than an empty record.
  EXPECT_EQ(sqliteADO::queryChaterWithUserId("8")->m_strName, "O'Neil");
  EXPECT_EQ(sqliteADO::queryChaterWithUserId("9"), std::nullopt);
}

TEST_F(ContactStoreTest, AGroupComesBackWithItsMembersAndItsQuotes) {
  // Nothing is stored yet, so the data has to be fetched. Once groups and members are saved, the
  // same check below turns false.
  EXPECT_TRUE(sqliteADO::isNeedQueryContactsAndGroupData());
  ADTIMGroup g = group("300", "三(2)班 'Stars'");
  g.isSelfCreateGroup = true;
  g.m_strState = "0";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(g));
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group("301", "other")));
  // These members are saved after their group and are tied to it only by the group id 300. Objects
  // holding nothing but an id are accepted.
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"1062_1"},{"id":"1062_2"}])"), 300));
  EXPECT_FALSE(sqliteADO::isNeedQueryContactsAndGroupData());

  std::optional<ADTIMGroup> back = sqliteADO::queryGroupWith("300");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->m_strGroupName, "三(2)班 'Stars'");
  EXPECT_EQ(back->m_strState, "0");
  EXPECT_TRUE(back->isSelfCreateGroup);
  // The group was saved without members: queryGroupWith fills the list from the two member rows
  // stored under "300".
  EXPECT_EQ(back->m_arrMember.size(), 2u);
  EXPECT_EQ(sqliteADO::queryAllGroupFromDB().size(), 2u);
  EXPECT_FALSE(sqliteADO::queryAllChilds().front().isSelfCreateGroup);  // not read by that query
  EXPECT_EQ(sqliteADO::nameOfGroup("300"), "三(2)班 'Stars'");
  EXPECT_EQ(sqliteADO::nameOfGroup("999"), std::nullopt);
  EXPECT_EQ(sqliteADO::queryAlllChildName(), (std::vector<std::string>{"child of 300", "child of 301"}));
  EXPECT_TRUE(sqliteADO::isExistedGroupWith("300"));
  EXPECT_FALSE(sqliteADO::isExistedGroupWith("302"));
  // The stored member rows are not what this number reflects: it is 0 although the group read
  // above holds two members.
  EXPECT_EQ(sqliteADO::numOfGroupMember("300"), 0);

  // Both arguments are numbers, first the creator and then the group. When nothing matches, the
  // result is no value at all, not an empty list.
  std::optional<std::vector<ADTIMGroup>> byCreator = sqliteADO::queryGroupWithCreaterId(1, 300);
  EXPECT_EQ(byCreator, std::nullopt);  // creator "1062_1" is not the number 1
  // Here the members are saved before their group exists, which the store accepts. One of them,
  // "11", is then made the creator of group 302.
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"11"},{"id":"12"}])"), 302));
  ADTIMGroup numeric = group("302", "numeric");
  numeric.m_strCreaterId = "11";
  ASSERT_TRUE(sqliteADO::saveGroupToDB(numeric));
  byCreator = sqliteADO::queryGroupWithCreaterId(11, 302);
  ASSERT_TRUE(byCreator.has_value());
  ASSERT_EQ(byCreator->size(), 1u);
  // Group 302 has the members 11 and 12, yet this query returns only the creator's own row in the
  // member list.
  ASSERT_EQ(byCreator->front().m_arrMember.size(), 1u);
  EXPECT_EQ(byCreator->front().m_arrMember.front().m_strId, "11");
}

TEST_F(ContactStoreTest, DeletingAGroupDeletesItsMembersAndNothingElse) {
  // Another user's copy of the same group on this device stays.
  signIn("43");
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group("300", "theirs")));
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"9"}])"), 300));
  signIn("42");
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group("300", "a")));
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"1"},{"id":"2"}])"), 300));
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group("301", "b")));
  ASSERT_TRUE(sqliteADO::saveContactToDB(kit::Json::parse(R"([{"id":"3"}])"), 301));
  // The update takes a whole group object; its id picks the row and its name is the new value.
  ASSERT_TRUE(sqliteADO::updateGroupName(group("300", "renamed")));
  EXPECT_EQ(sqliteADO::nameOfGroup("300"), "renamed");

  ASSERT_TRUE(sqliteADO::deleteGroupWith("300"));
  // What should be left of each group once "300" is deleted: whether its row remains and how many
  // member rows it still has.
  struct Left {
    const char* group;
    bool groupStays;
    std::size_t members;
  };
  // Group "300" must lose its row and both members, while "301" keeps its row and its single
  // member.
  for (const Left& l : {Left{"300", false, 0}, Left{"301", true, 1}}) {
    EXPECT_EQ(sqliteADO::queryGroupWith(l.group).has_value(), l.groupStays) << l.group;
    EXPECT_EQ(sqliteADO::queryAllContactFromDBWith(l.group).size(), l.members) << l.group;
  }
  // The member is also gone for the lookup that does not go through a group, so no orphaned row is
  // left behind.
  EXPECT_EQ(sqliteADO::queryChaterWithUserId("1"), std::nullopt);
  // User 43 saved a group with the same id 300. The delete made as user 42 must not reach that
  // group or its one member.
  signIn("43");
  EXPECT_TRUE(sqliteADO::queryGroupWith("300").has_value());
  EXPECT_EQ(sqliteADO::queryAllContactFromDBWith("300").size(), 1u);
  signIn("42");

  // A failed member delete keeps the group: both go in one transaction.
  ASSERT_TRUE(SqliteDataManager::sharedInstance()->execute(
      "CREATE TRIGGER refuseMemberDelete BEFORE DELETE ON contactGroupMemeberTable BEGIN SELECT RAISE(ABORT, 'no'); END",
      {}));
  // The trigger aborts the delete of the member rows, so the whole call reports false and the
  // group row is still there afterwards, with its member.
  EXPECT_FALSE(sqliteADO::deleteGroupWith("301"));
  EXPECT_TRUE(sqliteADO::queryGroupWith("301").has_value());
  EXPECT_EQ(sqliteADO::queryAllContactFromDBWith("301").size(), 1u);
  // The trigger has to go before the next step, because clearing the members of 301 deletes from
  // the same table and would be aborted too.
  ASSERT_TRUE(SqliteDataManager::sharedInstance()->execute("DROP TRIGGER refuseMemberDelete", {}));

  // Clears the members by group id, given as a number. The group row has its own call two lines
  // below.
  ASSERT_TRUE(sqliteADO::clearContactTableWithGroupId(301));
  EXPECT_TRUE(sqliteADO::queryAllContactFromDBWith("301").empty());
  ASSERT_TRUE(sqliteADO::clearGroupTableWithGroupId(301));
  // A group without any members is saved just before the contact table is cleared, and the check
  // then asks for a fetch again.
  ASSERT_TRUE(sqliteADO::saveGroupToDB(group("302", "c")));
  ASSERT_TRUE(sqliteADO::clearContactTable());
  EXPECT_TRUE(sqliteADO::isNeedQueryContactsAndGroupData());
}

// --- Friends ---------------------------------------------------------------------------

TEST_F(ContactStoreTest, AFriendsQuoteIsStoredAsTheMarkerAndReadBackAsAQuote) {
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("1062_7", "D'Arcy")));
  // The two adjacent literals join to D\singlequoteArcy. The quote is replaced by the marker text
  // in the table, and the readers below turn it back into a quote.
  EXPECT_EQ(rawText("SELECT friendName FROM friendTable"), "D\\singlequote" "Arcy");
  // The friend was saved without a first letter, and the missing value is written as the text
  // "(null)".
  EXPECT_EQ(rawText("SELECT firstChar FROM friendTable"), "(null)");
  EXPECT_EQ(sqliteADO::querySomeoneFriendInfoFromFriendTable("1062_7").m_strNickName, "D'Arcy");
  EXPECT_EQ(sqliteADO::queryFriendNameWithFriendId("1062_7", "42"), "D'Arcy");
  EXPECT_TRUE(sqliteADO::isExistFriendInfoWithFriendId("1062_7"));
  EXPECT_TRUE(SqliteDataManager::sharedInstance()->friendExist("1062_7"));
  // The search text is matched as given: a quote does not find the marker.
  EXPECT_TRUE(sqliteADO::queryFriendWithNameOrFriendPhone("D'A", "42").empty());
  // "Arcy" holds no quote and stands after the marker in the stored name, so it matches there as
  // plain text.
  EXPECT_EQ(sqliteADO::queryFriendWithNameOrFriendPhone("Arcy", "42").size(), 1u);

  // The update keeps the friend id and replaces the other values. The new name holds a quote too,
  // so this path needs the same marker conversion as a save.
  ADT_JoinedFriendInfo changed = buddy("1062_7", "Dan'l", "2");
  changed.m_strFirstChar = "D";
  ASSERT_TRUE(SqliteDataManager::sharedInstance()->updateFriendInfo(changed));
  ADT_JoinedFriendInfo back = sqliteADO::querySomeoneFriendInfoFromFriendTable("1062_7");
  EXPECT_EQ(back.m_strNickName, "Dan'l");
  EXPECT_EQ(back.usertype, "2");
  EXPECT_EQ(back.m_strFirstChar, "D");
}

TEST_F(ContactStoreTest, AMissingFriendGivesARecordWithNothingSet) {
  ADT_JoinedFriendInfo none = sqliteADO::querySomeoneFriendInfoFromFriendTable("1062_404");
  // A missing friend is not reported as an absent value: the caller gets a default record. Whoever
  // must tell the two apart can use the existence check on the next line.
  EXPECT_EQ(none, ADT_JoinedFriendInfo());
  EXPECT_FALSE(sqliteADO::isExistFriendInfoWithFriendId("1062_404"));
  EXPECT_EQ(sqliteADO::queryFriendHeadImageUrl("1062_404", "42"), std::nullopt);
  // A name needs both a friend id and a user id; leaving out the first or passing an empty second
  // gives no value.
  EXPECT_EQ(sqliteADO::queryFriendNameWithFriendId(std::nullopt, "42"), std::nullopt);
  EXPECT_EQ(sqliteADO::queryFriendNameWithFriendId("1062_7", ""), std::nullopt);
}

TEST_F(ContactStoreTest, FriendNamesPreferFriendsOverSchoolContacts) {
  // With only a record of type "2" for this id, that record supplies the name. As soon as the id
  // is also saved with type "1", the name of the type "1" record is returned.
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("1062_7", "学校联系人", "2")));
  EXPECT_EQ(sqliteADO::queryFriendNameWithFriendId("1062_7", "42"), "学校联系人");
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("1062_7", "好友", "1")));
  EXPECT_EQ(sqliteADO::queryFriendNameWithFriendId("1062_7", "42"), "好友");
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("1062_8", "last")));
  // Without a friend id, absent or empty, the result is the picture of the friend saved last, here
  // 1062_8. A given id selects that friend's own picture.
  EXPECT_EQ(sqliteADO::queryFriendHeadImageUrl(std::nullopt, std::nullopt), "http://img/1062_8");
  EXPECT_EQ(sqliteADO::queryFriendHeadImageUrl("", "42"), "http://img/1062_8");
  EXPECT_EQ(sqliteADO::queryFriendHeadImageUrl("1062_7", "42"), "http://img/1062_7");
  // Removing type "2" and then 1062_8 leaves a single friend, the type "1" record of 1062_7, hence
  // the size of 1 below.
  ASSERT_TRUE(sqliteADO::deleteMyFriendInfoWithUseType("2"));
  ASSERT_TRUE(sqliteADO::deleteFriendInfoWithFriendId("1062_8"));
  EXPECT_EQ(sqliteADO::queryFriendInfoFromFriendTable().size(), 1u);
  ASSERT_TRUE(sqliteADO::deleteFriendTable());
  EXPECT_TRUE(sqliteADO::queryFriendInfoFromFriendTable().empty());
}

TEST_F(ContactStoreTest, ASearchGroupsFriendsByPinyinLetterWithTheHashGroupLast) {
  // The names mix Chinese, Latin in both cases, a leading digit, a symbol and an empty name. Each
  // id is built from its name, so the ids differ from one another.
  for (const char* name : {"张三", "alice", "1号家长", "Bob", "李四", "长城", "Zoe", "", "☺ smile", "安安"}) {
    ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy(std::string("1062_") + name, name)));
  }
  // No search text means no filter: all friends of user 42 come back, already split into groups.
  std::vector<std::vector<ADT_JoinedFriendInfo>> groups = sqliteADO::queryFriendWithNameOrFriendPhone(std::nullopt, "42");
  std::vector<std::string> letters;
  std::vector<std::string> names;
  for (const auto& g : groups) {
    // The friends were saved without a first letter, so the letter read here was worked out by the
    // search and set on each record. Reading front() relies on the search returning no empty
    // group.
    letters.push_back(*g.front().m_strFirstChar);
    std::string joined;
    for (std::size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i].m_strFirstChar, g.front().m_strFirstChar);
      joined += (i ? "," : "") + *g[i].m_strNickName;
    }
    names.push_back(joined);
  }
  // Latin names go by their capital letter and Chinese names by pinyin: 安安 joins alice under A,
  // and 长城 lands under Z because 长 is read as zhang. The digit, the symbol and the empty name
  // share "#", which comes last although it sorts before the letters in ASCII.
  EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "L", "Z", "#"}));
  // Within a group the store's order: ascending by the stored name.
  EXPECT_EQ(names, (std::vector<std::string>{"alice,安安", "Bob", "李四", "Zoe,张三,长城", ",1号家长,☺ smile"}));
  // The sizes count groups, not friends. All ten phone numbers start with 139, so the same five
  // groups come back, while "张" leaves just the Z group.
  EXPECT_EQ(sqliteADO::queryFriendWithNameOrFriendPhone("139", "42").size(), 5u);  // by phone
  EXPECT_EQ(sqliteADO::queryFriendWithNameOrFriendPhone("张", "42").size(), 1u);
  EXPECT_TRUE(sqliteADO::queryFriendWithNameOrFriendPhone("张", "43").empty());
}

// --- Classes -----------------------------------------------------------------------------

TEST_F(ContactStoreTest, ClassesAreFoundByNameSchoolOrLevelAndByTaskId) {
  // Managed class 1 and joined class 2 share the task id t1 on purpose, so that the name lookup
  // further down has to choose between the two tables.
  ASSERT_TRUE(sqliteADO::saveMyManageClassInfoToDB(schoolClass("1", "三(1)班", "t1")));
  ASSERT_TRUE(sqliteADO::saveMyJoinedClassInfoToDB(schoolClass("2", "四(2)班 'Owls'", "t1")));
  ASSERT_TRUE(sqliteADO::saveMyJoinedClassInfoToDB(schoolClass("3", "五(3)班", "t3")));
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(schoolClass("1", "三(1)班", "t1")));
  // In the table of all classes, class 2 has the task id t2, although the joined table holds it
  // with t1. The lookups for t2 below can therefore only be answered from this table.
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(schoolClass("2", "四(2)班 'Owls'", "t2")));

  // Without text and without a user id the search still returns the one managed class.
  EXPECT_EQ(sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, std::nullopt).size(), 1u);
  std::vector<MyClassListDTO> joined = sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("'Owls'", "42");
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].classNameStr, "四(2)班 'Owls'");
  // The class tab opens a found class's chat by its group id: the search reads it.
  EXPECT_EQ(joined[0].taskid, "t1");
  // Both joined classes have the same level and school, so each search gives 2. "第一" is only the
  // start of the school name, which shows that part of a field is enough.
  EXPECT_EQ(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("三年级", "42").size(), 2u);
  EXPECT_EQ(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("第一", "42").size(), 2u);
  EXPECT_TRUE(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel("六年级", "42").empty());
  // The text is matched as typed: a pattern character or a quote finds only itself.
  ASSERT_TRUE(sqliteADO::saveMyJoinedClassInfoToDB(schoolClass("4", "100%_班", "t4")));
  // A search text and the number of joined classes expected to hold it literally.
  struct Case {
    const char* text;
    std::size_t found;
  };
  // As patterns, "%" and "_" would match all three joined classes; taken literally they occur only
  // in "100%_班". "0%_" is found there as a run of characters, and "(2)" only in class 2.
  for (const Case& c : {Case{"%", 1}, Case{"_", 1}, Case{"0%_", 1}, Case{"\\", 0}, Case{"' OR '1'='1", 0},
                        Case{"(2)", 1}}) {
    EXPECT_EQ(sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(c.text, "42").size(), c.found) << c.text;
  }

  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid("t1"), "三(1)班");  // a managed class wins
  // No managed class has the task id t3, so the name comes from the joined classes. An empty or
  // unknown task id gives no value.
  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid("t3"), "五(3)班");
  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid(""), std::nullopt);
  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid("t9"), std::nullopt);

  EXPECT_EQ(sqliteADO::queryUserAllClassListWithUserId("42").size(), 2u);
  EXPECT_TRUE(sqliteADO::queryUserAllClassListWithUserId(std::nullopt).empty());
  std::optional<MyClassListDTO> byTask = sqliteADO::queryUserAllClassListWithTaskId("t2");
  ASSERT_TRUE(byTask.has_value());
  EXPECT_EQ(byTask->taskid, "t2");
  EXPECT_EQ(byTask->classroomIdStr, "2");
  EXPECT_EQ(sqliteADO::queryUserAllClassListWithTaskId("t9"), std::nullopt);
  // This variant returns the classroom id alone, and answers a missing user id with the empty text
  // rather than with no value.
  EXPECT_EQ(sqliteADO::queryUserAllClassWithTaskId("t2", "42"), "2");
  EXPECT_EQ(sqliteADO::queryUserAllClassWithTaskId("t2", std::nullopt), "");
  EXPECT_EQ(sqliteADO::queryUserSomeoneClassroomWithUserId("42", "1")->classNameStr, "三(1)班");
  // An unknown classroom gives a record with nothing set, whereas an empty user id gives no record
  // at all, so callers have to check both.
  EXPECT_FALSE(sqliteADO::queryUserSomeoneClassroomWithUserId("42", "9")->classNameStr.has_value());
  EXPECT_EQ(sqliteADO::queryUserSomeoneClassroomWithUserId("", "1"), std::nullopt);

  ASSERT_TRUE(sqliteADO::deleteMymanageClassTable());
  ASSERT_TRUE(sqliteADO::deleteMyjoinedClassTable());
  ASSERT_TRUE(sqliteADO::deleteUserAllClassTable());
  EXPECT_TRUE(sqliteADO::queryUserAllClassListWithUserId("42").empty());
  // The task id t1 was known to both the managed and the joined table, so no name may be left only
  // once both are cleared.
  EXPECT_EQ(sqliteADO::queryClassNameWithTaskid("t1"), std::nullopt);
}

// --- Class members ------------------------------------------------------------------------

TEST_F(ContactStoreTest, ASecondSaveOfAClassMemberUpdatesOnlyAvatarAndNickname) {
  AddFriendListDTO member;
  member.friendImage = "a.jpg";
  member.friendName = "王老师";
  member.ruf_auditStatus = "1";
  member.friendUserId = "501";
  member.friendRole = "1";
  member.classroomID = "11";
  member.index = "m1";
  ASSERT_TRUE(sqliteADO::saveClassMembers(member));
  // The second save keeps the index and user id but changes four fields. Only the avatar and the
  // nickname may take effect; the audit status and classroom of the first save stay.
  member.friendImage = "b.jpg";
  member.friendName = "王老师'";
  member.ruf_auditStatus = "0";
  member.classroomID = "12";
  ASSERT_TRUE(sqliteADO::saveClassMembers(member));

  std::vector<AddFriendListDTO> found = sqliteADO::getMemberInfoWith("1062_501");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].friendImage, "b.jpg");
  EXPECT_EQ(found[0].friendName, "王老师'");
  EXPECT_EQ(found[0].ruf_auditStatus, "1");
  EXPECT_EQ(rawText("SELECT classroomID FROM classMembersTable"), "11");
  // The stored column joins 1062 and the user id 501 without an underscore, unlike the id form
  // used for the lookup above.
  EXPECT_EQ(rawText("SELECT areaCodeAndUserID FROM classMembersTable"), "1062501");
  EXPECT_EQ(sqliteADO::getAvatarByClassMemberId("501"), "b.jpg");
  EXPECT_EQ(sqliteADO::getNickNameByClassMemberId("501"), "王老师'");
  EXPECT_EQ(sqliteADO::getNickNameByClassMemberId("502"), std::nullopt);
  // The user id is taken from the text after the last underscore, so "x_y_501" and "1062_501" find
  // the same member, as does a plain "501".
  EXPECT_EQ(sqliteADO::getMemberInfoWith("x_y_501").size(), 1u);
  EXPECT_TRUE(sqliteADO::getMemberInfoWith("502").empty());
}

// --- Composer recipients -------------------------------------------------------------------

TEST_F(ContactStoreTest, AFriendSearchTakesPatternsLiterallyAndReadsOnlyTheSignedInUsersRows) {
  // Ids without "_": the phone numbers the fixture makes from them hold no pattern
  // character.
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("11", "100%_好")));
  ASSERT_TRUE(sqliteADO::saveFriendInfoToDB(buddy("12", "张三")));
  struct Case {
    const char* text;
    std::size_t found;
  };
  // Only "100%_好" contains the pattern characters, so each of them finds one friend. The empty
  // text does not filter and finds both.
  for (const Case& c : {Case{"%", 1}, Case{"_", 1}, Case{"0%_", 1}, Case{"\\", 0}, Case{"' OR '1'='1", 0},
                        Case{"", 2}}) {
    // The search returns friends grouped by letter, and these two fall into different groups, so
    // the sizes are added up to count friends.
    std::size_t found = 0;
    for (const auto& group : sqliteADO::queryFriendWithNameOrFriendPhone(c.text, "42")) found += group.size();
    EXPECT_EQ(found, c.found) << c.text;
  }
}

TEST_F(ContactStoreTest, ReplacingAClassesMembersDropsThoseWhoLeftAndKeepsOtherClasses) {
  // Builds a member of one class; the name is derived from the user id, so that 501 becomes
  // "人501".
  const auto member = [](const char* id, const char* userId, const char* room) {
    AddFriendListDTO m;
    m.index = id;
    m.friendUserId = userId;
    m.friendName = std::string("人") + userId;
    m.classroomID = room;
    return m;
  };
  ASSERT_TRUE(sqliteADO::replaceClassMembers("1", {member("a", "501", "1"), member("b", "502", "1")}));
  ASSERT_TRUE(sqliteADO::replaceClassMembers("2", {member("c", "503", "2")}));
  // The new list for class 1 lacks 502, so that member has to disappear. Class 2 is not named in
  // the call and keeps 503.
  ASSERT_TRUE(sqliteADO::replaceClassMembers("1", {member("a", "501", "1")}));
  EXPECT_EQ(sqliteADO::getMemberInfoWith("501").size(), 1u);
  EXPECT_TRUE(sqliteADO::getMemberInfoWith("502").empty());
  EXPECT_EQ(sqliteADO::getMemberInfoWith("503").size(), 1u);
  // An empty list is a valid replacement: it succeeds and leaves the class without members.
  ASSERT_TRUE(sqliteADO::replaceClassMembers("1", {}));
  EXPECT_TRUE(sqliteADO::getMemberInfoWith("501").empty());
  EXPECT_EQ(sqliteADO::getMemberInfoWith("503").size(), 1u);
}

TEST_F(ContactStoreTest, TheComposerRowOfASendTypeIsTheLastOneSaved) {
  // A send type that was never saved gives a record with nothing set, not an error.
  EXPECT_FALSE(sqliteADO::queryHomeAndSchoolSendInfo("ZY").sendType.has_value());
  HomeAndSchoolSendInfoDTO info;
  info.userIds = "1,2";
  info.userNames = "王老师,李老师";
  info.sendType = "ZY";
  ASSERT_TRUE(sqliteADO::saveHomeAndSchoolSendInfo(info));
  // Only the user ids change before the second save. The query must return this newer record and
  // not the first one.
  info.userIds = "3";
  ASSERT_TRUE(sqliteADO::saveHomeAndSchoolSendInfo(info));
  HomeAndSchoolSendInfoDTO back = sqliteADO::queryHomeAndSchoolSendInfo("ZY");
  EXPECT_EQ(back.userIds, "3");
  EXPECT_EQ(back.userNames, "王老师,李老师");
  // A field left unset in a saved record reads back as the text "(null)". That differs from a send
  // type without a row, whose fields hold no value at all.
  EXPECT_EQ(back.subjectiveId, "(null)");
  EXPECT_FALSE(sqliteADO::queryHomeAndSchoolSendInfo("TZ").userIds.has_value());
  ASSERT_TRUE(sqliteADO::deleteHomeAndSchoolSendInfoTable("ZY"));
  // Two saves were made for this send type, and after the delete neither of them may show up.
  EXPECT_FALSE(sqliteADO::queryHomeAndSchoolSendInfo("ZY").userIds.has_value());
}

TEST_F(ContactStoreTest, ComposerNamesHoldingQuotesRoundTripAndMatchNothingElse) {
  HomeAndSchoolSendInfoDTO info;
  info.userNames = "O'Brien老师,\"一班\"";
  // Put into the statement as text, this value would close it and start another. Bound as a value
  // it is stored and read back unchanged.
  info.classroomNames = "'); DROP TABLE homeAndSchoolSendInfoTable; --";
  info.subjectiveName = "语文'";
  info.sendType = "TZ";
  ASSERT_TRUE(sqliteADO::saveHomeAndSchoolSendInfo(info));
  HomeAndSchoolSendInfoDTO back = sqliteADO::queryHomeAndSchoolSendInfo("TZ");
  EXPECT_EQ(back.userNames, info.userNames);
  EXPECT_EQ(back.classroomNames, info.classroomNames);
  EXPECT_EQ(back.subjectiveName, "语文'");
  // A send type holding a quote is a value, not part of the statement.
  EXPECT_FALSE(sqliteADO::queryHomeAndSchoolSendInfo("TZ' OR '1'='1").userNames.has_value());
  // The delete succeeds but matches no row, since no send type equals this text. The TZ row read
  // afterwards must still be there.
  ASSERT_TRUE(sqliteADO::deleteHomeAndSchoolSendInfoTable("ZY' OR '1'='1"));
  EXPECT_EQ(sqliteADO::queryHomeAndSchoolSendInfo("TZ").userNames, info.userNames);
}

}  // namespace
}  // namespace hl
