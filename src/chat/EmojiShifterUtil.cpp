/*
 * Looks emoji codes up in the shared input buffer's table and strips placeholder characters from
 * text.
 */
#include "chat/EmojiShifterUtil.h"

#include "chat/InputContentInChatViewManger.h"

namespace hl {

std::optional<std::string> EmojiShifterUtil::getOrginal(std::string_view code) {
  const auto& table = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  if (!table || !table->is_object()) return std::nullopt;
  auto it = table->find(std::string(code));
  // An unknown code and an entry that is not text both give nullopt.
  if (it == table->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string EmojiShifterUtil::getStringAfterDeleteOBJECT_REPLACEMENT_CHAR(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBC";
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Compares three UTF-8 bytes at once; near the end substr() is shorter and cannot match.
    if (text.substr(i, kReplacement.size()) == kReplacement) {
      i += kReplacement.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

}  // namespace hl
