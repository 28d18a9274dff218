// A year of use: both stores holding 100 000 messages in 1 000 conversations, one of
// them 5 000 long. Fair pairs of what opening the app's lists reads (the message
// centre's conversation list with each row's unread badge, the conversation list, one
// long chat, the IM store's conversation page and a chat's first screen) against bare
// SQLite reading the same rows from the same files; the stores opened at start-up with
// that history against the same opening with empty stores; the process's peak memory.
//
// The files are written once, with bare SQLite in one transaction each (filling them
// is not what is measured), in the layout the stores write.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QuietLog.h"
#include "BareMessageStore.h"
#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace {

// Times list reads and store openings over a generated history, each beside a counterpart. Both
// stores' messages are computed from the message number alone, so the two hold the same
// conversations. YearSandbox writes the files, opens the stores on them and keeps separate bare
// connections to the same files; one instance, built on first use, serves every benchmark here.
// Each list benchmark gives runPair a store reading and a bare one, and checks the length of the
// store's list. The start-up benchmark closes the shared stores, so it must leave them open again
// on the year's home.
constexpr int kYearMessages = 100000;
// The bare IM conversation query spells this number out as "limit 1000", so the two have to change
// together for both sides to read as many rows.
constexpr int kYearChats = 1000;
constexpr int kYearLongChat = 5000;  // conversation 0's messages
constexpr int kYearChatScreen = 20;  // the messages a chat's first screen shows
constexpr std::int64_t kYearOwner = 77;
const char* const kYearImName = "RIZERUyear";

// Message n's conversation: the long one takes the first 5 000, the rest are dealt
// round the other 999.
int yearChatOf(int n) { return n < kYearLongChat ? 0 : 1 + (n - kYearLongChat) % (kYearChats - 1); }

// Builds message n for the app store. Nothing random or clock-based goes in, so every run fills
// the file with the same rows.
hl::ADTChatMessage yearMessage(int n) {
  hl::ADTChatMessage m;
  m.m_idInDB = std::to_string(n);
  // The messages after the long chat go round 999 conversations: n = 5000 gives 1062_1, 5998 gives
  // 1062_999 and 5999 is back at 1062_1. Chats 1 to 95 end with 96 messages, the others after them
  // with 95.
  m.m_chatId = "1062_" + std::to_string(yearChatOf(n));
  m.m_strOppositeSideName = "王老师";
  m.m_strMessageBody = "今天的作业是第" + std::to_string(n) + "页，请家长签字";
  // The IM message takes its unread flag from the same n % 5, so both stores single out the same
  // one message in five.
  m.m_messageStatus = n % 5 == 0 ? 3 : 1;
  m.m_isFromSelf = n % 2;
  char time[32];
  // Capping the day at 28 keeps the date valid in each month. For n = 12345 the month is 1 + 1,
  // the day 1 + 41 % 28 = 14, the hour 205 % 24 = 13, the minute 45 and the second 4: "2024-02-14
  // 13:45:04".
  std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:%02d", 1 + n / 9000 % 12, 1 + n / 300 % 28, n / 60 % 24,
                n % 60, n % 7);
  m.m_strTime = time;
  m.m_contentType = 1;
  return m;
}

// The IM store's counterpart of yearMessage: the same n gives the same conversation, text and
// direction.
std::shared_ptr<hl::im::QuvMessageText> yearImMessage(int n) {
  auto message = std::make_shared<hl::im::QuvMessageText>(hl::im::kQuvChatSingle, "1062_" + std::to_string(yearChatOf(n)),
                                                          "今天的作业是第" + std::to_string(n) + "页，请家长签字");
  message->mDirect = n % 2;
  message->fromid = message->mDirect ? "me" : "1062_" + std::to_string(yearChatOf(n));
  message->mStatus = 1;
  message->isUnread = n % 5 != 0;
  message->mTime = 1'700'000'000 + n;
  // This id becomes the row's mid, the primary key, so it must be unique. It grows with n, which
  // makes the highest mid of a conversation its newest message, as the queries ordered by mid or
  // last_mid expect.
  message->msgID = static_cast<std::uint64_t>(n + 1);
  return message;
}

void yearExec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The IM store's file as MTDatabase lays it out, written with bare statements.
void writeYearImStore(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // BEGIN stands last, after the tables and indexes, so that all the inserts up to COMMIT share
  // one transaction. Without it SQLite would commit each of the 200 000 inserts by itself.
  for (const char* sql :
       {"CREATE TABLE IF NOT EXISTS converstion_v30 (conversationid TEXT PRIMARY KEY NOT NULL, date INTEGER, last_mid "
        "BIGINTEGER,unreadcount INTEGER)",
        "CREATE TABLE IF NOT EXISTS message_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT,read_state INTEGER,"
        "send_state INTEGER,date INTEGER,data BLOB,out INTEGER)",
        "CREATE INDEX IF NOT EXISTS uid ON message_v30 (uid)",
        "CREATE TABLE IF NOT EXISTS media_v30 (mid BIGINTEGER PRIMARY KEY NOT NULL,uid TEXT, date INTEGER, data BLOB)",
        "CREATE INDEX IF NOT EXISTS media_uid ON media_v30 (uid)", "BEGIN"})
    yearExec(db, sql);
  sqlite3_stmt *message = nullptr, *conversation = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO message_v30 VALUES (?,?,?,?,?,?,?)", -1, &message, nullptr);
  // conversationid is the primary key, so each message replaces its conversation's row and the
  // last one written stays. Conversation 0 ends with n = 4999: last_mid 5000 and date 1700004999.
  sqlite3_prepare_v2(db, "REPLACE INTO converstion_v30 VALUES (?,?,?,?)", -1, &conversation, nullptr);
  for (int n = 0; n < kYearMessages; ++n) {
    auto m = yearImMessage(n);
    const std::string key = m->dbConversationId();
    const std::string archive = hl::im::QuvArchiveMessage(*m);
    sqlite3_bind_int64(message, 1, static_cast<sqlite3_int64>(m->msgID));
    sqlite3_bind_text(message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(message, 3, m->isUnread ? 1 : 0);
    sqlite3_bind_int(message, 4, m->mStatus);
    sqlite3_bind_int64(message, 5, m->mTime);
    sqlite3_bind_blob(message, 6, archive.data(), static_cast<int>(archive.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(message, 7, m->mDirect);
    sqlite3_step(message);
    // A stepped statement has to be reset before it takes new bindings; otherwise the next round's
    // binds are refused.
    sqlite3_reset(message);
    sqlite3_bind_text(conversation, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(conversation, 2, m->mTime);
    sqlite3_bind_int64(conversation, 3, static_cast<sqlite3_int64>(m->msgID));
    sqlite3_bind_int(conversation, 4, 1);
    sqlite3_step(conversation);
    sqlite3_reset(conversation);
  }
  // sqlite3_close refuses a connection that still has statements, so both are finalized first.
  sqlite3_finalize(message);
  sqlite3_finalize(conversation);
  yearExec(db, "COMMIT");
  sqlite3_close(db);
}

// Both stores opened as the app opens them at start-up, waited for.
void openYearStores() {
  // Any instance left from before is dropped first, for both stores, so that this is a real
  // opening and not a return to one already open.
  hl::SqliteDataManager::resetSharedInstance();
  hl::sqliteADO::initDatabase();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::im::MTDatabase::initDatabaseWithName(kYearImName);
  // Work put on the database queue by the opening counts as part of it: openIn times this whole
  // function, so returning earlier would leave that work out of the figure.
  hl::im::MTDatabase::databaseQueue()->waitIdle();
}

// Undoes openYearStores. The queue is drained before the database is destroyed, so no queued work
// is still pending at that point.
void closeYearStores() {
  hl::im::MTDatabase::databaseQueue()->waitIdle();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
  hl::SqliteDataManager::resetSharedInstance();
}

// A sandbox whose stores hold the year; signed in as their owner.
struct YearSandbox {
  // The order matters: the home is set before any path is asked for, the login is written before a
  // store is opened, and both files are full before openYearStores.
  YearSandbox() {
    root = (std::filesystem::temp_directory_path() / "hl-year-bench-XXXXXX").string();
    // mkdtemp replaces the X's inside root itself, so from here on root names the folder made.
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    bench::quietLog();
    hl::LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::to_string(kYearOwner)}, {"type", 1}});
    kit::UserDefaults::standard().setString("KEY_REMOTEID", std::to_string(kYearOwner));
    // The app store's message table, filled bare, then opened by the store (which
    // adds its other tables and its indexes).
    hl::SqliteDataManager::resetSharedInstance();
    // This first opening sets up the app store so that its path can be asked for; the store is
    // then let go before the bare connection fills the file.
    hl::sqliteADO::initDatabase();
    appPath = hl::SqliteDataManager::databasePath();
    hl::SqliteDataManager::resetSharedInstance();
    {
      // The block ends the filling connection before the store opens the same file.
      bench::BareMessageStore fill(appPath, kYearOwner);
      fill.begin();
      for (int n = 0; n < kYearMessages; ++n) fill.insert(yearMessage(n));
      fill.commit();
    }
    imPath = kit::paths::join(hl::im::MTDatabase::documentsPath(), std::string(kYearImName) + ".db");
    // sqlite3_open can create a file but not the folders above it.
    std::filesystem::create_directories(std::filesystem::path(imPath).parent_path());
    writeYearImStore(imPath);
    openYearStores();
    // The bare sides read through connections of their own, opened once here, so opening a file is
    // not part of their timings.
    app = std::make_unique<bench::BareMessageStore>(appPath, kYearOwner);
    sqlite3_open(imPath.c_str(), &im);
  }
  // Connections and stores are closed before the folder holding their files is removed.
  ~YearSandbox() {
    app.reset();
    sqlite3_close(im);
    closeYearStores();
    bench::restoreLog();
    std::filesystem::remove_all(root);
  }

  std::string root, appPath, imPath;
  std::unique_ptr<bench::BareMessageStore> app;
  sqlite3* im = nullptr;
};

YearSandbox& yearSandbox() {
  // Built by whichever benchmark asks first, so filling the files happens once and before that
  // benchmark's runPair; destroyed at process exit.
  static YearSandbox sandbox;
  return sandbox;
}

struct YearImRow {
  std::string id;
  std::int64_t date = 0, lastMid = 0, unread = 0;
  std::string data;
};

// Bare reads of the IM file: the same SQL as the store's, each row's columns copied
// and its archive decoded, as the store does.
std::vector<hl::im::QuvMessagePtr> yearBareImRows(sqlite3* db, const std::string& sql, const std::string* key,
                                                  int dataColumn) {
  std::vector<hl::im::QuvMessagePtr> out;
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  // A null key means that the SQL has no placeholder to bind.
  if (key) sqlite3_bind_text(statement, 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    // The blob belongs to SQLite and lasts only until the next step, so it is decoded within the
    // same round.
    const void* blob = sqlite3_column_blob(statement, dataColumn);
    const int size = sqlite3_column_bytes(statement, dataColumn);
    out.push_back(hl::im::QuvUnarchiveMessage(std::string_view(static_cast<const char*>(blob), size)));
  }
  sqlite3_finalize(statement);
  return out;
}

void yearShort(benchmark::State& state, std::size_t got, std::size_t want) {
  // Any difference counts, a longer list too. A failed query becomes an empty list through
  // value_or and is caught here as well, rather than passing for a very fast read.
  if (got != want) state.SkipWithError("a list came back short");
}

void BM_Pair_YearMessageCentre(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  bench::runPair(
      state, "year: message centre", "bare SQLite: the same conversation list and per-row unread counts",
      [&] {
        auto list = hl::sqliteADO::queryCellChatLastMsg(9).value_or(std::vector<hl::ADTChatMessage>{});
        long unread = 0;
        // One count per conversation, so a run makes 1 000 of these calls after the list query.
        // Summing them gives DoNotOptimize a result that depends on every call.
        for (const auto& m : list) unread += hl::sqliteADO::numOfUnreadedMessageWithMsg(m);
        yearShort(state, list.size(), kYearChats);
        benchmark::DoNotOptimize(unread);
      },
      [&] {
        auto list = year.app->conversations();
        long unread = 0;
        for (const auto& m : list) unread += year.app->unreadCount(m.m_chatId.value_or(""));
        benchmark::DoNotOptimize(unread);
      });
}
BENCHMARK(BM_Pair_YearMessageCentre)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Pair_YearConversationList(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  bench::runPair(
      state, "year: conversation list", "bare SQLite: distinct chats, newest of each",
      [&] {
        // The same list query as in the message centre without the counts, so the gap between the
        // two figures is the cost of the badges.
        auto list = hl::sqliteADO::queryCellChatLastMsg(9).value_or(std::vector<hl::ADTChatMessage>{});
        yearShort(state, list.size(), kYearChats);
        benchmark::DoNotOptimize(list);
      },
      [&] { benchmark::DoNotOptimize(year.app->conversations()); });
}
BENCHMARK(BM_Pair_YearConversationList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Pair_YearLongChat(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  bench::runPair(
      state, "year: one chat of 5k read", "bare prepared statement stepping into the same records",
      [&] {
        auto list = hl::sqliteADO::queryAllMessagesWithChatId("1062_0").value_or(std::vector<hl::ADTChatMessage>{});
        yearShort(state, list.size(), kYearLongChat);
        benchmark::DoNotOptimize(list);
      },
      [&] { benchmark::DoNotOptimize(year.app->chat("1062_0")); });
}
BENCHMARK(BM_Pair_YearLongChat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_Pair_YearImConversations(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  // The archive is column 3, counting from 0, and that is the number handed to yearBareImRows;
  // reordering the columns means changing it too.
  const std::string sql =
      "SELECT conversationid, d.date as date, last_mid, data,unreadcount FROM converstion_v30 as d LEFT JOIN "
      "message_v30 as m ON d.last_mid = m.mid group by conversationid ORDER BY last_mid DESC limit 1000 offset 0";
  bench::runPair(
      state, "year: IM conversation list", "bare SQLite: the same join, each last message decoded",
      [&] {
        auto list = hl::im::MTDatabase::instance()->getConversations(kYearChats, 0);
        yearShort(state, list.size(), kYearChats);
        benchmark::DoNotOptimize(list);
      },
      [&] { benchmark::DoNotOptimize(yearBareImRows(year.im, sql, nullptr, 3)); });
}
BENCHMARK(BM_Pair_YearImConversations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(31);

void BM_Pair_YearImChatScreen(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  // The key comes from message 0, which lies in the long conversation, so the page is cut from 5
  // 000 messages: mids 5000 down to 4981. In SELECT * the archive is column 5.
  const std::string key = yearImMessage(0)->dbConversationId();
  const std::string sql =
      "SELECT * FROM message_v30 WHERE uid = ? ORDER BY mid DESC limit " + std::to_string(kYearChatScreen);
  bench::runPair(
      state, "year: IM chat first screen", "bare SQLite: the same page, each message decoded",
      [&] {
        auto page = hl::im::MTDatabase::instance()->getMessageByConversationId(key, kYearChatScreen, 0);
        yearShort(state, page.size(), kYearChatScreen);
        benchmark::DoNotOptimize(page);
      },
      [&] { benchmark::DoNotOptimize(yearBareImRows(year.im, sql, &key, 5)); });
}
BENCHMARK(BM_Pair_YearImChatScreen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);

// Opening both stores at start-up with a year in them against opening them empty (a
// sandbox of their own), alternating.
void BM_Pair_YearStoresOpened(benchmark::State& state) {
  YearSandbox& year = yearSandbox();
  std::string empty = (std::filesystem::temp_directory_path() / "hl-year-empty-XXXXXX").string();
  if (!mkdtemp(empty.data())) std::abort();
  closeYearStores();
  // Opens and closes the stores under the given home and returns the seconds of the opening alone;
  // setting the home, writing the login and closing stay outside the timing.
  auto openIn = [&](const std::string& home) {
    kit::paths::setHome(home);
    hl::LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::to_string(kYearOwner)}, {"type", 1}});
    const double seconds = bench::timed(openYearStores);
    closeYearStores();
    return seconds;
  };
  openIn(empty);  // the empty stores made once, as a second launch finds them
  bench::runPair(
      state, "year: stores opened at start", "the same opening with empty stores",
      [&]() -> double { return openIn(year.root); }, [&]() -> double { return openIn(empty); });
  // Later users of the shared sandbox, its destructor among them, expect the stores open on the
  // year's files, while the last run may have left the home at the empty folder.
  kit::paths::setHome(year.root);
  openYearStores();
  std::filesystem::remove_all(empty);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  char text[96];
  // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200 MB. It is a high-water mark that
  // never falls, hence it includes whatever ran earlier in the process.
  std::snprintf(text, sizeof text, "%.0f MB (the whole bench process so far)", usage.ru_maxrss / 1024.0);
  bench::recordFigure("year: peak memory", text);
}
BENCHMARK(BM_Pair_YearStoresOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
