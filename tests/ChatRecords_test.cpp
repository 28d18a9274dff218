// The chat screen's report of a sent text against the stand-in platform: the form
// the platform keeps for a one-to-one and a group text, and the refusals of forms
// that are not a chat record or not signed by a session.
#include <gtest/gtest.h>

#include "chat/ChatMainViewController.h"
#include "standin/ChatCommands.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

class ChatRecordsTest : public CommandTableTest {
 protected:
  static ADTChatMessage text(const std::string& chat, std::int32_t chatType, const std::string& words) {
    ADTChatMessage m;
    m.m_chatId = chat;
    m.m_chatType = chatType;
    m.m_contentType = ADTChatMessage::kContentText;
    m.m_strMessageBody = words;
    m.m_strTime = "2015-03-07 09:05:00";
    return m;
  }
  // A failure, or an answer whose `ret` is not 0 (the request manager hands the
  // platform's refusals to the success block as they are).
  static bool refused(const Calls& calls) {
    if (calls.failures > 0) return true;
    const kit::Json ret = calls.answer.is_object() ? calls.answer.value("ret", kit::Json()) : kit::Json();
    return !(ret == 0 || ret == "0");
  }
  bool post(const kit::Json& form, Calls& calls) {
    HttpConnctionManager::sharedInstance().commonPostWithDic(form, calls.success(), calls.failure());
    return wait(calls);
  }
};

TEST_F(ChatRecordsTest, ThePlatformKeepsEachTextWithItsReceiverTimeAndWords) {
  const std::size_t before = standin::chatRecords(platform.store()).size();
  const ADTChatMessage chat = text("1062_1002", ADTChatMessage::kChatSingle, "");
  Calls single;
  ASSERT_TRUE(post(ChatMainViewController::chatRecordForm(text("1062_1002", 0, "你好(#微笑)"), chat), single));
  EXPECT_FALSE(refused(single));
  Calls group;
  ASSERT_TRUE(post(ChatMainViewController::chatRecordForm(text("10621", 1, "明天春游"), chat), group));
  EXPECT_FALSE(refused(group));

  const std::vector<kit::Json> kept = standin::chatRecords(platform.store());
  ASSERT_EQ(kept.size(), before + 2);
  const kit::Json& one = kept[before];
  EXPECT_EQ(one["userId"], kUserId);
  EXPECT_EQ(one["isgroup"], "2");
  EXPECT_EQ(one["toid"], "1062_1002");
  EXPECT_EQ(one["type"], "1");
  EXPECT_EQ(one["time"], "2015-03-07 09:05:00");
  EXPECT_EQ(one["data"], "你好(#微笑)");
  EXPECT_EQ(kept[before + 1]["isgroup"], "1");
  EXPECT_EQ(kept[before + 1]["toid"], "10621");
}

TEST_F(ChatRecordsTest, FormsThatAreNoChatRecordAreRefusedAndNotKept) {
  const std::size_t before = standin::chatRecords(platform.store()).size();
  const kit::Json good = ChatMainViewController::chatRecordForm(text("1062_1002", 0, "hi"), text("1062_1002", 0, ""));
  const std::pair<const char*, const char*> changes[] = {
      {"isgroup", "3"}, {"type", "2"}, {"toid", ""}, {"time", "yesterday"}, {"data", ""}};
  for (const auto& [key, value] : changes) {
    kit::Json form = good;
    form[key] = value;
    Calls calls;
    ASSERT_TRUE(post(form, calls)) << key;
    EXPECT_TRUE(refused(calls)) << key;
  }
  // A form without the session's token.
  kit::Json stranger = good;
  stranger["extend"] = "not-a-token";
  Calls calls;
  ASSERT_TRUE(post(stranger, calls));
  EXPECT_TRUE(refused(calls));
  EXPECT_EQ(standin::chatRecords(platform.store()).size(), before);
}

}  // namespace
}  // namespace hl::catalogue_test
