/*
 * Turns library messages into chat records and completes the records of sent ones.
 * chatRecordFromImMessage() builds a new record: sender and chat type decide the chat and the
 * other party, then the message type decides body and media. completeChatRecordFromImMessage()
 * changes a record the caller already holds and chooses by the message's class, not its mType.
 */
#include "chat/IMMessageConversion.h"

#include "kit/foundation/Date.h"
#include "store/SafeFileName.h"

namespace hl {
namespace {

std::string imConversionUtcTime(std::int64_t unixSeconds) {
  static const kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss", "UTC");
  return formatter.format(kit::Date{static_cast<kit::TimeInterval>(unixSeconds)});
}

// A missing name stays empty instead of going through the path cleaning, which can turn an empty
// text into a name.
std::string imConversionFileName(const std::optional<std::string>& name) {
  return name ? files::safePathComponent(*name) : std::string();
}

// The library's folder of received and recorded files, as its names begin.
constexpr std::string_view kImConversionUploadFolder = "upload/";
// What the folder's slash became when a whole name was reduced to one component.
constexpr std::string_view kImConversionCleanedFolder = "upload_";

}  // namespace

std::string chatVoiceFileName(std::string_view stored) {
  if (stored.empty()) return {};
  std::string_view name = stored;
  // Only one leading folder is removed, so a file whose own name starts with "upload_" keeps it:
  // "upload/upload_x.opus" comes back unchanged.
  if (name.starts_with(kImConversionUploadFolder)) {
    name.remove_prefix(kImConversionUploadFolder.size());
  } else if (name.starts_with(kImConversionCleanedFolder) && name.find('/') == std::string_view::npos) {
    name.remove_prefix(kImConversionCleanedFolder.size());
  }
  return std::string(kImConversionUploadFolder) + files::safePathComponent(name);
}

std::optional<ADTChatMessage> chatRecordFromImMessage(const im::QuvMessage& message, const std::string& ownImId) {
  if (message.mType == im::kQuvMessageCMD) return std::nullopt;
  ADTChatMessage record;
  const std::string id = std::to_string(static_cast<long long>(message.msgID));
  record.m_idInDB = id;
  record.m_msgid = id;
  const bool group = message.chatType != im::kQuvChatSingle;
  // With an empty own id no message counts as own, even one whose sender is empty too.
  const bool own = !ownImId.empty() && message.fromid == ownImId;
  const std::string from = message.fromid.value_or("");
  const std::string to = message.toid.value_or("");
  record.m_chatType = group ? ADTChatMessage::kChatGroup : ADTChatMessage::kChatSingle;
  if (group) {
    // A group record is filed under the receiver, which is the group, whoever sent it; m_groupId
    // stays unset in a single chat.
    record.m_chatId = to;
    record.m_groupId = to;
  } else {
    record.m_chatId = own ? to : from;
  }
  // For an own message in a group this is the group's id, as the receiver is the group.
  record.m_oppositeChaterId = own ? to : from;
  record.m_messageStatus = own ? ADTChatMessage::kStatusOwnFromService : ADTChatMessage::kStatusUnread;
  record.m_isFromSelf = own ? 1 : 0;
  record.m_strTime = imConversionUtcTime(message.mTime);
  switch (message.mType) {
    case im::kQuvMessageText:
      // If the object's class does not match its mType, the body stays empty but the record still
      // gets its content type.
      if (const auto* text = dynamic_cast<const im::QuvMessageText*>(&message)) {
        record.m_strMessageBody = text->messageText.value_or("");
      }
      record.m_contentType = ADTChatMessage::kContentText;
      break;
    case im::kQuvMessageVoice:
      if (const auto* voice = dynamic_cast<const im::QuvMessageVoice*>(&message)) {
        record.m_strMediaPath = voice->fileName ? chatVoiceFileName(*voice->fileName) : std::string();
        record.m_duration = voice->duration;
      }
      record.m_contentType = ADTChatMessage::kContentVoice;
      break;
    case im::kQuvMessageImage:
      if (const auto* image = dynamic_cast<const im::QuvMessageFileImage*>(&message)) {
        record.m_strMediaPath = image->remoteUrl.value_or("");
        // A picture's body carries the thumbnail's file name; the media path carries the remote
        // address.
        record.m_strMessageBody = imConversionFileName(image->thumbnailFileName);
      }
      record.m_contentType = ADTChatMessage::kContentPicture;
      break;
    case im::kQuvMessageFile:
      if (const auto* file = dynamic_cast<const im::QuvMessageFile*>(&message)) {
        record.m_strMediaPath = file->remoteUrl.value_or("");
      }
      record.m_contentType = ADTChatMessage::kContentFile;
      break;
    default:
      record.m_contentType = ADTChatMessage::kContentOther;
      break;
  }
  return record;
}

// Status, time, content type and a text's body are left as the caller set them.
void completeChatRecordFromImMessage(ADTChatMessage& record, const im::QuvMessage& message) {
  const std::string id = std::to_string(static_cast<long long>(message.msgID));
  record.m_oppositeChaterId = message.toid.value_or("");
  record.m_idInDB = id;
  record.m_msgid = id;
  record.m_chatId = message.toid.value_or("");
  if (const auto* image = dynamic_cast<const im::QuvMessageFileImage*>(&message)) {
    // Only a picture without a remote address takes its local file name: "/a/pic/abc.jpg" gives
    // "abc.jpg". Otherwise the media path keeps its value.
    if (!image->remoteUrl && image->localPath) {
      const std::string& path = *image->localPath;
      std::size_t slash = path.rfind('/');
      record.m_strMediaPath = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    record.m_strMessageBody = image->thumbnailFileName.value_or("");
  } else if (const auto* voice = dynamic_cast<const im::QuvMessageVoice*>(&message)) {
    record.m_strMediaPath = voice->fileName.value_or("");
    record.m_duration = voice->duration;
  }
}

}  // namespace hl
