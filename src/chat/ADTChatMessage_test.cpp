// The chat records' defaults, platform copy and content types.
#include "chat/ADTChatMessage.h"

#include <gtest/gtest.h>

#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"

namespace hl {
namespace {

// Unset and empty differ in these records: the optional ids must hold no value, while plain texts
// must be "". The group record is checked here for the same distinction.
TEST(ADTChatMessage, ANewRecordLeavesTheIdsUnsetAndEverythingElseEmpty) {
  ADTChatMessage m;
  EXPECT_FALSE(m.m_idInDB.has_value());
  EXPECT_FALSE(m.m_chatId.has_value());
  EXPECT_FALSE(m.m_oppositeChaterId.has_value());
  EXPECT_FALSE(m.m_groupId.has_value());
  EXPECT_EQ(m.m_strMessageBody, "");
  EXPECT_EQ(m.m_childId, 0);
  EXPECT_FALSE(m.m_isSelfCreateGroup);
  ADTIMGroup g;
  EXPECT_EQ(g.m_strGroupId, "");
  EXPECT_FALSE(g.m_strGroupPicture.has_value());
  EXPECT_FALSE(g.isSelfCreateGroup);
}

TEST(ADTChatMessage, APlatformCopyTakesTheCurrentTimeAndDropsTheHistoryFlag) {
  ADTChatMessage m;
  m.m_idInDB = "5";
  m.m_chatId = "1062_7";
  m.m_strMessageBody = "hello";
  m.m_strTime = "2015-03-02 09:00:00";
  m.m_bIsHistoryMsg = true;
  m.m_childId = 77;
  ADTChatMessage copied = m.copy();
  // The original's time lies in 2015, so the current time cannot equal it by chance.
  EXPECT_NE(copied.m_strTime, m.m_strTime);
  // "yyyy-MM-dd HH:mm:ss" is 19 characters long; the length checks the format without depending on
  // the clock.
  EXPECT_EQ(copied.m_strTime.size(), 19u);
  EXPECT_FALSE(copied.m_bIsHistoryMsg);
  // Once the two fields that copy() changes are put back, full equality proves that the other
  // fields were carried over, including any added to the struct later, since its comparison is
  // defaulted.
  copied.m_strTime = m.m_strTime;
  copied.m_bIsHistoryMsg = true;
  EXPECT_EQ(copied, m);
}

// The fourth alert lacks the final "!" and must give 11, which pins the exact match. Kinds "2" and
// "3" must give 3 and 2, so a direct conversion of the digit would fail here.
TEST(ADTChatMessage, ContentTypesFromAlertsAndMessageKinds) {
  const std::pair<const char*, int> alerts[] = {
      {"您收到一条消息!", 1}, {"您收到一条语音消息!", 2}, {"您收到一条图片消息!", 3}, {"您收到一条消息", 11}, {"", 11}};
  for (const auto& [alert, type] : alerts) {
    ADTChatMessage m;
    m.setContentTypeWithAlertMsg(alert);
    EXPECT_EQ(m.m_contentType, type) << alert;
  }
  const std::pair<const char*, int> kinds[] = {{"1", 1}, {"2", 3}, {"3", 2}, {"4", 11}, {"", 11}};
  for (const auto& [kind, type] : kinds) {
    ADTChatMessage m;
    m.setContentTypeWithMsgType(kind);
    EXPECT_EQ(m.m_contentType, type) << kind;
  }
}

// The second line guards against a double prefix: an id that already holds an underscore must come
// back unchanged.
TEST(ADTChatMessage, ChatIdsOfUsersAndUserGroups) {
  EXPECT_EQ(ADTChatMessage::chatIdForUser("77"), "1062_77");
  EXPECT_EQ(ADTChatMessage::chatIdForUser("1062_77"), "1062_77");
  EXPECT_EQ(ADTChatMessage::chatIdForUserGroup("300"), "1062300");
}

TEST(ADTChatMessage, RecordsFromOlderServerDictionaries) {
  struct Case {
    const char* name;
    const char* json;
    int contentType;
    int chatType;
    const char* chatId;
    const char* other;
    const char* body;
    int duration;
  };
  // The first group id is 2^53 + 1, which a double cannot hold, so a detour through floating point
  // would show up as a changed last digit. The last rows feed wrong value kinds and an array
  // instead of a dictionary; parsing must still give defaults, yet a present but unusable
  // "group_id" must keep the chat type 1.
  const Case cases[] = {
      {"group with sender", R"({"content_type":"txt","content":"hi","group_id":9007199254740993,"from":{"id":"42","name":"Ann","childid":5,"clazzid":"c1"}})",
       1, 1, "9007199254740993", "42", "hi", 0},
      {"one-to-one", R"({"content_type":"picture","content":"a.jpg","from":{"id":42}})", 3, 0, "42", "42", "a.jpg", 0},
      {"audio with length", R"({"content_type":"audio","content":"12,http://m/a.ogg","from":{"id":1}})", 2, 0, "1", "1", "http://m/a.ogg", 12},
      {"audio without comma", R"({"content_type":"audio","content":"http://m/a.ogg","from":{"id":1}})", 2, 0, "1", "1", "http://m/a.ogg", 0},
      {"homework", R"({"content_type":"homework","content":"x"})", 6, 0, "0", "0", "x", 0},
      {"unknown kind", R"({"content_type":"video"})", 11, 0, "0", "0", "", 0},
      {"wrong kinds of values", R"({"content_type":7,"content":[1],"from":"x","group_id":"abc"})", 11, 1, "0", "0", "", 0},
      {"not a dictionary", R"([1,2])", 11, 0, "0", "0", "", 0},
  };
  for (const Case& c : cases) {
    ADTChatMessage m = ADTChatMessage::initWithDic(kit::Json::parse(c.json));
    EXPECT_EQ(m.m_contentType, c.contentType) << c.name;
    EXPECT_EQ(m.m_chatType, c.chatType) << c.name;
    // The ids are optionals, so this comparison also fails when an id is unset; a missing sender
    // must give "0", not no value.
    EXPECT_EQ(m.m_chatId, c.chatId) << c.name;
    EXPECT_EQ(m.m_oppositeChaterId, c.other) << c.name;
    EXPECT_EQ(m.m_strMessageBody, c.body) << c.name;
    EXPECT_EQ(m.m_duration, c.duration) << c.name;
    EXPECT_EQ(m.m_messageStatus, ADTChatMessage::kStatusUnread) << c.name;
    EXPECT_EQ(m.m_isFromSelf, 0) << c.name;
    EXPECT_EQ(m.m_strTime.size(), 19u) << c.name;
  }
  // The first case is parsed again for fields the table has no column for.
  ADTChatMessage full = ADTChatMessage::initWithDic(kit::Json::parse(cases[0].json));
  EXPECT_EQ(full.m_strOppositeSideName, "Ann");
  EXPECT_EQ(full.m_childId, 5);
  EXPECT_EQ(full.m_groupId, "c1");
  EXPECT_EQ(full.m_strShiftedMsg, "hi");
}

TEST(ADTChatMessage, ALocationTextBecomesAStaticMapAddress) {
  kit::Json dic{{"content_type", "txt"}, {"content", R"(position_yn_msg:addr:lat"31.2":lng"121.5")"}, {"from", {{"id", 1}}}};
  ADTChatMessage m = ADTChatMessage::initWithDic(dic);
  EXPECT_EQ(m.m_contentType, ADTChatMessage::kContentLocation);
  // The content names 31.2 first and 121.5 second; the address must hold them the other way round,
  // both as centre and as marker.
  EXPECT_NE(m.m_strMediaPath.find("staticimage?center=121.5,31.2&width=120&height=80&zoom=12&&markers=121.5,31.2"
                                  "&markerStyles=-1,"),
            std::string::npos)
      << m.m_strMediaPath;
  // Only the ending after the marker picture is checked, so the picture's address may change
  // without breaking the test.
  EXPECT_TRUE(m.m_strMediaPath.ends_with(",-1"));

  // Only three pieces between colons: the marker word still makes it a location, but no map
  // address may be built from the missing parts.
  dic["content"] = "position_yn_msg:only:three";
  ADTChatMessage few = ADTChatMessage::initWithDic(dic);
  EXPECT_EQ(few.m_contentType, ADTChatMessage::kContentLocation);
  EXPECT_EQ(few.m_strMediaPath, "");
}

}  // namespace
}  // namespace hl
