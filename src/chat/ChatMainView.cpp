/*
 * Stacks a title bar, a message table, an input bar and a file panel, and shifts the lower parts
 * as a keyboard, the emoji view or the panel comes and goes. A static creator stores the peer or
 * the group and then calls build(), which lays out the parts and hooks up notifications. Messages
 * live in m_messages, whose index is the table's section number, so a change goes into the vector
 * first and into the table second. Row heights and cells are worked out from that vector on
 * request. Taps, texts and recording events come in through the delegate overrides and go on to
 * the owner, which calls back to add rows or change their state.
 */
#include "chat/ChatMainView.h"

#include <filesystem>
#include <unordered_set>

#include "app/ZQNavigationController.h"
#include "chat/ChatPeerNames.h"
#include "chat/EmojiShifterUtil.h"
#include "chat/InputContentInChatViewManger.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "media/RecordTipView.h"
#include "store/LocalImageHelper.h"
#include "store/SafeFileName.h"
#include "store/sqliteADO.h"
#include "ui/EmojiTable.h"
#include "ui/FontSizeUtil.h"
#include "ui/NSStringString.h"

namespace hl {
namespace {

constexpr const char* kChatViewSkinNotification = "KEY_CHANAGE_SKIN";

// The title of a one-to-one chat: the message's name, the friend's nickname, or
// the member records' name; cut before its first "(".
std::string chatViewPeerTitle(const ADTChatMessage& msg, const ADT_JoinedFriendInfo& friendInfo) {
  std::string title;
  if (!msg.m_strOppositeSideName.empty()) {
    title = msg.m_strOppositeSideName;
  } else if (friendInfo.m_strNickName && !friendInfo.m_strNickName->empty()) {
    title = *friendInfo.m_strNickName;
  } else {
    // The lookup takes the chat id without its IM prefix; a message with no chat id looks up an
    // empty string.
    title = chatnames::memberName(chatnames::withoutImPrefix(msg.m_chatId.value_or("")));
  }
  return chatnames::beforeParenthesis(title);
}

}  // namespace

// Creation has two steps because build() calls shared_from_this(), which works only once a
// shared_ptr owns the object and so not in the constructor. m_peer must be set before build(),
// since buildBarForPeer() dereferences it.
std::shared_ptr<ChatMainView> ChatMainView::createWithMsg(const kit::Rect& frame, const ADTChatMessage& msg) {
  auto view = std::make_shared<ChatMainView>(frame);
  view->m_peer = msg;
  view->build(false);
  return view;
}

// Fills m_chatGroup and leaves m_peer empty. uploadComment() later tells a group chat from a
// one-to-one chat by which of the two is set.
std::shared_ptr<ChatMainView> ChatMainView::createWithGroup(const kit::Rect& frame, const ADTIMGroup& group) {
  auto view = std::make_shared<ChatMainView>(frame);
  view->m_chatGroup = group;
  view->build(true);
  return view;
}

ChatMainView::ChatMainView(const kit::Rect& frame) : kit::View(frame) {
  // The input buffer is shared by every chat: what was typed in a chat left unsent
  // must not be sent by the next chat's send key, so each chat view starts and ends
  // with it empty.
  InputContentInChatViewManger::sharedInstance().clearInputConten();
}

// Observers were registered with this as their key, so one call drops the keyboard and skin
// handlers together.
ChatMainView::~ChatMainView() {
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  InputContentInChatViewManger::sharedInstance().clearInputConten();
}

// The y of the bar's lower edge. The bar is 44 high, so it starts at y 20 from system version 7 on
// and at y 0 before that.
double ChatMainView::barBottom() const { return kit::Device::systemVersionNumber() >= 7 ? 64 : 44; }

// Each part is placed from the one above it, so the order matters. On a 320 x 568 screen with the
// bar ending at 64, the table gets 568 - 64 - 60 = 444 points and ends at 508, the input bar fills
// 508 to 568, and the panel starts at 568.
void ChatMainView::build(bool group) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double width = screen.width(), height = screen.height(), bottom = barBottom();
  auto self = std::static_pointer_cast<ChatMainView>(shared_from_this());
  std::weak_ptr<ChatMainView> weak = self;

  m_bar = std::make_shared<kit::ImageView>(kit::Rect{0, bottom - 44, width, 44});
  m_bar->setUserInteractionEnabled(true);
  m_bar->setBackgroundColor(kit::Color::clear());
  // Needs m_bar to exist already, as it sets the image on it straight away.
  changeSkin();
  addSubview(m_bar);
  if (group) {
    buildBarForGroup();
  } else {
    buildBarForPeer();
  }

  m_tableView = std::make_shared<SpeCommonTableView>(kit::Rect{0, bottom, width, height - bottom - 60},
                                                     kit::TableViewStyle::Plain, false, false, false);
  m_tableView->setClipsToBounds(true);
  m_tableView->setDataSource(self);
  m_tableView->setDelegate(self);
  m_tableView->setBackgroundColor(kit::Color::rgb255(235, 236, 238));
  m_tableView->setSeparatorColor(kit::Color::clear());
  addSubview(m_tableView);

  const double tableBottom = m_tableView->frame().maxY();
  // One point wider than the screen on each side, which puts the bar's left and right edges out of
  // sight.
  m_inputBar = InputAndUploadView::create({-1, tableBottom, width + 2, height - tableBottom});
  m_inputBar->setM_delegate(self);
  addSubview(m_inputBar);
  // Starts exactly at the screen's lower edge, hence hidden. The button handlers treat the panel
  // as open when its y is less than the screen height, so this starting position counts as closed.
  m_panel = SelectFileView::create({0, m_inputBar->frame().maxY(), width, 100});
  m_panel->setDelegate(self);
  addSubview(m_panel);
  // The table, input bar and panel were added after the bar and would otherwise lie over it
  // wherever they overlap.
  bringSubviewToFront(m_bar.get());

  auto& center = kit::NotificationCenter::defaultCenter();
  // The handlers hold the view weakly: a strong pointer kept by the notification center would stop
  // the view from being destroyed, and its destructor is where the observers are removed.
  center.addObserver(this, kit::Keyboard::WillShowNotification, [weak](const kit::Notification& note) {
    if (auto view = weak.lock()) view->keyboardWillShow(kit::Keyboard::frameEnd(note).height());
  });
  center.addObserver(this, kit::Keyboard::WillHideNotification, [weak](const kit::Notification&) {
    if (auto view = weak.lock()) view->keyboardWillHidden();
  });
  center.addObserver(this, kChatViewSkinNotification, [weak](const kit::Notification&) {
    if (auto view = weak.lock()) view->changeSkin();
  });
}

void ChatMainView::buildBarForPeer() {
  const double width = kit::Screen::mainBounds().width();
  // Needed just for the title's fallback to the friend's nickname when the message carries no
  // name.
  const ADT_JoinedFriendInfo friendInfo = sqliteADO::querySomeoneFriendInfoFromFriendTable(m_peer->m_chatId.value_or(""));
  m_title = std::make_shared<kit::Label>(kit::Rect{80, 10, width - 160, 20});
  m_title->setNumberOfLines(0);
  m_title->setFont(kit::Font::boldSystem(19));
  m_title->setTextColor(kit::Color::whiteColor());
  m_title->setTextAlignment(kit::TextAlignment::Center);
  m_title->setText(chatViewPeerTitle(*m_peer, friendInfo));
  // Centering replaces the origin given above; what remains of that frame is its size.
  m_title->setCenter({m_bar->bounds().width() / 2, m_bar->bounds().height() / 2});
  m_bar->addSubview(m_title);

  std::weak_ptr<View> weak = weak_from_this();
  // Yields null once the view is gone, so each handler checks before use. The view owns the bar
  // and the bar holds the buttons, so a strong capture here would form a cycle.
  auto self = [weak] { return std::static_pointer_cast<ChatMainView>(weak.lock()); };
  m_right = std::make_shared<kit::Button>(kit::Rect{width - 100, -4, 100, 53.5});
  m_right->setTitle(kFriendInfoTitle);
  m_right->setImageEdgeInsets({12, 30, 12, 10});
  m_right->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    auto view = self();
    if (!view) return;
    if (auto d = view->m_delegate()) {
      // The contact travels inside a std::any, as does the group in the other kind of chat. An
      // any_cast needs the exact stored type, so a change of the query's return type must be
      // matched in the receiver.
      d->onSeeCurrentInfo(sqliteADO::queryChaterWithUserId(view->m_peer->m_oppositeChaterId.value_or("")));
    }
  });
  m_bar->addSubview(m_right);
  auto back = std::make_shared<kit::Button>(kit::Rect{5, 5, 45, 50});
  back->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto view = self(); view && view->m_delegate()) view->m_delegate()->backBtnClicked();
  });
  m_bar->addSubview(back);
}

void ChatMainView::buildBarForGroup() {
  const double width = kit::Screen::mainBounds().width();
  const std::string& name = m_chatGroup->m_strGroupName;
  // Measured in the 19 point font at a width of 160. A name higher than 30 points is drawn in 16
  // points instead, while the label keeps the height measured for the larger font.
  const kit::Size measured = FontSizeUtil::sizeOfString(name, kit::Font::boldSystem(19), 160);
  m_title = std::make_shared<kit::Label>(kit::Rect{80, 10, width - 160, measured.height});
  m_title->setNumberOfLines(0);
  m_title->setFont(kit::Font::boldSystem(measured.height > 30 ? 16 : 19));
  m_title->setTextColor(kit::Color::whiteColor());
  m_title->setTextAlignment(kit::TextAlignment::Center);
  m_title->setText(name);
  m_title->setCenter({m_bar->bounds().width() / 2, m_bar->bounds().height() / 2});
  m_bar->addSubview(m_title);

  std::weak_ptr<View> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ChatMainView>(weak.lock()); };
  m_right = std::make_shared<kit::Button>(kit::Rect{width - 100, -4, 100, 53.5});
  // The creator of the group gets a settings icon and sends the group id to groupSet(); other
  // members get a text button and send the whole group to onSeeCurrentInfo().
  if (m_chatGroup->isSelfCreateGroup) {
    auto settings = std::make_shared<kit::ImageView>(kit::Image::named("group_03.png"));
    // Leaves 18 points to the right of the icon: x is 100 - 18 - 27 = 55. It is centered
    // vertically in the button, at y (53.5 - 25) / 2 = 14.25.
    settings->setFrame({100 - 18 - 27, (53.5 - 25) / 2, 27, 25});
    m_right->addSubview(settings);
    m_right->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto view = self(); view && view->m_delegate()) view->m_delegate()->groupSet(view->m_chatGroup->m_strGroupId);
    });
  } else {
    m_right->setTitle(kClassInfoTitle);
    m_right->setImageEdgeInsets({12, 30, 12, 10});
    m_right->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
      if (auto view = self(); view && view->m_delegate()) view->m_delegate()->onSeeCurrentInfo(*view->m_chatGroup);
    });
  }
  m_bar->addSubview(m_right);
  auto back = std::make_shared<kit::Button>(kit::Rect{5, 5, 45, 34});
  back->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto view = self(); view && view->m_delegate()) view->m_delegate()->backBtnClicked();
  });
  m_bar->addSubview(back);
}

// --- The list ------------------------------------------------------------------------------------

void ChatMainView::setSourceDataAndRefreshView(const std::vector<ADTChatMessage>& messages) {
  m_messages = messages;
  reloadView();
}

// Appends as given, without the id check that addNewMsgs() makes, and reloads the whole table
// instead of inserting sections.
void ChatMainView::AddSourceDataAndRefreshView(const std::vector<ADTChatMessage>& messages) {
  m_messages.insert(m_messages.end(), messages.begin(), messages.end());
  reloadView();
}

void ChatMainView::addNewMsg(const std::optional<ADTChatMessage>& message) {
  if (!message) return;
  // The vector grows before the table is told, because the table takes its section count from it.
  // With five messages listed, the new one becomes section 5. No check for duplicates is made
  // here.
  m_messages.push_back(*message);
  m_tableView->insertSections({static_cast<int>(m_messages.size()) - 1},
                              message->m_isFromSelf == 1 ? kit::TableViewRowAnimation::Right
                                                         : kit::TableViewRowAnimation::Left);
  scrollToBottom();
}

void ChatMainView::addNewMsgs(const std::vector<ADTChatMessage>& messages) {
  // Holds the ids already listed, and each accepted id joins it, so a repeat inside the batch is
  // dropped as well. With 7 and 8 listed, a batch of 8, 9, 9 and one without id adds 9 and the one
  // without id, as sections 2 and 3.
  std::unordered_set<std::string> listed;
  for (const ADTChatMessage& shown : m_messages) {
    if (shown.m_idInDB && !shown.m_idInDB->empty()) listed.insert(*shown.m_idInDB);
  }
  std::vector<int> sections;
  for (const ADTChatMessage& message : messages) {
    const std::string key = message.m_idInDB.value_or("");
    // A message without an id cannot be compared, so it is let through.
    if (!key.empty() && !listed.insert(key).second) continue;
    m_messages.push_back(message);
    sections.push_back(static_cast<int>(m_messages.size()) - 1);
  }
  // With nothing new the list keeps its scroll position.
  if (sections.empty()) return;
  m_tableView->insertSections(sections, kit::TableViewRowAnimation::Left);
  scrollToBottom();
}

void ChatMainView::reloadView() {
  reloadDeals();
  scrollToBottom();
}

void ChatMainView::reloadDeals() { m_tableView->reloadData(); }

void ChatMainView::scrollToBottom() {
  // An empty list would otherwise ask for section -1.
  if (m_messages.empty()) return;
  m_tableView->scrollToRowAtIndexPath({static_cast<int>(m_messages.size()) - 1, 0}, kit::TableViewScrollPosition::None,
                                      false);
}

void ChatMainView::updateCelllWithCid(const std::string& cid, int status) {
  // Text bubbles too: a text's failed icon shows when its send fails, not only when
  // the chat is opened again.
  // The list first: a row made again (a reload, a scroll) shows the new state too.
  for (auto& message : m_messages) {
    // The id is optional, and an unset one never equals a string, so messages without an id are
    // passed over.
    if (message.m_idInDB == cid) {
      message.m_messageStatus = status;
      break;
    }
  }
  // A message scrolled out of sight has no cell to change; its new state reaches the screen
  // through m_messages when the row is made again.
  for (const auto& cell : m_tableView->visibleCells()) {
    auto bubble = std::dynamic_pointer_cast<ChatBaseTableViewCell>(cell);
    if (bubble && bubble->m_currentMsg().m_idInDB == cid) {
      bubble->setMessageStatus(status);
      return;
    }
  }
}

// Works on visible cells and leaves m_messages as it is. The cast skips text and voice bubbles,
// while a location or homework row passes it, since those use the picture cell too.
void ChatMainView::updateFileCelllWithCid(const std::string& cid, const std::string& url) {
  for (const auto& cell : m_tableView->visibleCells()) {
    auto picture = std::dynamic_pointer_cast<ChatPictureTableViewCell>(cell);
    if (picture && picture->m_currentMsg().m_idInDB == cid) {
      picture->updatePicUrl(url);
      return;
    }
  }
}

bool ChatMainView::isNeedShowHeaderView(const ADTChatMessage& message) const {
  return sqliteADO::isHaveExistedShowtimeLabelMsg(message.m_strBelongToDuration);
}

// --- Rows ----------------------------------------------------------------------------------------

std::string ChatMainView::returnAnalyzedString(const std::string& text) {
  // Shown up to the longest text the chat keeps from a peer (a row stored before that
  // bound may hold more): measuring and drawing a row then costs no more than that,
  // whatever one message holds. A cut text ends with an ellipsis.
  const std::string_view shown(text.data(), kit::text::prefixBytesWithin(text, im::kQuvMaxReceivedTextUnits));
  // Without an emoji table the text is shown with its codes unchanged.
  const auto& table = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
  std::string analyzed = table ? emoji::replaceCodes(shown, *table) : std::string(shown);
  // Compares the cut with the original before replacement; the length after replacement says
  // nothing, because names and codes may differ in length.
  if (shown.size() < text.size()) analyzed += "…";
  return analyzed;
}

// Adds fixed margins to the measured content. A text 40 points high with a time label takes 40 +
// 43 + 20 = 103 points, and a picture 120 points high without one takes 120 + 33 = 153.
double ChatMainView::hightOfCell(ADTChatMessage& message) const {
  const double header = message.m_timeLabState == 1 ? 20 : 0;
  switch (message.m_contentType) {
    case ADTChatMessage::kContentText: {
      // Measures the text after emoji replacement, the same form that cellForRowAtIndexPath()
      // prepares, so that height and drawn text agree.
      message.m_strShiftedMsg = returnAnalyzedString(message.m_strMessageBody);
      return FontSizeUtil::sizeOfString(message.m_strShiftedMsg, kit::Font::system(16), 180).height + 43 + header;
    }
    case ADTChatMessage::kContentVoice:
    case ADTChatMessage::kContentHomework: return 63 + header;
    case ADTChatMessage::kContentPicture: {
      kit::ImagePtr picture = LocalImageHelper::getImageWithPath(ChatPictureTableViewCell::localPicturePath(message));
      // A picture that cannot be loaded takes the height of the failure image, and 0 if that is
      // missing as well.
      if (!picture) picture = kit::Image::named("app_fail_image");
      return (picture ? picture->size().height : 0) + 33 + header;
    }
    case ADTChatMessage::kContentLocation: return 113 + header;
    default: return 63;
  }
}

int ChatMainView::numberOfSectionsInTableView(kit::TableView&) { return static_cast<int>(m_messages.size()); }

// One row per section, which is why scrollToBottom() names row 0 of the last section.
int ChatMainView::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> ChatMainView::cellForRowAtIndexPath(kit::TableView& table,
                                                                        const kit::IndexPath& path) {
  // A reference, since the time label state and the shifted text are written back into the stored
  // message. at() throws if the table asks for a section beyond the list.
  ADTChatMessage& message = m_messages.at(static_cast<std::size_t>(path.section));
  // The first message of the list carries a time label, whatever its state was before.
  if (path.section == 0) message.m_timeLabState = 1;
  auto self = std::static_pointer_cast<ChatMainView>(shared_from_this());
  std::shared_ptr<ChatBaseTableViewCell> cell;
  if (message.m_contentType == ADTChatMessage::kContentText) {
    // Each kind of cell has its own reuse name. An empty reuse queue gives a null pointer, the
    // cast keeps it null, and a new cell is made.
    auto text = std::dynamic_pointer_cast<ChatTextTableViewCell>(table.dequeueReusableCell("TEXT_CELL"));
    if (!text) text = ChatBaseTableViewCell::create<ChatTextTableViewCell>("TEXT_CELL");
    text->setM_delegate(self);
    message.m_strShiftedMsg = returnAnalyzedString(message.m_strMessageBody);
    text->m_content()->setEmojiNames(emoji::displayNames(
        InputContentInChatViewManger::sharedInstance().Global_TopicEmoji().value_or(kit::Json::object())));
    cell = text;
  } else if (message.m_contentType == ADTChatMessage::kContentVoice) {
    auto voice = std::dynamic_pointer_cast<ChatAudioTableViewCell>(table.dequeueReusableCell("AUDIO_CELL"));
    if (!voice) voice = ChatBaseTableViewCell::create<ChatAudioTableViewCell>("AUDIO_CELL");
    voice->setM_delegate(self);
    cell = voice;
  } else {
    auto picture = std::dynamic_pointer_cast<ChatPictureTableViewCell>(table.dequeueReusableCell("PICTURE_CELL"));
    if (!picture) picture = ChatBaseTableViewCell::create<ChatPictureTableViewCell>("PICTURE_CELL");
    picture->setM_delegate(self);
    cell = picture;
  }
  cell->setDelegate(self);
  // Comes last, when the delegates are set and a text message has its replaced text and emoji
  // names ready.
  cell->setValueDataWithMsg(message);
  return cell;
}

double ChatMainView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
  return hightOfCell(m_messages.at(static_cast<std::size_t>(path.section)));
}

void ChatMainView::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
  table.deselectRowAtIndexPath(path, false);
}

void ChatMainView::scrollViewDidScroll(kit::ScrollView& scrollView) {
  // Pulling the list 10 points or more past its top ends editing; an offset of -10 counts, -9 does
  // not.
  if (scrollView.contentOffset().y <= -10) m_inputBar->m_comment()->resignFirstResponder();
}

void ChatMainView::scrollViewWillBeginDragging(kit::ScrollView&) {
  hideKeyboard();
  if (m_emojiOn) {
    if (m_emoji) m_emoji->setHidden(true);
    m_emojiOn = false;
  }
}

// --- Keyboards and panels ------------------------------------------------------------------------

void ChatMainView::adjustInputView(bool appearing, double offset, double duration) {
  // An open file panel is closed before the bar moves up. movePanel() shifts frames relative to
  // where they are, while the code below sets the bar and table outright, so the final layout does
  // not depend on that shift.
  if (appearing && m_inputBar->pictureBtnState()) {
    setUploadPicBtnWithState(false);
    m_inputBar->setPicBtnSeletedStatus(false);
  }
  const double height = kit::Screen::mainBounds().height();
  // Keeps the table's lower edge on the bar's upper edge. With a height of 568, a bar of 60, a
  // table at y 64 and an offset of 216, the bar goes to 292 and the table gets 228 points. The
  // block captures locals by reference, so animate() has to run it before returning.
  kit::View::animate(duration, [&] {
    kit::Rect bar = m_inputBar->frame();
    bar.origin.y = height - bar.height() - offset;
    m_inputBar->setFrame(bar);
    kit::Rect table = m_tableView->frame();
    table.size.height = height - table.y() - offset - bar.height();
    m_tableView->setFrame(table);
  });
  scrollToBottom();
}

void ChatMainView::keyboardWillShow(double height) {
  adjustInputView(true, height);
  // Stored as whole points and not cleared when the keyboard hides, so it tells the last height
  // seen and is 0 until a keyboard has been shown.
  m_keyboardOffset = static_cast<int>(height);
  m_emojiOn = false;
  if (auto d = m_delegate()) d->onRemoveTipView();
}

void ChatMainView::keyboardWillHidden() { adjustInputView(false, 0); }

void ChatMainView::showSelectEmojiView() {
  adjustInputView(true, kEmojiKeyboardHeight, 0.1);
  std::weak_ptr<View> weak = weak_from_this();
  // Waits as long as the bar's 0.1 second slide before building the emoji view. The view is held
  // weakly, as the chat may be closed in the meantime.
  kit::RunLoop::main().after(0.1, [weak] {
    auto view = std::static_pointer_cast<ChatMainView>(weak.lock());
    if (!view) return;
    const kit::Rect screen = kit::Screen::mainBounds();
    view->m_emoji = std::make_shared<SelectEmojiScrollerView>(
        kit::Rect{0, screen.height() - 236, screen.width(), kEmojiKeyboardHeight});
    view->m_emoji->setDelegate(view);
    // Installed before the field becomes first responder, so that the field opens with the emoji
    // view as its input.
    view->m_inputBar->m_comment()->setInputView(view->m_emoji);
    view->m_inputBar->m_comment()->becomeFirstResponder();
    // Set after becomeFirstResponder(): a keyboard notification raised by that call runs
    // keyboardWillShow(), which clears the flag.
    view->m_emojiOn = true;
  });
}

void ChatMainView::hideSelectEmojiView() {
  // Leaves the bar raised at the emoji view's height; keyboardWillHidden() is what lowers it, with
  // an offset of 0.
  adjustInputView(false, kEmojiKeyboardHeight);
  m_emojiOn = false;
}

void ChatMainView::hideKeyboard() { m_inputBar->m_comment()->resignFirstResponder(); }

void ChatMainView::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  hideKeyboard();
}

void ChatMainView::disEnableTouchInAudioBtn() { m_inputBar->disEnableTouchInAudioBtn(); }

void ChatMainView::enablelickTouchInAudioBtn() { m_inputBar->enablelickTouchInAudioBtn(); }

void ChatMainView::changeSkin() {
  const auto name = kit::UserDefaults::standard().stringForKey(ZQNavigationController::navigationBackgroundKey());
  // With no stored name the image is cleared and the bar shows no skin.
  m_bar->setImage(name ? kit::Image::named(*name) : nullptr);
}

void ChatMainView::setttingBtnClicked() {
  if (auto d = m_delegate()) d->OnEnterGroupSet();
}

// A negative value raises the input bar and panel, a positive one lowers them, and the table's
// height changes by the same amount. With -80, a table of 444 becomes 364, the bar goes from 508
// to 428 and the panel from 568 to 488. The shift is relative, so callers first check whether the
// panel is open; two shifts in a row would add up.
void ChatMainView::movePanel(double by) {
  kit::View::animate(0.2, [&] {
    kit::Rect table = m_tableView->frame();
    table.size.height += by;
    m_tableView->setFrame(table);
    for (const auto& view : {std::static_pointer_cast<kit::View>(m_inputBar), std::static_pointer_cast<kit::View>(m_panel)}) {
      kit::Rect frame = view->frame();
      frame.origin.y += by;
      view->setFrame(frame);
    }
  });
  scrollToBottom();
}

void ChatMainView::setUploadPicBtnWithState(bool selected) {
  // While the emoji view is up, selecting the picture button closes that view and unselects the
  // button again; the panel stays closed until the button is selected once more.
  if (m_emojiOn) {
    if (selected) {
      hideSelectEmojiView();
      m_inputBar->setPicBtnSeletedStatus(false);
    }
  } else {
    if (m_inputBar->audioBtnState()) m_inputBar->setAudioBtnState(false);
    const auto& field = m_inputBar->m_comment();
    if (field->isFirstResponder() && m_keyboardOffset == 0) field->resignFirstResponder();
    // Read from the panel's position and not from the button, so a repeated call with the same
    // state moves nothing.
    const bool open = m_panel->frame().y() < kit::Screen::mainBounds().height();
    if (selected && !open) {
      // Must come before movePanel(). Hiding the keyboard places the bar at the bottom of the
      // screen outright, which would undo the 80 points if it ran after the shift.
      field->resignFirstResponder();
      movePanel(-kPanelShown);
    } else if (!selected && open) {
      movePanel(kPanelShown);
    }
  }
  m_inputBar->setSendBtnIsHidden(false);
}

// Switching to voice closes whatever else is open: the emoji view, the file panel and the
// keyboard. The send button is hidden when voice is selected; setUploadPicBtnWithState() brings it
// back.
void ChatMainView::setUploadAudioBtnWithState(bool selected) {
  if (m_emojiOn) hideSelectEmojiView();
  if (m_inputBar->pictureBtnState() || m_panel->frame().y() < kit::Screen::mainBounds().height()) {
    // The button may be selected without the panel being up, so the position is tested again
    // before shifting.
    if (m_panel->frame().y() < kit::Screen::mainBounds().height()) movePanel(kPanelShown);
    m_inputBar->setPicBtnSeletedStatus(false);
  }
  m_inputBar->m_comment()->resignFirstResponder();
  if (selected) m_inputBar->setSendBtnIsHidden(true);
}

// Builds the message and hands it to the owner; no row is added here. A group text starts from a
// fresh message. A one-to-one text reuses m_peer, which already carries the peer's ids and name,
// and overwrites its body, so m_peer holds the last text sent.
void ChatMainView::uploadComment(const std::string& text) {
  auto d = m_delegate();
  if (!d || !d->sendsMessages()) return;
  if (m_chatGroup) {
    ADTChatMessage message;
    message.m_chatId = m_chatGroup->m_strGroupId;
    message.m_contentType = ADTChatMessage::kContentText;
    message.m_isFromSelf = 1;
    message.m_chatType = 1;
    message.m_strOppositeSideName = m_chatGroup->m_strGroupName;
    message.m_strGroupName = m_chatGroup->m_strGroupName;
    message.m_groupId = m_chatGroup->m_strGroupId;
    message.m_strMessageBody = text;
    d->sendMsgWith(message);
    return;
  }
  m_peer->m_strMessageBody = text;
  m_peer->m_isFromSelf = 1;
  m_peer->m_contentType = ADTChatMessage::kContentText;
  m_peer->m_chatType = 0;
  // The owner is given a copy, as m_peer is overwritten by the next text.
  d->sendMsgWith(m_peer->copy());
}

void ChatMainView::selectedOriEmoji(const std::string& picture, const std::string& code, int index) {
  auto& buffer = InputContentInChatViewManger::sharedInstance();
  // The buffer is asked first and the field second, and the node is recorded only when both
  // accept, so the buffer gains no entry for a picture the field refused.
  if (!buffer.canInsertEmoji(code)) return;
  const auto& field = m_inputBar->m_comment();
  if (!field->insertImage(kit::Image::named(picture), {18, 18})) return;
  ADTInsertEmojiCellNode node;
  node.m_oriEmo = picture;
  // Takes the code from the emoji view's own list when the index lies within it, and falls back to
  // the code passed in.
  node.m_tranEmo = m_emoji && index >= 0 && index < static_cast<int>(m_emoji->m_arrTran().size())
                       ? m_emoji->m_arrTran()[static_cast<std::size_t>(index)]
                       : code;
  node.m_selectedEmojiIndex = index;
  // Read after the picture was inserted, so it is the text length following the insertion and not
  // before it.
  node.m_insertIndex = static_cast<int>(kit::text::length(field->text()));
  buffer.insertEmojiNode(node);
}

// --- Recording overlays --------------------------------------------------------------------------

void ChatMainView::startRecord() {
  // Removes an overlay left from an earlier recording, so that recordings started in a row do not
  // stack their tips.
  if (m_tip) m_tip->removeFromSuperview();
  const kit::Rect screen = kit::Screen::mainBounds();
  m_tip = std::make_shared<RecordTipView>(kit::Rect{80, screen.height() / 2 - 100, screen.width() - 160, 100});
  addSubview(m_tip);
  if (auto d = m_delegate()) d->startRecord();
}

void ChatMainView::setAudioRecprdingTipViewStateIn(bool isIn) {
  // Before the first recording m_tip is null; the cast then gives null and the call does nothing.
  auto tip = std::dynamic_pointer_cast<RecordTipView>(m_tip);
  if (!tip) return;
  if (isIn) {
    tip->setRedState();
  } else {
    tip->setWhiteState();
  }
}

void ChatMainView::cancenRecord() {
  // The overlay goes first, so the owner's handler runs with the screen already cleared.
  removeTipView();
  if (auto d = m_delegate()) d->cancenRecord();
}

void ChatMainView::endRecordAndSend(const void* object) {
  removeTipView();
  if (auto d = m_delegate()) d->endRecordAndSend(object);
}

// Takes the overlay off the screen but keeps the pointer; startRecord() replaces it.
void ChatMainView::removeTipView() {
  if (m_tip) m_tip->removeFromSuperview();
}

void ChatMainView::showLackOfTimeTipView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // Kept out of m_tip, so removeTipView() does not touch this one; it takes itself away.
  auto tip = std::make_shared<RoecordTimeTooShortTipView>(
      kit::Rect{80, screen.height() / 2 - 100, screen.width() - 160, 100});
  addSubview(tip);
  std::weak_ptr<kit::View> weakTip = tip;
  kit::RunLoop::main().after(0.5, [weakTip] {
    auto shown = weakTip.lock();
    if (!shown) return;
    // The animation block is empty and changes nothing visible; the completion removes the tip,
    // 0.2 seconds on top of the 0.5 already waited. The strong capture keeps the tip alive until
    // then.
    kit::View::animate(0.2, [] {}, [shown](bool) { shown->removeFromSuperview(); });
  });
}

void ChatMainView::setVolumeIndex(long index) {
  std::weak_ptr<View> weak = weak_from_this();
  // m_tip is read inside the block, on the main thread, because startRecord() replaces it there.
  // The level is dropped if the view has gone by then.
  kit::dispatch::main([weak, index] {
    auto view = std::static_pointer_cast<ChatMainView>(weak.lock());
    if (!view) return;
    if (auto tip = std::dynamic_pointer_cast<RecordTipView>(view->m_tip)) tip->setVolumeIndex(index);
  });
}

// --- Panel and rows to the owner -----------------------------------------------------------------

void ChatMainView::selectEmotionBtn() {
  // In this and the forwards below, the local pointer keeps the owner alive for the length of the
  // call, and with no owner the event is dropped.
  if (auto d = m_delegate()) d->selectEmotionBtn();
}
void ChatMainView::selectTakePhotoBtn() {
  if (auto d = m_delegate()) d->selectTakePhotoBtn();
}
void ChatMainView::selectPhotoBtn() {
  if (auto d = m_delegate()) d->selectPhotoBtn();
}
void ChatMainView::selectLocationBtn() {
  if (auto d = m_delegate()) d->selectLocationBtn();
}
void ChatMainView::headImagePressed(const std::any& carried) {
  if (auto d = m_delegate()) d->headImagePressed(carried);
}
void ChatMainView::headClicked(const std::string& chaterId) {
  if (auto d = m_delegate()) d->headClicked(chaterId);
}
void ChatMainView::onSeeInfo(const std::string& msgId) {
  if (auto d = m_delegate()) d->onSeeInfo(msgId);
}
void ChatMainView::failedIconPressed(ChatBaseTableViewCell& cell) {
  if (auto d = m_delegate()) d->failedIconPressed(cell);
}
void ChatMainView::ChatTextTableViewCellLongPressed(ChatTextTableViewCell& cell) {
  if (auto d = m_delegate()) d->ChatTextTableViewLongPressed(cell);
}
void ChatMainView::ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) {
  if (auto d = m_delegate()) d->ChatPictureTableViewCellLongPressed(cell);
}
void ChatMainView::ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) {
  if (auto d = m_delegate()) d->ChatAudioTableViewCellLongPressed(cell);
}
void ChatMainView::onSeeCurrentImageIdBigPic(const std::string& url) {
  if (auto d = m_delegate()) d->onSeeCurrentImageIdBigPic(url);
}
void ChatMainView::OnWatchFullScreenMap(ChatPictureTableViewCell& cell) {
  // Passes on the cell's message and not the cell, which the table may reuse for another row.
  if (auto d = m_delegate()) d->OnWatchFullScreenMap(cell.m_currentMsg());
}

}  // namespace hl
