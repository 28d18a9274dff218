#pragma once
// The library's message store: one SQLite file per user ("RIZERU<user id>.db" in
// Documents) with the user's conversations and every message sent or received, so
// that the conversation list and a chat's history show without the network.
//
// One store per process (instance()), opened by the facade after an accepted login.
// All SQL runs on one serial queue, the database queue; operations called on that
// queue run inline, so a transaction begun there covers the statements of the
// operations called inside it. A map of the conversations seen, under its own mutex
// (never held while SQL runs), spares a query for each of them.
//
// The store never talks to the network and never calls back into the library.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/QuvMessage.h"
#include "im/store/QuvConversation.h"
#include "kit/foundation/Dispatch.h"

namespace hl::im {

// How many keys of received deliveries the store keeps (the newest; a delivery keeps
// two).
inline constexpr std::size_t kMTDatabaseDeliveryKeys = 2048;

class MTSqlConnection;
class MTSqlRow;

class MTDatabase : public std::enable_shared_from_this<MTDatabase> {
 public:
  // --- The process's store --------------------------------------------------------------
  // Makes the store and queues its opening when none exists; otherwise does nothing,
  // whatever the name.
  static void initDatabaseWithName(const std::string& name);
  static std::shared_ptr<MTDatabase> instance();
  // Closes the store (waiting for the queue) and empties the slot.
  static void destroy();

  // --- Queues ---------------------------------------------------------------------------
  static std::shared_ptr<kit::dispatch::SerialQueue> databaseQueue();
  static bool isCurrentQueueDatabaseQueue();
  // Inline when already on the queue; else queued, waited for when synchronous.
  static void dispatchOnDatabaseThread(std::function<void()> work, bool synchronous);
  static std::shared_ptr<kit::dispatch::SerialQueue> databaseIndexQueue();
  static bool isCurrentQueueDatabaseIndexQueue();
  static void dispatchOnIndexThread(std::function<void()> work, bool synchronous);
  static std::shared_ptr<kit::dispatch::SerialQueue> filesQueue();
  static bool isCurrentQueueFilesQueue();
  static void dispatchOnFilesThread(std::function<void()> work, bool synchronous);

  // --- Lifecycle ------------------------------------------------------------------------
  // initWithName: sets the path and table names; opens nothing. No name:
  // "tgdatabasedata".
  explicit MTDatabase(const std::optional<std::string>& name);
  ~MTDatabase();
  static std::string documentsPath();
  // Opens the file (a file that is no database is moved aside once) and brings the
  // tables up to date. On the database queue.
  void initDatabase();
  void upgradeTables();
  // Closes the connection; waits for the queue.
  void closeDatabase();
  // Resets the store: the whole file, or only the current tables. Asynchronous.
  void dropDatabase(bool wholeFile = true);

  // --- Conversations --------------------------------------------------------------------
  std::vector<QuvConversationPtr> getConversations(std::int32_t count, std::int32_t Offset);
  QuvConversationPtr getConversation(const std::string& conversationId);
  void updateConversation(const QuvConversationPtr& conversation);
  void deleteConversation(const std::string& conversationId);
  // Empties the map (a logout: the next user must not see this one's conversations).
  void forgetConversations();

  // --- Messages -------------------------------------------------------------------------
  void updateMessage(const QuvMessage& message);
  std::vector<QuvMessagePtr> getMessageByConversationId(const std::string& conversationId, std::int32_t Limit,
                                                        std::uint64_t FistId);
  QuvMessagePtr getMessageByMid(std::uint64_t mid);
  // Received messages (not sent by this user) with an id above `mid`, oldest first, at
  // most `limit` (synchronous): what a reader of the store that keeps its own copy has
  // still to take, after a death that came between the two.
  std::vector<QuvMessagePtr> getReceivedMessagesAfter(std::uint64_t mid, std::int32_t limit);
  std::vector<QuvMessagePtr> getMediaListByConversationId(const std::string& conversationId);
  void updateMessageReadStateByConversationId(const std::string& conversationId);
  void deleteMessageByConversationId(const std::string& conversationId);

  // --- Deliveries taken in ----------------------------------------------------------------
  // The key of each delivery the user has taken in, so that one handed over again
  // after a restart is known. The newest kMTDatabaseDeliveryKeys are kept.
  // The kept keys, oldest first (synchronous).
  std::vector<std::string> getDeliveryKeys();
  // Adds a key (asynchronous; inline on the database queue, so inside a transaction
  // begun there) and forgets the oldest beyond the bound.
  void addDeliveryKey(const std::string& key);

  // --- Transactions (from work on the database queue) -----------------------------------
  void beginTransaction();
  void commit();

  // --- Fields ---------------------------------------------------------------------------
  const std::string& databasePath() const { return m_databasePath; }
  std::int32_t schemaVersion() const { return m_schemaVersion; }
  const std::string& messageTableName() const { return m_messageTableName; }
  const std::string& conversationTableName() const { return m_conversationTableName; }
  const std::string& mediaTableName() const { return m_mediaTableName; }
  const std::string& deliveryTableName() const { return m_deliveryTableName; }
  // Whether a connection is open (read it on the database queue).
  bool isOpen() const;
  const std::function<void()>& cleanupEverythingBlock() const { return m_cleanupEverythingBlock; }
  void setCleanupEverythingBlock(std::function<void()> block) { m_cleanupEverythingBlock = std::move(block); }

 private:
  // The table names of a schema version.
  static std::string tableName(const char* kind, std::int32_t version);
  void openConnection();
  // Makes the deliveries' table, or brings one of an earlier shape to the current one,
  // and reads its newest sequence number. On the database queue.
  void upgradeDeliveryTable(MTSqlConnection& db);
  QuvConversationPtr conversationFromRow(const MTSqlRow& row) const;
  QuvMessagePtr messageFromRow(const MTSqlRow& row) const;
  // Calls `work` with the connection on the database queue (inline there).
  void onQueue(const std::function<void(MTSqlConnection&)>& work, bool synchronous);

  std::string m_databasePath;
  std::unique_ptr<MTSqlConnection> m_database;  // database queue only
  std::int32_t m_schemaVersion = 30;
  std::string m_messageTableName;
  std::string m_conversationTableName;
  std::string m_mediaTableName;
  std::string m_deliveryTableName;
  std::string m_updateConversationSql;
  std::string m_updateMessageSql;
  std::string m_updateMediaSql;
  std::string m_addDeliveryKeySql;
  // The newest delivery key's sequence number, and the keys added since the oldest
  // were last let go (database queue only).
  std::int64_t m_lastDeliverySeq = 0;
  std::size_t m_deliveryKeysSinceTrim = 0;
  std::mutex m_conversationsMutex;
  std::map<std::string, QuvConversationPtr> m_conversationsById;
  std::function<void()> m_cleanupEverythingBlock;
};

}  // namespace hl::im
