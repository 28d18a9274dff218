// The chat records' defaults, platform copy and content types.
#include "chat/ADTChatMessage.h"

#include <gtest/gtest.h>

#include "chat/ADTIMGroup.h"

namespace hl {
namespace {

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
  EXPECT_NE(copied.m_strTime, m.m_strTime);
  EXPECT_EQ(copied.m_strTime.size(), 19u);
  EXPECT_FALSE(copied.m_bIsHistoryMsg);
  copied.m_strTime = m.m_strTime;
  copied.m_bIsHistoryMsg = true;
  EXPECT_EQ(copied, m);
}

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

}  // namespace
}  // namespace hl
