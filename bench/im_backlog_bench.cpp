// An offline backlog: 10 000 texts sent to an identity while it is offline (its
// persistent session at the broker keeps them), then it logs in and connects through
// the in-process stand-in's IM service, front and broker. Measured: from the login to
// the moment every text is in its store, announced, and its conversation list is
// right (each sender's conversation first by its newest text, with all its texts
// counted). Baseline: bare SQLite storing the same message rows and conversations in
// batches (BEGIN ... COMMIT of 512 rows, the store's pragmas). Bound: ours at least
// 0.8 of the bare rate.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ImBenchWorld.h"
#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/net/MosquittoClient.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/Reachability.h"
#include "platform/DES3Util.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"

namespace {

constexpr std::size_t kBacklogTexts = 10000;
constexpr std::size_t kBacklogSenders = 4;
constexpr std::size_t kBacklogBatch = 512;
constexpr double kBacklogBound = 0.8;
using BacklogClock = std::chrono::steady_clock;

// The texts announced, and when each conversation was last told of one. The four
// senders' connections reach the broker side by side, so the backlog's order across
// senders is the broker's (each sender's own texts keep theirs).
class BacklogCounter : public hl::im::WexImKitDelegate {
 public:
  void recevieMessage(const hl::im::QuvMessagePtr& message) override {
    lastAnnounced[message->conversationId().value_or("")] = received++;
  }
  std::size_t received = 0;  // main run loop
  std::map<std::string, std::size_t> lastAnnounced;
};

// When the receiver's connection was acknowledged (main run loop).
class BacklogConnection : public hl::im::WexImKitConnectDelegate {
 public:
  void didConnect(std::int32_t code) override {
    if (code == 0 && !connected) connected = BacklogClock::now();
  }
  std::optional<BacklogClock::time_point> connected;
};

// A sender's device: connected through the front, counting its acknowledged publishes.
class BacklogDevice : public hl::im::MosquittoClientDelegate {
 public:
  void didConnect(std::int32_t code) override {
    std::lock_guard lock(mutex);
    connected = code == 0 ? 1 : -1;
    changed.notify_all();
  }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {
    std::lock_guard lock(mutex);
    ++acknowledged;
    changed.notify_all();
  }
  void didReceiveMessage(std::string_view, const std::string&) override {}
  bool waitFor(const std::function<bool()>& done, int seconds) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(seconds), done);
  }
  std::mutex mutex;
  std::condition_variable changed;
  int connected = 0;
  std::size_t acknowledged = 0;
};

std::string backlogText(std::size_t n) { return "第" + std::to_string(n) + "条：明天带好作业本和彩笔"; }

// The text `n` of the backlog, from `fromAccount` to `toAccount`.
std::string backlogPayload(std::size_t n, const std::string& fromAccount, const std::string& toAccount) {
  hl::im::QuvMessageText text(hl::im::kQuvChatSingle, toAccount, backlogText(n));
  text.fromid = fromAccount;
  text.mTime = 1'700'000'000 + static_cast<std::int64_t>(n);
  hl::im::PayloadArray array{hl::im::PayloadElement::unsignedInteger(1)};
  return text.pickerToMutableArray(array).value_or("");
}

// The bare store: the store's tables, pragmas and rows, written in batches.
class BacklogBare {
 public:
  explicit BacklogBare(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    for (const char* sql :
         {"PRAGMA synchronous=NORMAL", "PRAGMA journal_mode=MEMORY", "PRAGMA temp_store=MEMORY",
          "CREATE TABLE c (conversationid TEXT PRIMARY KEY NOT NULL, date INTEGER, last_mid BIGINTEGER, unreadcount "
          "INTEGER)",
          "CREATE TABLE m (mid BIGINTEGER PRIMARY KEY NOT NULL, uid TEXT, read_state INTEGER, send_state INTEGER, "
          "date INTEGER, data BLOB, out INTEGER)",
          "CREATE INDEX m_uid ON m (uid)"})
      sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO c VALUES (?,?,?,?)", -1, &m_conversation, nullptr);
    sqlite3_prepare_v2(m_db, "REPLACE INTO m VALUES (?,?,?,?,?,?,?)", -1, &m_message, nullptr);
  }
  ~BacklogBare() {
    sqlite3_finalize(m_conversation);
    sqlite3_finalize(m_message);
    sqlite3_close(m_db);
  }
  // Rows as (conversation key, message bytes); conversations written once a batch.
  void store(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::string> keys;
    std::vector<std::int64_t> counts, lastMids;
    for (std::size_t start = 0; start < rows.size(); start += kBacklogBatch) {
      sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
      std::vector<std::size_t> touched;
      for (std::size_t i = start; i < std::min(rows.size(), start + kBacklogBatch); ++i) {
        const auto& [key, data] = rows[i];
        std::size_t k = 0;
        while (k < keys.size() && keys[k] != key) ++k;
        if (k == keys.size()) {
          keys.push_back(key);
          counts.push_back(0);
          lastMids.push_back(0);
        }
        ++counts[k];
        lastMids[k] = static_cast<std::int64_t>(i + 1);
        if (std::find(touched.begin(), touched.end(), k) == touched.end()) touched.push_back(k);
        sqlite3_bind_int64(m_message, 1, static_cast<sqlite3_int64>(i + 1));
        sqlite3_bind_text(m_message, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_message, 3, 1);
        sqlite3_bind_int(m_message, 4, 0);
        sqlite3_bind_int64(m_message, 5, 1'700'000'000);
        sqlite3_bind_blob(m_message, 6, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(m_message, 7, 0);
        sqlite3_step(m_message);
        sqlite3_reset(m_message);
      }
      for (std::size_t k : touched) {
        sqlite3_bind_text(m_conversation, 1, keys[k].data(), static_cast<int>(keys[k].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(m_conversation, 2, 1'700'000'000);
        sqlite3_bind_int64(m_conversation, 3, lastMids[k]);
        sqlite3_bind_int64(m_conversation, 4, counts[k]);
        sqlite3_step(m_conversation);
        sqlite3_reset(m_conversation);
      }
      sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
  }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_conversation = nullptr;
  sqlite3_stmt* m_message = nullptr;
};

// What is wrong with the kit's conversation list, or nothing when it holds exactly the
// senders' conversations, each with all its texts counted and its sender's newest
// text as its last, the one told of a text last first (as the texts were announced).
std::string backlogListFault(const std::vector<std::string>& senderAccounts, const BacklogCounter& counter) {
  std::vector<std::size_t> order(senderAccounts.size());
  for (std::size_t s = 0; s < order.size(); ++s) order[s] = s;
  auto lastOf = [&](std::size_t s) {
    auto found = counter.lastAnnounced.find(senderAccounts[s]);
    return found == counter.lastAnnounced.end() ? 0 : found->second;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lastOf(a) > lastOf(b); });
  std::string fault;
  hl::im::MTDatabase::dispatchOnDatabaseThread(
      [&] {
        const auto& list = hl::im::QuvChatManagerInstance().conversations();
        if (list.size() != senderAccounts.size()) {
          fault = std::to_string(list.size()) + " conversations listed";
          return;
        }
        for (std::size_t k = 0; k < list.size(); ++k) {
          const std::size_t s = order[k];
          // Sender s sent the texts n with n % senders == s.
          const std::size_t newest = kBacklogTexts - senderAccounts.size() + s;
          auto text = std::dynamic_pointer_cast<hl::im::QuvMessageText>(list[k]->message);
          if (list[k]->conversationId != senderAccounts[s] ||
              list[k]->unReadCount != static_cast<std::int32_t>(kBacklogTexts / senderAccounts.size()) || !text ||
              text->messageText != backlogText(newest)) {
            fault = "row " + std::to_string(k) + ": " + list[k]->conversationId + " (expected " + senderAccounts[s] +
                    "), " + std::to_string(list[k]->unReadCount) + " unread, last \"" +
                    (text ? text->messageText.value_or("") : std::string("?")) + "\" (expected \"" +
                    backlogText(newest) + "\")";
            return;
          }
        }
      },
      true);
  return fault;
}

void BM_ImOfflineBacklog(benchmark::State& state) {
  const bench::ImBenchWorld world("hl-backlog");
  standin::Platform& platform = *world.platform;
  standin::ImFront& front = *world.front;
  const std::string& home = world.home;
  const std::string& tag = world.tag;
  auto receiver = standin::directory::createUser(platform.store(), "1398" + tag + "00", "secret",
                                                 standin::directory::kParentType, "R");
  if (!receiver) return state.SkipWithError("no receiver");
  const std::string receiverAccount = std::string(standin::kImAccountPrefix) + *receiver;
  const std::string receiverIdentification = front.identificationOf(*receiver);

  // The senders' devices, connected through the front.
  std::vector<std::string> senderAccounts;
  std::vector<std::string> topics;
  std::vector<std::shared_ptr<BacklogDevice>> delegates;
  std::vector<std::unique_ptr<hl::im::MosquittoClient>> devices;
  for (std::size_t s = 0; s < kBacklogSenders; ++s) {
    auto user = standin::directory::createUser(platform.store(), "1398" + tag + "1" + std::to_string(s), "secret",
                                               standin::directory::kParentType, "S");
    if (!user) return state.SkipWithError("no sender");
    const std::string account = std::string(standin::kImAccountPrefix) + *user;
    standin::ImLogin login = front.createLogin(*user, account);
    auto delegate = std::make_shared<BacklogDevice>();
    auto device = std::make_unique<hl::im::MosquittoClient>(login.identification);
    device->setDelegate(delegate);
    device->setPort(front.port());
    device->setUsername(login.identification);
    device->setPassword(login.sessionId);
    if (device->connectToHost("127.0.0.1") != 0 || !delegate->waitFor([&] { return delegate->connected != 0; }, 30) ||
        delegate->connected != 1)
      return state.SkipWithError("a sender did not connect");
    senderAccounts.push_back(account);
    topics.push_back("u/m/" + receiverIdentification + "/" + login.identification);
    delegates.push_back(delegate);
    devices.push_back(std::move(device));
  }

  // The backlog, each text acknowledged by the broker while the receiver is away.
  std::vector<std::pair<std::string, std::string>> bareRows;
  for (std::size_t n = 0; n < kBacklogTexts; ++n) {
    const std::size_t s = n % kBacklogSenders;
    const std::string payload = backlogPayload(n, senderAccounts[s], receiverAccount);
    if (payload.empty() || devices[s]->publishData(payload, topics[s], 1, false) == 0)
      return state.SkipWithError("a text was not sent");
    bareRows.emplace_back("u" + senderAccounts[s], payload);
  }
  for (auto& delegate : delegates) {
    if (!delegate->waitFor([&] { return delegate->acknowledged == kBacklogTexts / kBacklogSenders; }, 300))
      return state.SkipWithError("the broker did not acknowledge every text");
  }

  auto counter = std::make_shared<BacklogCounter>();
  hl::im::QuvImKit& kit = hl::im::QuvImKitInstance();
  kit.addMessageListener(counter);
  const kit::Config& config = kit::Config::shared();
  kit.setHttpServerAddress(config.string("servers.imHttp.host", "127.0.0.1") + ":" +
                           std::to_string(config.integer("servers.imHttp.port", 80)));
  auto connection = std::make_shared<BacklogConnection>();
  kit.connectHost(config.string("servers.imBroker.host", "127.0.0.1"),
                  static_cast<std::int32_t>(config.integer("servers.imBroker.port", 0)), connection);

  double ours = 0, bare = 0, fromLogin = 0;
  for (auto _ : state) {
    // Ours: log in, connect, take the backlog in.
    // The session connects at its connect beat after the login; the backlog follows
    // the broker's acknowledgment of that connection, where the clock starts.
    const auto loginStart = BacklogClock::now();
    std::optional<std::int32_t> loggedIn;
    kit.login(receiverAccount, hl::DES3Util::encrypt(receiverAccount), std::nullopt, false,
              [&](std::int32_t code) { loggedIn = code; });
    if (!kit::RunLoop::main().runUntil([&] { return loggedIn.has_value(); }, 30) || *loggedIn != 0)
      return state.SkipWithError("the receiver did not log in");
    if (!kit::RunLoop::main().runUntil([&] { return counter->received >= kBacklogTexts; }, 300))
      return state.SkipWithError("the backlog did not arrive");
    if (const std::string fault = backlogListFault(senderAccounts, *counter); !fault.empty())
      return state.SkipWithError(("the conversation list is wrong: " + fault).c_str());
    const auto done = BacklogClock::now();
    if (!connection->connected) return state.SkipWithError("the connection was never acknowledged");
    ours = std::chrono::duration<double>(done - *connection->connected).count();
    fromLogin = std::chrono::duration<double>(done - loginStart).count();
    state.SetIterationTime(ours);

    // Bare.
    BacklogBare store(kit::paths::join(home, "bare-backlog.db"));
    bare = bench::timed([&] { store.store(bareRows); });
  }

  const double oursRate = static_cast<double>(kBacklogTexts) / ours;
  const double bareRate = static_cast<double>(kBacklogTexts) / bare;
  char text[260];
  std::snprintf(text, sizeof text,
                "%zu texts in %.0f ms from the connection: %.0f a second (bare batched: %.0f a second, %.0f ms), "
                "%.2fx: %s; %.0f ms from the login",
                kBacklogTexts, ours * 1e3, oursRate, bareRate, bare * 1e3, oursRate / bareRate,
                oursRate >= kBacklogBound * bareRate ? "met" : "BELOW", fromLogin * 1e3);
  bench::recordFigure("IM offline backlog", text);
  bench::recordBound("IM offline backlog", ">= 0.8x the bare batched rate");
  state.counters["texts_per_second"] = oursRate;
  state.counters["bare_texts_per_second"] = bareRate;

  kit.removeMessageListener(counter);
  kit.logout(nullptr);
  for (auto& device : devices) device->disconnect();
  kit::RunLoop::main().runUntil([] { return false; }, 0.5);
  hl::im::quvimkit_testing::reset();
  hl::im::MTDatabase::destroy();
  hl::im::QuvChatManagerInstance().forgetConversations();
}
BENCHMARK(BM_ImOfflineBacklog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
