#pragma once
// The shared chat input buffer. So far it keeps the emoji table that start-up hands
// it (emoji code "(#name)" → display name "[name]"); the typed words and chosen
// emoji of the chat and comment inputs come with the chat's own work.
//
// One per process (sharedInstance), the same object for the life of the process.
// Main thread.
#include <optional>

#include "kit/foundation/Json.h"

namespace hl {

class InputContentInChatViewManger {
 public:
  static InputContentInChatViewManger& sharedInstance();
  InputContentInChatViewManger(const InputContentInChatViewManger&) = delete;
  InputContentInChatViewManger& operator=(const InputContentInChatViewManger&) = delete;

  // The emoji table, keyed by emoji code; nullopt before start-up stored one (or when
  // the table could not be read).
  const std::optional<kit::Json>& Global_TopicEmoji() const { return m_emoji; }
  void setGlobal_TopicEmoji(std::optional<kit::Json> table) { m_emoji = std::move(table); }

 private:
  InputContentInChatViewManger() = default;
  std::optional<kit::Json> m_emoji;
};

}  // namespace hl
