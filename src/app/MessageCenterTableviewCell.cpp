#include "app/MessageCenterTableviewCell.h"

#include <cstdlib>

#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/EmojiTable.h"
#include "ui/FontSizeUtil.h"
#include "ui/LocalTimeUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color messageCellHexColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

const kit::Json& emojiTable() {
  static const kit::Json table = emoji::loadEmojiTable();
  return table;
}

// The chat id without its first 5 characters (the "1062_" of a user's chat id).
std::string withoutPrefix(const std::optional<std::string>& chatId) {
  const std::string id = chatId.value_or("");
  return kit::text::length(id) > 5 ? kit::text::substringFrom(id, 5) : std::string();
}

std::string messageCellUserId() { return std::to_string(LoginUserUtil::loginUserId()); }

}  // namespace

MessageCenterTableviewCell::MessageCenterTableviewCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, {}) {
  const double width = kit::Screen::mainBounds().width();
  m_headView = std::make_shared<LumoImageView>();
  m_headView->setFrame(kit::Rect(15, 8, 45, 45));
  m_headView->setCornerRadius(22);
  m_headView->setClipsToBounds(true);
  contentView()->addSubview(m_headView);

  m_name = std::make_shared<kit::Label>();
  m_name->setFont(kit::Font::system(16));
  m_name->setTextColor(kit::Color::black());
  contentView()->addSubview(m_name);

  m_content = std::make_shared<labelInHomeworkCell>(kit::Rect(70, 33, width - 85, 20));
  m_content->setFont(kit::Font::system(14));
  m_content->setTextColor(messageCellHexColor("#787878"));
  m_content->setUserInteractionEnabled(false);
  m_content->setEmojiNames(emoji::displayNames(emojiTable()));
  contentView()->addSubview(m_content);

  m_time = std::make_shared<kit::Label>(kit::Rect(width - 85, 15, 70, 20));
  m_time->setTextAlignment(kit::TextAlignment::Right);
  m_time->setFont(kit::Font::system(12));
  m_time->setTextColor(messageCellHexColor("#A8A8A8"));
  contentView()->addSubview(m_time);

  m_isExistedUnreadMsgView = std::make_shared<kit::ImageView>();
  m_isExistedUnreadMsgView->setImage(kit::Image::named("unread_bg"));
  contentView()->addSubview(m_isExistedUnreadMsgView);
  m_unreadeNumLab = std::make_shared<kit::Label>();
  m_unreadeNumLab->setTextColor(kit::Color::whiteColor());
  m_unreadeNumLab->setTextAlignment(kit::TextAlignment::Center);
  m_unreadeNumLab->setFont(kit::Font::system(13));
  m_isExistedUnreadMsgView->addSubview(m_unreadeNumLab);

  m_unreadActivityView = std::make_shared<kit::ImageView>();
  m_unreadActivityView->setImage(kit::Image::named("phomeschool_unread.png"));
  m_unreadActivityView->setHidden(true);
  contentView()->addSubview(m_unreadActivityView);
}

// --- Fixed entries --------------------------------------------------------------------------------

void MessageCenterTableviewCell::setActivity(const std::string& kind, bool isUnread,
                                             const std::optional<std::string>& Date) {
  m_isExistedUnreadMsgView->setHidden(true);
  m_unreadeNumLab->setHidden(true);
  if (kind == "1") {
    m_headView->setImage(kit::Image::named("phomeschool_activity.png"));
    m_name->setText(kActivityName);
  } else {
    m_headView->setImage(kit::Image::named("phomeschool_topic.png"));
    m_name->setText(kTopicName);
  }
  m_name->setFrame(kit::Rect(m_headView->frame().maxX() + 10, 21, 65, 20));
  m_unreadActivityView->setFrame(kit::Rect(m_name->frame().maxX(), 13, 20, 20));
  m_unreadActivityView->setHidden(!isUnread);
  if (Date && !Date->empty()) setTimeText(*Date);
  addSeparator(0);
}

// --- Conversation rows -------------------------------------------------------------------------------

std::string MessageCenterTableviewCell::badgeText(long count) {
  if (count < 1) return {};
  return count > 99 ? "99+" : std::to_string(count);
}

std::string MessageCenterTableviewCell::cutAtParenthesis(std::string name) {
  const auto at = name.find('(');
  if (at != std::string::npos) name.erase(at);
  return name;
}

std::string MessageCenterTableviewCell::memberName(const std::string& memberId) {
  const auto members = sqliteADO::getMemberInfoWith(memberId);
  std::string name;
  if (members.size() == 2) {
    for (const auto& member : members) {
      if (member.friendRole.value_or("") == "1") {
        name = member.friendName.value_or("");
        break;
      }
    }
  } else if (!members.empty()) {
    name = members.back().friendName.value_or("");
  }
  return cutAtParenthesis(name);
}

void MessageCenterTableviewCell::setValueData(const ADTChatMessage& message) {
  m_currentMsg = message;
  ADTChatMessage& m = m_currentMsg;
  const long unread = sqliteADO::numOfUnreadedMessageWithMsg(m);
  const std::string badge = badgeText(unread);
  m_isExistedUnreadMsgView->setHidden(badge.empty());
  m_unreadeNumLab->setHidden(badge.empty());
  m_unreadeNumLab->setText(badge);

  const std::string chatId = m.m_chatId.value_or("");
  const kit::ImagePtr defaultHead = kit::Image::named("defaultHeadImage");
  if (m.m_contentType == ADTChatMessage::kContentHomework) {
    m_headView->setPlaceholderImage(defaultHead);
    m_headView->setImageURL(sqliteADO::queryFriendHeadImageUrl(chatId, messageCellUserId()).value_or(""));
    m_name->setText(m.m_strOppositeSideName + "老师发布一条作业");
    analyze(m.m_strMessageBody);
  } else if (m.m_chatType == 0) {
    const ADT_JoinedFriendInfo friendInfo = sqliteADO::querySomeoneFriendInfoFromFriendTable(chatId);
    std::string head = friendInfo.m_strHeadUrl.value_or("");
    if (head.empty()) head = sqliteADO::getAvatarByClassMemberId(withoutPrefix(m.m_chatId)).value_or("");
    m_headView->setPlaceholderImage(defaultHead);
    m_headView->setImageURL(head);

    std::string name = m.m_strOppositeSideName;
    if (name.empty()) name = friendInfo.m_strNickName.value_or("");
    if (name.empty()) name = memberName(withoutPrefix(m.m_chatId));
    m_name->setText(cutAtParenthesis(name));

    switch (m.m_contentType) {
      case ADTChatMessage::kContentText:
        analyze(m.m_strMessageBody);
        break;
      case ADTChatMessage::kContentPicture:
        m_content->setText("[图片]");
        break;
      case ADTChatMessage::kContentVoice:
        m_content->setText("[语音]");
        break;
      case 8:
        m_content->setText("[位置]");
        break;
      default:
        break;
    }
    addSeparator(70);
  } else if (m.m_chatType == 1) {
    const std::string senderId = m.m_oppositeChaterId.value_or("");
    std::string sender;
    if (!m.m_isSelfCreateGroup) {
      for (const auto& info : sqliteADO::queryFriendInfoFromFriendTable()) {
        if (info.m_strFriendId.value_or("") == senderId && info.usertype.value_or("") == "1") {
          sender = info.m_strNickName.value_or("");
        }
      }
      if (sender.empty()) sender = memberName(withoutPrefix(m.m_oppositeChaterId));
      if (sender.empty()) sender = m.m_strOppositeSideName;
      if (auto group = sqliteADO::queryUserAllClassListWithTaskId(m.m_groupId.value_or(""))) {
        m.m_strGroupName = group->classNameStr.value_or("");
      }
    } else {
      if (auto group = sqliteADO::queryGroupWith(chatId)) m.m_strGroupName = group->m_strGroupName;
      sender = memberName(withoutPrefix(m.m_oppositeChaterId));
      if (sender.empty()) sender = m.m_strOppositeSideName;
    }

    auto groupRow = [&](const char* preview) {
      m_headView->setPlaceholderImage(kit::Image::named("default_groupHeadImage"));
      m_headView->setImageURL(m.m_strGroupAvatar);
      m_name->setText(m.m_strGroupName);
      m_content->setText(m.m_isFromSelf ? std::string(preview) : sender + ":" + preview);
    };
    switch (m.m_contentType) {
      case ADTChatMessage::kContentText:
        m_headView->setPlaceholderImage(kit::Image::named("default_groupHeadImage"));
        m_headView->setImageURL(m.m_strGroupAvatar);
        m_name->setText(m.m_strGroupName);
        analyze(m.m_isFromSelf ? m.m_strMessageBody : sender + ":" + m.m_strMessageBody);
        break;
      case ADTChatMessage::kContentPicture:
        groupRow("[图片]");
        break;
      case ADTChatMessage::kContentVoice:
        groupRow("[语音]");
        break;
      case 8:
        m_headView->setPlaceholderImage(defaultHead);
        m_headView->setImageURL(m.m_strGroupAvatar);
        m_name->setText(sqliteADO::nameOfGroup(chatId).value_or(""));
        m_content->setText("[位置]");
        break;
      default:
        break;
    }
    addSeparator(70);
  }
  placeName();
  setTimeText(m.m_strTime);
}

void MessageCenterTableviewCell::placeName() {
  const kit::Size size = FontSizeUtil::sizeOfString(m_name->text(), m_name->font(), 200);
  m_name->setFrame(kit::Rect(m_headView->frame().maxX() + 10, 15, size.width, 20));
  m_isExistedUnreadMsgView->setFrame(kit::Rect(m_name->frame().maxX(), 5, 18, 18));
  m_unreadeNumLab->setFrame(kit::Rect(0, 0, 18, 18));
}

// --- Texts ---------------------------------------------------------------------------------------

std::string MessageCenterTableviewCell::timeText(const std::string& time) {
  // Character positions of "yyyy-MM-dd HH:mm:ss"; shorter texts show nothing.
  if (kit::text::length(time) < 19) return {};
  if (LocalTimeUtil::isToday(time)) return kit::text::substring(time, 11, 5);
  if (LocalTimeUtil::isYesterday(time)) return "昨天";
  const int month = std::atoi(kit::text::substring(time, 5, 2).c_str());
  const int day = std::atoi(kit::text::substring(time, 8, 2).c_str());
  return std::to_string(month) + "月" + std::to_string(day) + "日";
}

void MessageCenterTableviewCell::setTimeText(const std::string& time) { m_time->setText(timeText(time)); }

void MessageCenterTableviewCell::analyze(const std::string& text) {
  m_content->setText(emoji::replaceCodes(text, emojiTable()));
}

void MessageCenterTableviewCell::addSeparator(double x) {
  const double width = kit::Screen::mainBounds().width();
  auto line = std::make_shared<kit::View>(kit::Rect(x, 61.5, width - x, 0.5));
  line->setBackgroundColor(messageCellHexColor("#DCE1E1"));
  contentView()->addSubview(line);
}

void MessageCenterTableviewCell::labelInHomeworkCellTouchedCallback() {
  if (auto delegate = m_delegate.lock()) delegate->MessageCenterTableviewCellSelectedCallback(*this);
}

}  // namespace hl
