#pragma once
// The shared chat input buffer. It keeps the emoji table that start-up hands it
// (emoji code "(#name)" → display name "[name]") and the words last taken from an
// input field, which a send takes and then clears. The picked emoji of the chat's
// input come with the chat's own work.
//
// One per process (sharedInstance), the same object for the life of the process.
// Main thread.
#include <optional>
#include <string>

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

  // The words: a copy of `text` when its length (UTF-16 units) is at most
  // kMaxLength; a longer text changes nothing.
  static constexpr std::size_t kMaxLength = 300;
  void setCurrentWordContent(const std::string& text);
  // The text to send; nullopt when no words are stored.
  std::optional<std::string> getFinalSendString() const { return m_strInputContent; }
  // Drops the words.
  void clearInputConten() { m_strInputContent.reset(); }

 private:
  InputContentInChatViewManger() = default;
  std::optional<kit::Json> m_emoji;
  std::optional<std::string> m_strInputContent;
};

}  // namespace hl
