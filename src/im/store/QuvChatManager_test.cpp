// The conversation record's history pages and the conversation manager's list.
#include "im/store/QuvChatManager.h"

#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "im/store/StoreTestSupport.h"

namespace hl::im {
namespace {

using testing::StoreTest;

// Adds to the store fixture a blocking form of loadMessages. The page is delivered on the database
// queue while the test thread waits on a future, so calling load from that queue would block it
// for good.
class ConversationTest : public StoreTest {
 protected:
  // Loads a page and waits for its completion (which runs on the database queue).
  std::vector<QuvMessagePtr> load(QuvConversation& conversation, std::uint64_t firstId, std::int32_t pageSize) {
    // Captured by reference, which holds because get() below keeps this frame alive until the
    // completion has set the value.
    std::promise<std::vector<QuvMessagePtr>> done;
    conversation.loadMessages(firstId, pageSize, [&done](const std::vector<QuvMessagePtr>& page) {
      EXPECT_TRUE(MTDatabase::isCurrentQueueDatabaseQueue());
      done.set_value(page);
    });
    return done.get_future().get();
  }
};

// Reduces a page to its message ids, so that content and order are compared in one expectation.
std::vector<std::uint64_t> chatTestIds(const std::vector<QuvMessagePtr>& messages) {
  std::vector<std::uint64_t> out;
  for (const auto& m : messages) out.push_back(m->msgID);
  return out;
}

// --- The conversation record ------------------------------------------------------------------

TEST_F(ConversationTest, KeysFollowTheChatType) {
  // A stack object is enough here, as building the key needs no shared ownership. Only chat type 1
  // gives the prefix "g"; the values 2 and -1 show that unknown types fall to "u" and aren't
  // rejected.
  QuvConversation conversation;
  conversation.conversationId = "77";
  for (auto [type, key] : {std::pair{1, "g77"}, {0, "u77"}, {2, "u77"}, {-1, "u77"}}) {
    conversation.chatType = type;
    EXPECT_EQ(conversation.dbConversationId(), key);
  }
}

TEST_F(ConversationTest, PagesComeOldestFirstAndTheNewestPageMarksTheConversationRead) {
  auto store = open("RIZERU30");
  auto& manager = QuvChatManagerInstance();
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 100; ++i) {
    auto message = sent("30");
    // Set by hand, so that the later checks of the stored flag show whether marking as read
    // cleared it.
    message->isUnread = true;
    ids.push_back(message->msgID);
    manager.addMessage(message, nullptr);
  }
  settle();
  auto conversation = manager.getConversation("30", kQuvChatSingle);
  EXPECT_EQ(conversation->unReadCount, 100);

  // An older page first: no read state changes.
  auto older = load(*conversation, ids[50], 30);
  // The bound is exclusive: with ids[50] and a page of 30 the result is indexes 20 to 49, oldest
  // first.
  EXPECT_EQ(chatTestIds(older), std::vector<std::uint64_t>(ids.begin() + 20, ids.begin() + 50));
  EXPECT_EQ(conversation->unReadCount, 100);
  EXPECT_TRUE(store->getMessageByMid(ids[99])->isUnread);

  auto newest = load(*conversation, 0, 30);
  EXPECT_EQ(chatTestIds(newest), std::vector<std::uint64_t>(ids.begin() + 70, ids.end()));
  // Can be checked without settling, because loadMessages sets the count to 0 before it runs the
  // completion that load() waits for.
  EXPECT_EQ(conversation->unReadCount, 0);
  settle();
  // Page size -1 fetches all 100 messages, so this also covers the 70 that were not on the loaded
  // page: marking as read applies to the whole conversation.
  for (const auto& m : store->getMessageByConversationId("u30", -1, 0)) EXPECT_FALSE(m->isUnread);
  EXPECT_EQ(rowsOf(pathOf("RIZERU30"), "SELECT unreadcount FROM converstion_v30"),
            (std::vector<std::vector<std::string>>{{"0"}}));

  // Nothing lies below the oldest id, so paging back ends with an empty page; the completion still
  // runs, or load() would never return.
  EXPECT_TRUE(load(*conversation, ids[0], 30).empty());
  EXPECT_EQ(load(*conversation, 0, -1).size(), 100u);
}

TEST_F(ConversationTest, LoadingWithoutACompletionStillMarksTheConversationRead) {
  auto store = open("RIZERU31");
  auto& manager = QuvChatManagerInstance();
  manager.addMessage(sent("31"), nullptr);
  settle();
  auto conversation = manager.getConversation("31", kQuvChatSingle);
  ASSERT_EQ(conversation->unReadCount, 1);
  // The null completion must be skipped without skipping the read marking, which depends only on
  // the first id being 0.
  conversation->loadMessages(0, 30, nullptr);
  settle();
  EXPECT_EQ(conversation->unReadCount, 0);
  EXPECT_FALSE(store->getMessageByConversationId("u31", -1, 0)[0]->isUnread);
}

TEST_F(ConversationTest, WithoutAStoreEveryLoadIsAnsweredWithAnEmptyList) {
  // Made as a shared_ptr because the load methods call shared_from_this(), which throws
  // std::bad_weak_ptr for an object no shared_ptr owns.
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "33";
  conversation->unReadCount = 2;
  std::vector<std::string> answered;
  conversation->loadMessages(7, 30, [&](const std::vector<QuvMessagePtr>& page) {
    answered.push_back(page.empty() ? "older page, empty" : "older page");
  });
  conversation->loadMessages(0, 30, [&](const std::vector<QuvMessagePtr>& page) {
    answered.push_back(page.empty() ? "newest page, empty" : "newest page");
  });
  conversation->loadMediaList([&](const std::vector<QuvMessagePtr>& list) {
    answered.push_back(list.empty() ? "media, empty" : "media");
  });
  settle();
  // The three loads were queued from one thread, so their answers arrive in call order. The vector
  // needs no lock: it is filled on the database queue and read only after settle().
  EXPECT_EQ(answered, (std::vector<std::string>{"older page, empty", "newest page, empty", "media, empty"}));
  // Falls from 2 to 0 although there is no store, since loading with first id 0 clears the count
  // in memory in either case.
  EXPECT_EQ(conversation->unReadCount, 0);
}

// --- The manager ------------------------------------------------------------------------------

class ChatManagerTest : public StoreTest {
 protected:
  // Reads the list on the database queue, where it is confined, and waits for the task (the final
  // true), so the local vector captured by reference outlives its use. It also runs behind
  // whatever the test queued before.
  std::vector<std::string> listedKeys() {
    std::vector<std::string> keys;
    MTDatabase::dispatchOnDatabaseThread(
        [&] {
          for (const auto& c : QuvChatManagerInstance().conversations()) keys.push_back(c->dbConversationId());
        },
        true);
    return keys;
  }
};

// Without a store the completions of the manager's operations are dropped, unlike those of a
// conversation's loads, which are answered with an empty list. Code that waits for a manager
// completion would therefore wait forever here.
TEST_F(ChatManagerTest, NothingHappensBeforeTheStoreOpens) {
  auto& manager = QuvChatManagerInstance();
  bool called = false;
  manager.addMessage(sent("40"), [&] { called = true; });
  manager.getConversations(20, [&](const std::vector<QuvConversationPtr>&) { called = true; });
  manager.deleteConversation("40", 0, [&] { called = true; });
  manager.updateConversation(std::make_shared<QuvConversation>(), [&] { called = true; });
  settle();
  EXPECT_FALSE(called);
  EXPECT_TRUE(listedKeys().empty());
  EXPECT_FALSE(manager.getMessageByMid(1));
  auto a = manager.getConversation("40", 0);
  auto b = manager.getConversation("40", 0);
  // Two lookups give two objects, because a conversation made by a lookup is not put in the list.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->conversationId, "40");
  EXPECT_EQ(a->unReadCount, 0);
}

TEST_F(ChatManagerTest, AnUnknownConversationIsNewOnEveryLookupUntilAMessageIsAdded) {
  open("RIZERU41");
  auto& manager = QuvChatManagerInstance();
  auto a = manager.getConversation("41", kQuvChatGroup);
  EXPECT_NE(a, manager.getConversation("41", kQuvChatGroup));
  EXPECT_EQ(a->dbConversationId(), "g41");
  EXPECT_TRUE(listedKeys().empty());
  auto message = sent("41", kQuvChatGroup);
  manager.addMessage(message, nullptr);
  // No settle() is needed after the add: the lookup takes its turn on the database queue behind it
  // and so finds the conversation the add has listed.
  auto listed = manager.getConversation("41", kQuvChatGroup);
  EXPECT_EQ(listed, manager.getConversation("41", kQuvChatGroup));
  EXPECT_EQ(listed->lastMid, message->msgID);
  // Pointer equality: the listed conversation holds the very message object that was added, not a
  // copy.
  EXPECT_EQ(listed->message, message);
  EXPECT_EQ(listed->date, 1'500'000'000);
}

TEST_F(ChatManagerTest, AnAddBringsItsConversationToTheFrontAndCountsEveryMessage) {
  open("RIZERU42");
  auto& manager = QuvChatManagerInstance();
  for (const char* peer : {"a", "b", "c", "d"}) manager.addMessage(sent(peer), nullptr);
  settle();
  // Each add puts its conversation first, so adding a, b, c, d leaves them in reverse.
  EXPECT_EQ(listedKeys(), (std::vector<std::string>{"ud", "uc", "ub", "ua"}));
  auto received = sent("b");
  // Turns the message into a received one: direction 0, with the peer as sender and this user as
  // receiver. It must land in the same conversation "ub" as the one sent to b.
  received->mDirect = 0;
  received->fromid = "b";
  received->toid = "me";
  std::promise<void> done;
  manager.addMessage(received, [&] { done.set_value(); });
  // Waiting for the completion is enough for the row check below, since completions run after the
  // commit and rowsOf reads through a separate connection.
  done.get_future().get();
  EXPECT_EQ(listedKeys(), (std::vector<std::string>{"ub", "ud", "uc", "ua"}));
  EXPECT_EQ(manager.getConversation("b", 0)->unReadCount, 2);  // one sent, one received
  EXPECT_EQ(rowsOf(pathOf("RIZERU42"), "SELECT unreadcount FROM converstion_v30 WHERE conversationid = 'ub'"),
            (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(ChatManagerTest, AnAddDoesNotWaitForABusyDatabaseQueueAndItsConversationIsLookedUpThereInOrder) {
  // Received messages are added from the MQTT thread, which must not wait while the
  // queue is busy (a long page load, say).
  open("RIZERU47");
  auto& manager = QuvChatManagerInstance();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Parks the database queue on the future until the test releases it. The shared_future is
  // captured by value, so the task has its own handle on the result.
  MTDatabase::dispatchOnDatabaseThread([released] { released.wait(); }, false);
  std::promise<void> returned;
  // The adds run on a second thread, so that an addMessage that blocks shows up as a timeout
  // instead of hanging the test.
  std::thread adder([&] {
    manager.addMessage(sent("47"), nullptr);
    manager.addMessage(sent("47"), nullptr);
    returned.set_value();
  });
  const bool addsReturned = returned.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // Released before join() and whatever the wait gave: if the adds did block on the queue, the
  // thread could finish only after this, and joining first would deadlock.
  release.set_value();
  adder.join();
  EXPECT_TRUE(addsReturned) << "addMessage waited for the busy database queue";
  settle();
  // Both found the one conversation the first made.
  EXPECT_EQ(listedKeys(), std::vector<std::string>{"u47"});
  EXPECT_EQ(manager.getConversation("47", kQuvChatSingle)->unReadCount, 2);
}

// A backlog handed over at once: the adds gathered while the queue is busy share
// commits of at most kQuvChatManagerBatchLimit messages, and each completion runs only
// once its message is committed (readable from another connection).
TEST_F(ChatManagerTest, ABurstOfAddsIsCommittedInBatchesBeforeAnyoneIsTold) {
  open("RIZERU48");
  auto& manager = QuvChatManagerInstance();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The queue must be held before the first add. Were it free, it could write early adds in
  // smaller batches, and the exact counts expected below would not hold.
  MTDatabase::dispatchOnDatabaseThread([released] { released.wait(); }, false);
  constexpr int kAdds = 1200;
  std::vector<std::uint64_t> ids;
  std::map<int, std::size_t> visibleAtCompletion;
  std::vector<int> completionOrder;
  for (int i = 0; i < kAdds; ++i) {
    // Spreads the adds over seven peers, 480 to 486, so that one commit mixes conversations and
    // each of them is updated many times within it.
    auto message = sent(std::to_string(480 + i % 7));
    ids.push_back(message->msgID);
    manager.addMessage(message, [&, i] {
      completionOrder.push_back(i);
      // Looks at the edges of the batches only, since each look opens another connection. 1200
      // adds make commits of 512, 512 and 176.
      if (i == 0 || i == 511 || i == 512 || i == kAdds - 1)
        visibleAtCompletion[i] = rowsOf(pathOf("RIZERU48"), "SELECT mid FROM message_v30").size();
    });
  }
  release.set_value();
  settle();
  std::vector<int> inOrder(kAdds);
  for (int i = 0; i < kAdds; ++i) inOrder[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(completionOrder, inOrder);
  const std::size_t limit = kQuvChatManagerBatchLimit;
  // The first completion already sees 512 rows and so does the last of its batch: the whole batch
  // is committed before any of its completions run. Add 512 opens the second batch and sees 1024.
  EXPECT_EQ(visibleAtCompletion[0], limit);
  EXPECT_EQ(visibleAtCompletion[511], limit);
  EXPECT_EQ(visibleAtCompletion[512], 2 * limit);
  EXPECT_EQ(visibleAtCompletion[kAdds - 1], static_cast<std::size_t>(kAdds));
  // Every conversation holds all its messages and the newest as its last.
  EXPECT_EQ(listedKeys(), (std::vector<std::string>{"u482", "u481", "u480", "u486", "u485", "u484", "u483"}));
  for (int peer = 0; peer < 7; ++peer) {
    auto conversation = manager.getConversation(std::to_string(480 + peer), kQuvChatSingle);
    // Steps back from the last add to the newest one of this peer; for peer 3 that is 1193.
    int newest = kAdds - 1;
    while (newest % 7 != peer) --newest;
    EXPECT_EQ(conversation->lastMid, ids[static_cast<std::size_t>(newest)]) << peer;
    // 1200 = 7 * 171 + 3, so peers 0 to 2 have 172 messages and the others 171.
    EXPECT_EQ(conversation->unReadCount, kAdds / 7 + (peer < kAdds % 7 ? 1 : 0)) << peer;
  }
  EXPECT_EQ(rowsOf(pathOf("RIZERU48"), "SELECT count(*) FROM converstion_v30"),
            (std::vector<std::vector<std::string>>{{"7"}}));
}

// Gathering adds never moves one past another operation: what is added after a
// conversation is deleted stays, what was added before goes with it.
TEST_F(ChatManagerTest, AnOperationBetweenAddsKeepsItsPlaceInTheBatches) {
  open("RIZERU49");
  auto& manager = QuvChatManagerInstance();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  MTDatabase::dispatchOnDatabaseThread([released] { released.wait(); }, false);
  for (int i = 0; i < 3; ++i) manager.addMessage(sent("49"), nullptr);
  // Queued between two groups of adds while the queue is held. If the two later adds joined the
  // first batch, they would be deleted with the three before them.
  manager.deleteConversation("49", kQuvChatSingle, nullptr);
  std::vector<std::uint64_t> after;
  for (int i = 0; i < 2; ++i) {
    auto message = sent("49");
    after.push_back(message->msgID);
    manager.addMessage(message, nullptr);
  }
  // Never listed by an add so far, and stored with a count of 4, so the next add can reach 5 only
  // by starting from what this update wrote.
  auto renamed = std::make_shared<QuvConversation>();
  renamed->conversationId = "50";
  renamed->unReadCount = 4;
  manager.updateConversation(renamed, nullptr);
  manager.addMessage(sent("50"), nullptr);
  release.set_value();
  settle();
  EXPECT_EQ(rowsOf(pathOf("RIZERU49"), "SELECT mid FROM message_v30 WHERE uid = 'u49' ORDER BY mid"),
            (std::vector<std::vector<std::string>>{{std::to_string(after[0])}, {std::to_string(after[1])}}));
  EXPECT_EQ(manager.getConversation("49", kQuvChatSingle)->unReadCount, 2);
  // The add after the update counts on from the updated row.
  EXPECT_EQ(rowsOf(pathOf("RIZERU49"), "SELECT unreadcount FROM converstion_v30 WHERE conversationid = 'u50'"),
            (std::vector<std::vector<std::string>>{{"5"}}));
}

TEST_F(ChatManagerTest, PagesAreAppendedFromAnOffsetOfTheListsLength) {
  auto store = open("RIZERU43");
  // Writes the rows straight to the store, past the manager, so that its list is still empty when
  // the first page is asked for.
  for (int i = 0; i < 25; ++i) {
    auto message = sent(std::to_string(100 + i));
    auto conversation = std::make_shared<QuvConversation>();
    conversation->conversationId = std::to_string(100 + i);
    conversation->lastMid = message->msgID;
    store->updateMessage(*message);
    store->updateConversation(conversation);
  }
  auto& manager = QuvChatManagerInstance();
  std::promise<std::size_t> first, second;
  manager.getConversations(20, [&](const std::vector<QuvConversationPtr>& list) { first.set_value(list.size()); });
  // Waiting here before the next call shows the list after exactly one page, offset 0.
  EXPECT_EQ(first.get_future().get(), 20u);
  EXPECT_EQ(listedKeys().front(), "u124");
  manager.getConversations(20, [&](const std::vector<QuvConversationPtr>& list) { second.set_value(list.size()); });
  // The second page starts at offset 20 and finds only 5 rows; the completion reports the whole
  // list, 25, not the size of the page.
  EXPECT_EQ(second.get_future().get(), 25u);
  EXPECT_EQ(listedKeys().back(), "u100");
  // Offset 25 lies past the last row, so the list must stay at 25 with no conversation listed
  // twice.
  manager.getConversations(20, nullptr);  // no completion, nothing more to load
  settle();
  EXPECT_EQ(listedKeys().size(), 25u);
}

TEST_F(ChatManagerTest, DeletingAConversationNotInTheListStillDeletesItsRows) {
  auto store = open("RIZERU44");
  auto message = sent("44");
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "44";
  conversation->lastMid = message->msgID;
  store->updateMessage(*message);
  store->updateConversation(conversation);
  // The counterpart to 44: this conversation goes through the manager and is listed, so both ways
  // into deletion are covered.
  QuvChatManagerInstance().addMessage(sent("45"), nullptr);
  QuvChatManagerInstance().deleteConversation("44", 0, nullptr);
  QuvChatManagerInstance().deleteConversation("45", 0, nullptr);
  settle();
  EXPECT_TRUE(listedKeys().empty());
  EXPECT_TRUE(rowsOf(pathOf("RIZERU44"), "SELECT * FROM converstion_v30").empty());
  EXPECT_TRUE(rowsOf(pathOf("RIZERU44"), "SELECT * FROM message_v30").empty());
  // The media rows of both messages remain: deleting a conversation clears its message and
  // conversation rows but not these.
  EXPECT_EQ(rowsOf(pathOf("RIZERU44"), "SELECT count(*) FROM media_v30"),
            (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(ChatManagerTest, UpdateConversationAndTheMessageLookup) {
  open("RIZERU45");
  auto& manager = QuvChatManagerInstance();
  auto message = sent("46");
  manager.addMessage(message, nullptr);
  auto conversation = manager.getConversation("46", 0);
  // Changes the listed object directly from the test thread. The add has already run, because the
  // lookup before waited behind it, so nothing on the queue overwrites the 9.
  conversation->unReadCount = 9;
  std::promise<void> done;
  manager.updateConversation(conversation, [&] { done.set_value(); });
  done.get_future().get();
  settle();
  EXPECT_EQ(rowsOf(pathOf("RIZERU45"), "SELECT unreadcount FROM converstion_v30"),
            (std::vector<std::vector<std::string>>{{"9"}}));
  auto back = manager.getMessageByMid(message->msgID);
  ASSERT_TRUE(back);
  // Compared by id, as the lookup need not return the same object that was added.
  EXPECT_EQ(back->msgID, message->msgID);
}

}  // namespace
}  // namespace hl::im
