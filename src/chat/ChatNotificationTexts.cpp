/*
 * Turns a chat record into one line of notification text in two steps: content type and chat type
 * choose a key, then the key's format is filled with names and body. Formats address their
 * arguments by position, so the order in which the arguments are collected has to match the
 * numbers in the format table. A content type without a key ends the path before a format is
 * looked up.
 */
#include "chat/ChatNotificationTexts.h"

#include <map>

namespace hl::chatnotification {

const std::string& formatOf(const std::string& key) {
  static const std::map<std::string, std::string> formats{
      {"MESSAGE_TEXT", "%1$@：%2$@"},
      {"MESSAGE_VOICE", "%1$@发来一段语音"},
      {"MESSAGE_IMAGE", "%1$@发来一张图片"},
      {"MESSAGE_NOTEXT", "%1$@发来一条消息"},
      {"GROUP_MESSAGE_TEXT", "%1$@（%2$@）：%3$@"},
      {"GROUP_MESSAGE_VOICE", "%1$@（%2$@）发来一段语音"},
      {"GROUP_MESSAGE_IMAGE", "%1$@（%2$@）发来一张图片"},
      {"GROUP_MESSAGE_NOTEXT", "%1$@（%2$@）发来一条消息"},
  };
  static const std::string none;
  auto found = formats.find(key);
  return found == formats.end() ? none : found->second;
}

std::string fill(const std::string& format, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(format.size());
  std::size_t at = 0;
  while (at < format.size()) {
    // "%" digits "$@"
    if (format[at] == '%') {
      std::size_t end = at + 1;
      std::size_t number = 0;
      // The bound ends the digit run once the number has reached 1000, so it cannot overflow;
      // "%12345$@" stops after 1234, finds "5" instead of "$@" and is copied as plain text.
      while (end < format.size() && format[end] >= '0' && format[end] <= '9' && number < 1000) {
        number = number * 10 + static_cast<std::size_t>(format[end] - '0');
        ++end;
      }
      // At least one digit is required, so "%$@" stays as it is.
      if (end > at + 1 && format.compare(end, 2, "$@") == 0) {
        if (number >= 1 && number <= arguments.size()) out += arguments[number - 1];
        at = end + 2;
        continue;
      }
    }
    out += format[at++];
  }
  return out;
}

std::optional<std::string> keyOf(const ADTChatMessage& record) {
  std::string kind;
  switch (record.m_contentType) {
    case ADTChatMessage::kContentText:
      // An empty body gets its own key because the TEXT format would end in a bare colon.
      kind = record.m_strMessageBody.empty() ? "NOTEXT" : "TEXT";
      break;
    case ADTChatMessage::kContentVoice: kind = "VOICE"; break;
    case ADTChatMessage::kContentPicture: kind = "IMAGE"; break;
    default: return std::nullopt;
  }
  return (record.m_chatType == ADTChatMessage::kChatGroup ? "GROUP_MESSAGE_" : "MESSAGE_") + kind;
}

std::optional<std::string> textOf(const ADTChatMessage& record, const std::string& senderName,
                                  const std::string& groupName) {
  std::optional<std::string> key = keyOf(record);
  if (!key) return std::nullopt;
  std::vector<std::string> arguments{senderName};
  if (record.m_chatType == ADTChatMessage::kChatGroup) arguments.push_back(groupName);
  // The underscore matters: "MESSAGE_NOTEXT" also ends in "TEXT" but must not receive a body.
  if (key->ends_with("_TEXT")) arguments.push_back(record.m_strMessageBody);
  return fill(formatOf(*key), arguments);
}

}  // namespace hl::chatnotification
