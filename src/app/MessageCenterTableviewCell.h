#pragma once
// A row of the message centre: the activities and topics entries (a picture, a
// name, an unread dot and a time) and the conversation rows (the avatar, the
// conversation's name, a preview of the newest message with emoji shown by name,
// the unread badge and the time).
//
// Made anew for each row by the message centre. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "chat/ADTChatMessage.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"
#include "ui/labelInHomeworkCell.h"

namespace hl {

class MessageCenterTableviewCell;

class MessageCenterTableviewCellDelegate {
 public:
  virtual ~MessageCenterTableviewCellDelegate() = default;
  virtual void MessageCenterTableviewCellSelectedCallback(MessageCenterTableviewCell& cell) { (void)cell; }
};

class MessageCenterTableviewCell : public kit::TableViewCell, public labelInHomeworkCellDelegate {
 public:
  static constexpr const char* kActivityName = "精彩活动";
  static constexpr const char* kTopicName = "今日话题";
  static constexpr double kRowHeight = 62;

  MessageCenterTableviewCell();

  // A fixed entry: kind "1" activities, anything else topics; the dot shows when
  // `isUnread`; a non-empty time text is shown.
  void setActivity(const std::string& kind, bool isUnread, const std::optional<std::string>& Date);
  // A conversation row for its newest message.
  void setValueData(const ADTChatMessage& message);
  // "HH:mm" today, "昨天" yesterday, else "%d月%d日"; a text too short for
  // "yyyy-MM-dd HH:mm:ss" leaves the label empty.
  void setTimeText(const std::string& time);
  // The preview with each known emoji code replaced by its display name.
  void analyze(const std::string& text);
  // The time text for `time` as setTimeText shows it.
  static std::string timeText(const std::string& time);
  // "99+" above 99, else the count; "" below 1 (no badge).
  static std::string badgeText(long count);

  void labelInHomeworkCellTouchedCallback() override;

  std::shared_ptr<LumoImageView> m_headView;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<labelInHomeworkCell> m_content;
  std::shared_ptr<kit::Label> m_time;
  std::shared_ptr<kit::ImageView> m_isExistedUnreadMsgView;
  std::shared_ptr<kit::Label> m_unreadeNumLab;
  std::shared_ptr<kit::ImageView> m_unreadActivityView;
  std::weak_ptr<MessageCenterTableviewCellDelegate> m_delegate;
  ADTChatMessage m_currentMsg;

 private:
  void addSeparator(double x);
  void placeName();
  // The class-member rule: of the members with this chat id (without its
  // "1062_" prefix), the teacher of a pair, else the last; cut at "(".
  static std::string memberName(const std::string& chatId);
  static std::string cutAtParenthesis(std::string name);
};

}  // namespace hl
