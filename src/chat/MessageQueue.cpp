/*
 * Adds messages at the back and hands out copies from the front under one lock that is only tried,
 * so neither call waits.
 */
#include "chat/MessageQueue.h"

namespace hl {

bool MessageQueue::pushTheLastestMsg(const ADTChatMessage& message) {
  std::unique_lock guard(m_lock, std::try_to_lock);
  if (!guard.owns_lock()) return false;
  m_arrReceivedMsg.push_back(message);
  // Set while the lock is held, so that the lock-free isEmpty() follows the list.
  m_count.store(m_arrReceivedMsg.size());
  return true;
}

std::optional<ADTChatMessage> MessageQueue::popTheOldestMsg() {
  std::unique_lock guard(m_lock, std::try_to_lock);
  if (!guard.owns_lock() || m_arrReceivedMsg.empty()) return std::nullopt;
  ADTChatMessage oldest = m_arrReceivedMsg.front().copy();
  m_arrReceivedMsg.pop_front();
  m_count.store(m_arrReceivedMsg.size());
  return oldest;
}

}  // namespace hl
