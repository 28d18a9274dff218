// The chat records field by field: every default of a new record, and every field
// that has a column through the message, group and member tables and back.
#include <gtest/gtest.h>

#include "chat/ADTChatMessage.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Fields are grouped by the kind of default they have, and the group sizes are added up at the
// end. A new field needs a check in its group and a new term in that sum.
TEST(ChatRecordFields, ANewMessageHasTheDefaultOfEachOfItsThirtyOneFields) {
  const ADTChatMessage m;
  // Unset ("none"): the ids, the other party, the group id, the picture and the three
  // texts only copies keep.
  EXPECT_EQ(m.m_idInDB, std::nullopt);
  // These ids are optional, so unset differs from an empty text; a default of "" would fail here.
  EXPECT_EQ(m.m_chatId, std::nullopt);
  EXPECT_EQ(m.m_oppositeChaterId, std::nullopt);
  EXPECT_EQ(m.m_groupId, std::nullopt);
  EXPECT_EQ(m.m_image, nullptr);
  EXPECT_EQ(m.m_msgid, std::nullopt);
  EXPECT_EQ(m.m_strTimestamp, std::nullopt);
  EXPECT_EQ(m.locationInfoStr, std::nullopt);
  // Empty texts.
  for (const std::string* text :
       {&m.m_strOppositeSideName, &m.m_strMessageBody, &m.m_strSmallPicUrl, &m.m_strShiftedMsg, &m.m_strTime,
        &m.m_strMediaPath, &m.m_strBelongToDuration, &m.m_strMsgId, &m.m_strGroupName, &m.m_strGroupCount,
        &m.unreadCount, &m.m_strGroupAvatar, &m.m_strCellTimeStamp}) {
    // The loop goes through pointers, so the texts are compared in place; a failure shows the
    // value but not which field it came from.
    EXPECT_EQ(*text, "");
  }
  // Zeros and NO.
  for (std::int32_t number : {m.m_isFromSelf, m.m_messageStatus, m.m_contentType, m.m_chatType, m.m_duration,
                              m.m_timeLabState}) {
    EXPECT_EQ(number, 0);
  }
  EXPECT_EQ(m.m_childId, 0);
  EXPECT_FALSE(m.m_bIsOfflineMsg);
  EXPECT_FALSE(m.m_bIsHistoryMsg);
  EXPECT_FALSE(m.m_isSelfCreateGroup);
  // 8 unset + 13 texts + 6 numbers + the child id + 3 flags.
  static_assert(8 + 13 + 6 + 1 + 3 == 31);
}

// Covers the two record types that go with a group chat: the group is checked field by field, the
// member as one whole value.
TEST(ChatRecordFields, ANewGroupAndANewMemberAreEmpty) {
  const ADTIMGroup g;
  EXPECT_FALSE(g.m_isSearchTeacher);
  EXPECT_FALSE(g.isSelfCreateGroup);
  EXPECT_TRUE(g.m_arrMember.empty());
  // The only text of the group that starts unset instead of empty, which is why it stands outside
  // the loop below.
  EXPECT_EQ(g.m_strGroupPicture, std::nullopt);
  for (const std::string* text :
       {&g.m_strGroupId, &g.m_strGroupName, &g.m_strState, &g.m_strCreaterId, &g.m_strCreaterName,
        &g.m_strCreaterType, &g.m_strTotalCourses, &g.m_strClassDesc, &g.m_strCreaterTime, &g.m_strCount,
        &g.m_strChildAge, &g.m_strChildGrade, &g.m_strChildId, &g.m_strChildSex, &g.m_strChildName,
        &g.m_strSchoolName, &g.m_strClassPicture, &g.m_strChildPicture}) {
    EXPECT_EQ(*text, "");
  }
  // The terms are the two flags, the member list, the group picture and the eighteen texts of the
  // loop. They are written by hand, so a new field means changing them too.
  static_assert(2 + 1 + 1 + 18 == 22);

  const ADTIMContacter c;
  // The values are positional, with flags in the first and tenth places and a number last, so
  // adding or moving a member field means changing this list as well.
  EXPECT_EQ(c, (ADTIMContacter{false, "", "", "", "", "", "", "", "", false, "", "", 0}));  // 13 fields
}

// Gives each table test the store of the base fixture with a user signed in. The base set-up has
// to come first, because the sign-in builds on it.
class ChatRecordTablesTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    signIn("42");
  }
};

// Gives the fields values that differ from their defaults where it can, stores the record once and
// reads it back, so a column that is missing or swapped shows up as a wrong value. Fields without
// a column, and the two the store works out itself, are set as well, to show that the given value
// does not come back.
TEST_F(ChatRecordTablesTest, EveryStoredMessageFieldComesBackFromItsColumn) {
  ADTChatMessage m;
  m.m_idInDB = "9001";
  m.m_strOppositeSideName = "王老师";
  m.m_chatId = "300";
  // The single quotes check that a body containing SQL's own text delimiter is stored unchanged.
  m.m_strMessageBody = "body 'q'";
  m.m_strSmallPicUrl = "http://s/small.jpg";
  m.m_strShiftedMsg = "shifted";  // no column
  m.m_isFromSelf = 1;
  m.m_messageStatus = 2;
  m.m_strTime = "2015-03-02 10:07:01";
  m.m_oppositeChaterId = "1062_8";
  m.m_contentType = 3;
  m.m_chatType = ADTChatMessage::kChatGroup;
  m.m_strMediaPath = "upload/p.jpg";
  m.m_duration = 7;
  m.m_timeLabState = 0;               // the store decides
  m.m_groupId = "300";
  m.m_strBelongToDuration = "stale";  // the store decides
  // This is 2^53 + 1, which a double cannot hold; a column read or written through floating point
  // would give 9007199254740992.
  m.m_childId = 9007199254740993;
  m.m_bIsOfflineMsg = true;
  m.m_strMsgId = "srv-1";
  m.m_strGroupName = "三年二班";
  m.m_strGroupCount = "40";
  m.m_bIsHistoryMsg = true;
  m.unreadCount = "3";
  m.m_strGroupAvatar = "http://a/g.png";
  m.m_strCellTimeStamp = "stamp";  // no column
  m.m_isSelfCreateGroup = true;
  m.m_msgid = "9001";  // no column
  // This text and the next have no column either; they get values here so that the unset results
  // below prove they were not stored.
  m.m_strTimestamp = "ts";
  m.locationInfoStr = "here";
  ASSERT_TRUE(sqliteADO::insertMessage(m));

  auto rows = sqliteADO::queryAllMessagesWithChatId("300");
  ASSERT_TRUE(rows.has_value());
  // Exactly one row has to exist before front() is used; the reference below stays valid only as
  // long as the rows do.
  ASSERT_EQ(rows->size(), 1u);
  const ADTChatMessage& back = rows->front();
  EXPECT_EQ(back.m_idInDB, "9001");
  EXPECT_EQ(back.m_strOppositeSideName, "王老师");
  EXPECT_EQ(back.m_chatId, "300");
  EXPECT_EQ(back.m_strMessageBody, "body 'q'");
  EXPECT_EQ(back.m_strSmallPicUrl, "http://s/small.jpg");
  EXPECT_EQ(back.m_isFromSelf, 1);
  EXPECT_EQ(back.m_messageStatus, 2);
  EXPECT_EQ(back.m_strTime, "2015-03-02 10:07:01");
  EXPECT_EQ(back.m_oppositeChaterId, "1062_8");
  EXPECT_EQ(back.m_contentType, 3);
  // Compared with the plain number, which also pins the stored value of the group chat type.
  EXPECT_EQ(back.m_chatType, 1);
  EXPECT_EQ(back.m_strMediaPath, "upload/p.jpg");
  EXPECT_EQ(back.m_duration, 7);
  EXPECT_EQ(back.m_timeLabState, 1);  // the first of its minute
  EXPECT_EQ(back.m_groupId, "300");
  // Worked out from the message time, not taken from the "stale" text given above: 10:07:01 gives
  // "10:8", with the minute not padded to two digits.
  EXPECT_EQ(back.m_strBelongToDuration, "2015-03-02 10:8");
  EXPECT_EQ(back.m_childId, 9007199254740993);
  EXPECT_TRUE(back.m_bIsOfflineMsg);
  EXPECT_EQ(back.m_strMsgId, "srv-1");
  EXPECT_EQ(back.m_strGroupName, "三年二班");
  EXPECT_EQ(back.m_strGroupCount, "40");
  EXPECT_TRUE(back.m_bIsHistoryMsg);
  EXPECT_EQ(back.unreadCount, "3");
  EXPECT_EQ(back.m_strGroupAvatar, "http://a/g.png");
  EXPECT_TRUE(back.m_isSelfCreateGroup);
  // Fields without a column come back as a new record has them.
  const ADTChatMessage fresh;
  // Compared with a fresh record instead of literals, so this check follows a changed default.
  EXPECT_EQ(back.m_strShiftedMsg, fresh.m_strShiftedMsg);
  EXPECT_EQ(back.m_strCellTimeStamp, fresh.m_strCellTimeStamp);
  EXPECT_EQ(back.m_image, nullptr);
  EXPECT_EQ(back.m_msgid, std::nullopt);
  EXPECT_EQ(back.m_strTimestamp, std::nullopt);
  EXPECT_EQ(back.locationInfoStr, std::nullopt);
}

// Saves a group and one member under the same group id, then reads both back through a single
// group query. The group is compared as a whole, the member field by field.
TEST_F(ChatRecordTablesTest, EveryStoredGroupAndMemberFieldComesBackFromItsColumn) {
  ADTIMGroup g;
  g.m_isSearchTeacher = true;  // no column
  g.m_strGroupId = "300";
  g.m_strGroupName = "三年二班";
  g.m_strState = "0";
  g.m_strCreaterId = "11";
  g.m_strCreaterName = "王老师";
  g.m_strCreaterType = "1";
  g.m_strTotalCourses = "2";
  g.m_strClassDesc = "desc 'x'";
  g.m_strCreaterTime = "2015-03-02";
  g.m_strCount = "40";
  g.m_strChildAge = "8";
  g.m_strChildGrade = "三年级";
  g.m_strChildId = "70";
  g.m_strChildSex = "1";
  g.m_strChildName = "小明";
  g.m_strSchoolName = "实验小学";
  g.m_strClassPicture = "http://c/p.png";
  g.m_strChildPicture = "http://c/c.png";
  g.m_strGroupPicture = "http://g/p.png";  // no column
  g.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(g));
  // Members are saved from JSON with the server's key names, and the group id is passed as a
  // number; it comes back below as the text "300".
  ASSERT_TRUE(sqliteADO::saveContactToDB(
      kit::Json::parse(R"([{"id":"8","type":"1","childName":"小红","childid":"71","childPicture":"/m/8.png"}])"),
      300));

  std::optional<ADTIMGroup> back = sqliteADO::queryGroupWith("300");
  ASSERT_TRUE(back.has_value());
  // The expected value is the saved group with its two fields without a column put back to their
  // defaults.
  ADTIMGroup expected = g;
  expected.m_isSearchTeacher = false;
  expected.m_strGroupPicture = std::nullopt;
  ASSERT_EQ(back->m_arrMember.size(), 1u);
  // A copy, not a reference, because the list it comes from is cleared on the next line.
  const ADTIMContacter member = back->m_arrMember.front();
  // The saved group had no members of its own, so the list is emptied before the two are compared.
  back->m_arrMember.clear();
  EXPECT_EQ(*back, expected);

  EXPECT_EQ(member.m_strGroupId, "300");
  EXPECT_EQ(member.m_strId, "8");
  EXPECT_EQ(member.m_strName, "小红");
  EXPECT_EQ(member.m_strType, "1");
  EXPECT_EQ(member.m_strChildId, "71");
  // A member's picture path is stored on the platform's picture server.
  EXPECT_TRUE(member.m_strchildPicture.starts_with("http://")) << member.m_strchildPicture;
  EXPECT_TRUE(member.m_strchildPicture.ends_with("/m/8.png")) << member.m_strchildPicture;
  // Looking the member up by user id has to give the same record, field for field, as reading it
  // through its group.
  EXPECT_EQ(sqliteADO::queryChaterWithUserId("8"), member);
}

}  // namespace
}  // namespace hl
