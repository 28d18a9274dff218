// The temporary chat groups' records and rules without a server: group ids and chat
// ids, the member list text, the answer readers with missing, null and odd values,
// the owner rule and the notice text.
#include <gtest/gtest.h>

#include "chat/IMServerManager.h"
#include "classes/GroupInfo.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

// Runs each test as user "1001". The id lives in the standard user defaults, which outlast a test,
// so the earlier value is saved before and put back after.
class GroupRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID");
    kit::UserDefaults::standard().setString("KEY_REMOTEID", "1001");
  }
  void TearDown() override {
    // A key that was absent before is removed again instead of being left as an empty text, so
    // later tests find the same state.
    if (m_previous) {
      kit::UserDefaults::standard().setString("KEY_REMOTEID", *m_previous);
    } else {
      kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
    }
  }
  std::optional<std::string> m_previous;
};

// Checks both directions from one table: each chat id must give the listed platform id, and each
// valid platform id must rebuild the same chat id.
TEST_F(GroupRecordsTest, GroupIdsAndChatIdsGoBothWays) {
  struct Case {
    const char* chatId;
    std::optional<std::string> platformId;
  };
  const Case cases[] = {
      {"1062123", "123"},         // three digits
      {"10621062", "1062"},       // the prefix again after it
      {"1062251062", "251062"},   // "1062" later on is part of the id
      {"9991062", std::nullopt},  // "1062" not at the start
      {"1062", std::nullopt},     // nothing after it
      {"1062ab", std::nullopt},   // not digits
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chatId);
    EXPECT_EQ(groups::platformIdOf(c.chatId), c.platformId);
    // Only valid rows can go back; the refused ones have no platform id to start from.
    if (c.platformId) {
      EXPECT_EQ(groups::chatIdOf(*c.platformId), c.chatId);
    }
  }
  // Four characters of prefix and three digits.
  EXPECT_EQ(groups::chatIdOf("123").size(), 7u);

  // Ids in answers: digits as text or a whole number; anything else names no group.
  EXPECT_EQ(groups::groupIdOf(kit::Json("25")), "25");
  EXPECT_EQ(groups::groupIdOf(kit::Json(25)), "25");
  // Each value fails in its own way: a letter, no digits, a sign, a fraction, null, a list and a
  // path-like text. The dump names the failing one.
  for (const kit::Json& bad : {kit::Json("2a"), kit::Json(""), kit::Json(-3), kit::Json(2.5), kit::Json(nullptr),
                               kit::Json::array(), kit::Json("../1")}) {
    EXPECT_EQ(groups::groupIdOf(bad), std::nullopt) << bad.dump();
  }
  auto listed = groups::listedGroups(kit::Json::parse(
      R"([{"groupId":"25","groupName":"家长群"},{"groupId":"x1","groupName":"坏"},{"groupId":7},"odd",
          {"groupName":"无号"}])"));
  // Two of the five entries survive. "x1" is not all digits, "odd" is not an object and the last
  // has no id; each is skipped without spoiling the rest.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].m_strGroupId, "106225");
  EXPECT_EQ(listed[0].m_strGroupName, "家长群");
  EXPECT_TRUE(listed[0].isSelfCreateGroup);
  // The numeric id 7 becomes text before the prefix is added. Its missing name gives an empty one
  // and does not drop the group.
  EXPECT_EQ(listed[1].m_strGroupId, "10627");
  EXPECT_EQ(listed[1].m_strGroupName, "");
}

// The commands differ in how they spell the group id key, so each check also makes sure the other
// spelling is absent.
TEST_F(GroupRecordsTest, CommandsCarryTheirOwnKeysWithGroupidAndGroupIdApart) {
  EXPECT_EQ(groups::getTempGroupDetail("5").value("groupid", ""), "5");
  EXPECT_FALSE(groups::getTempGroupDetail("5").contains("groupId"));
  EXPECT_EQ(groups::addOrDeleteTempGroupMembers("5", "[]").value("groupId", ""), "5");
  EXPECT_FALSE(groups::addOrDeleteTempGroupMembers("5", "[]").contains("groupid"));
  auto members = groups::getClassMembers("9");
  EXPECT_EQ(members.value("classroomId", ""), "9");
  // The fallback "x" tells a missing key from an empty one: only a key that is present with ""
  // passes.
  EXPECT_EQ(members.value("groupId", "x"), "");
  for (const auto& form : {groups::findGroupList(), groups::getClassOrgs(), groups::exitTempGroup("1")}) {
    EXPECT_EQ(form.value("origin", ""), "l76s73w82");
    EXPECT_TRUE(form.contains("extend"));
  }

  // The member list: indented JSON of userid/username, read back the same.
  const std::string text =
      groups::memberListText(std::vector<std::pair<std::string, std::string>>{{"1002", "李明家长"}, {"1003", "a\"b"}});
  // A line break shows that the text is indented and not on one line.
  EXPECT_NE(text.find('\n'), std::string::npos);
  // Compared as parsed values, so the width of the indent does not matter. The quote inside the
  // second name shows that names are escaped.
  EXPECT_EQ(kit::Json::parse(text), kit::Json::parse(R"([{"userid":"1002","username":"李明家长"},
                                                          {"userid":"1003","username":"a\"b"}])"));
  // No members must still give an array, not null or an empty text.
  EXPECT_EQ(kit::Json::parse(groups::memberListText(GroupMemberList{})), kit::Json::array());
  // A name that is not UTF-8 does not throw.
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The byte 0xff never occurs in UTF-8, and a strict JSON writer would throw on it.
  EXPECT_NO_THROW(groups::memberListText(Pairs{{"1", std::string("\xff\xfe", 2)}}));
}

// Reads one answer with mixed value types, then looks at the same group as three different users.
TEST_F(GroupRecordsTest, TheDetailAnswerGivesTheGroupAndTheOwnerRule) {
  auto answer = kit::Json::parse(R"({"result":1,"groupname":"三班家长","groupDesc":null,
      "data":[{"userid":1001,"username":"王老师","userimg":"http://a/1.png","userrole":"1"},
              {"userid":"1002","username":"李明家长","userrole":0},
              {"userid":null},"odd"]})");
  GroupInfo group = groups::groupFromDetail(answer, "12");
  EXPECT_EQ(group.groupId, "12");
  EXPECT_EQ(group.groupName, "三班家长");
  // A null description is read as empty text.
  EXPECT_EQ(group.groupDesc, "");
  // All four entries count, including the one with a null id and the one that is only a text, so
  // memNum agrees with the size of the list.
  EXPECT_EQ(group.memNum, 4);
  ASSERT_TRUE(group.memArr);
  ASSERT_EQ(group.memArr->size(), 4u);
  EXPECT_EQ((*group.memArr)[0].m_strId, "1001");  // a number, compared as text
  // The role came as the text "1" and is read as a number, which isOwner needs for its comparison.
  EXPECT_EQ((*group.memArr)[0].m_strRole, 1);
  EXPECT_EQ((*group.memArr)[0].m_headerStr, "http://a/1.png");
  EXPECT_EQ((*group.memArr)[1].m_strRole, 0);
  EXPECT_TRUE(groups::isOwner(group));

  // User 1002 is a member with role 0, so he has an entry but is no owner. User 4040 below has no
  // entry at all, and isOwner must cope with the null pointer.
  kit::UserDefaults::standard().setString("KEY_REMOTEID", "1002");
  EXPECT_FALSE(groups::isOwner(group));
  ASSERT_NE(groups::ownEntry(group), nullptr);
  kit::UserDefaults::standard().setString("KEY_REMOTEID", "4040");
  EXPECT_EQ(groups::ownEntry(group), nullptr);
  EXPECT_FALSE(groups::isOwner(group));

  // No members: no list, count 0.
  GroupInfo empty = groups::groupFromDetail(kit::Json::parse(R"({"result":1,"data":[]})"), "3");
  EXPECT_FALSE(empty.memArr);
  EXPECT_EQ(empty.memNum, 0);
  EXPECT_FALSE(groups::isOwner(empty));
}

// Follows the member picker: first the list of classes, then the members of one class matched
// against the group being edited.
TEST_F(GroupRecordsTest, PickerAnswersKeepTheirClassLeaveTheUserOutAndMarkMembers) {
  auto classes = groups::parseClassData(kit::Json::parse(
      R"({"result":1,"groupList":[{"group_id":"1","group_name":"一年级一班"},{"group_id":2,"group_name":"二班"}]})"));
  ASSERT_EQ(classes.size(), 2u);
  // The id came as the number 2 and is kept as text, the form in which class ids are compared
  // later.
  EXPECT_EQ(classes[1].m_strClassId, "2");
  EXPECT_TRUE(classes[1].m_arrMember.empty());
  EXPECT_FALSE(classes[1].isCircleSelect || classes[1].isDropDownSelect);
  // An answer without the list gives no classes and no error.
  EXPECT_TRUE(groups::parseClassData(kit::Json::parse(R"({"result":1})")).empty());

  const auto answer = kit::Json::parse(R"({"result":1,"classroomId":"1","data":[
      {"userId":1001,"nickName":"王老师","userRole":"1"},
      {"userId":1002,"nickName":"李明家长","userRole":3,"isGroupMember":"0","userAvatar":"u"},
      {"userId":"1005","nickName":"赵老师","userRole":"1"}]})");
  // The group already has 1005, who is also in the answer, while 1002 is new. One call thus covers
  // both values of isExistInGroup.
  GroupMemberList existing(1);
  existing[0].m_strId = "1005";
  auto members = groups::parseWithClass("1", answer, "1001", &existing, true);
  ASSERT_TRUE(members);
  // Three people in the answer less user 1001, whose id came as a number and is still recognised.
  ASSERT_EQ(members->size(), 2u);  // the user left out
  EXPECT_EQ((*members)[0].m_strId, "1002");
  EXPECT_EQ((*members)[0].m_strRole, 3);
  EXPECT_EQ((*members)[0].m_headerStr, "u");
  // The last argument, true, is taken over by the members, as when a whole class is ticked before
  // its members are loaded.
  EXPECT_TRUE((*members)[0].isSelected);
  EXPECT_FALSE((*members)[0].isExistInGroup);
  EXPECT_TRUE((*members)[1].isExistInGroup);

  // Another class, no class, no members: nothing.
  EXPECT_FALSE(groups::parseWithClass("2", answer, "1001", nullptr, false));
  // Erasing the key from a copy leaves all else valid, so only the missing class can cause the
  // refusal.
  auto noClass = answer;
  noClass.erase("classroomId");
  EXPECT_FALSE(groups::parseWithClass("1", noClass, "1001", nullptr, false));
  auto numeric = answer;
  // The class id 1 as a number must match "1" as text.
  numeric["classroomId"] = 1;
  EXPECT_TRUE(groups::parseWithClass("1", numeric, "1001", nullptr, false));
  // The class matches here, so it is the empty list that gives nothing.
  EXPECT_FALSE(groups::parseWithClass("1", kit::Json::parse(R"({"result":1,"classroomId":"1","data":[]})"), "", nullptr,
                                     false));
}

// Covers the small answer readers, the created group and the two ways a notice is refused.
TEST_F(GroupRecordsTest, AnswersAndNoticeTexts) {
  EXPECT_EQ(groups::noticeText("A"), "我创建了新的群组:A");
  EXPECT_TRUE(groups::succeeded(kit::Json::parse(R"({"result":"1"})")));
  // Only "result" decides; a "ret" of 0 beside it does not turn a failure into a success.
  EXPECT_FALSE(groups::succeeded(kit::Json::parse(R"({"result":0,"ret":0})")));
  // A bare text is no answer object and must be refused without throwing.
  EXPECT_FALSE(groups::succeeded(kit::Json("1")));
  EXPECT_EQ(groups::msgOrDesc(kit::Json::parse(R"({"desc":"不行"})"), "x"), "不行");
  EXPECT_EQ(groups::msgOrDesc(kit::Json::parse(R"({"msg":"好","desc":"不行"})"), "x"), "好");
  // A null msg counts as missing, and with no desc either the fallback is used.
  EXPECT_EQ(groups::msgOrDesc(kit::Json::parse(R"({"msg":null})"), "x"), "x");
  EXPECT_EQ(groups::textOf(kit::Json::parse(R"({"msg":12})"), "msg"), "12");

  auto made = groups::createdGroup(kit::Json::parse(R"({"result":1,"groupid":31,"groupname":"新群"})"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->first, "31");
  EXPECT_EQ(made->second, "新群");
  // Success alone is not enough: "3/1" is not all digits, so no group is returned.
  EXPECT_FALSE(groups::createdGroup(kit::Json::parse(R"({"result":1,"groupid":"3/1"})")));
  // Not logged in to the messaging service: the notice is not taken.
  EXPECT_FALSE(groups::sendMessageToNotifyOtherMemberWith("A", "31"));
  // Refused for its empty id, before the login matters.
  EXPECT_FALSE(groups::sendMessageToNotifyOtherMemberWith("A", ""));
}

// Logs the bridge in, opens one chat and sends a notice to another group, then checks that the
// open chat is still the current one.
TEST_F(GroupRecordsTest, TheNoticeLeavesTheOpenConversationCurrent) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // The bridge is a shared instance, so anything left by an earlier test is cleared first.
  bridge.reset();
  bridge.didConnect(0);  // as the service answers a login
  ASSERT_TRUE(bridge.isLogined());
  bridge.createCoversation("1062_8", 0);
  const auto open = bridge.conversation();
  ASSERT_TRUE(open);
  // The queue is shared as well, so the test compares with the count before sending and expects
  // exactly one more.
  const std::size_t publishes = im::QuvImKitInstance().pendingPublishes();
  EXPECT_TRUE(groups::sendMessageToNotifyOtherMemberWith("三班", "31"));
  EXPECT_EQ(im::QuvImKitInstance().pendingPublishes(), publishes + 1);
  // The user's next text still goes to the chat he has open.
  EXPECT_EQ(bridge.conversation(), open);
  // The id is checked besides the pointer, as the same object could have been redirected to the
  // notice's group.
  EXPECT_EQ(bridge.conversation()->conversationId, "1062_8");
  // Ends the login, since the test of the notice texts expects a bridge that is not logged in,
  // whatever the order of the tests.
  bridge.reset();
}

}  // namespace
}  // namespace hl
