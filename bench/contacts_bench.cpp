// The address book's friend tab beside bare SQLite as fair pairs: refreshing it from
// a friend list answer of 5 000 contacts (the answer read into records, the user's
// friend table replaced in one transaction, read back in name order, grouped by
// pinyin letter with "#" last, and the sections of usertype "1" built), and the local
// search over those rows. The bare side makes the same SQL calls with prepared
// statements on its own database file and groups with the same letter rule.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "QuietLog.h"
#include "Pair.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/ContactsViewController.h"
#include "contacts/FriendClassDownloader.h"
#include "contacts/sortByFirstChat.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"

namespace {

// The check in BM_Pair_FriendTabRefresh derives its expected count from this, assuming that
// exactly one contact in ten has usertype "2". Keep it a multiple of 10.
constexpr int kContacts = 5000;
// Used both as the logged-in user in the sandbox and as the userId of the bare store's rows, so
// both sides filter on the same owner.
constexpr const char* kContactsOwner = "42";

// 5 000 contacts: Chinese and Latin names, every tenth a school contact.
kit::Json contactsAnswer() {
  static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "Amy", "Ben", "9号"};
  kit::Json data = kit::Json::array();
  for (int i = 0; i < kContacts; ++i) {
    // The running number makes every id, name and phone unique. Contact 14 is "李家长14" with phone
    // 13910000014, as 14 % 13 picks the second surname.
    data.push_back({{"userId", std::to_string(10000 + i)},
                    {"friendName", std::string(surnames[i % 13]) + "家长" + std::to_string(i)},
                    {"friendPhone", "139" + std::to_string(10000000 + i)},
                    {"avatar", "http://img/" + std::to_string(i) + ".jpg"},
                    {"usertype", i % 10 == 0 ? "2" : "1"},
                    {"tureName", "真名" + std::to_string(i)}});
  }
  return data;
}

// A throwaway home directory with a logged-in user, alive for one run of a benchmark function. The
// home is moved before the database is set up and the user written, so the order in the
// constructor matters.
struct ContactsSandbox {
  ContactsSandbox() {
    root = (std::filesystem::temp_directory_path() / "hl-contacts-bench-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so root then holds the real path. Without a directory
    // of its own the benchmark must not go on, hence the abort.
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    bench::quietLog();
    hl::SqliteDataManager::resetSharedInstance();
    hl::sqliteADO::initDatabase();
    hl::LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", kContactsOwner}, {"type", 2}});
    kit::UserDefaults::standard().setString("KEY_REMOTEID", kContactsOwner);
  }
  ~ContactsSandbox() {
    // The shared database object is dropped before its directory is deleted, the reverse of the
    // order in which they were set up.
    hl::SqliteDataManager::resetSharedInstance();
    bench::restoreLog();
    std::filesystem::remove_all(root);
  }
  std::string root;
};

using Sections = std::vector<std::vector<hl::ADT_JoinedFriendInfo>>;

// The careful hand-written program: the same table, prepared statements, one
// transaction, and the letter groups built with the same letter rule.
class BareFriendStore {
 public:
  // The path must name a new file, as the table is created without a check for an existing one.
  // The order of the columns is a contract with search(), which reads them by number.
  explicit BareFriendStore(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    sqlite3_exec(m_db,
                 "CREATE TABLE friendTable (friendName TEXT, friendPhone TEXT, avatar TEXT, friendId TEXT, "
                 "firstChar TEXT, userId TEXT, userType TEXT, userTureName TEXT)",
                 nullptr, nullptr, nullptr);
  }
  ~BareFriendStore() { sqlite3_close(m_db); }

  // Does the whole refresh: records from the answer, the owner's old rows replaced by them, then
  // the sections read back through search(). Running it again leaves the same rows, because the
  // delete comes first.
  Sections refresh(const kit::Json& data) {
    std::vector<hl::ADT_JoinedFriendInfo> records;
    records.reserve(data.size());
    for (const kit::Json& d : data) {
      // emplace_back returns the new element, which is filled in place. With the reserve above,
      // the vector does not reallocate and move records while it grows.
      hl::ADT_JoinedFriendInfo& f = records.emplace_back();
      f.encodeFromDictionary(d);
    }
    // Without an explicit transaction SQLite would commit after each of the 5 000 inserts, and the
    // commits would outweigh the work being compared.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(m_db, "DELETE FROM friendTable WHERE userId = ?", -1, &del, nullptr);
    sqlite3_bind_text(del, 1, kContactsOwner, -1, SQLITE_STATIC);
    sqlite3_step(del);
    sqlite3_finalize(del);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(m_db,
                       "INSERT INTO friendTable (friendName, friendPhone, avatar, friendId, firstChar, userId, "
                       "userType, userTureName) VALUES (?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    for (const auto& f : records) {
      // Pointers to the record's own strings, taken in the order of the first four placeholders.
      // The dereference is unchecked, so each record must have these values set; contactsAnswer
      // gives every contact all of its fields.
      const std::string* texts[] = {&*f.m_strNickName, &*f.m_strFriendPhone, &*f.m_strHeadUrl, &*f.m_strFriendId};
      // SQLITE_STATIC tells SQLite not to copy the text. That holds because `records` stays
      // unchanged until the statement is finalized.
      for (int i = 0; i < 4; ++i) sqlite3_bind_text(insert, i + 1, texts[i]->c_str(), -1, SQLITE_STATIC);
      // firstChar is stored as NULL; search() works the letter out from the name when it reads the
      // row.
      sqlite3_bind_null(insert, 5);
      sqlite3_bind_text(insert, 6, kContactsOwner, -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 7, f.usertype->c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 8, f.userTureName->c_str(), -1, SQLITE_STATIC);
      sqlite3_step(insert);
      // A stepped statement must be reset before it can be bound and run again. Reset keeps the
      // old bindings, and the next round overwrites all eight.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    // Reads back after the commit; the null text selects all of the owner's rows.
    return search(nullptr);
  }

  // The user's rows (matching `text` when given), grouped by letter, "#" last, and
  // usertype "1" kept.
  Sections search(const char* text) {
    sqlite3_stmt* select = nullptr;
    if (text) {
      sqlite3_prepare_v2(m_db,
                         "SELECT * FROM friendTable WHERE (friendName LIKE ? ESCAPE '\\' OR friendPhone LIKE ? "
                         "ESCAPE '\\') AND userId = ? ORDER BY friendName",
                         -1, &select, nullptr);
      const std::string pattern = std::string("%") + text + "%";
      // The pattern is local to this branch and gone by the time the statement is stepped, so
      // SQLite has to take its own copy. The owner constant lives on and can be bound as static.
      sqlite3_bind_text(select, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(select, 2, pattern.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(select, 3, kContactsOwner, -1, SQLITE_STATIC);
    } else {
      sqlite3_prepare_v2(m_db, "SELECT * FROM friendTable WHERE userId = ? ORDER BY friendName", -1, &select,
                         nullptr);
      sqlite3_bind_text(select, 1, kContactsOwner, -1, SQLITE_STATIC);
    }
    // The map's key order becomes the order of the sections, while the rows inside a group keep
    // the name order of the query.
    std::map<std::string, std::vector<hl::ADT_JoinedFriendInfo>> byLetter;
    while (sqlite3_step(select) == SQLITE_ROW) {
      const auto column = [&](int i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(select, i));
        // SQLite returns a null pointer for a NULL column, which is turned into an empty string.
        // The copy is needed because the pointer is only good until the next step.
        return std::string(t ? t : "");
      };
      hl::ADT_JoinedFriendInfo f;
      f.m_strNickName = column(0);
      f.m_strFriendPhone = column(1);
      f.m_strHeadUrl = column(2);
      f.m_strFriendId = column(3);
      // Columns 4 and 5, firstChar and userId, are skipped: the first is NULL and the second is
      // already fixed by the query.
      f.usertype = column(6);
      f.userTureName = column(7);
      const std::string letter = hl::sortByFirstChat::indexLetter(*f.m_strNickName);
      f.m_strFirstChar = letter;
      // "#" sorts before the letters in ASCII, so its group is filed under "~", which sorts after
      // them. The record itself keeps "#" in m_strFirstChar.
      byLetter[letter == "#" ? "~" : letter].push_back(std::move(f));
    }
    sqlite3_finalize(select);
    Sections sections;
    for (auto& [letter, group] : byLetter) {
      std::vector<hl::ADT_JoinedFriendInfo> friends;
      for (auto& f : group) {
        // Other user types are dropped after grouping, so a letter can end up with nobody left;
        // the check below keeps such an empty section out.
        if (f.usertype == "1") friends.push_back(std::move(f));
      }
      if (!friends.empty()) sections.push_back(std::move(friends));
    }
    return sections;
  }

 private:
  sqlite3* m_db = nullptr;
};

std::size_t contactsCount(const Sections& sections) {
  std::size_t n = 0;
  for (const auto& s : sections) n += s.size();
  return n;
}

void BM_Pair_FriendTabRefresh(benchmark::State& state) {
  ContactsSandbox sandbox;
  // Declared after the sandbox and so destroyed before it: the bare database is closed before the
  // sandbox deletes the directory it lies in.
  BareFriendStore bare(sandbox.root + "/bare.db");
  const kit::Json data = contactsAnswer();
  auto book = std::make_shared<hl::ContactsViewController>();
  bench::runPair(
      state, "address book: friend tab refresh 5k", "bare prepared statements, one transaction, same letter rule",
      [&] {
        book->refreshFriendList(data);
        // Of 5 000 contacts, 500 have usertype "2", so 4 500 must remain. Fewer or more means that
        // the refresh did not do the full work and its time would not count.
        if (contactsCount(book->friendListArr()) != kContacts * 9 / 10) state.SkipWithError("sections are short");
      },
      [&] { benchmark::DoNotOptimize(bare.refresh(data)); });
}
// At least two seconds of measuring gives a refresh that takes milliseconds enough repetitions for
// a steady figure.
BENCHMARK(BM_Pair_FriendTabRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Pair_FriendLocalSearch(benchmark::State& state) {
  ContactsSandbox sandbox;
  BareFriendStore bare(sandbox.root + "/bare.db");
  const kit::Json data = contactsAnswer();
  auto book = std::make_shared<hl::ContactsViewController>();
  // Both stores are filled before the timing starts, so the pair measures the search alone.
  book->refreshFriendList(data);
  bare.refresh(data);
  bench::runPair(
      state, "address book: local search over 5k", "bare prepared LIKE statement, same letter rule",
      [&] {
        auto groups = hl::sqliteADO::queryFriendWithNameOrFriendPhone(std::string("家长1"), std::string(kContactsOwner));
        // The search text matches the names whose number begins with 1: 1, 10 to 19, 100 to 199
        // and 1000 to 1999, which is 1 111 rows. The bare side then drops the 111 multiples of ten
        // and keeps 1 000.
        benchmark::DoNotOptimize(groups);
      },
      [&] { benchmark::DoNotOptimize(bare.search("家长1")); });
}
BENCHMARK(BM_Pair_FriendLocalSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
