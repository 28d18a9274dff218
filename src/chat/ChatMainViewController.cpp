/*
 * Runs one conversation from opening to leaving it. A constructor settles whom the chat is with,
 * builds the view and names the conversation to the bridge; appearing names it again and takes the
 * delegate role. An outgoing message is a copy of a record, often of the reused m_templateMsg: it
 * gets kind, state and time, goes to the bridge, then into the table and the view. Later reports
 * find row, bubble and waiting text by one key, the message's m_idInDB. Whether m_chatGroup is set
 * tells group from one-to-one, while m_resendCell and m_resendFile carry a press or a retry over
 * to the step that finishes it.
 */
#include "chat/ChatMainViewController.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/MainTabBarViewController.h"
#include "app/VORDataTool.h"
#include "chat/ChatAudioTableViewCell.h"
#include "classes/CreateGroupViewController.h"
#include "classes/NewClassDetailViewController.h"
#include "im/QuvMessage.h"
#include "contacts/ContactsViewController.h"
#include "contacts/PersonalDetailViewController.h"
#include "contacts/UserDetailViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LocalTimeUtil.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

// --- Creation and life cycle ---------------------------------------------------------------------

ChatMainViewController::ChatMainViewController(ADTChatMessage message) : m_message(std::move(message)) {
  const kit::Rect frame = kit::Screen::mainBounds();
  // Every type but single takes the group path. The group is looked up by the record's chat id,
  // its class by the record's group id, so the two lookups may use different values.
  if (m_message.m_chatType != ADTChatMessage::kChatSingle) {
    const std::string chat = m_message.m_chatId.value_or("");
    const std::optional<ADTIMGroup> stored = sqliteADO::queryGroupWith(chat);
    m_templateMsg = m_message.copy();
    m_templateMsg.m_isSelfCreateGroup = stored && stored->isSelfCreateGroup;
    ADTIMGroup group;
    group.m_strGroupId = chat;
    // Three outcomes: a stored user-made group brings its own name, otherwise a class found for
    // the group id gives name, school and course count, and with neither the group has just its id
    // and an empty name.
    if (stored && stored->isSelfCreateGroup) {
      group.m_strGroupName = stored->m_strGroupName;
      group.isSelfCreateGroup = true;
      // Kept for a user-made group because viewWillAppear compares _groupName with the stored
      // name. For a class group both members stay empty here, and the isSelfCreateGroup test there
      // keeps them from being used.
      _groupId = group.m_strGroupId;
      _groupName = group.m_strGroupName;
    } else if (auto cls = sqliteADO::queryUserAllClassListWithTaskId(m_message.m_groupId.value_or(""))) {
      // A class group is named after its class.
      group.m_strGroupName = cls->classNameStr.value_or("");
      group.m_strSchoolName = cls->schoolNameStr.value_or("");
      group.m_strTotalCourses = cls->classNumberStr.value_or("");
    }
    m_view = ChatMainView::createWithGroup(frame, group);
    // From here on m_chatGroup decides the chat's kind: chatId(), the sending methods, the detail
    // screens and the dissolution notices all test it, so it is set even when no name was found.
    m_chatGroup = group;
    IMServerManager::sharedInstance().createCoversation(group.m_strGroupId, ADTChatMessage::kChatGroup);
  } else {
    m_view = ChatMainView::createWithMsg(frame, m_message);
    // A copy, since sending rewrites the template's kind, state, time and image, while message()
    // goes on returning the record the screen was opened with.
    m_templateMsg = m_message.copy();
    IMServerManager::sharedInstance().createCoversation(m_message.m_chatId.value_or(""), ADTChatMessage::kChatSingle);
  }
}

ChatMainViewController::ChatMainViewController(ADTIMGroup group) {
  kit::Rect frame = kit::Screen::mainBounds();
  // Systems before 7 lay the view out below the status bar.
  if (kit::Device::systemVersionNumber() < 7.0) frame = {0, 20, frame.width(), frame.height() - 20};
  // A bare group has no record, so one is made up. Chat id and group id are the same here, and the
  // template must be copied after they are filled in, or its pictures and voices would have no
  // destination.
  m_message.m_chatId = group.m_strGroupId;
  m_message.m_groupId = group.m_strGroupId;
  m_message.m_strOppositeSideName = group.m_strGroupName;
  m_message.m_chatType = ADTChatMessage::kChatGroup;
  m_templateMsg = m_message;
  // Pictures and voices go out from the template as texts do: into this group.
  m_templateMsg.m_isSelfCreateGroup = group.isSelfCreateGroup;
  _groupId = group.m_strGroupId;
  _groupName = group.m_strGroupName;
  m_view = ChatMainView::createWithGroup(frame, group);
  // The move comes last because it empties group; the line after it therefore reads the id from
  // m_chatGroup.
  m_chatGroup = std::move(group);
  IMServerManager::sharedInstance().createCoversation(m_chatGroup->m_strGroupId, ADTChatMessage::kChatGroup);
}

// Both calls identify the screen by its raw pointer: shared_from_this() would throw here, as no
// owner is left.
ChatMainViewController::~ChatMainViewController() {
  IMServerManager::sharedInstance().releaseIMDelegate(this);
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void ChatMainViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Cannot move into the constructors: shared_from_this() works only once a shared_ptr owns the
  // screen. It stands before requestData so that the view already has its delegate when the first
  // messages arrive.
  m_view->setM_delegate(std::static_pointer_cast<ChatMainViewController>(shared_from_this()));
  view()->addSubview(m_view);
  requestData(true);
}

void ChatMainViewController::viewWillAppear(bool animated) {
  // The base screen's own appearing steps are not this screen's. Nor is becoming the
  // request manager's delegate: an attachment's upload or download reports to the
  // screen that started it, never to whichever chat appeared last.
  kit::ViewController::viewWillAppear(animated);
  if (m_chatGroup && m_chatGroup->isSelfCreateGroup) {
    // A user-made group may have been renamed while another screen was in front; the title then
    // takes the name from the table. A group missing from the table leaves the title as it is.
    if (auto stored = sqliteADO::queryGroupWith(_groupId); stored && stored->m_strGroupName != _groupName) {
      m_view->chatTitle()->setText(stored->m_strGroupName);
    }
  }
  std::weak_ptr<ChatMainViewController> weak = std::static_pointer_cast<ChatMainViewController>(shared_from_this());
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // The bridge gets a weak pointer, so its delegate role does not keep a closed chat alive.
  bridge.setIMDelegate(weak);
  // Another chat may have been opened from here: this one is current again.
  bridge.createCoversation(chatId(), m_chatGroup ? ADTChatMessage::kChatGroup : ADTChatMessage::kChatSingle);
  sqliteADO::updateMsgStatusToWithChatid(ADTChatMessage::kStatusRead, m_templateMsg.m_chatId.value_or(""));
}

void ChatMainViewController::viewDidAppear(bool animated) {
  // The base screen starts its observations of the time on screen here, after
  // ending every earlier one; the dissolution notices join them.
  BaseViewController::viewDidAppear(animated);
  auto& center = kit::NotificationCenter::defaultCenter();
  std::weak_ptr<ChatMainViewController> weak = std::static_pointer_cast<ChatMainViewController>(shared_from_this());
  // Here this is the key by which the observation is removed, and the handler works through the
  // weak pointer. A strong capture would let the notification center hold the screen for as long
  // as the observation stands.
  center.addObserver(this, keyfordissolvegroup, [weak](const kit::Notification& n) {
    if (auto self = weak.lock()) self->handleDissolveGroup(n);
  });
  center.addObserver(this, keydissolvefriend, [weak](const kit::Notification& n) {
    if (auto self = weak.lock()) self->handleDissolveFriend(n);
  });
}

void ChatMainViewController::viewWillDisappear(bool animated) {
  // Ends every observation of the screen, the dissolution notices' too.
  BaseViewController::viewWillDisappear(animated);
}

// --- Loading -------------------------------------------------------------------------------------

void ChatMainViewController::requestData(bool fromHeader) {
  (void)fromHeader;
  refreshView();
}

void ChatMainViewController::refreshView() {
  // A query that yields nothing counts as an empty chat: the view is cleared, history is asked for
  // from 0 and the hint may appear.
  const std::vector<ADTChatMessage> messages = sqliteADO::queryAllMessagesWithChatId(chatId()).value_or(
      std::vector<ADTChatMessage>{});
  m_view->setSourceDataAndRefreshView(messages);
  std::uint64_t last = 0;
  // History is asked for from the id of the list's last message. "1523" gives 1523; a missing id,
  // text without leading digits or a number too large for 64 bits gives 0, since stoull throws for
  // the last two and the catch covers both.
  if (!messages.empty() && messages.back().m_msgid) {
    try {
      last = std::stoull(*messages.back().m_msgid);
    } catch (const std::exception&) {
      last = 0;
    }
  }
  IMServerManager::sharedInstance().getHistoryMsg(last, 30);
  // The hint is made at most once per screen: removeTableviewBg takes it off the view but leaves
  // m_backgroundView set, so a later refresh does not build a second one.
  if (messages.empty() && !m_backgroundView) {
    const double width = kit::Screen::mainBounds().width();
    const double height = kit::Screen::mainBounds().height();
    // Height follows width. On a screen of 320 by 480, tall is about 207.4, so the hint starts at
    // about 136.3, which centres tall, and is about 197.4 high.
    const double tall = width * 313 / 483;
    m_backgroundView = std::make_shared<kit::View>(kit::Rect{0, (height - tall) / 2, width, tall - 10});
    m_backgroundView->setBackgroundColor(kit::Color::clear());
    auto label = std::make_shared<kit::Label>(m_backgroundView->bounds());
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::white(0.5));
    label->setFont(kit::Font::system(16));
    label->setText(kEmptyChatHint);
    m_backgroundView->addSubview(label);
    m_view->addSubview(m_backgroundView);
  }
  readAllMsg = false;
}

void ChatMainViewController::removeTableviewBg() {
  // Runs after each send and when the view asks for it, so it must bear repetition: once the hint
  // is detached its superview is no longer m_view and the call does nothing.
  if (m_backgroundView && m_backgroundView->superview() == m_view) m_backgroundView->removeFromSuperview();
}

void ChatMainViewController::refreshViewBeginRefreshing(bool fromHeader) {
  std::weak_ptr<ChatMainViewController> weak = std::static_pointer_cast<ChatMainViewController>(shared_from_this());
  // The screen may be closed during the wait; the weak pointer then drops the load instead of
  // keeping the screen alive for it.
  kit::RunLoop::main().after(30, [weak, fromHeader] {
    if (auto self = weak.lock()) self->requestData(fromHeader);
  });
}

// Yields an empty string when a one-to-one record has no chat id. isOfThisChat and isChatOfNotice
// refuse empty ids themselves, so such a chat matches no message and no notice.
std::string ChatMainViewController::chatId() const {
  return m_chatGroup ? m_chatGroup->m_strGroupId : m_templateMsg.m_chatId.value_or("");
}

void ChatMainViewController::stampNow(ADTChatMessage& message) {
  // The time comes first because label and bucket are derived from it. State 0 shows the header
  // and 1 hides it: of two messages made at 10:05:10 and 10:05:40, the first gets 0 and the second
  // 1. Stamping has to precede insertMessage, or the message's own row could count as the one
  // already showing the header.
  message.m_strTime = LocalTimeUtil::getCurrentTime();
  std::string bucket;
  // A header only for the first message of its minute: none when a stored one shows it.
  message.m_timeLabState = LocalTimeUtil::isShowTimeLabel(message.m_strTime, bucket) ? 0 : 1;
  message.m_strBelongToDuration = bucket;
}

// --- Texts ---------------------------------------------------------------------------------------

void ChatMainViewController::sendMsgWith(const ADTChatMessage& record) {
  // Kind, type, state and time are set on a copy whatever the record says, so the view's record
  // stays untouched.
  ADTChatMessage message = record.copy();
  message.m_chatType = m_chatGroup ? ADTChatMessage::kChatGroup : ADTChatMessage::kChatSingle;
  message.m_contentType = ADTChatMessage::kContentText;
  message.m_messageStatus = ADTChatMessage::kStatusSending;
  stampNow(message);
  // Group id and flag come from the screen, not from the view's record. The chat id is not filled
  // in, so the record must bring it; for a group, chatRecordForm later reads it from this message.
  if (m_chatGroup) {
    message.m_groupId = m_chatGroup->m_strGroupId;
    message.m_isSelfCreateGroup = m_chatGroup->isSelfCreateGroup;
  }
  if (IMServerManager::sharedInstance().sendMessage(message)) {
    // Being sent until the kit reports the broker's acknowledgment (sent, reported to
    // the platform) or a failure (msgSendStatus).
    message.m_messageStatus = ADTChatMessage::kStatusSending;
    // The copy waits for msgSendStatus, which posts it to the platform once it is sent. Without a
    // key no report could be matched to it, so it is not kept.
    if (message.m_idInDB) m_textsBeingSent[*message.m_idInDB] = message.copy();
  } else {
    // Not handed over (no IM login, as after every return to the foreground until the
    // login answer): the text is kept as a failed message rather than lost.
    message.m_messageStatus = ADTChatMessage::kStatusFailed;
    message.m_isFromSelf = 1;
    // A key of its own, made as the library makes message ids, for its row and bubble.
    const std::string key = std::to_string(static_cast<unsigned long long>(im::QuvMessageText().msgID));
    // Both ids get the same value, so a retry and its reports find this row. Being plain decimal
    // digits, it also parses in refreshView when this is the last stored message.
    message.m_idInDB = key;
    message.m_msgid = key;
  }
  // Reached on both paths: a refused text is stored and shown as well, in its failed state, where
  // failedIconPressed can pick it up.
  sqliteADO::insertMessage(message);
  m_view->addNewMsg(message);
  removeTableviewBg();
}

// The receiver depends on the kind of chat: a group's id is read from the message, a peer's from
// the chat record, so callers must pass both. A group text with chat id "106277" gives isgroup "1"
// and toid "106277"; a one-to-one text in chat "88" gives "2" and "88".
kit::Json ChatMainViewController::chatRecordForm(const ADTChatMessage& message, const ADTChatMessage& chat) {
  const bool group = message.m_chatType == ADTChatMessage::kChatGroup;
  return kit::Json{{"commandtype", "saveChatRecords"},
                   {"extend", LoginUserUtil::extend()},
                   {"origin", std::string(catalogue::kOrigin)},
                   {"isgroup", group ? "1" : "2"},
                   {"toid", group ? message.m_chatId.value_or("") : chat.m_chatId.value_or("")},
                   {"type", "1"},
                   {"time", message.m_strTime},
                   {"data", message.m_strMessageBody}};
}

// Both handlers are empty: a report that does not get through changes neither row nor bubble and
// is not repeated here.
void ChatMainViewController::chatDataStatics(const ADTChatMessage& message) {
  // The request manager lives on the main thread; the post itself does not wait.
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      chatRecordForm(message, m_templateMsg), [](const kit::Json&) {}, [](auto&&...) {});
}

// --- Pictures ------------------------------------------------------------------------------------

void ChatMainViewController::selectEmotionBtn() { m_view->showSelectEmojiView(); }

// The outcome comes back through didFinishPickingMediaWithInfo or imagePickerControllerDidCancel;
// a cancelled pick touches neither template nor table.
void ChatMainViewController::selectTakePhotoBtn() { LocalImageHelper::selectPhotoFromCamera(shared_from_this()); }

void ChatMainViewController::selectPhotoBtn() { LocalImageHelper::selectPhotoFromLibray(shared_from_this()); }

void ChatMainViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void ChatMainViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) {
  // The template is reused and still holds what the last picture or voice left in it, so kind,
  // state, time and image are all set anew. A leftover failed state would keep sendPicture from
  // handing the picture over.
  m_templateMsg.m_isFromSelf = 1;
  m_templateMsg.m_contentType = ADTChatMessage::kContentPicture;
  m_templateMsg.m_messageStatus = ADTChatMessage::kStatusSending;
  stampNow(m_templateMsg);
  // A cropped or otherwise edited picture wins over the original.
  m_templateMsg.m_image = info.editedImage ? info.editedImage : info.originalImage;
  picker.dismissViewController(false);
  if (m_chatGroup) m_templateMsg.m_groupId = m_chatGroup->m_strGroupId;
  sendPicture(m_templateMsg);
}

void ChatMainViewController::sendPicture(const ADTChatMessage& record) {
  // The record may be m_templateMsg itself, passed by reference. The copy keeps the state changes
  // below out of it and survives the image reset at the end.
  ADTChatMessage message = record.copy();
  auto cell = m_resendCell.lock();
  if (message.m_messageStatus == ADTChatMessage::kStatusFailed) {
    sqliteADO::insertMessage(message);
    if (cell) cell->setMessageStatus(ADTChatMessage::kStatusFailed);
  } else if (IMServerManager::sharedInstance().sendMessage(message)) {
    message.m_messageStatus = ADTChatMessage::kStatusRead;
    if (m_resendFile && cell) cell->reSendSucceed();
    // Dropped only after the bridge has had the image, so neither the table nor the view's list
    // holds on to it. The picture's address follows through msgPictureSent.
    message.m_image.reset();
    sqliteADO::insertMessage(message);
    m_view->addNewMsg(message);
  }
  m_templateMsg.m_image.reset();  // the picture is the library's now
  removeTableviewBg();
}

// --- Voice ---------------------------------------------------------------------------------------

void ChatMainViewController::startRecord() {
  // Set when a recording is asked for, whatever comes of it, and not cleared afterwards:
  // isRecordSuccess() tells that a recording was begun, not that it worked.
  m_recordSuccess = true;
  IMServerManager::sharedInstance().StartRecord();
}

void ChatMainViewController::cancenRecord() {
  // The finger left the button: the recording so far is thrown away, so the next
  // press starts afresh.
  IMServerManager::sharedInstance().cancelRecord();
}

void ChatMainViewController::endRecordAndSend(const void* object) {
  (void)object;
  // While m_resendFile is set, letting go retries the remembered cell's message instead of making
  // a new note, and does nothing if that cell is gone. reSendFailedMsg sets the flag for voices
  // and pictures and clears it for other kinds.
  if (m_resendFile) {
    if (auto cell = m_resendCell.lock()) reSendFailedMsg(cell->m_currentMsg());
    return;
  }
  m_templateMsg.m_duration = m_duration;
  m_templateMsg.m_isFromSelf = 1;
  m_templateMsg.m_contentType = ADTChatMessage::kContentVoice;
  // Any state but failed makes sendAudio hand the note over; once the bridge accepts it, the
  // stored and shown copy is marked as being sent.
  m_templateMsg.m_messageStatus = ADTChatMessage::kStatusRead;
  stampNow(m_templateMsg);
  sendAudio(m_templateMsg);
}

void ChatMainViewController::sendAudio(const ADTChatMessage& record) {
  ADTChatMessage message = record.copy();
  auto cell = m_resendCell.lock();
  if (message.m_messageStatus == ADTChatMessage::kStatusFailed) {
    sqliteADO::insertMessage(message);
    if (cell) cell->setMessageStatus(ADTChatMessage::kStatusFailed);
    m_view->addNewMsg(message);
  } else if (IMServerManager::sharedInstance().sendMessage(message)) {
    // Stays in this state until msgSendStatus names the note's key. Voices are not entered in
    // m_textsBeingSent, so they are not reported to the platform as texts are.
    message.m_messageStatus = ADTChatMessage::kStatusSending;
    if (m_resendFile && cell) cell->reSendSucceed();
    sqliteADO::insertMessage(message);
    m_view->addNewMsg(message);
  }
  removeTableviewBg();
}

void ChatMainViewController::levelMeterChanged(float level) {
  std::weak_ptr<ChatMainView> weak = m_view;
  // Touching the view is left to the main thread, and the view may be gone by then. The cast cuts
  // off the fraction and the index starts at 1: level 0.4 gives 1, level 3.7 gives 4.
  kit::dispatch::main([weak, level] {
    if (auto view = weak.lock()) view->setVolumeIndex(static_cast<long>(level) + 1);
  });
}

// --- The shared voice recorder and the request manager's upload ------------------------------

void ChatMainViewController::recordingFinishedWithFileName(const std::string& fileName, double time) {
  (void)fileName;
  // Whole seconds; a length that is no number or out of range counts as none.
  const bool usable = std::isfinite(time) && time >= 0 && time <= std::numeric_limits<std::int32_t>::max();
  // 7.9 seconds count as 7; -1, infinity and NaN count as 0. The test must precede the cast,
  // because converting a double that does not fit the integer type is undefined in C++.
  m_duration = usable ? static_cast<std::int32_t>(time) : 0;
}

void ChatMainViewController::recordingTimeout(const std::string& fileName) { (void)fileName; }

void ChatMainViewController::uploadAudioSucceed(const std::string& filePath, const kit::Json& returnedDic) {
  (void)filePath;
  (void)returnedDic;
}

void ChatMainViewController::uploadAudioFailed(const std::string& filePath, const PlatformError& error) {
  (void)filePath;
  (void)error;
}

// --- Send states and received messages --------------------------------------------------------

void ChatMainViewController::msgSendStatus(const std::string& msgId, std::int32_t status, float progress) {
  (void)progress;
  // The report's id has to be the key the message was stored under, since row, bubble and waiting
  // text are each looked up by it. Pictures and voices stop after the first two.
  sqliteADO::updateMsgStatusToWithCid(status, msgId);
  m_view->updateCelllWithCid(msgId, status);
  if (auto text = m_textsBeingSent.find(msgId); text != m_textsBeingSent.end()) {
    // Only a text that left is reported to the platform as sent.
    if (status == ADTChatMessage::kStatusRead) chatDataStatics(text->second);
    // Erased after the post, which still reads the entry. Once it is gone, a repeated sent report
    // posts nothing more; other states, such as sending, leave the text waiting.
    if (status == ADTChatMessage::kStatusRead || status == ADTChatMessage::kStatusFailed) m_textsBeingSent.erase(text);
  }
}

void ChatMainViewController::msgPictureSent(const std::string& msgId, const std::string& remoteUrl) {
  // Both places need the address: the bubble for now, the row for the next refreshView, because
  // sendPicture kept no image in either.
  m_view->updateFileCelllWithCid(msgId, remoteUrl);
  sqliteADO::updateMsgUrlWith(remoteUrl, msgId);
}

bool ChatMainViewController::isOfThisChat(const ADTChatMessage& message) const {
  const std::string chat = message.m_chatId.value_or("");
  // Missing ids are read as empty strings, so without this test a message with no chat id would
  // match a chat with none.
  if (chat.empty()) return false;
  return chat == m_templateMsg.m_chatId.value_or("") || (m_chatGroup && chat == m_chatGroup->m_strGroupId);
}

// Shows the message and does not store it, unlike the sending methods, which write their own rows.
void ChatMainViewController::onReceivedNewMessageCallback(const ADTChatMessage& message) {
  if (isOfThisChat(message)) m_view->addNewMsg(message);
}

void ChatMainViewController::onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) {
  // Keeps the order of arrival; a batch without a message for this chat leaves the view alone.
  std::vector<ADTChatMessage> ours;
  for (const ADTChatMessage& message : messages) {
    if (isOfThisChat(message)) ours.push_back(message);
  }
  if (!ours.empty()) m_view->addNewMsgs(ours);
}

// --- Long presses, copy and delete ---------------------------------------------------------------

void ChatMainViewController::rememberCell(ChatBaseTableViewCell& cell) {
  // Held weakly, so remembering a cell does not keep it alive; later steps lock it and skip their
  // cell work when it is gone.
  m_resendCell = std::static_pointer_cast<ChatBaseTableViewCell>(cell.shared_from_this());
}

void ChatMainViewController::ChatTextTableViewLongPressed(ChatTextTableViewCell& cell) {
  // Must come first: the sheet answers later with no more than its tag and a button index, and
  // clickedButtonAtIndex takes the message from this cell.
  rememberCell(cell);
  auto sheet = std::make_shared<kit::ActionSheet>(
      kSheetTitle, std::static_pointer_cast<ChatMainViewController>(shared_from_this()), "", kCancelTitle,
      std::vector<std::string>{kCopyTitle});
  sheet->setTag(kTextSheetTag);
  sheet->showInView(view());
}

void ChatMainViewController::failedIconPressed(ChatBaseTableViewCell& cell) {
  // Voice and picture resends go through their own paths (a recording, a picked
  // picture); a stored one carries neither, so only texts are sent again here.
  if (cell.m_currentMsg().m_contentType != ADTChatMessage::kContentText) return;
  rememberCell(cell);
  reSendFailedMsg(cell.m_currentMsg());
}

void ChatMainViewController::ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) { rememberCell(cell); }

void ChatMainViewController::ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) { rememberCell(cell); }

void ChatMainViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  auto cell = m_resendCell.lock();
  if (sheet.tag() == kTextSheetTag) {
    // Index 1 is the copy title, the one choice the text sheet offers besides cancelling.
    if (buttonIndex == 1 && cell) kit::Pasteboard::generalPasteboard().setString(cell->m_currentMsg().m_strMessageBody);
    if (buttonIndex == 2 && cell) deleteMsg(cell->m_currentMsg().m_idInDB.value_or(""));
  } else if ((sheet.tag() == 2 || sheet.tag() == 3) && buttonIndex == 1) {
    if (cell) deleteMsg(cell->m_currentMsg().m_idInDB.value_or(""));
  } else if (sheet.tag() == kClearChatTag && buttonIndex == 1) {
    if (sqliteADO::deleteAllMessagesWith(chatId())) {
      if (auto navigation = navigationController()) navigation->popViewController(true);
    } else {
      showTextOver(view(), kDeleteFailed, 1);
    }
  }
}

void ChatMainViewController::deleteMsg(const std::string& localId) {
  // The table goes first: if it refuses, the view's list is left as it was and both still agree.
  if (!sqliteADO::deleteAnMsgWith(localId)) {
    showTextOver(view(), kDeleteFailed, 1);
    return;
  }
  std::vector<ADTChatMessage>& list = m_view->m_arrMsg();
  for (auto it = list.begin(); it != list.end(); ++it) {
    // A message without a key compares unequal to any string, even an empty one. The loop stops at
    // the first match, as erase invalidates the iterator.
    if (it->m_idInDB == localId) {
      list.erase(it);
      break;
    }
  }
  m_view->reloadView();
  showTextOver(view(), kDeleted, 1);
}

void ChatMainViewController::reSendFailedMsg(const ADTChatMessage& record) {
  if (record.m_contentType == ADTChatMessage::kContentVoice || record.m_contentType == ADTChatMessage::kContentPicture) {
    // Set before the send because sendAudio and sendPicture read it to decide whether the
    // remembered cell gets reSendSucceed().
    m_resendFile = true;
    if (record.m_contentType == ADTChatMessage::kContentVoice) {
      sendAudio(record);
    } else {
      sendPicture(record);
    }
    return;
  }
  // Cleared so that the next release of the talk button sends a new note rather than retrying an
  // old message.
  m_resendFile = false;
  ADTChatMessage message = record.copy();
  // The bridge sends a failed message under its own key, so the row, its bubble and
  // the kit's report all name the same message. Refused again: it stays failed.
  if (!IMServerManager::sharedInstance().sendMessage(message)) return;
  // No second row or bubble is made. Say a text refused earlier was stored under "41": accepted
  // now, row and bubble 41 change to sending and the text waits in m_textsBeingSent. The report
  // ("41", kStatusRead) then marks both as sent, posts the platform record and ends the wait.
  const std::string key = message.m_idInDB.value_or("");
  message.m_messageStatus = ADTChatMessage::kStatusSending;
  sqliteADO::updateMsgStatusToWithCid(ADTChatMessage::kStatusSending, key);
  if (auto cell = m_resendCell.lock()) cell->reSendSucceed();
  m_view->updateCelllWithCid(key, ADTChatMessage::kStatusSending);
  // Entered again because a failure report removes the text and a refused one was not entered at
  // all; otherwise its later success would not reach the platform. Messages without a key would
  // all share one entry, so they are left out.
  if (message.m_contentType == ADTChatMessage::kContentText && !key.empty()) m_textsBeingSent[key] = message.copy();
}

void ChatMainViewController::clearAllMsgWith(const std::string& chatIdToClear) {
  if (m_chatGroup) return;  // only a one-to-one chat offers it
  std::weak_ptr<ChatMainViewController> weak = std::static_pointer_cast<ChatMainViewController>(shared_from_this());
  auto alert = std::make_shared<kit::AlertView>(kClearTitle, kClearMessage, std::weak_ptr<kit::AlertViewDelegate>{},
                                                kCancelTitle, std::vector<std::string>{"确定"});
  // The alert may outlast both the screen and the caller's string, hence the weak pointer and the
  // id captured by value. Index 1 is the confirming button; any other answer changes nothing.
  alert->setCompletion([weak, chatIdToClear](kit::AlertView&, int index) {
    auto self = weak.lock();
    if (!self || index != 1) return;
    // The chat is left only when its messages are really gone; otherwise it stays open with the
    // failure notice.
    if (sqliteADO::deleteAllMessagesWith(chatIdToClear)) {
      if (auto navigation = self->navigationController()) navigation->popViewController(true);
    } else {
      self->showTextOver(self->view(), kDeleteFailed, 1);
    }
  });
  alert->show();
}

void ChatMainViewController::reportMsg() {
  auto alert = std::make_shared<kit::AlertView>(kReportTitle, "", std::weak_ptr<kit::AlertViewDelegate>{},
                                                kCancelTitle, std::vector<std::string>{"确认"});
  alert->show();
}

// --- Navigation ----------------------------------------------------------------------------------

void ChatMainViewController::backBtnClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void ChatMainViewController::groupSet(const std::string& groupIdOfChat) {
  // A user-made group's chat id is "1062" and its platform id.
  std::string platformId = groupIdOfChat;
  // Just the leading four characters are cut: "106277" becomes "77", while an id without that
  // prefix passes unchanged.
  if (platformId.starts_with("1062")) platformId = platformId.substr(4);
  auto settings = std::make_shared<CreateGroupViewController>();
  settings->groupId = platformId;
  if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
}

void ChatMainViewController::onSeeCurrentInfo(const std::any& info) {
  (void)info;
  auto navigation = navigationController();
  if (!navigation) return;
  if (m_chatGroup) {
    auto detail = std::make_shared<NewClassDetailViewController>();
    // For a class chat the group id doubles as the task id: together with the stored user id it
    // finds the class, and it is also handed to the detail screen.
    detail->setClassID(sqliteADO::queryUserAllClassWithTaskId(
        m_chatGroup->m_strGroupId, kit::UserDefaults::standard().stringForKey("KEY_REMOTEID")));
    detail->setTaskID(m_chatGroup->m_strGroupId);
    navigation->pushViewController(detail, true);
    return;
  }
  auto detail = std::make_shared<UserDetailViewController>();
  detail->setIsFromSingleView(true);
  const std::vector<AddFriendListDTO> members =
      sqliteADO::getMemberInfoWith(m_templateMsg.m_oppositeChaterId.value_or(""));
  // With several entries for the peer the last one is used; with none the detail screen still
  // opens, without a contact set.
  if (!members.empty()) detail->setMyNewFriendListDTO(members.back());
  navigation->pushViewController(detail, true);
}

void ChatMainViewController::headImagePressed(const std::any& carried) {
  auto navigation = navigationController();
  if (!navigation) return;
  // The cell passes either a contact or a bare user id. any_cast on a pointer matches the exact
  // type and gives null otherwise, so an empty or different value opens nothing.
  if (const auto* person = std::any_cast<AddFriendListDTO>(&carried)) {
    auto detail = std::make_shared<UserDetailViewController>();
    detail->setMyNewFriendListDTO(*person);
    detail->setIsFromSingleView(!m_chatGroup);
    navigation->pushViewController(detail, true);
  } else if (const auto* userId = std::any_cast<std::string>(&carried)) {
    auto detail = std::make_shared<PersonalDetailViewController>();
    detail->setUserid(*userId);
    navigation->pushViewController(detail, true);
  }
}

void ChatMainViewController::headClicked(const std::string& chaterId) {
  const std::optional<ADTIMContacter> member = sqliteADO::queryChaterWithUserId(chaterId);
  IMServerManager::sharedInstance().createCoversation(chaterId, ADTChatMessage::kChatSingle);
  ADTChatMessage record;
  record.m_chatId = chaterId;
  // Both ids name the peer: the chat id addresses the conversation, and the opposite id is what
  // onSeeCurrentInfo looks the contact up by. A peer missing from the table gets a chat without a
  // name.
  record.m_oppositeChaterId = chaterId;
  if (member) record.m_strOppositeSideName = member->m_strName;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ChatMainViewController>(std::move(record)), true);
  }
}

void ChatMainViewController::showTextOver(const std::shared_ptr<kit::View>& over, const std::string& text,
                                          long seconds) {
  if (over) PubllicMaskViewHelper::showTipViewWith(text, over, seconds);
}

bool ChatMainViewController::isChatOfNotice(const kit::Notification& notification, bool group) const {
  // The poster names the chat that ended; a notice without one closes nothing.
  const auto* ended = static_cast<const std::string*>(notification.object);
  // The kind is compared as well as the id, so a removed friend cannot close a group chat whose id
  // happens to be equal. The cast above is unchecked: posters must pass the address of a
  // std::string.
  if (!ended || ended->empty() || group != m_chatGroup.has_value()) return false;
  return *ended == chatId();
}

void ChatMainViewController::handleDissolveGroup(const kit::Notification& notification) {
  if (!isChatOfNotice(notification, true)) return;
  const std::string text = notification.userInfo.is_string() ? notification.userInfo.get<std::string>() : "";
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& stack = navigation->viewControllers();
  // The text goes over the screen beneath, since this one is about to leave. With a stack of tabs,
  // contacts and chat, i stops at 2 and the text appears over contacts. Counting starts at 1
  // because the root has nothing below it.
  for (std::size_t i = 1; i < stack.size(); ++i) {
    if (stack[i].get() == this) {
      showTextOver(stack[i - 1]->view(), text, 2);
      break;
    }
  }
  // Takes off the top screen, which is this chat, as the notices are observed only while it is on
  // screen.
  navigation->popViewController(true);
}

void ChatMainViewController::handleDissolveFriend(const kit::Notification& notification) {
  if (!isChatOfNotice(notification, false)) return;
  const std::string text = notification.userInfo.is_string() ? notification.userInfo.get<std::string>() : "";
  auto navigation = navigationController();
  if (!navigation) return;
  // Goes back to the lowest contacts or tab bar screen rather than one step, so screens between it
  // and the chat leave too. The return after the pop matters, as the pop changes the list being
  // walked. If neither kind is there, the chat stays open.
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<ContactsViewController>(screen) ||
        std::dynamic_pointer_cast<MainTabBarViewController>(screen)) {
      showTextOver(screen->view(), text, 2);
      navigation->popToViewController(screen, true);
      return;
    }
  }
}

// --- The photo browser ----------------------------------------------------------------------------

void ChatMainViewController::onSeeCurrentImageIdBigPic(const std::string& pathOrUrl) {
  // A colon tells an address, as after "http", from a file path, so a local path must not contain
  // one: "Documents/7.jpg" is loaded from disk.
  if (pathOrUrl.find(':') == std::string::npos) {
    m_photo = MyPhoto::initWithImage(kit::Image::fromFile(pathOrUrl));
    m_photo->URL = pathOrUrl;
  } else {
    m_photo = MyPhoto::initWithImageURL(pathOrUrl);
  }
  // m_photo has to be filled before this, because the browser gets its single picture from
  // photoAtIndex.
  auto browser = std::make_shared<MyPhotoBrowser>(std::static_pointer_cast<ChatMainViewController>(shared_from_this()));
  browser->displayActionButton = true;
  browser->displayNavArrows = false;
  browser->displaySelectionButtons = false;
  browser->alwaysShowControls = false;
  browser->zoomPhotosToFill = true;
  browser->enableGrid = false;
  browser->startOnGrid = false;
  browser->delayToHideElements = 0;
  browser->enableSwipeToDismiss = true;
  browser->currentIndex = 0;
  browser->isPresented = true;
  browser->isOwnPicture = true;
  browser->isSinglePictureMode = true;
  auto shown = browser->view();
  shown->setAlpha(0.2);
  kit::View::animate(0.25, [shown] { shown->setAlpha(1.0); });
  presentViewController(browser, true);
}

int ChatMainViewController::numberOfPhotosInPhotoBrowser(MyPhotoBrowser& browser) {
  (void)browser;
  return 1;
}

std::optional<MyPhoto> ChatMainViewController::photoAtIndex(MyPhotoBrowser& browser, int index) {
  (void)browser;
  (void)index;
  // The index can be ignored because the browser is told of one picture. The result is empty until
  // a picture has been opened.
  return m_photo;
}

void ChatMainViewController::photoBrowserDidFinishModalPresentation(MyPhotoBrowser& browser) {
  browser.dismissViewController(true);
}

}  // namespace hl
