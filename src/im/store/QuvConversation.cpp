/*
 * Carries a conversation's history and read state between the message store and its callers. Loads
 * are queued and answered on the database queue, while marking as read waits for it. Tasks hold a
 * shared_ptr to the conversation, so it must be owned by one.
 */
#include "im/store/QuvConversation.h"

#include <algorithm>

#include "im/store/MTDatabase.h"

namespace hl::im {

std::string QuvConversation::dbConversationId(std::int32_t chatType, const std::string& conversationId) {
  return (chatType == kQuvChatGroup ? "g" : "u") + conversationId;
}

std::string QuvConversation::dbConversationId() const { return dbConversationId(chatType, conversationId); }

void QuvConversation::loadMessages(std::uint64_t firstMessageId, std::int32_t PageSize, MessagesBlock onCompleate) {
  auto self = shared_from_this();
  MTDatabase::dispatchOnDatabaseThread(
      [self, firstMessageId, PageSize, onCompleate = std::move(onCompleate)] {
        // Without an open store there is no history: the caller still hears of an
        // empty page.
        std::vector<QuvMessagePtr> page;
        if (auto store = MTDatabase::instance())
          page = store->getMessageByConversationId(self->dbConversationId(), PageSize, firstMessageId);
        // Only the newest page marks the conversation read. The nested call runs inline, as this
        // is already the database queue.
        if (firstMessageId == 0) {
          self->updateMessageReadState();
          self->unReadCount = 0;
        }
        if (onCompleate) {
          // The store gives the newest first, so a page 9, 8, 7 is handed over as 7, 8, 9.
          std::reverse(page.begin(), page.end());
          onCompleate(page);
        }
      },
      false);
}

void QuvConversation::updateMessageReadState() {
  auto self = shared_from_this();
  MTDatabase::dispatchOnDatabaseThread(
      [self] {
        if (auto store = MTDatabase::instance()) store->updateMessageReadStateByConversationId(self->dbConversationId());
        self->unReadCount = 0;
      },
      true);
}

// Unlike its neighbours it queues nothing itself and calls the store on the caller's thread.
void QuvConversation::updateVoiceMessagePlayState(const QuvMessagePtr& message) {
  if (!message) return;
  if (auto store = MTDatabase::instance()) store->updateMessage(*message);
}

void QuvConversation::loadMediaList(MessagesBlock completion) {
  auto self = shared_from_this();
  MTDatabase::dispatchOnDatabaseThread(
      [self, completion = std::move(completion)] {
        std::vector<QuvMessagePtr> list;
        if (auto store = MTDatabase::instance()) list = store->getMediaListByConversationId(self->dbConversationId());
        // Passed on in the store's order, without the reversal loadMessages does.
        if (completion) completion(list);
      },
      false);
}

}  // namespace hl::im
