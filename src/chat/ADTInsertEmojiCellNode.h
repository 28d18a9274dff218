#pragma once
// One emoji picked into the chat input: where its placeholder space stands in the
// field's text and which code it sends. A plain value owned by the input buffer.
#include <string>

namespace hl {

struct ADTInsertEmojiCellNode {
  bool m_isDeleted = false;      // marked while a deletion is applied
  int m_insertIndex = 0;         // position right behind the placeholder space, UTF-16 units
  int m_selectedEmojiIndex = 0;  // the emoji's index in the table order (its keyboard button)
  std::string m_oriEmo;          // the picture name (the table's value), "[name]"
  std::string m_tranEmo;         // the code sent, "(#name)" (the table's key)
};

}  // namespace hl
