#pragma once
// One conversation of the library: with one other user (chat type 0) or in a group
// (chat type 1). It carries what the conversation list shows (last message, its
// time, the unread count) and loads its history from the message store page by
// page, marking itself read when the newest page is loaded.
//
// Shared by the store's map, the conversation manager's list and the app. Its fields
// are plain: the manager changes them on the database queue; other threads read them
// as they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "im/QuvMessage.h"

namespace hl::im {

class QuvConversation : public std::enable_shared_from_this<QuvConversation> {
 public:
  using MessagesBlock = std::function<void(const std::vector<QuvMessagePtr>& messages)>;

  QuvConversation() = default;

  std::string conversationId;  // the peer's user id or the group id, without prefix
  std::int32_t chatType = kQuvChatSingle;
  std::int32_t date = 0;
  std::uint64_t lastMid = 0;
  QuvMessagePtr message;  // the last message, or none
  std::int32_t unReadCount = 0;

  // "g" + id for a group (chat type 1), "u" + id for any other chat type.
  std::string dbConversationId() const;
  static std::string dbConversationId(std::int32_t chatType, const std::string& conversationId);

  // One page of the history, on the database queue: first id 0 the newest page (and
  // the conversation is marked read), else the messages below that id; at most
  // `pageSize` (negative: all). The completion gets them oldest first, on the
  // database queue. Returns at once; nothing happens while no store is open.
  void loadMessages(std::uint64_t firstMessageId, std::int32_t PageSize, MessagesBlock onCompleate);
  // Every message of the conversation read, its unread count 0, in the store and
  // here. Waits for the database queue (inline on it).
  void updateMessageReadState();
  // Stores the message again (a played voice). Nothing in the system calls it.
  void updateVoiceMessagePlayState(const QuvMessagePtr& message);
  // The conversation's media rows, newest first, on the database queue. Nothing in
  // the system calls it.
  void loadMediaList(MessagesBlock completion);
};

using QuvConversationPtr = std::shared_ptr<QuvConversation>;

}  // namespace hl::im
