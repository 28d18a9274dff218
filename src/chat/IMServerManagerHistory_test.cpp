// The chat bridge's older messages: from the library's store of the current
// conversation, oldest first, at most a page, to the screen on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "chat/IMServerManager.h"
#include "im/store/QuvChatManager.h"
#include "im/store/StoreTestSupport.h"
#include "kit/foundation/RunLoop.h"

namespace hl {
namespace {

class IMBridgeHistoryDelegate : public IMServerManagerDelegate {
 public:
  void OnGetHistoryMessages(const std::vector<ADTChatMessage>& messages) override {
    pages.push_back(messages);
  }
  std::vector<std::vector<ADTChatMessage>> pages;
};

class IMBridgeHistoryTest : public im::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    IMServerManager::sharedInstance().reset();
  }
  void TearDown() override {
    IMServerManager::sharedInstance().reset();
    StoreTest::TearDown();
  }
};

TEST_F(IMBridgeHistoryTest, APageOfOlderMessagesOldestFirstOrNothing) {
  open("RIZERU_history");
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 4; ++i) {
    auto message = sent("1062_8");
    message->messageText = "m" + std::to_string(i);
    ids.push_back(message->msgID);
    im::QuvChatManagerInstance().addMessage(message, nullptr);
  }
  settle();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  auto delegate = std::make_shared<IMBridgeHistoryDelegate>();
  bridge.setIMDelegate(delegate);
  bridge.createCoversation("1062_8", 0);
  ASSERT_TRUE(bridge.conversation());
  ASSERT_EQ(bridge.conversation()->lastMid, ids.back());

  bridge.getHistoryMsg(ids.back(), 10);  // nothing newer than the last
  bridge.getHistoryMsg(ids.back() + 1, 10);
  settle();
  kit::RunLoop::main().drain();
  EXPECT_TRUE(delegate->pages.empty());

  bridge.getHistoryMsg(0, 3);  // the newest page
  settle();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return delegate->pages.size() == 1; }));
  ASSERT_EQ(delegate->pages[0].size(), 3u);
  EXPECT_EQ(delegate->pages[0][0].m_strMessageBody, "m1");
  EXPECT_EQ(delegate->pages[0][2].m_strMessageBody, "m3");

  bridge.getHistoryMsg(ids[2], 5);  // below the third: the first two
  settle();
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return delegate->pages.size() == 2; }));
  ASSERT_EQ(delegate->pages[1].size(), 2u);
  EXPECT_EQ(delegate->pages[1][0].m_strMessageBody, "m0");
  EXPECT_EQ(delegate->pages[1][1].m_strMessageBody, "m1");
  EXPECT_EQ(delegate->pages[1][0].m_isFromSelf, 0);  // "me" is not this user's library id
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

TEST_F(IMBridgeHistoryTest, DeletingAConversationRemovesItAndItsMessagesFromTheLibrarysStore) {
  open("RIZERU_delete");
  for (const char* peer : {"1062_8", "1062_9"}) {
    im::QuvChatManagerInstance().addMessage(sent(peer), nullptr);
  }
  settle();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.createCoversation("1062_8", 0);
  ASSERT_TRUE(bridge.conversation());
  ASSERT_NE(bridge.conversation()->lastMid, 0u);

  bridge.deleteCoversation("1062_8", 0);
  settle();
  // Asked again, the conversation is a new, empty one; the other chat keeps its message.
  EXPECT_EQ(im::QuvChatManagerInstance().getConversation("1062_8", 0)->lastMid, 0u);
  EXPECT_NE(im::QuvChatManagerInstance().getConversation("1062_9", 0)->lastMid, 0u);
}

}  // namespace
}  // namespace hl
