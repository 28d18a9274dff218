/*
 * Builds the shared parts of a chat row once, then refills them for each message the reused row
 * has to show. setValueDataWithMsg() stores a copy of the message in m_message, works out the
 * other party's name and picture, and places the avatar and name label; the derived rows run it
 * first and hang their bubbles on those frames. Taps, long presses and receipts arriving later are
 * judged by m_message, so its status has to follow the send state. Results go to the weak
 * m_baseDelegate, and some status changes also go to the database through sqliteADO.
 */
#include "chat/ChatBaseTableViewCell.h"

#include "chat/ChatPeerNames.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "store/sqliteADO.h"
#include "ui/FontSizeUtil.h"
#include "ui/NSStringString.h"

namespace hl {

ChatBaseTableViewCell::ChatBaseTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// The observer was registered under this raw pointer in build(), so it has to be removed under the
// same pointer before the memory goes.
ChatBaseTableViewCell::~ChatBaseTableViewCell() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void ChatBaseTableViewCell::build() {
  setBackgroundColor(kit::Color::clear());
  setSelectionStyle(kit::CellSelectionStyle::None);
  // The closures below are held by views the row owns, so a strong pointer in them would be a
  // cycle that keeps the row alive for good. weak_from_this() works only once a shared_ptr owns
  // the row, which is why create() calls build() after make_shared and the constructor does not.
  std::weak_ptr<View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ChatBaseTableViewCell>(weak.lock()); };

  m_avatar = std::make_shared<ClassIconImageView>(kit::Rect{10, 10, 40, 40});
  m_avatar->setUserInteractionEnabled(true);
  m_avatar->setHeadClkDelegate(std::static_pointer_cast<ChatBaseTableViewCell>(shared_from_this()));
  m_avatarButton = std::make_shared<ProfileButton>();
  m_avatarButton->setFrame(m_avatar->bounds());
  m_avatarButton->setBackgroundColor(kit::Color::clear());
  m_avatarButton->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto cell = self()) cell->clickHeadbtn();
  });
  m_avatar->addSubview(m_avatarButton);
  addSubview(m_avatar);

  m_timeHeader = std::make_shared<TimeHeaderView>(kit::Rect{0, 10, kit::Screen::mainBounds().width(), 15});
  addSubview(m_timeHeader);
  m_nameLabel = std::make_shared<kit::Label>();
  m_nameLabel->setBackgroundColor(kit::Color::clear());
  m_nameLabel->setTextAlignment(kit::TextAlignment::Left);
  m_nameLabel->setTextColor(kit::Color::black());
  m_nameLabel->setFont(kit::Font::system(11));
  addSubview(m_nameLabel);
  m_failedIcon = std::make_shared<kit::ImageView>(kit::Image::named(kFailedIconName));
  m_failedIcon->setHidden(true);
  m_failedIcon->setUserInteractionEnabled(true);
  m_failedIcon->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([self](kit::GestureRecognizer&) {
    if (auto cell = self()) cell->clickFailedIcon();
  }));
  // In front of the full-width time header and the name label: on a row without a
  // shown time the icon lies under the header's band, which would take its taps.
  addSubview(m_failedIcon);
  m_spinner = std::make_shared<kit::ActivityIndicator>(kit::ActivityIndicatorStyle::Gray);
  m_spinner->setHidden(true);
  addSubview(m_spinner);

  // handleLongPress() is virtual, so a derived row can replace the copy menu and keep this
  // recognizer.
  addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>([self](kit::GestureRecognizer& recognizer) {
    if (auto cell = self()) cell->handleLongPress(recognizer);
  }));
  kit::NotificationCenter::defaultCenter().addObserver(this, kReceiptNotification, [self](const kit::Notification& note) {
    auto cell = self();
    if (!cell) return;
    // The message's id travels as the notification's text.
    if (note.userInfo.is_string()) cell->receiverReciption(note.userInfo.get<std::string>());
  });
}

void ChatBaseTableViewCell::setValueDataWithMsg(ADTChatMessage& msg) {
  m_timeLabState = msg.m_timeLabState;
  // Showing a received unread message is what marks it read. Only the database record changes
  // here; msg keeps the status it came with, and so does the copy taken next. A message without a
  // database id is left alone.
  if (msg.m_isFromSelf != 1 && msg.m_messageStatus == ADTChatMessage::kStatusUnread && msg.m_idInDB) {
    sqliteADO::updateMsgStatusToWithCid(ADTChatMessage::kStatusRead, *msg.m_idInDB);
  }
  m_message = msg.copy();

  // The other party's name.
  std::any carried;
  // Stays empty in a group chat, where the name comes from the member record and that record lands
  // in carried. The avatar choice further down relies on this difference.
  std::optional<ADT_JoinedFriendInfo> friendInfo;
  std::string name;
  if (msg.m_chatType == 1) {
    name = chatnames::memberName(msg.m_oppositeChaterId.value_or(""), &carried);
  } else {
    friendInfo = sqliteADO::querySomeoneFriendInfoFromFriendTable(msg.m_chatId.value_or(""));
    if (friendInfo->m_strNickName && !friendInfo->m_strNickName->empty()) {
      name = *friendInfo->m_strNickName;
    } else {
      // Without a nickname in the friend table, the chat id less its prefix is looked up as a
      // member instead.
      name = chatnames::memberName(chatnames::withoutImPrefix(msg.m_chatId.value_or("")));
    }
  }
  name = chatnames::beforeParenthesis(name);
  msg.m_strOppositeSideName = name;

  const double width = kit::Screen::mainBounds().width();
  // With the header frame from build(), 10 down and 15 high, a shown time puts the content at 10 +
  // 15 + 5 = 30; without one it starts at 0.
  const double y = m_timeLabState == 1 ? m_timeHeader->frame().maxY() + 5 : 0;
  const bool group = msg.m_chatType != 0;
  if (msg.m_isFromSelf != 1) {
    m_avatar->setFrame({15, y, 40, 40});
    m_avatar->setBackgroundColor(kit::Color::clear());
    std::string avatar;
    if (friendInfo && friendInfo->m_strHeadUrl && !friendInfo->m_strHeadUrl->empty()) {
      avatar = *friendInfo->m_strHeadUrl;
    } else {
      avatar = sqliteADO::getAvatarByClassMemberId(chatnames::withoutImPrefix(msg.m_oppositeChaterId.value_or(""))).value_or("");
    }
    m_avatar->setNewImage(avatar, 1, kDefaultAvatar);
    m_avatarButton->setFrame(m_avatar->bounds());
    // Set on each fill, even to an empty value, because a reused row would otherwise hand the
    // previous sender's record to headImagePressed().
    m_avatarButton->wildProperty = group ? carried : std::any();
    m_nameLabel->setText(name);
    const kit::Size size = FontSizeUtil::sizeOfString(name, m_nameLabel->font());
    // The label starts at 15 + 40 + 10 = 65. Height 0 in a one-to-one chat makes nameBottom()
    // equal the avatar's top, so what is placed by it moves up with no special case.
    m_nameLabel->setFrame({m_avatar->frame().maxX() + 10, y, size.width, group ? size.height : 0});
    m_nameLabel->setHidden(!group);
  } else {
    m_nameLabel->setHidden(true);
    m_avatar->setFrame({width - 45, y, 40, 40});
    m_avatarButton->setFrame(m_avatar->bounds());
    // Here the button carries a string, while a group sender's button carries a member record, so
    // the receiver of headImagePressed() has to check which type it got.
    m_avatarButton->wildProperty = kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or("");
    m_avatar->setNewImage(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""), 1, kDefaultAvatar);
    // The two spaces only give the hidden label a measurable line. In a group chat it keeps that
    // line's height, so nameBottom() lies one line below the avatar's top and the failed icon and
    // spinner of an own row sit lower by as much.
    m_nameLabel->setText("  ");
    const kit::Size size = FontSizeUtil::sizeOfString(std::string("  "), m_nameLabel->font());
    m_nameLabel->setFrame({m_avatar->frame().x() - size.width - 18, y, size.width, group ? size.height : 0});
  }
  m_timeHeader->setTime(msg.m_strTime, m_timeLabState != 1);
}

double ChatBaseTableViewCell::nameBottom() const { return m_nameLabel->frame().maxY(); }

void ChatBaseTableViewCell::showSpinnerAt(const kit::Rect& frame) {
  m_spinner->setFrame(frame);
  m_spinner->setHidden(false);
  m_spinner->startAnimating();
}

void ChatBaseTableViewCell::stopSpinner() {
  m_spinner->stopAnimating();
  m_spinner->setHidden(true);
}

// The top cap is fixed at 26 and the left cap depends on the caller's bubble. A missing picture
// gives null.
kit::ImagePtr ChatBaseTableViewCell::bubbleImage(bool own, int leftCap) {
  auto image = kit::Image::named(own ? "chat_out_bg" : "chat_in_bg");
  return image ? image->stretchable(leftCap, 26) : nullptr;
}

void ChatBaseTableViewCell::clickHeadbtn() {
  if (auto delegate = m_baseDelegate.lock()) delegate->headImagePressed(m_avatarButton->wildProperty);
}

void ChatBaseTableViewCell::clickFailedIcon() {
  // Tests the stored status rather than the icon's visibility, so code that shows the icon must
  // also set m_message to failed or the tap is dropped.
  if (m_message.m_isFromSelf != 1 || m_message.m_messageStatus != ADTChatMessage::kStatusFailed) return;
  if (auto delegate = m_baseDelegate.lock()) delegate->failedIconPressed(*this);
}

void ChatBaseTableViewCell::headBeClicked() {
  // Reported only for another person's message in a chat of type 1.
  if (m_message.m_isFromSelf == 1 || m_message.m_chatType != 1) return;
  if (auto delegate = m_baseDelegate.lock()) delegate->headClicked(m_message.m_oppositeChaterId.value_or(""));
}

void ChatBaseTableViewCell::handleLongPress(kit::GestureRecognizer& recognizer) {
  // A press runs through several states; acting on Began alone opens the menu once per press.
  if (recognizer.state() == kit::GestureState::Began) showCopyMenu();
}

void ChatBaseTableViewCell::showCopyMenu() {
  becomeFirstResponder();
  auto& menu = kit::MenuController::sharedMenuController();
  menu.setMenuItems({kit::MenuItem{kCopyTitle, kCopyAction}});
  menu.setTargetRect(bounds(), shared_from_this());
  // The row turns blue only if the menu really came up, since it is the menu's going that clears
  // the colour again.
  if (menu.showMenu(std::static_pointer_cast<ChatBaseTableViewCell>(shared_from_this()), true)) {
    setSelectionStyle(kit::CellSelectionStyle::Blue);
  }
}

// However the menu goes (复制, a touch elsewhere, another row's menu), the row's blue
// selection goes with it.
void ChatBaseTableViewCell::editMenuDidHide() { setSelectionStyle(kit::CellSelectionStyle::None); }

void ChatBaseTableViewCell::performMenuAction(const std::string& action) {
  (void)action;  // nothing is copied from a picture or a voice row
  resignFirstResponder();
  kit::MenuController::sharedMenuController().hideMenu(true);
  setSelectionStyle(kit::CellSelectionStyle::None);
}

// Each living row hears each receipt, so it must find out whether it is meant. The text is split
// at underscores and the last part has to end with the row's database id: for id 42, "ack_42"
// matches and "42_ack" does not. A row without an id ignores receipts.
void ChatBaseTableViewCell::receiverReciption(const std::string& object) {
  if (!m_message.m_idInDB) return;
  const auto parts = string::seperateByCharacter(object, u'_');
  if (parts.empty() || !parts.back().ends_with(*m_message.m_idInDB)) return;
  m_message.m_messageStatus = ADTChatMessage::kStatusRead;
  sqliteADO::updateMsgStatusToWithCid(ADTChatMessage::kStatusRead, *m_message.m_idInDB);
  m_failedIcon->setHidden(true);
  stopSpinner();
}

// The status is set in m_message first, which lets a tap on the icon through in clickFailedIcon().
// Without a database id the failure is kept in the row only.
void ChatBaseTableViewCell::sendFailed() {
  m_message.m_messageStatus = ADTChatMessage::kStatusFailed;
  if (m_message.m_idInDB) sqliteADO::updateMsgStatusToWithCid(ADTChatMessage::kStatusFailed, *m_message.m_idInDB);
  m_failedIcon->setHidden(false);
  stopSpinner();
}

}  // namespace hl
