#pragma once
// The stand-in platform's data, kept in SQLite: the sessions it handed out (access
// token, instant-messaging token, user, expiry) and whatever tables the commands
// registered later create. One connection behind one lock, so handlers on the
// server's threads may call it at once. Every value is a bound parameter.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

struct sqlite3;

namespace standin {

struct Session {
  std::string token;    // the access token that `extend` carries
  std::string imToken;  // the instant-messaging token some class-server queries carry
  std::string userId;
  double expiresAt = 0;  // seconds since the epoch
};

class StandinStore {
 public:
  // ":memory:" (the default) keeps everything in memory; a path opens or creates a file.
  explicit StandinStore(const std::string& path = ":memory:");
  ~StandinStore();
  StandinStore(const StandinStore&) = delete;
  StandinStore& operator=(const StandinStore&) = delete;

  bool isOpen() const { return m_db != nullptr; }

  // --- Statements ---------------------------------------------------------------------
  // Runs one statement with `params` bound in order (texts, integers, reals, null;
  // booleans as 1 or 0). False (and a log line without the values) on failure.
  bool execute(const std::string& sql, const std::vector<kit::Json>& params = {});
  // Rows as objects keyed by column name; empty on failure.
  std::vector<kit::Json> query(const std::string& sql, const std::vector<kit::Json>& params = {});
  std::int64_t lastInsertRowId();
  // Runs `body` as one transaction (a savepoint, so transactions nest), holding the
  // store's lock: its writes reach the disk together, in one sync, when it returns
  // true, and are undone when it returns false. Returns whether they were kept.
  bool transaction(const std::function<bool()>& body);

  // --- Sessions --------------------------------------------------------------------------
  // A new session for `userId`; fresh random tokens unless given.
  Session createSession(const std::string& userId, double lifetimeSeconds = 7 * 24 * 3600.0,
                        std::string token = {}, std::string imToken = {});
  // The live session holding `token` as its access or IM token; nullopt when the
  // token is empty, unknown or expired.
  std::optional<Session> sessionForToken(const std::string& token);
  // Makes the session of `token` expired now.
  void expireSession(const std::string& token);
  void removeAllSessions();
  // Whether `userId` holds a session that has not expired.
  bool hasLiveSession(const std::string& userId);

  static std::string randomToken();

 private:
  sqlite3* m_db = nullptr;
  std::recursive_mutex m_mutex;
};

}  // namespace standin
