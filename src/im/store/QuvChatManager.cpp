#include "im/store/QuvChatManager.h"

#include <algorithm>

#include "im/store/MTDatabase.h"

namespace hl::im {

QuvChatManager& QuvChatManagerInstance() {
  static QuvChatManager manager;
  return manager;
}

namespace {

// Whether a listed conversation is the one of this id and chat type: the same store key
// ("g" or "u" and the id), compared without making the key for every conversation listed.
bool chatManagerIsConversation(const QuvConversation& listed, const std::string& conversationId,
                               std::int32_t chatType) {
  return (listed.chatType == kQuvChatGroup) == (chatType == kQuvChatGroup) && listed.conversationId == conversationId;
}

}  // namespace

QuvConversationPtr QuvChatManager::getConversation(const std::string& conversationId, std::int32_t ChatType) {
  QuvConversationPtr conversation;
  MTDatabase::dispatchOnDatabaseThread(
      [&] {
        for (const auto& listed : m_conversations) {
          if (chatManagerIsConversation(*listed, conversationId, ChatType)) {
            conversation = listed;
            return;
          }
        }
      },
      true);
  if (conversation) return conversation;
  const std::string key = QuvConversation::dbConversationId(ChatType, conversationId);
  if (auto store = MTDatabase::instance()) conversation = store->getConversation(key);
  if (conversation) return conversation;
  conversation = std::make_shared<QuvConversation>();
  conversation->chatType = ChatType;
  conversation->conversationId = conversationId;
  return conversation;
}

void QuvChatManager::getConversations(std::int32_t count, ConversationsBlock onCompleate) {
  if (!MTDatabase::instance()) return;
  closeBatch();
  MTDatabase::dispatchOnDatabaseThread(
      [this, count, onCompleate = std::move(onCompleate)] {
        auto store = MTDatabase::instance();
        if (!store) return;
        auto page = store->getConversations(count, static_cast<std::int32_t>(m_conversations.size()));
        m_conversations.insert(m_conversations.end(), page.begin(), page.end());
        if (onCompleate) onCompleate(std::vector<QuvConversationPtr>(m_conversations));
      },
      false);
}

void QuvChatManager::addMessage(const QuvMessagePtr& message, std::function<void()> onCompleate) {
  addMessage(message, std::move(onCompleate), std::vector<std::string>());
}

void QuvChatManager::addMessage(const QuvMessagePtr& message, std::function<void()> onCompleate,
                                std::vector<std::string> deliveryKeys) {
  if (!message || !MTDatabase::instance()) return;
  // On the database queue the add is written at once, as every operation called there is.
  if (MTDatabase::isCurrentQueueDatabaseQueue()) {
    storeMessages({{message, std::move(onCompleate), std::move(deliveryKeys)}});
    return;
  }
  // One hand-off to the database queue, where the conversation is also looked up: the
  // caller (the MQTT thread for a received message) does not wait for the queue, and
  // two messages of a conversation not yet listed find the same conversation, the
  // second the one the first made. While that hand-off waits its turn, later adds
  // join it.
  std::shared_ptr<PendingAdds> batch;
  {
    std::lock_guard lock(m_pendingMutex);
    if (m_gathering && m_gathering->adds.size() < kQuvChatManagerBatchLimit) {
      m_gathering->adds.push_back({message, std::move(onCompleate), std::move(deliveryKeys)});
      return;
    }
    batch = std::make_shared<PendingAdds>();
    batch->adds.push_back({message, std::move(onCompleate), std::move(deliveryKeys)});
    m_gathering = batch;
  }
  MTDatabase::dispatchOnDatabaseThread(
      [this, batch] {
        {
          // No add joins once the batch is being written.
          std::lock_guard lock(m_pendingMutex);
          if (m_gathering == batch) m_gathering.reset();
        }
        storeMessages(batch->adds);
      },
      false);
}

void QuvChatManager::storeMessages(const std::vector<Add>& adds) {
  auto store = MTDatabase::instance();
  if (!store) return;
  // Each conversation is written once, as it stands after the batch's last message to it.
  std::vector<QuvConversationPtr> touched;
  store->beginTransaction();
  for (const Add& add : adds) {
    const QuvMessagePtr& message = add.message;
    QuvConversationPtr conversation = getConversation(message->conversationId().value_or(""), message->chatType);
    m_conversations.erase(std::remove(m_conversations.begin(), m_conversations.end(), conversation),
                          m_conversations.end());
    m_conversations.insert(m_conversations.begin(), conversation);
    // Every added message counts, sent or received (nothing shows this count).
    conversation->unReadCount += 1;
    conversation->lastMid = message->msgID;
    conversation->date = static_cast<std::int32_t>(message->mTime);
    conversation->message = message;
    if (std::find(touched.begin(), touched.end(), conversation) == touched.end()) touched.push_back(conversation);
    store->updateMessage(*message);
    for (const std::string& key : add.deliveryKeys) store->addDeliveryKey(key);
  }
  for (const auto& conversation : touched) store->updateConversation(conversation);
  store->commit();
  // Nobody hears of a message before it is in the store.
  for (const auto& add : adds)
    if (add.onCompleate) add.onCompleate();
}

void QuvChatManager::closeBatch() {
  std::lock_guard lock(m_pendingMutex);
  m_gathering.reset();
}

void QuvChatManager::deleteConversation(const std::string& conversationId, std::int32_t ChatType,
                                        std::function<void()> onCompleate) {
  if (!MTDatabase::instance()) return;
  closeBatch();
  const std::string key = QuvConversation::dbConversationId(ChatType, conversationId);
  MTDatabase::dispatchOnDatabaseThread(
      [this, key, onCompleate = std::move(onCompleate)] {
        auto store = MTDatabase::instance();
        if (!store) return;
        auto listed = std::find_if(m_conversations.begin(), m_conversations.end(),
                                   [&key](const QuvConversationPtr& c) { return c->dbConversationId() == key; });
        if (listed != m_conversations.end()) m_conversations.erase(listed);
        store->beginTransaction();
        store->deleteConversation(key);
        store->deleteMessageByConversationId(key);
        store->commit();
        if (onCompleate) onCompleate();
      },
      false);
}

void QuvChatManager::updateConversation(const QuvConversationPtr& conversation, std::function<void()> onCompleate) {
  if (!conversation || !MTDatabase::instance()) return;
  closeBatch();
  MTDatabase::dispatchOnDatabaseThread(
      [conversation, onCompleate = std::move(onCompleate)] {
        auto store = MTDatabase::instance();
        if (!store) return;
        store->updateConversation(conversation);
        if (onCompleate) onCompleate();
      },
      false);
}

QuvMessagePtr QuvChatManager::getMessageByMid(std::uint64_t mid) {
  auto store = MTDatabase::instance();
  return store ? store->getMessageByMid(mid) : nullptr;
}

void QuvChatManager::forgetConversations() {
  closeBatch();
  MTDatabase::dispatchOnDatabaseThread([this] { m_conversations.clear(); }, true);
}

}  // namespace hl::im
