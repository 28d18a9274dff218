#pragma once
// The app's chat message: one message of a conversation, one row of the local
// message table, the payload of push pop-ups and the row object of the conversation
// lists. A plain value; whoever holds it owns it. Usable on any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kit {
class Image;
}  // namespace kit

namespace hl {

struct ADTChatMessage {
  // Content types (m_contentType).
  static constexpr std::int32_t kContentGroupCreator = 0;  // chat with a group's creator
  static constexpr std::int32_t kContentText = 1;
  static constexpr std::int32_t kContentVoice = 2;
  static constexpr std::int32_t kContentPicture = 3;
  static constexpr std::int32_t kContentFile = 5;
  static constexpr std::int32_t kContentHomework = 6;
  static constexpr std::int32_t kContentNotice = 7;    // 7 and 8: home-school notices
  static constexpr std::int32_t kContentLocation = 8;  // from the dictionary constructor only
  static constexpr std::int32_t kContentAttendance = 9;
  static constexpr std::int32_t kContentGroupUnread = 10;  // inside the store's group unread count
  static constexpr std::int32_t kContentOther = 11;
  // Send and read states (m_messageStatus).
  static constexpr std::int32_t kStatusFailed = -1;
  static constexpr std::int32_t kStatusSending = 0;
  static constexpr std::int32_t kStatusRead = 1;
  static constexpr std::int32_t kStatusOwnFromService = 2;  // own id as sender, came from the service
  static constexpr std::int32_t kStatusUnread = 3;

  // The fields in their declared order. Fields without a value (nullopt) are the
  // ones a new record leaves unset; the store writes an unset text as "(null)".
  std::optional<std::string> m_idInDB;  // key of the row in the message table
  std::string m_strOppositeSideName;
  std::optional<std::string> m_chatId;  // conversation id
  std::string m_strMessageBody;
  std::string m_strSmallPicUrl;
  std::string m_strShiftedMsg;
  std::int32_t m_isFromSelf = 0;
  std::int32_t m_messageStatus = 0;
  std::string m_strTime;  // "yyyy-MM-dd HH:mm:ss", local time
  std::optional<std::string> m_oppositeChaterId;
  std::int32_t m_contentType = 0;
  std::int32_t m_chatType = 0;  // 0 one-to-one, 1 group
  std::string m_strMediaPath;
  std::int32_t m_duration = 0;      // voice length in whole seconds
  std::int32_t m_timeLabState = 0;  // 1 when a time label shows above the bubble
  std::optional<std::string> m_groupId;
  std::string m_strBelongToDuration;  // minute bucket that decides the time label
  std::int64_t m_childId = 0;
  bool m_bIsOfflineMsg = false;
  std::string m_strMsgId;
  std::string m_strGroupName;
  std::string m_strGroupCount;
  bool m_bIsHistoryMsg = false;
  std::string unreadCount;
  std::string m_strGroupAvatar;
  std::string m_strCellTimeStamp;
  bool m_isSelfCreateGroup = false;
  std::shared_ptr<const kit::Image> m_image;  // picture chosen for sending; never stored
  std::optional<std::string> m_msgid;  // library message id, "%lld"
  std::optional<std::string> m_strTimestamp;
  std::optional<std::string> locationInfoStr;

  // Chat types (m_chatType).
  static constexpr std::int32_t kChatSingle = 0;
  static constexpr std::int32_t kChatGroup = 1;

  // The chat id of a platform user: "1062_" and the id, unless the id already holds
  // an underscore (then it is a chat id already).
  static std::string chatIdForUser(const std::string& platformUserId);
  // The chat id of a group users made: "1062" and the platform group id.
  static std::string chatIdForUserGroup(const std::string& platformGroupId);

  // A record from a message dictionary of the older server format: "content_type",
  // "content", "group_id" and "from" {"id", "name", "childid", "clazzid"}. Values of
  // the wrong kind read as absent; it never throws. It starts from the default record,
  // so an absent "content" or "name" reads "" (the plain record's empty texts).
  static ADTChatMessage initWithDic(const nlohmann::json& dic);

  // The platform copy (copyWithZone:): every field but the time, which becomes the
  // current local time, and the history flag, which is not carried over. Plain C++
  // copies keep every field.
  ADTChatMessage copy() const;

  // The content type from the alert text of a push: "您收到一条消息!" 1,
  // "您收到一条语音消息!" 2, "您收到一条图片消息!" 3, anything else 11.
  void setContentTypeWithAlertMsg(const std::string& alert);
  // The content type from a message kind: "1" 1, "2" 3, "3" 2, anything else 11.
  void setContentTypeWithMsgType(const std::string& type);

  friend bool operator==(const ADTChatMessage&, const ADTChatMessage&) = default;
};

}  // namespace hl
