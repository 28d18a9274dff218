// The message store: its file and tables, conversations, message pages, read state,
// the map ahead of the file, damaged files and ids across launches.
#include "im/store/MTDatabase.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "im/store/MTSqlConnection.h"
#include "im/store/StoreTestSupport.h"

namespace hl::im {
namespace {

using testing::StoreTest;

// Runs the store against real SQLite files and checks it from two sides: through its own calls,
// and by reading the file directly with rowsOf() by path. Store writes can still be queued when a
// call returns, so tests call settle() before looking at the file directly, while reads through
// the store queue up behind the writes. The map of conversations can hide what the file holds, so
// tests about stored conversations call forgetConversations() before reading back. One store
// exists per process, so a test that reopens a file or changes names calls destroy() first. The
// last test leaves the store out and drives the SQL connection alone.
class MTDatabaseTest : public StoreTest {};

// Runs the sqlite3 shell through popen and gathers its output in chunks until fread returns 0.
// Error output is merged into the same text, so a failing shell shows up in the message of the
// check that prints the schema. The path stands inside single quotes on the command line, so it
// must contain none itself. The result is empty when the pipe cannot be opened.
std::string mtDatabaseTestSchema(const std::string& path) {
  std::string out;
  FILE* pipe = ::popen(("sqlite3 '" + path + "' .schema 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// --- The file and its tables ----------------------------------------------------------------

TEST_F(MTDatabaseTest, FirstOpenForUserEightMakesItsFileWithTheTablesAndIndexes) {
  // open() returns once the opening has run, which is why the path, the names and the file itself
  // can be checked straight away.
  auto store = open("RIZERU8");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->databasePath(), pathOf("RIZERU8"));
  EXPECT_EQ(store->conversationTableName(), "converstion_v30");
  EXPECT_EQ(store->messageTableName(), "message_v30");
  EXPECT_EQ(store->mediaTableName(), "media_v30");
  struct stat info {};
  ASSERT_EQ(::stat(pathOf("RIZERU8").c_str(), &info), 0);
  // The mask drops the file type bits that stat puts into st_mode and leaves the permissions: read
  // and write for the owner, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The query has no filter, so a table or index added to the store fails this check until it is
  // listed here. The sqlite_autoindex entries are the ones SQLite makes itself for a primary key
  // that is not the row id.
  const auto objects = rowsOf(pathOf("RIZERU8"), "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
  const std::vector<std::vector<std::string>> expected{
      {"table", "converstion_v30", "converstion_v30"},
      {"table", "delivery_v30", "delivery_v30"},
      {"index", "media_uid", "media_v30"},
      {"table", "media_v30", "media_v30"},
      {"table", "message_v30", "message_v30"},
      {"index", "sqlite_autoindex_converstion_v30_1", "converstion_v30"},
      {"index", "sqlite_autoindex_media_v30_1", "media_v30"},
      {"index", "sqlite_autoindex_message_v30_1", "message_v30"},
      {"index", "uid", "message_v30"},
  };
  EXPECT_EQ(objects, expected);

  // The shell is not on every machine, so this part is skipped without it; the checks through
  // rowsOf() run either way.
  if (std::filesystem::exists("/usr/bin/sqlite3")) {
    const std::string schema = mtDatabaseTestSchema(pathOf("RIZERU8"));
    // SQLite keeps the text of a CREATE statement as it was written, so the match includes the
    // spacing, even the missing blank after the comma before unreadcount.
    EXPECT_NE(schema.find("CREATE TABLE converstion_v30 (conversationid TEXT PRIMARY KEY NOT NULL, date INTEGER, "
                          "last_mid BIGINTEGER,unreadcount INTEGER)"),
              std::string::npos)
        << schema;
    EXPECT_NE(schema.find("CREATE INDEX uid ON message_v30 (uid)"), std::string::npos) << schema;
    EXPECT_NE(schema.find("CREATE INDEX media_uid ON media_v30 (uid)"), std::string::npos) << schema;
  }
  // The delivery keys are one b-tree keyed by the key (no index of their own).
  const auto delivery = rowsOf(pathOf("RIZERU8"), "SELECT sql FROM sqlite_master WHERE name='delivery_v30'");
  ASSERT_EQ(delivery.size(), 1u);
  EXPECT_EQ(delivery[0][0],
            "CREATE TABLE delivery_v30 (key TEXT PRIMARY KEY NOT NULL, seq INTEGER NOT NULL) WITHOUT ROWID");
}

TEST_F(MTDatabaseTest, TablesOfTheNeighbouringVersionsGoAndOlderOnesStay) {
  const std::string path = pathOf("RIZERU9");
  std::string sql;
  // With the current version at 30, versions 28, 29 and 31 are dropped on opening, while 27 and 32
  // lie outside that range and stay. Raising the schema version moves the range, and both this
  // list and the expected names must move with it.
  for (int v : {27, 28, 29, 31, 32}) {
    for (const char* kind : {"message", "converstion", "media"})
      sql += "CREATE TABLE " + std::string(kind) + "_v" + std::to_string(v) + " (x);";
  }
  ASSERT_TRUE(execIn(path, sql));
  open("RIZERU9");
  std::vector<std::string> names;
  for (const auto& row : rowsOf(path, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
    names.push_back(row[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"converstion_v27", "converstion_v30", "converstion_v32", "delivery_v30",
                                             "media_v27", "media_v30", "media_v32", "message_v27", "message_v30",
                                             "message_v32"}));
}

TEST_F(MTDatabaseTest, ASecondInitWithAnotherNameKeepsTheFirstStore) {
  auto first = open("RIZERU10");
  MTDatabase::initDatabaseWithName("RIZERU11");
  settle();
  // The same object comes back, and no file for the second name appears: the name of an init is
  // ignored while a store exists.
  EXPECT_EQ(MTDatabase::instance(), first);
  EXPECT_FALSE(std::filesystem::exists(pathOf("RIZERU11")));
  MTDatabase::destroy();
  EXPECT_FALSE(MTDatabase::instance());
  // After destroy() the slot is empty, so the name that was ignored above now takes effect.
  auto second = open("RIZERU11");
  EXPECT_EQ(second->databasePath(), pathOf("RIZERU11"));
}

// --- Conversations --------------------------------------------------------------------------

TEST_F(MTDatabaseTest, ConversationPagesRunByDescendingLastMessage) {
  auto store = open("RIZERU12");
  // The ids grow in the order the messages are made, so the last element belongs to the
  // conversation that must be listed first.
  std::vector<std::uint64_t> lastIds;  // ascending
  for (int i = 0; i < 45; ++i) {
    auto message = sent(std::to_string(1000 + i));
    auto conversation = std::make_shared<QuvConversation>();
    conversation->conversationId = std::to_string(1000 + i);
    // The list is ordered by this field and the message is looked up through it, so it has to name
    // a message that is stored as well.
    conversation->lastMid = message->msgID;
    store->updateMessage(*message);
    store->updateConversation(conversation);
    lastIds.push_back(message->msgID);
  }
  // The second argument counts conversations to skip, not pages: 20 here leaves out the newest
  // twenty.
  auto page = store->getConversations(20, 20);
  ASSERT_EQ(page.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    // Of indexes 0 to 44 the first page would take 44 down to 25, so this one starts at 44 - 20 -
    // 0 = 24 and ends at 44 - 20 - 19 = 5.
    EXPECT_EQ(page[i]->lastMid, lastIds[44 - 20 - i]);
    ASSERT_TRUE(page[i]->message);
    EXPECT_EQ(page[i]->message->msgID, page[i]->lastMid);
  }
  // Skipping 40 of 45 leaves five, so a short page marks the end of the list.
  EXPECT_EQ(store->getConversations(20, 40).size(), 5u);
}

TEST_F(MTDatabaseTest, ChatTypesComeBackFromTheKeys) {
  auto store = open("RIZERU13");
  struct Case {
    std::int32_t chatType;
    std::string key;
    std::int32_t readBack;
  };
  // The key carries the chat type just as a prefix, g or u. Type 2 shares the u prefix with type
  // 0, so it cannot be told apart after a reload and comes back as 0.
  for (const Case& c : {Case{1, "g77", 1}, Case{0, "u77", 0}, Case{2, "u77", 0}}) {
    SCOPED_TRACE(c.chatType);
    auto conversation = std::make_shared<QuvConversation>();
    conversation->conversationId = "77";
    conversation->chatType = c.chatType;
    conversation->unReadCount = 3;
    EXPECT_EQ(conversation->dbConversationId(), c.key);
    store->updateConversation(conversation);
    settle();
    // Without this the map would hand back the object just stored, with its chat type untouched,
    // and the reading of the key would not be tested.
    store->forgetConversations();
    auto back = store->getConversation(c.key);
    ASSERT_TRUE(back);
    // Compares pointers: a different object shows that the conversation was built from its row.
    EXPECT_NE(back, conversation);
    EXPECT_EQ(back->chatType, c.readBack);
    EXPECT_EQ(back->conversationId, "77");
    EXPECT_EQ(back->unReadCount, 3);
  }
}

TEST_F(MTDatabaseTest, TheMapAnswersBeforeTheWriteReachedTheFile) {
  auto store = open("RIZERU14");
  // Hold the database queue so that the write waits.
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  // The queue is serial, so this waiting block holds back whatever is queued after it. It is
  // dispatched without waiting, since a synchronous call would block the test before it could set
  // go.
  MTDatabase::dispatchOnDatabaseThread(
      [&] {
        std::unique_lock lock(mutex);
        // The predicate also covers the case where go is set before the block starts to wait; the
        // notification alone would then be lost.
        released.wait(lock, [&] { return go; });
      },
      false);
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "5";
  store->updateConversation(conversation);
  // The queue is still held, so a lookup that went to the database would hang here. The equal
  // pointer shows that the map answered with the stored object itself.
  EXPECT_EQ(store->getConversation("u5"), conversation);
  // Reads the file by its path while the store's queue stands still, and finds the row not yet
  // written.
  EXPECT_TRUE(rowsOf(pathOf("RIZERU14"), "SELECT * FROM converstion_v30").empty());
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  released.notify_all();
  // Besides letting the write through, this waits for the block above to end, which uses the
  // mutex, the condition variable and go of this function by reference.
  settle();
  EXPECT_EQ(rowsOf(pathOf("RIZERU14"), "SELECT conversationid FROM converstion_v30").size(), 1u);
}

TEST_F(MTDatabaseTest, AConversationReadFromTheFileCarriesItsLastMessageAndOneWithoutItIsListedToo) {
  auto store = open("RIZERU15");
  auto message = sent("6");
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "6";
  conversation->lastMid = message->msgID;
  store->updateMessage(*message);
  store->updateConversation(conversation);
  auto orphan = std::make_shared<QuvConversation>();
  orphan->conversationId = "7";
  orphan->lastMid = 1;  // no such message
  store->updateConversation(orphan);
  settle();
  // Both conversations are in the map with the objects made above, neither of which was given a
  // message; emptying it forces the read that attaches one.
  store->forgetConversations();

  auto back = store->getConversation("u6");
  ASSERT_TRUE(back && back->message);
  EXPECT_EQ(back->message->msgID, message->msgID);
  // A conversation without its last message row is found by key and listed too,
  // without a message.
  auto lonely = store->getConversation("u7");
  ASSERT_TRUE(lonely);
  EXPECT_FALSE(lonely->message);
  // The orphan's last id of 1 puts it behind the other conversation. It must be listed even though
  // the lookup of its message finds nothing, so a missing message row must not remove a
  // conversation from the list.
  auto listed = store->getConversations(20, 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]->conversationId, "6");  // the higher last message id first
  ASSERT_TRUE(listed[0]->message);
  EXPECT_EQ(listed[1]->conversationId, "7");
  EXPECT_EQ(listed[1]->chatType, kQuvChatSingle);
  EXPECT_FALSE(listed[1]->message);
  EXPECT_FALSE(store->getConversation("u404"));
}

// --- Messages -------------------------------------------------------------------------------

TEST_F(MTDatabaseTest, HistoryPagesFromTheNewestFromAnIdAndWithANegativeLimit) {
  auto store = open("RIZERU16");
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 100; ++i) {
    auto message = sent("8");
    store->updateMessage(*message);
    ids.push_back(message->msgID);
  }
  // Made last, so it has the highest id of all and would head the newest page if the conversation
  // key were not applied.
  store->updateMessage(*sent("9"));  // another conversation

  auto idsOf = [](const std::vector<QuvMessagePtr>& messages) {
    std::vector<std::uint64_t> out;
    for (const auto& m : messages) out.push_back(m->msgID);
    return out;
  };
  // A start id of 0 means from the newest. Of indexes 0 to 99 this page holds 99 down to 70.
  auto newest = store->getMessageByConversationId("u8", 30, 0);
  EXPECT_EQ(idsOf(newest), std::vector<std::uint64_t>(ids.rbegin(), ids.rbegin() + 30));
  // The start id is an exclusive upper bound: passing the last id of one page gives the next, here
  // 69 down to 40, with no message repeated.
  auto before = store->getMessageByConversationId("u8", 30, newest.back()->msgID);
  EXPECT_EQ(idsOf(before), std::vector<std::uint64_t>(ids.rbegin() + 30, ids.rbegin() + 60));
  // A negative limit means no limit, so this returns all that is left, 39 down to 0.
  auto rest = store->getMessageByConversationId("u8", -1, before.back()->msgID);
  EXPECT_EQ(idsOf(rest), std::vector<std::uint64_t>(ids.rbegin() + 60, ids.rend()));
  // Nothing is older than the first id, so a caller paging backwards ends on an empty list.
  EXPECT_TRUE(store->getMessageByConversationId("u8", 30, ids.front()).empty());
}

TEST_F(MTDatabaseTest, AMessageStoredTwiceLeavesOneRowPerTableWithTheLatestArchive) {
  auto store = open("RIZERU17");
  auto message = sent("10");
  message->mStatus = 0;
  store->updateMessage(*message);
  message->mStatus = 2;
  // The same message id is written again with another status, which must replace the rows of the
  // first write and not add to them.
  store->updateMessage(*message);
  settle();
  const std::string path = pathOf("RIZERU17");
  // The status is held twice, in the send_state column and in the archive that messages are
  // rebuilt from. This checks the column, and the read by id below checks the object that comes
  // back.
  EXPECT_EQ(rowsOf(path, "SELECT send_state FROM message_v30"), (std::vector<std::vector<std::string>>{{"2"}}));
  EXPECT_EQ(rowsOf(path, "SELECT count(*) FROM media_v30"), (std::vector<std::vector<std::string>>{{"1"}}));
  auto back = store->getMessageByMid(message->msgID);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mStatus, 2);
  EXPECT_EQ(store->getMediaListByConversationId("u10").size(), 1u);
  // An id without a row gives a null pointer.
  EXPECT_FALSE(store->getMessageByMid(message->msgID + 1000));
}

TEST_F(MTDatabaseTest, ReadStateChangesForOneConversationOnly) {
  auto store = open("RIZERU18");
  for (const char* peer : {"11", "12"}) {
    auto conversation = std::make_shared<QuvConversation>();
    conversation->conversationId = peer;
    conversation->unReadCount = 2;
    store->updateConversation(conversation);
    for (int i = 0; i < 2; ++i) {
      auto message = sent(peer);
      message->isUnread = true;
      store->updateMessage(*message);
    }
  }
  // One call has to change three things for its key: the read_state of the messages, the isUnread
  // flag of the messages read back, and the unread count of the conversation. The second peer is
  // there to show that other keys are left alone.
  store->updateMessageReadStateByConversationId("u11");
  settle();
  for (const auto& m : store->getMessageByConversationId("u11", -1, 0)) EXPECT_FALSE(m->isUnread);
  for (const auto& m : store->getMessageByConversationId("u12", -1, 0)) EXPECT_TRUE(m->isUnread);
  EXPECT_EQ(rowsOf(pathOf("RIZERU18"), "SELECT conversationid, unreadcount FROM converstion_v30 ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"u11", "0"}, {"u12", "2"}}));
}

TEST_F(MTDatabaseTest, DeletingAConversationAndItsMessagesLeavesTheMediaRows) {
  auto store = open("RIZERU19");
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "13";
  store->updateConversation(conversation);
  store->updateMessage(*sent("13"));
  store->deleteConversation("u13");
  // The lookup must miss in the map as well as in the file; an entry left in the map would still
  // be found here.
  EXPECT_FALSE(store->getConversation("u13"));
  // Messages are removed by a call of their own, so a caller who wants both gone makes both calls.
  store->deleteMessageByConversationId("u13");
  settle();
  const std::string path = pathOf("RIZERU19");
  EXPECT_TRUE(rowsOf(path, "SELECT * FROM converstion_v30").empty());
  EXPECT_TRUE(rowsOf(path, "SELECT * FROM message_v30").empty());
  // Neither call touches the media table, so the row for this conversation outlives them.
  EXPECT_EQ(rowsOf(path, "SELECT uid FROM media_v30"), (std::vector<std::vector<std::string>>{{"u13"}}));
}

TEST_F(MTDatabaseTest, ARowWhoseArchiveCannotBeReadIsSkippedWithALogLine) {
  auto store = open("RIZERU20");
  auto good = sent("14");
  store->updateMessage(*good);
  settle();
  // Written past the store, straight into the file, because updateMessage() would store a readable
  // archive. The message id 1 is what the log line is searched for below.
  ASSERT_TRUE(execIn(pathOf("RIZERU20"),
                     "INSERT INTO message_v30 (mid, uid, read_state, data) VALUES (1, 'u14', 1, x'c1ffee')"));
  // Drops the lines logged so far, so that a match can come only from the reads that follow.
  clearLines();
  auto messages = store->getMessageByConversationId("u14", -1, 0);
  // One unreadable row costs that row alone; the rest of the page still arrives.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->msgID, good->msgID);
  EXPECT_FALSE(store->getMessageByMid(1));
  quvlog_testing::flush();
  bool logged = false;
  // The closing bracket is part of the search, so a line about mid 10 or 100 would not match.
  for (const auto& line : lines()) logged |= line.find("could not be read (mid 1)") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MTDatabaseTest, KeysAreBoundNotWrittenIntoTheStatements) {
  auto store = open("RIZERU21");
  for (const char* peer : {"15", "16"}) {
    auto message = sent(peer);
    message->isUnread = true;
    store->updateMessage(*message);
  }
  // Pasted into the statement, this key would make the condition true for every row and delete
  // both messages. Bound as a value, it is compared as a whole and matches no uid.
  store->deleteMessageByConversationId("u15' OR '1'='1");
  store->updateMessageReadStateByConversationId("x' OR 1=1 --");
  settle();
  // A read_state of 1 means unread. Two such rows show that nothing was deleted by the first call
  // and nothing marked read by the second.
  EXPECT_EQ(rowsOf(pathOf("RIZERU21"), "SELECT count(*) FROM message_v30 WHERE read_state = 1"),
            (std::vector<std::vector<std::string>>{{"2"}}));
}

TEST_F(MTDatabaseTest, AResetEmptiesTheTablesTheMapAndCallsTheCleanUp) {
  for (bool wholeFile : {false, true}) {
    SCOPED_TRACE(wholeFile);
    auto store = open(wholeFile ? "RIZERU25" : "RIZERU26");
    auto conversation = std::make_shared<QuvConversation>();
    conversation->conversationId = "20";
    store->updateConversation(conversation);
    store->updateMessage(*sent("20"));
    // The reset is asynchronous and calls the block from its own work, hence an atomic counter.
    std::atomic<int> cleanups{0};
    store->setCleanupEverythingBlock([&cleanups] { ++cleanups; });
    // The first form relies on the default argument, which resets the whole file; the second
    // resets the current tables only.
    wholeFile ? store->dropDatabase() : store->dropDatabase(false);
    settle();
    EXPECT_EQ(cleanups, 1);
    // Covers the map too: a conversation left there would be found although its row is gone.
    EXPECT_FALSE(store->getConversation("u20"));
    EXPECT_TRUE(store->getMessageByConversationId("u20", -1, 0).empty());
    EXPECT_TRUE(store->getMediaListByConversationId("u20").empty());
    store->updateMessage(*sent("21"));  // the current tables are back
    EXPECT_EQ(store->getMessageByConversationId("u21", -1, 0).size(), 1u);
    // The second round opens another name, which would be ignored while this store still exists.
    MTDatabase::destroy();
  }
}

// --- Damaged files and ids across launches --------------------------------------------------

TEST_F(MTDatabaseTest, AFileThatIsNoDatabaseIsMovedAsideAndAFreshStoreOpens) {
  const std::string path = pathOf("RIZERU22");
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::string junk(8192, 'x');
    std::fwrite(junk.data(), 1, junk.size(), file);
    std::fclose(file);
  }
  // Must come before the local variable named open, which hides the fixture's open() from its
  // declaration on.
  auto store = open("RIZERU22");
  bool open = false;
  // The connection belongs to the database queue, so its state is read there. The call is
  // synchronous, so the variable is set before it is checked.
  MTDatabase::dispatchOnDatabaseThread([&] { open = store->isOpen(); }, true);
  EXPECT_TRUE(open);
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(kit::paths::documents())) {
    const std::string name = entry.path().filename().string();
    // The name of the moved file goes on after this prefix, so only its beginning is compared.
    if (name.rfind("RIZERU22.db.damaged-", 0) == 0) aside.push_back(entry.path().string());
  }
  ASSERT_EQ(aside.size(), 1u);
  // The same size as the junk written above: the old file is kept, not truncated or overwritten by
  // the new store.
  EXPECT_EQ(std::filesystem::file_size(aside[0]), 8192u);
  store->updateMessage(*sent("17"));
  EXPECT_EQ(store->getMessageByConversationId("u17", -1, 0).size(), 1u);
}

TEST_F(MTDatabaseTest, AStoreThatCannotOpenAtAllStaysClosedAndItsOperationsFailQuietly) {
  // The folder does not exist, and SQLite creates a missing file but not a missing folder.
  auto store = open("no-such-folder/RIZERU23");
  ASSERT_TRUE(store);
  // Starts as true so that the check below fails if the work never ran.
  bool open = true;
  MTDatabase::dispatchOnDatabaseThread([&] { open = store->isOpen(); }, true);
  EXPECT_FALSE(open);
  store->updateMessage(*sent("18"));
  auto conversation = std::make_shared<QuvConversation>();
  conversation->conversationId = "18";
  store->updateConversation(conversation);
  EXPECT_TRUE(store->getMessageByConversationId("u18", -1, 0).empty());
  // The list is read from the tables and not from the map, so it is empty although a conversation
  // was just handed in.
  EXPECT_TRUE(store->getConversations(20, 0).empty());
  EXPECT_FALSE(store->getMessageByMid(1));
}

TEST_F(MTDatabaseTest, IdsMadeAfterTheClockWentBackBetweenLaunchesOverwriteNoRow) {
  quvmessage_testing::resetLastMsgID();
  auto store = open("RIZERU24");
  auto first = sent("19");
  store->updateMessage(*first);
  settle();
  MTDatabase::destroy();

  // A new launch with the clock 100 s behind.
  quvmessage_testing::resetLastMsgID();
  clock->set(1'500'000'000 - 100);
  store = open("RIZERU24");
  auto second = sent("19");
  // The clock and the cleared counter both point to a lower id, so the id in the reopened file has
  // to be taken into account before a new one is made.
  EXPECT_GT(second->msgID, first->msgID);
  store->updateMessage(*second);
  // Ids are the key of the message table, so an equal id would have replaced the first row and
  // left a count of 1.
  EXPECT_EQ(store->getMessageByConversationId("u19", -1, 0).size(), 2u);
  // The last id is shared by the whole process; clearing it keeps the ids of this test out of the
  // next one.
  quvmessage_testing::resetLastMsgID();
}

// The keys of deliveries taken in outlive the store's closing, each once, the newest
// kMTDatabaseDeliveryKeys of them, oldest first.
TEST_F(MTDatabaseTest, DeliveryKeysAreKeptOnceEachAndOnlyTheNewest) {
  auto store = open("RIZERU25");
  store->addDeliveryKey("first");
  store->addDeliveryKey("first");
  // Together with "first", k1 to k2047 make exactly 2048 distinct keys, so the bound is reached
  // but not passed.
  for (std::size_t i = 1; i < kMTDatabaseDeliveryKeys; ++i) store->addDeliveryKey("k" + std::to_string(i));
  settle();
  MTDatabase::destroy();
  store = open("RIZERU25");
  auto keys = store->getDeliveryKeys();
  ASSERT_EQ(keys.size(), kMTDatabaseDeliveryKeys);
  EXPECT_EQ(keys.front(), "first");
  EXPECT_EQ(keys.back(), "k" + std::to_string(kMTDatabaseDeliveryKeys - 1));
  // The 2049th distinct key pushes out the oldest, "first", which leaves k1 in front. No settle()
  // is needed, since getDeliveryKeys() runs on the same queue after the write.
  store->addDeliveryKey("last");
  keys = store->getDeliveryKeys();
  ASSERT_EQ(keys.size(), kMTDatabaseDeliveryKeys);
  EXPECT_EQ(keys.front(), "k1");
  EXPECT_EQ(keys.back(), "last");
  // The oldest are let go in batches of a few hundred as more come.
  constexpr std::size_t more = 600;
  for (std::size_t i = 0; i < more; ++i) store->addDeliveryKey("n" + std::to_string(i));
  settle();
  const auto held = rowsOf(pathOf("RIZERU25"), "SELECT count(*) FROM " + store->deliveryTableName());
  ASSERT_EQ(held.size(), 1u);
  // Untrimmed, the table would hold 2048 + 1 + 600 = 2649 rows, and anything below 2648 passes.
  // The table may hold more than the bound between trims, while getDeliveryKeys() still returns
  // just the newest 2048.
  EXPECT_LT(std::stoul(held[0][0]), kMTDatabaseDeliveryKeys + more) << "the table is trimmed as it grows";
  keys = store->getDeliveryKeys();
  ASSERT_EQ(keys.size(), kMTDatabaseDeliveryKeys);
  EXPECT_EQ(keys.back(), "n" + std::to_string(more - 1));
}

// A store whose delivery keys are in a table of the earlier shape (the sequence number
// the row id, the key indexed) keeps them, oldest first, and goes on after the newest.
TEST_F(MTDatabaseTest, DeliveryKeysOfTheEarlierTableShapeAreKept) {
  const std::string path = pathOf("RIZERU26");
  // One transaction for all the inserts; otherwise SQLite would commit each of the 3000 on its
  // own, which is far slower. The inserts leave out seq, which as the integer primary key is
  // numbered 1 to 3000 by SQLite.
  std::string sql = "BEGIN; CREATE TABLE delivery_v30 (seq INTEGER PRIMARY KEY, key TEXT UNIQUE NOT NULL);";
  for (int i = 1; i <= 3000; ++i) sql += "INSERT INTO delivery_v30 (key) VALUES ('old" + std::to_string(i) + "');";
  sql += "COMMIT;";
  ASSERT_TRUE(execIn(path, sql));
  auto store = open("RIZERU26");
  auto keys = store->getDeliveryKeys();
  ASSERT_EQ(keys.size(), kMTDatabaseDeliveryKeys);
  // 3000 - 2048 + 1 = 953, so the kept keys run from old953 to old3000.
  EXPECT_EQ(keys.front(), "old" + std::to_string(3000 - kMTDatabaseDeliveryKeys + 1));
  EXPECT_EQ(keys.back(), "old3000");
  store->addDeliveryKey("old3000");  // kept once, where it was
  store->addDeliveryKey("new");
  keys = store->getDeliveryKeys();
  ASSERT_EQ(keys.size(), kMTDatabaseDeliveryKeys);
  EXPECT_EQ(keys[keys.size() - 2], "old3000");
  // The new key must be numbered above 3000. Numbering that began again from zero would sort it
  // among the oldest keys, outside the newest 2048.
  EXPECT_EQ(keys.back(), "new");
  const auto tables = rowsOf(path, "SELECT name, sql FROM sqlite_master WHERE name LIKE 'delivery%'");
  // A single match also shows that the conversion leaves no helper table with such a name behind.
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_NE(tables[0][1].find("WITHOUT ROWID"), std::string::npos) << tables[0][1];
}

// --- The connection's rows ------------------------------------------------------------------

// Rows stepped one by one share one row object: each must still read as its own, a
// column changing its kind from row to row (a NULL after a blob, a number after a
// text) included, and of two columns of one name the later one stands.
TEST_F(MTDatabaseTest, RowsSteppedOneByOneReadAsTheirOwnValues) {
  MTSqlConnection db(pathOf("RIZERUrows"));
  ASSERT_TRUE(db.open());
  // The column v has no declared type, so SQLite stores each value in the kind it was bound with
  // and converts nothing.
  ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (n INTEGER, v)"));
  // The length is given because the text holds a zero byte, where a plain C string would end. The
  // kinds alternate so that a value left over from the row before would show.
  const std::vector<MTSqlValue> values{MTSqlBlob{std::string("a\0long archive", 14)}, nullptr, std::string("text"),
                                       std::int64_t{42}, MTSqlBlob{"b"}, std::string()};
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", {static_cast<std::int64_t>(i), values[i]}));
  }
  const std::string sql = "SELECT n, v, n + 100 AS v FROM t ORDER BY n";
  std::vector<std::string> stepped;
  auto describe = [](const MTSqlRow& row) {
    // A null pointer means that the column holds no text or blob. The bytes are copied into the
    // result here, because the row object is used again for the next row.
    const std::string* bytes = row.bytesForColumn("v");
    return std::to_string(row.longLongIntForColumn("n")) + ":" + (bytes ? "bytes " + *bytes : "none") + ":" +
           std::to_string(row.longLongIntForColumn("v"));
  };
  ASSERT_TRUE(db.executeQuery(sql, {}, [&](const MTSqlRow& row) { stepped.push_back(describe(row)); }));
  // The later "v" (a number) stands over the first.
  const std::vector<std::string> expected{"0:none:100", "1:none:101", "2:none:102",
                                          "3:none:103", "4:none:104", "5:none:105"};
  EXPECT_EQ(stepped, expected);

  std::vector<std::string> kinds;
  ASSERT_TRUE(db.executeQuery("SELECT v FROM t ORDER BY n", {}, [&](const MTSqlRow& row) {
    // A NULL reads as no bytes and the number 0, while an empty text reads as bytes of length
    // zero, so the two stay distinct.
    const std::string* bytes = row.bytesForColumn("v");
    kinds.push_back(bytes ? "bytes " + *bytes : "number " + std::to_string(row.longLongIntForColumn("v")));
  }));
  const std::vector<std::string> expectedKinds{"bytes " + std::string("a\0long archive", 14), "number 0",
                                               "bytes text", "number 42", "bytes b", "bytes "};
  EXPECT_EQ(kinds, expectedKinds);
  // The whole list reads the same.
  auto rows = db.executeQuery("SELECT v FROM t ORDER BY n");
  ASSERT_EQ(rows.size(), values.size());
  EXPECT_FALSE(rows[1].bytesForColumn("v"));
  EXPECT_FALSE(rows[1].columnExists("w"));
  EXPECT_EQ(rows[2].stringForColumn("v"), "text");
  EXPECT_EQ(rows[4].dataForColumn("v"), "b");
  // A statement that SQLite cannot prepare, here for an unknown column, is reported by the return
  // value.
  EXPECT_FALSE(db.executeQuery("SELECT nothing FROM t", {}, [](const MTSqlRow&) {}));
}

}  // namespace
}  // namespace hl::im
