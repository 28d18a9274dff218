#pragma once
// A first-in-first-out list of received chat messages. Pushing and popping only try
// the lock: when another thread holds it, a push drops its message and a pop answers
// nothing. Safe on any thread.
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "chat/ADTChatMessage.h"

namespace hl {

class MessageQueue {
 public:
  // Appends the message when the lock is free at once; false when it was dropped.
  bool pushTheLastestMsg(const ADTChatMessage& message);
  // A copy (the records' copy: it takes the current time) of the oldest message,
  // removed from the list; nothing when the list is empty or the lock is busy.
  std::optional<ADTChatMessage> popTheOldestMsg();
  // Whether the list is empty; does not take the lock.
  bool isEmpty() const { return m_count.load() == 0; }

  // Holds the lock for the caller (tests of the busy path).
  std::unique_lock<std::mutex> holdLock() { return std::unique_lock(m_lock); }

 private:
  std::deque<ADTChatMessage> m_arrReceivedMsg;
  std::vector<ADTChatMessage> m_arrWillUploadMsg;  // nothing uses it
  std::mutex m_lock;
  std::atomic<std::size_t> m_count{0};
};

}  // namespace hl
