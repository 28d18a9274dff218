/*
 * Builds chat records from server dictionaries and maps push alerts and message kinds to content
 * types. Parsing reads each value through small helpers that turn missing or mistyped values into
 * defaults, so a malformed dictionary still yields a complete record. The general fields are
 * filled first; location texts and voice contents are then taken apart, because they overwrite the
 * type, media path or body set before.
 */
#include "chat/ADTChatMessage.h"

#include <vector>

#include "kit/foundation/Date.h"
#include "kit/foundation/Json.h"
#include "platform/Envelope.h"

namespace hl {
namespace {

// The outside map service whose static images show a shared location.
constexpr const char* kChatMessageMapService = "http://api.map.example.com/";
constexpr const char* kChatMessageMapMarker = "http://api.map.example.com/images/marker_red.png";

// Keeps empty pieces, so the result has one piece more than there are separators: "a,,b" gives
// three, and an empty text gives one empty piece. Callers can therefore use element 0 without a
// check, but must test the size for later ones.
std::vector<std::string> chatMessageSplit(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

std::string chatMessageNow() {
  static const kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
  return formatter.format(kit::Date::now());
}

// A value of a dictionary as the platform's "%@" shows it: a text as it stands, a
// number as its digits; anything else is absent.
std::optional<std::string> chatMessageText(const kit::Json& dic, const char* key) {
  if (!dic.is_object()) return std::nullopt;
  auto it = dic.find(key);
  if (it == dic.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  // Numbers with a fraction take their JSON text; booleans, null, arrays and objects fall through
  // to absent.
  if (it->is_number()) return it->dump();
  return std::nullopt;
}

// "%lld" of a value read as a 64-bit integer.
std::string chatMessageId(const kit::Json& dic, const char* key) {
  // The id goes through an integer, not a double, so 9007199254740993 keeps its last digit.
  // Without a dictionary the id is "0".
  return std::to_string(dic.is_object() ? envelope::code(dic, key) : 0);
}

// The second piece of `text` split at the double quote, "" when there is none.
std::string chatMessageQuoted(const std::string& text) {
  std::vector<std::string> pieces = chatMessageSplit(text, '"');
  return pieces.size() >= 2 ? pieces[1] : std::string();
}

}  // namespace

std::string ADTChatMessage::chatIdForUser(const std::string& platformUserId) {
  if (platformUserId.find('_') != std::string::npos) return platformUserId;
  return "1062_" + platformUserId;
}

std::string ADTChatMessage::chatIdForUserGroup(const std::string& platformGroupId) {
  return "1062" + platformGroupId;
}

ADTChatMessage ADTChatMessage::initWithDic(const kit::Json& dic) {
  ADTChatMessage m;
  std::string type = chatMessageText(dic, "content_type").value_or("");
  if (type == "txt") {
    m.m_contentType = kContentText;
  } else if (type == "picture") {
    m.m_contentType = kContentPicture;
  } else if (type == "audio") {
    m.m_contentType = kContentVoice;
  } else if (type == "homework") {
    m.m_contentType = kContentHomework;
  } else {
    m.m_contentType = kContentOther;
  }
  std::string content = chatMessageText(dic, "content").value_or("");
  m.m_strMessageBody = content;
  m.m_strShiftedMsg = content;

  const kit::Json empty = kit::Json::object();
  // Points at an empty dictionary when there is no usable sender, so the reads below need no null
  // check and give "0", "" or an unset value.
  const kit::Json* from = &empty;
  if (dic.is_object()) {
    auto it = dic.find("from");
    if (it != dic.end() && it->is_object()) from = &*it;
  }
  // The key's presence alone makes it a group chat: a "group_id" of "abc" still gives a group,
  // with id "0".
  if (dic.is_object() && dic.contains("group_id")) {
    m.m_chatType = kChatGroup;
    m.m_chatId = chatMessageId(dic, "group_id");
  } else {
    m.m_chatType = kChatSingle;
    m.m_chatId = chatMessageId(*from, "id");
  }
  m.m_oppositeChaterId = chatMessageId(*from, "id");
  m.m_strOppositeSideName = chatMessageText(*from, "name").value_or("");
  m.m_childId = envelope::code(*from, "childid");
  m.m_groupId = chatMessageText(*from, "clazzid");
  // The time is when the record is built; the dictionary's own time, if it has one, is not read.
  m.m_strTime = chatMessageNow();
  m.m_isFromSelf = 0;
  m.m_messageStatus = kStatusUnread;
  m.m_timeLabState = 0;

  // Locations arrive as ordinary texts and are recognised by this marker, which is why the type
  // set above is replaced here.
  if (type == "txt" && content.find("position_yn_msg") != std::string::npos) {
    m.m_contentType = kContentLocation;
    std::vector<std::string> parts = chatMessageSplit(content, ':');
    if (parts.size() >= 4) {
      // For position_yn_msg:addr:lat"31.2":lng"121.5" pieces 2 and 3 give a = 31.2 and b = 121.5.
      // The address takes b before a, hence center=121.5,31.2. With fewer than four pieces the
      // media path stays empty.
      std::string a = chatMessageQuoted(parts[2]);
      std::string b = chatMessageQuoted(parts[3]);
      m.m_strMediaPath = std::string(kChatMessageMapService) + "staticimage?center=" + b + "," + a +
                         "&width=120&height=80&zoom=12&&markers=" + b + "," + a + "&markerStyles=-1," +
                         kChatMessageMapMarker + ",-1";
    }
  }
  if (m.m_contentType == kContentVoice) {
    std::vector<std::string> parts = chatMessageSplit(m.m_strMessageBody, ',');
    if (parts.size() >= 2) {
      m.m_duration = static_cast<std::int32_t>(envelope::code(kit::Json{{"v", parts[0]}}, "v"));
      m.m_strMessageBody = parts[1];
    }
  }
  return m;
}

ADTChatMessage ADTChatMessage::copy() const {
  ADTChatMessage copied = *this;
  copied.m_strTime = chatMessageNow();
  copied.m_bIsHistoryMsg = false;
  return copied;
}

void ADTChatMessage::setContentTypeWithAlertMsg(const std::string& alert) {
  // The whole alert must match; the same words without the final "!" give kContentOther.
  if (alert == "您收到一条消息!") {
    m_contentType = kContentText;
  } else if (alert == "您收到一条语音消息!") {
    m_contentType = kContentVoice;
  } else if (alert == "您收到一条图片消息!") {
    m_contentType = kContentPicture;
  } else {
    m_contentType = kContentOther;
  }
}

// Kinds 2 and 3 are swapped against the content type constants, so the number can't be assigned
// directly.
void ADTChatMessage::setContentTypeWithMsgType(const std::string& type) {
  if (type == "1") {
    m_contentType = kContentText;
  } else if (type == "2") {
    m_contentType = kContentPicture;
  } else if (type == "3") {
    m_contentType = kContentVoice;
  } else {
    m_contentType = kContentOther;
  }
}

}  // namespace hl
