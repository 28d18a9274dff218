#pragma once
// The shared input buffer of every chat text (and of the class feed's comments): the
// words as the input field last held them, one node per emoji picked into the field
// (which shows the emoji's picture as one space), and the emoji table that start-up
// hands over (code "(#name)" → display name "[name]").
//
// Everything is measured in UTF-16 units, as the field counts its text. The content
// length is the words' length plus the codes' length; it never exceeds kMaxLength.
// At sending each emoji's code goes right behind its space.
//
// One per process (sharedInstance, created once even when first asked from several
// threads); every other operation on the main thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chat/ADTInsertEmojiCellNode.h"
#include "kit/foundation/Json.h"

namespace hl {

class InputContentInChatViewManger {
 public:
  static constexpr int kMaxLength = 300;

  static InputContentInChatViewManger& sharedInstance();
  InputContentInChatViewManger(const InputContentInChatViewManger&) = delete;
  InputContentInChatViewManger& operator=(const InputContentInChatViewManger&) = delete;

  // --- The words ------------------------------------------------------------------------------
  // Takes the field's whole text (UTF-8) after a change, unless it would bring the
  // content over the limit; nullopt changes nothing.
  void setCurrentWordContent(const std::optional<std::string>& text);
  // The words as stored (UTF-8); nullopt before any or after a clear.
  std::optional<std::string> currentWordContent() const;

  // --- Emoji ----------------------------------------------------------------------------------
  // Whether an emoji with `code` may be picked now: the content with the code and its
  // placeholder space stays within the limit. Counting the space keeps every node's
  // position inside the words the field reports next.
  bool canInsertEmoji(std::string_view code) const;
  // Records a picked emoji; its code's length joins the content length.
  void insertEmojiNode(ADTInsertEmojiCellNode node);
  // The field is about to delete `length` units at `location`: drops the emoji whose
  // placeholder space lies in that range (one backspace on an emoji's picture takes
  // its whole code out of what is sent).
  void deleteEmojisWith(int location, int length);
  // ...and moves the emoji behind the deleted range back by its length.
  void refreshInsertIndexOfEmodeWith(int location, int length);
  const std::vector<ADTInsertEmojiCellNode>& emojiNodes() const { return m_arrEmoji; }

  // --- Sending --------------------------------------------------------------------------------
  // The words with each emoji's code inserted behind its space (UTF-8); nullopt when
  // no words are stored. The buffer stays as it was, so asking twice gives the same
  // text, and a code whose position lies past the words' end goes to their end.
  std::optional<std::string> getFinalSendString() const;
  // Drops the words, every emoji and the codes' length.
  void clearInputConten();

  // --- Lengths (UTF-16 units) -----------------------------------------------------------------
  int length() const { return lengthOfWordChar() + m_length; }
  int lengthOfEmoji() const { return m_length; }
  int lengthOfWordChar() const { return m_strInputContent ? static_cast<int>(m_strInputContent->size()) : 0; }

  // --- The emoji table ------------------------------------------------------------------------
  // Keyed by emoji code; nullopt before start-up stored one (or when it could not be read).
  const std::optional<kit::Json>& Global_TopicEmoji() const { return m_emoji; }
  void setGlobal_TopicEmoji(std::optional<kit::Json> table) { m_emoji = std::move(table); }

 private:
  InputContentInChatViewManger() = default;

  std::vector<ADTInsertEmojiCellNode> m_arrEmoji;
  std::optional<std::u16string> m_strInputContent;
  int m_length = 0;
  std::optional<kit::Json> m_emoji;
};

}  // namespace hl
