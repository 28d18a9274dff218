#pragma once
// Per-chat unread counters in the user defaults: one dictionary per account under
// "unreadChatMsgCount<KEY_REMOTEID>", from "<chat id>_<1 homework chat, else 0>"
// to the count as a text. Every change posts showUnreadNotification. Class methods
// only; main thread (the notification is delivered on the posting thread).
#include <optional>
#include <string>

#include "kit/foundation/Json.h"

namespace hl {

inline constexpr const char* kShowUnreadNotification = "showUnreadNotification";

class UnreadCountSetter {
 public:
  UnreadCountSetter() = delete;

  // Adds `count` (a text or a number) to the chat's counter and posts
  // showUnreadNotification, unless the chat screen has loaded the chat since the
  // app started (ChatMainLoadedSinceAppStart and "ChatMainLoaded<chat>_<remote id>").
  static void increaseUnreadCount(const kit::Json& count, const std::string& forChatId, bool IsHomework);
  // The stored counter, nullopt when there is none.
  static std::optional<std::string> unreadCountForChatId(const std::string& chatId, bool IsHomework);
  // Sets an existing counter to "0", stores it and posts showUnreadNotification;
  // does nothing for a chat without a counter.
  static void cleanUnreadCountForChatId(const std::string& chatId, bool IsHomework);
};

}  // namespace hl
