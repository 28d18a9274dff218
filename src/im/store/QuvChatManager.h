#pragma once
// The library's list of conversations in memory, and the road by which new messages
// enter the store: every received message and every finished send is added here,
// which moves its conversation to the front and writes conversation and message in
// one transaction.
//
// Adds that arrive faster than the database queue writes them (a backlog handed over
// at once after the user was offline) share a transaction: the adds queued while
// the queue is busy are written together, at most kQuvChatManagerBatchLimit in one
// commit, in the order they were made, and their completions run only after that
// commit. Any other operation closes the batch being gathered, so it still runs
// after every add made before it and before every add made after it.
//
// One per process (QuvChatManagerInstance()). The list is confined to the store's
// database queue: every operation reads and changes it there. Completions run on the
// database queue. Until a store is open the operations do nothing (lookups give a
// new conversation).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "im/QuvMessage.h"
#include "im/store/QuvConversation.h"

namespace hl::im {

// The most messages one commit of the manager holds.
inline constexpr std::size_t kQuvChatManagerBatchLimit = 512;

class QuvChatManager {
 public:
  using ConversationsBlock = std::function<void(const std::vector<QuvConversationPtr>& conversations)>;

  // The conversation of the list, else of the store, else a new one (not listed).
  QuvConversationPtr getConversation(const std::string& conversationId, std::int32_t ChatType);
  // Appends the next page of stored conversations (offset = the list's length); the
  // completion gets a copy of the whole list.
  void getConversations(std::int32_t count, ConversationsBlock onCompleate);
  void addMessage(const QuvMessagePtr& message, std::function<void()> onCompleate);
  // The same for a received message, whose delivery keys the store keeps in the same
  // transaction (MTDatabase::addDeliveryKey), so that the keys are kept exactly when the
  // message is.
  void addMessage(const QuvMessagePtr& message, std::function<void()> onCompleate,
                  std::vector<std::string> deliveryKeys);
  void deleteConversation(const std::string& conversationId, std::int32_t ChatType, std::function<void()> onCompleate);
  void updateConversation(const QuvConversationPtr& conversation, std::function<void()> onCompleate);
  QuvMessagePtr getMessageByMid(std::uint64_t mid);
  // Empties the list (a logout: the next user must not see this one's conversations).
  void forgetConversations();

  // Plain accessors, without the queue.
  const std::vector<QuvConversationPtr>& conversations() const { return m_conversations; }
  void setConversations(std::vector<QuvConversationPtr> conversations) { m_conversations = std::move(conversations); }
  std::int32_t currentConversationId() const { return m_currentConversationId; }
  void setCurrentConversationId(std::int32_t id) { m_currentConversationId = id; }

 private:
  struct Add {
    QuvMessagePtr message;
    std::function<void()> onCompleate;
    std::vector<std::string> deliveryKeys;
  };
  // Adds waiting for the database queue, written in one transaction.
  struct PendingAdds {
    std::vector<Add> adds;
  };
  // On the database queue: the messages in one transaction, then their completions.
  void storeMessages(const std::vector<Add>& adds);
  // The next add starts a batch of its own (called before any other operation is queued).
  void closeBatch();

  std::mutex m_pendingMutex;
  std::shared_ptr<PendingAdds> m_gathering;  // the batch later adds join; under m_pendingMutex
  std::vector<QuvConversationPtr> m_conversations;
  std::int32_t m_currentConversationId = 0;
};

// The process's manager, made on first use.
QuvChatManager& QuvChatManagerInstance();

}  // namespace hl::im
