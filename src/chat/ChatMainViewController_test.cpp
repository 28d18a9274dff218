// The chat screen driven through a window: how it opens, the empty hint, texts
// through the bridge and their states, received messages, copy, group settings,
// dissolution notices, coming back from another chat and hold-to-talk.
#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "chat/InputAndUploadView.h"
#include "chat/ChatMainViewController.h"
#include "chat/ChatScreenTestSupport.h"
#include "chat/IMServerManager.h"
#include "chat/InputContentInChatViewManger.h"
#include "classes/CreateGroupViewController.h"
#include "contacts/ContactsViewController.h"
#include "im/net/QuvImKit.h"
#include "im/store/QuvChatManager.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/PacedAudioDevice.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/image/TestPictures.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/PhotoGridView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Window.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/VoiceTestSupport.h"
#include "im/voice/QuvAQRecorder.h"
#include "kit/audio/AudioSession.h"
#include "store/StoreTestSupport.h"
#include "ui/EmojiTable.h"

namespace hl {
namespace {

// The null device, counting the capture streams that are open.
std::atomic<int> chatScreenOpenInputs{0};

class ChatScreenCountedStream : public kit::audio::AudioDeviceStream {
 public:
  explicit ChatScreenCountedStream(std::unique_ptr<kit::audio::AudioDeviceStream> inner) : m_inner(std::move(inner)) {
    ++chatScreenOpenInputs;
  }
  ~ChatScreenCountedStream() override { stop(); }
  kit::audio::AudioStatus start() override { return m_inner->start(); }
  void stop() override {
    if (m_open) --chatScreenOpenInputs;
    m_open = false;
    m_inner->stop();
  }
  kit::audio::StreamDescription format() const override { return m_inner->format(); }
  void flush() override { m_inner->flush(); }

 private:
  std::unique_ptr<kit::audio::AudioDeviceStream> m_inner;
  bool m_open = true;
};

class ChatScreenCountingDevice : public kit::audio::AudioDevice {
 public:
  std::string name() const override { return "chat-screen-test"; }
  std::unique_ptr<kit::audio::AudioDeviceStream> openStream(kit::audio::AudioDirection direction,
                                                            const kit::audio::StreamDescription& format,
                                                            kit::audio::AudioStreamClient& client,
                                                            kit::audio::AudioStatus& status) override {
    auto stream = m_null->openStream(direction, format, client, status);
    if (!stream || direction != kit::audio::AudioDirection::input) return stream;
    return std::make_unique<ChatScreenCountedStream>(std::move(stream));
  }

 private:
  std::shared_ptr<kit::audio::NullAudioDevice> m_null = std::make_shared<kit::audio::NullAudioDevice>();
};

class ChatScreenTest : public testing::ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    signIn("7");
    savedEmoji = InputContentInChatViewManger::sharedInstance().Global_TopicEmoji();
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(emoji::loadEmojiTable());
  }
  void TearDown() override {
    InputContentInChatViewManger::sharedInstance().setGlobal_TopicEmoji(savedEmoji);
    ChatWindowTest::TearDown();
  }

  static ADTChatMessage peer(const std::string& id = "1062_8") {
    ADTChatMessage m;
    m.m_chatId = id;
    m.m_oppositeChaterId = id;
    m.m_strOppositeSideName = "李家长";
    return m;
  }
  static ADTChatMessage stored(int type, const std::string& key, const std::string& body,
                               const std::string& chat = "1062_8") {
    ADTChatMessage m = peer(chat);
    m.m_idInDB = key;
    m.m_contentType = type;
    m.m_strMessageBody = body;
    m.m_messageStatus = ADTChatMessage::kStatusRead;
    m.m_strTime = "2015-03-07 09:05:00";
    return m;
  }
  std::shared_ptr<ChatMainViewController> open(std::shared_ptr<ChatMainViewController> chat) {
    navigation->pushViewController(chat, false);
    driver.settle();
    window->layoutIfNeeded();
    return chat;
  }
  std::shared_ptr<ChatMainViewController> open(const ADTChatMessage& record) {
    return open(std::make_shared<ChatMainViewController>(record));
  }
  void typeAndSend(const std::shared_ptr<ChatMainViewController>& chat, const std::string& text) {
    const auto& bar = chat->m_mainView()->m_input();
    ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(bar->m_comment()), text));
    ASSERT_TRUE(driver.tap(bar->send_btn()));
  }
  static std::vector<ADTChatMessage> rows(const std::string& chat = "1062_8") {
    return sqliteADO::queryAllMessagesWithChatId(chat).value_or(std::vector<ADTChatMessage>{});
  }
  static void logIn() { IMServerManager::sharedInstance().didConnect(0); }
  // Keeps the finger on the talk button for `seconds`, one 20 ms tick of audio at a
  // time, each one encoded before the next.
  static bool holdFor(double seconds) {
    return im::voicetest::runRecordingClock(im::HOZVoiceMsgEngine::Instance(), seconds);
  }
  static std::shared_ptr<im::QuvConversation> conversationOf(const std::string& chat, std::int32_t type) {
    return im::QuvChatManagerInstance().getConversation(chat, type);
  }

  std::optional<kit::Json> savedEmoji;
};

// --- Opening ---------------------------------------------------------------------------------

TEST_F(ChatScreenTest, OpeningGivesEachKindOfChatItsViewTitleAndFrame) {
  MyClassListDTO cls;
  cls.taskid = "7001";
  cls.classNameStr = "三年二班";
  cls.schoolNameStr = "实验小学";
  cls.classNumberStr = "32";
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(cls));
  ADTIMGroup own;
  own.m_strGroupId = "10625";
  own.m_strGroupName = "家长小组";
  own.isSelfCreateGroup = true;
  ASSERT_TRUE(sqliteADO::saveGroupToDB(own));

  struct Case {
    const char* what;
    std::function<std::shared_ptr<ChatMainViewController>()> make;
    const char* title;
    kit::Rect frame;
    bool selfMade;
  };
  auto groupRecord = [](const std::string& chat, const std::string& classId) {
    ADTChatMessage m;
    m.m_chatId = chat;
    m.m_chatType = ADTChatMessage::kChatGroup;
    m.m_groupId = classId;
    return m;
  };
  ADTIMGroup opened;
  opened.m_strGroupId = "g9";
  opened.m_strGroupName = "兴趣小组";
  const Case cases[] = {
      {"a class group not stored is named after its class",
       [&] { return std::make_shared<ChatMainViewController>(groupRecord("c7001", "7001")); }, "三年二班",
       {0, 0, 320, 568}, false},
      {"a stored user-made group keeps its stored name",
       [&] { return std::make_shared<ChatMainViewController>(groupRecord("10625", "")); }, "家长小组",
       {0, 0, 320, 568}, true},
      {"a group opened on version 8", [&] { return std::make_shared<ChatMainViewController>(opened); }, "兴趣小组",
       {0, 0, 320, 568}, false},
      {"a group opened on version 6 sits 20 points lower",
       [&] {
         kit::Config::shared().set("device.systemVersion", "6.1");
         auto chat = std::make_shared<ChatMainViewController>(opened);
         kit::Config::shared().set("device.systemVersion", "8.0");
         return chat;
       },
       "兴趣小组", {0, 20, 320, 548}, false},
  };
  for (const Case& c : cases) {
    auto chat = c.make();
    ASSERT_TRUE(chat->m_group()) << c.what;
    EXPECT_EQ(chat->m_mainView()->chatTitle()->text(), c.title) << c.what;
    EXPECT_EQ(chat->m_mainView()->frame(), c.frame) << c.what;
    EXPECT_EQ(chat->m_group()->isSelfCreateGroup, c.selfMade) << c.what;
    EXPECT_EQ(chat->m_currentMsg().m_chatType, ADTChatMessage::kChatGroup) << c.what;
  }
  auto classChat = std::make_shared<ChatMainViewController>(groupRecord("c7001", "7001"));
  EXPECT_EQ(classChat->m_group()->m_strSchoolName, "实验小学");
  EXPECT_EQ(classChat->m_group()->m_strGroupId, "c7001");
  EXPECT_EQ(IMServerManager::sharedInstance().conversation()->conversationId, conversationOf("c7001", 1)->conversationId);
}

TEST_F(ChatScreenTest, TheEmptyHintShowsUntilTheFirstSendOrKeyboardAndMessagesAreMarkedRead) {
  auto chat = open(peer());
  ASSERT_TRUE(chat->backgroundView());
  EXPECT_TRUE(driver.findByText(ChatMainViewController::kEmptyChatHint));
  // A tap on the field brings the keyboard up.
  ASSERT_TRUE(driver.tap(chat->m_mainView()->m_input()->m_comment()));
  ASSERT_TRUE(kit::Keyboard::isVisible());
  EXPECT_FALSE(driver.findByText(ChatMainViewController::kEmptyChatHint));
  navigation->popViewController(false);
  driver.settle();
  auto again = open(peer());
  EXPECT_TRUE(driver.findByText(ChatMainViewController::kEmptyChatHint));
  // A first send takes it away, whatever becomes of the text.
  typeAndSend(again, "你好");
  EXPECT_FALSE(driver.findByText(ChatMainViewController::kEmptyChatHint));
  ASSERT_TRUE(sqliteADO::deleteAllMessagesWith("1062_8"));

  // A chat with messages has no hint; its unread messages become read on appearing.
  navigation->popViewController(false);
  auto unread = stored(ADTChatMessage::kContentText, "5", "在吗");
  unread.m_messageStatus = ADTChatMessage::kStatusUnread;
  ASSERT_TRUE(sqliteADO::insertMessage(unread));
  auto third = open(peer());
  EXPECT_FALSE(third->backgroundView());
  EXPECT_EQ(third->m_mainView()->m_arrMsg().size(), 1u);
  EXPECT_EQ(rows().front().m_messageStatus, ADTChatMessage::kStatusRead);
}

// --- Texts -----------------------------------------------------------------------------------

// The screen, with the platform reports it starts written down instead of posted.
class ChatScreenReportRecorder : public ChatMainViewController {
 public:
  using ChatMainViewController::ChatMainViewController;
  void chatDataStatics(const ADTChatMessage& message) override { reported.push_back(message.m_strMessageBody); }
  std::vector<std::string> reported;
};

// The kit's report of a send (1 sent, 2 failed) for the message of a bubble.
void chatScreenSendResult(const ADTChatMessage& shown, std::int32_t kitState) {
  auto result = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
  result->msgID = std::stoull(shown.m_msgid.value_or("0"));
  result->mStatus = kitState;
  IMServerManager::sharedInstance().completionSendMessage(result);
}

TEST_F(ChatScreenTest, AnAcceptedTextIsSendingUntilTheKitReportsItSentOrFailed) {
  logIn();
  auto chat = std::make_shared<ChatScreenReportRecorder>(peer());
  open(chat);
  typeAndSend(chat, "你好(#微笑)");
  typeAndSend(chat, "在吗");
  ASSERT_EQ(chat->m_mainView()->m_arrMsg().size(), 2u);
  const ADTChatMessage first = chat->m_mainView()->m_arrMsg()[0];
  const ADTChatMessage second = chat->m_mainView()->m_arrMsg()[1];
  ASSERT_TRUE(first.m_msgid && second.m_msgid);
  EXPECT_EQ(first.m_strMessageBody, "你好(#微笑)");
  // Neither is sent before the broker acknowledged it, in the table, on screen or to the platform.
  for (const ADTChatMessage& row : rows()) EXPECT_EQ(row.m_messageStatus, ADTChatMessage::kStatusSending);
  EXPECT_EQ(first.m_messageStatus, ADTChatMessage::kStatusSending);
  EXPECT_TRUE(chat->reported.empty());

  chatScreenSendResult(first, 1);
  chatScreenSendResult(second, 2);
  auto byBody = [](const std::string& body) {
    for (const ADTChatMessage& row : rows())
      if (row.m_strMessageBody == body) return row.m_messageStatus;
    return -99;
  };
  EXPECT_EQ(byBody("你好(#微笑)"), ADTChatMessage::kStatusRead);
  EXPECT_EQ(byBody("在吗"), ADTChatMessage::kStatusFailed);
  EXPECT_EQ(chat->reported, std::vector<std::string>{"你好(#微笑)"});
  // The failed text shows its icon at once, the sent one none.
  auto cells = chat->m_mainView()->m_table()->visibleCells();
  ASSERT_EQ(cells.size(), 2u);
  auto asText = [](const std::shared_ptr<kit::TableViewCell>& c) { return std::dynamic_pointer_cast<ChatTextTableViewCell>(c); };
  ASSERT_TRUE(asText(cells[0]) && asText(cells[1]));
  EXPECT_TRUE(asText(cells[0])->m_sendFailedIcon()->isHidden());
  EXPECT_TRUE(asText(cells[0])->m_activiView()->isHidden());
  EXPECT_FALSE(asText(cells[1])->m_sendFailedIcon()->isHidden());

  // Made again from the table, the bubbles keep their states.
  navigation->popViewController(false);
  driver.settle();
  open(peer());
  auto again = driver.findAllOf<ChatTextTableViewCell>();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[0]->m_sendFailedIcon()->isHidden());
  EXPECT_FALSE(again[1]->m_sendFailedIcon()->isHidden());
}

TEST_F(ChatScreenTest, ATextTheBridgeRefusesIsKeptAsFailedNotLost) {
  // Not logged in, as after a return to the foreground until the login answer.
  auto chat = std::make_shared<ChatScreenReportRecorder>(peer());
  open(chat);
  typeAndSend(chat, "你好");
  EXPECT_EQ(chat->m_mainView()->m_input()->m_comment()->text(), "");
  ASSERT_EQ(chat->m_mainView()->m_arrMsg().size(), 1u);
  const ADTChatMessage& shown = chat->m_mainView()->m_arrMsg().front();
  EXPECT_EQ(shown.m_messageStatus, ADTChatMessage::kStatusFailed);
  EXPECT_EQ(shown.m_isFromSelf, 1);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows().front().m_strMessageBody, "你好");
  EXPECT_EQ(rows().front().m_messageStatus, ADTChatMessage::kStatusFailed);
  EXPECT_EQ(rows().front().m_idInDB, shown.m_idInDB);
  EXPECT_TRUE(chat->reported.empty());
  auto cell = driver.findOf<ChatTextTableViewCell>();
  ASSERT_TRUE(cell);
  EXPECT_FALSE(cell->m_sendFailedIcon()->isHidden());

  // A second one gets a row of its own.
  typeAndSend(chat, "在吗");
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_NE(rows()[0].m_idInDB, rows()[1].m_idInDB);
}

TEST_F(ChatScreenTest, ATapOnAFailedTextsIconSendsItAgainUnderItsOwnKey) {
  // Refused while there is no IM login: shown failed.
  auto chat = std::make_shared<ChatScreenReportRecorder>(peer());
  open(chat);
  typeAndSend(chat, "你好");
  auto cell = driver.findOf<ChatTextTableViewCell>();
  ASSERT_TRUE(cell);
  ASSERT_FALSE(cell->m_sendFailedIcon()->isHidden());
  ASSERT_EQ(rows().size(), 1u);
  const std::string key = rows().front().m_idInDB.value_or("");
  ASSERT_FALSE(key.empty());

  // Still no login: the bridge refuses again and the text stays failed.
  ASSERT_TRUE(driver.tap(cell->m_sendFailedIcon()));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows().front().m_messageStatus, ADTChatMessage::kStatusFailed);
  EXPECT_FALSE(cell->m_sendFailedIcon()->isHidden());

  // Logged in: the tap sends it; the row and its bubble go back to sending.
  logIn();
  ASSERT_TRUE(driver.tap(cell->m_sendFailedIcon()));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows().front().m_idInDB, key);
  EXPECT_EQ(rows().front().m_messageStatus, ADTChatMessage::kStatusSending);
  ASSERT_EQ(chat->m_mainView()->m_arrMsg().size(), 1u);
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().front().m_messageStatus, ADTChatMessage::kStatusSending);
  EXPECT_TRUE(cell->m_sendFailedIcon()->isHidden());
  EXPECT_FALSE(cell->m_activiView()->isHidden());
  EXPECT_TRUE(chat->reported.empty());
  // A hidden icon takes no tap: the text is not sent twice.
  EXPECT_FALSE(driver.tap(cell->m_sendFailedIcon()));

  // The kit reports the send under the same key: sent, stored once, reported once.
  chatScreenSendResult(chat->m_mainView()->m_arrMsg().front(), 1);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows().front().m_idInDB, key);
  EXPECT_EQ(rows().front().m_messageStatus, ADTChatMessage::kStatusRead);
  EXPECT_TRUE(cell->m_sendFailedIcon()->isHidden());
  EXPECT_TRUE(cell->m_activiView()->isHidden());
  EXPECT_EQ(chat->reported, std::vector<std::string>{"你好"});
  navigation->popViewController(false);
  driver.settle();
  open(peer());
  auto again = driver.findAllOf<ChatTextTableViewCell>();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again.front()->m_sendFailedIcon()->isHidden());
}

// Rows after the first of a minute show no time: their failed icon lies in the band of
// the row's full-width time header. A finger on each icon, through the window's
// hit-testing, sends that text again, once, in the order tapped; also after the chat
// was opened again from the store, as after a relaunch.
TEST_F(ChatScreenTest, EveryFailedIconTakesAFingersTapAndSendsItsTextOnce) {
  const std::vector<std::string> texts{"一", "二", "三"};
  auto first = open(peer());
  for (const std::string& text : texts) typeAndSend(first, text);
  ASSERT_EQ(rows().size(), texts.size());
  for (const ADTChatMessage& row : rows()) ASSERT_EQ(row.m_messageStatus, ADTChatMessage::kStatusFailed);
  navigation->popViewController(false);
  driver.settle();

  logIn();
  auto chat = open(peer());
  auto cells = driver.findAllOf<ChatTextTableViewCell>();
  ASSERT_EQ(cells.size(), texts.size());
  const std::size_t before = im::QuvImKitInstance().pendingPublishes();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const auto& icon = cells[i]->m_sendFailedIcon();
    ASSERT_FALSE(icon->isHidden());
    // The finger lands on the icon itself, not on a view in front of it.
    const kit::Point centre = icon->convertToWindow({icon->bounds().midX(), icon->bounds().midY()});
    EXPECT_EQ(window->hitTest(centre), icon);
    ASSERT_TRUE(driver.tap(icon));
    EXPECT_EQ(chat->m_mainView()->m_arrMsg()[i].m_messageStatus, ADTChatMessage::kStatusSending);
    EXPECT_EQ(im::QuvImKitInstance().pendingPublishes(), before + i + 1);
    // Hidden now: a second tap sends nothing more.
    EXPECT_FALSE(driver.tap(icon));
    EXPECT_EQ(im::QuvImKitInstance().pendingPublishes(), before + i + 1);
  }
  std::vector<std::string> sending;
  for (const ADTChatMessage& row : rows())
    if (row.m_messageStatus == ADTChatMessage::kStatusSending) sending.push_back(row.m_strMessageBody);
  EXPECT_EQ(sending, texts);
}

TEST_F(ChatScreenTest, PhotosOpensTheLibraryGridWhosePickIsSentAndWhoseCancelLeavesTheChatUsable) {
  logIn();
  auto chat = open(peer());
  auto& view = *chat->m_mainView();
  // The picture button lifts the panel; its "照片" opens the library over the chat.
  const auto openLibrary = [&]() -> std::shared_ptr<kit::ImagePickerController> {
    if (view.m_selectFileView()->frame().y() >= 568) {
      EXPECT_TRUE(driver.tap(view.m_input()->m_pic()));
      driver.advance(0.5);
    }
    EXPECT_TRUE(driver.tap(view.m_selectFileView()->photosButton()->imageView()));
    driver.advance(0.5);  // the panel's button acts 0.3 s after the tap
    return std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController());
  };
  auto picker = openLibrary();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), kit::ImagePickerController::SourceType::PhotoLibrary);
  ASSERT_TRUE(picker->photoGrid());
  ASSERT_FALSE(picker->photoGrid()->pictures().empty()) << "the album's pictures in the grid";
  EXPECT_TRUE(driver.findByText("照片"));

  // Cancel: back on the chat, nothing sent, and the chat still sends a text.
  ASSERT_TRUE(driver.tapText("取消"));
  driver.advance(1.0);
  EXPECT_FALSE(std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController()));
  EXPECT_EQ(navigation->topViewController(), chat);
  EXPECT_TRUE(view.m_arrMsg().empty());
  typeAndSend(chat, "还在");
  ASSERT_EQ(view.m_arrMsg().size(), 1u);
  // A drag of the conversation puts the keyboard away.
  ASSERT_TRUE(driver.dragAt({{160, 300}, {160, 320}, {160, 340}, {160, 360}}));
  ASSERT_FALSE(view.m_input()->m_comment()->isFirstResponder());

  // A tap on a picture picks it, leaves the library and sends it as a picture.
  picker = openLibrary();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
  driver.advance(1.0);
  EXPECT_FALSE(std::dynamic_pointer_cast<kit::ImagePickerController>(driver.topViewController()));
  EXPECT_EQ(navigation->topViewController(), chat);
  ASSERT_EQ(view.m_arrMsg().size(), 2u);
  EXPECT_EQ(view.m_arrMsg().back().m_contentType, ADTChatMessage::kContentPicture);
  EXPECT_EQ(view.m_arrMsg().back().m_isFromSelf, 1);
  int pictures = 0;
  for (const ADTChatMessage& row : rows()) pictures += row.m_contentType == ADTChatMessage::kContentPicture;
  EXPECT_EQ(pictures, 1) << "kept in the chat's table";
}

TEST_F(ChatScreenTest, TwoTextsOfOneMinuteShowOneTimeHeader) {
  logIn();
  auto chat = open(peer());
  typeAndSend(chat, "一");
  typeAndSend(chat, "二");
  auto& list = chat->m_mainView()->m_arrMsg();
  ASSERT_EQ(list.size(), 2u);
  if (list[0].m_strBelongToDuration != list[1].m_strBelongToDuration) {
    // The clock passed a minute between the two: a third of the second's minute.
    typeAndSend(chat, "三");
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[1].m_strBelongToDuration, list[2].m_strBelongToDuration);
  }
  EXPECT_EQ(list[list.size() - 2].m_timeLabState, 1);
  EXPECT_EQ(list.back().m_timeLabState, 0);
  auto cells = driver.findAllOf<ChatTextTableViewCell>();
  ASSERT_EQ(cells.size(), list.size());
  EXPECT_EQ(cells[cells.size() - 2]->m_stateTimeLab(), 1);
  EXPECT_EQ(cells.back()->m_stateTimeLab(), 0);
}

TEST_F(ChatScreenTest, TheReportOfASentTextCarriesTheChatAndItsWords) {
  ADTChatMessage chat = peer();
  ADTChatMessage text = peer();
  text.m_strMessageBody = "你好";
  text.m_strTime = "2015-03-07 09:05:00";
  kit::Json one = ChatMainViewController::chatRecordForm(text, chat);
  EXPECT_EQ(one["commandtype"], "saveChatRecords");
  EXPECT_EQ(one["origin"], "l76s73w82");
  EXPECT_EQ(one["isgroup"], "2");
  EXPECT_EQ(one["toid"], "1062_8");
  EXPECT_EQ(one["type"], "1");
  EXPECT_EQ(one["time"], "2015-03-07 09:05:00");
  EXPECT_EQ(one["data"], "你好");
  EXPECT_TRUE(one.contains("extend"));
  text.m_chatType = ADTChatMessage::kChatGroup;
  text.m_chatId = "c7001";
  kit::Json group = ChatMainViewController::chatRecordForm(text, chat);
  EXPECT_EQ(group["isgroup"], "1");
  EXPECT_EQ(group["toid"], "c7001");
}

TEST_F(ChatScreenTest, OnlyReceivedMessagesOfItsOwnChatAreAdded) {
  auto chat = open(peer());
  IMServerManager& bridge = IMServerManager::sharedInstance();
  auto incoming = [](const std::string& from, std::uint64_t id) {
    auto m = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
    m->chatType = im::kQuvChatSingle;
    m->fromid = from;
    m->toid = "1062_7";
    m->messageText = "hi";
    m->msgID = id;
    m->mTime = 1425290400;
    m->mStatus = 1;
    return m;
  };
  auto settled = [&bridge] { return kit::RunLoop::main().runUntil([&bridge] { return !bridge.isReceiving(); }, 30); };
  bridge.recevieMessage(incoming("1062_9", 61));
  ASSERT_TRUE(settled());
  EXPECT_TRUE(chat->m_mainView()->m_arrMsg().empty());
  bridge.recevieMessage(incoming("1062_8", 62));
  ASSERT_TRUE(settled());
  ASSERT_EQ(chat->m_mainView()->m_arrMsg().size(), 1u);
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().front().m_strMessageBody, "hi");
}

// Texts that arrive together reach the open chat at once: each of its own chat shown
// once, in the order they came; one the screen already lists
// (it read the store after the batch was written, before the batch was announced) is
// not shown twice.
TEST_F(ChatScreenTest, TextsArrivingTogetherAreEachShownOnceInOrder) {
  auto chat = open(peer());
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.setIMDelegate(chat);
  const int texts = 60;
  for (int n = 0; n < texts; ++n) {
    auto m = std::make_shared<im::QuvMessageText>(im::QuvNoNewId{});
    m->chatType = im::kQuvChatSingle;
    m->fromid = n % 2 == 0 ? "1062_8" : "1062_9";
    m->toid = "1062_7";
    m->messageText = "第" + std::to_string(n) + "条";
    m->msgID = 300 + static_cast<std::uint64_t>(n);
    m->mTime = 1425290400 + n;
    m->mStatus = 1;
    bridge.recevieMessage(m);
  }
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&bridge] { return !bridge.isReceiving(); }, 30));
  const std::vector<ADTChatMessage>& shown = chat->m_mainView()->m_arrMsg();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(texts / 2));
  for (int k = 0; k < texts / 2; ++k) EXPECT_EQ(shown[k].m_strMessageBody, "第" + std::to_string(2 * k) + "条");
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().back().m_strMessageBody, "第58条");

  // The same records announced again: nothing is added.
  std::vector<ADTChatMessage> again(shown.begin(), shown.begin() + 3);
  chat->onReceivedNewMessagesCallback(again);
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().size(), static_cast<std::size_t>(texts / 2));
}

TEST_F(ChatScreenTest, CopyPutsALongPressedTextOnThePasteboardAndOtherBubblesShowNoSheet) {
  ASSERT_TRUE(sqliteADO::insertMessage(stored(ADTChatMessage::kContentText, "1", "明天带尺子(#微笑)")));
  // The picture and the voice note have their files, as received ones do.
  const std::string uploads = kit::paths::join(kit::paths::documents(), "upload");
  std::filesystem::create_directories(uploads);
  std::ofstream(kit::paths::join(uploads, "p.png"), std::ios::binary) << kit::image::testing::pngOf(60, 40);
  const std::string voiceFile = kit::paths::join(uploads, "v.ogg");
  std::ofstream(voiceFile, std::ios::binary) << "OggS";
  ADTChatMessage pictureRow = stored(ADTChatMessage::kContentPicture, "2", "p.png");
  pictureRow.m_strMediaPath = "p.png";
  ASSERT_TRUE(sqliteADO::insertMessage(pictureRow));
  ADTChatMessage voiceRow = stored(ADTChatMessage::kContentVoice, "3", "v.ogg");
  voiceRow.m_strMediaPath = voiceFile;
  voiceRow.m_duration = 3;
  ASSERT_TRUE(sqliteADO::insertMessage(voiceRow));
  auto chat = open(peer());
  kit::Pasteboard::generalPasteboard().setString("");

  auto picture = driver.findOf<ChatPictureTableViewCell>();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(driver.longPress(picture->m_imageView()));
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_EQ(chat->m_reSendCell(), picture);
  auto voice = driver.findOf<ChatAudioTableViewCell>();
  ASSERT_TRUE(voice);
  ASSERT_TRUE(driver.longPress(voice->m_audioBtn()));
  EXPECT_TRUE(driver.actionSheets().empty());
  EXPECT_EQ(chat->m_reSendCell(), voice);

  auto text = driver.findOf<ChatTextTableViewCell>();
  ASSERT_TRUE(text);
  // Not before the press has lasted its time.
  ASSERT_TRUE(driver.longPress(text, 0.2));
  EXPECT_TRUE(driver.actionSheets().empty());
  ASSERT_TRUE(driver.longPress(text));
  ASSERT_EQ(driver.actionSheets().size(), 1u);
  auto sheet = driver.actionSheets().front();
  EXPECT_EQ(sheet->title(), ChatMainViewController::kSheetTitle);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "复制");
  ASSERT_TRUE(driver.tapSheetButton("复制"));
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), "明天带尺子(#微笑)");
  EXPECT_EQ(rows().size(), 3u);  // copying deletes nothing
}

// --- Navigation ----------------------------------------------------------------------------------

TEST_F(ChatScreenTest, GroupSettingsCutTheUserGroupPrefixOnlyAtTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"10621234", "1234"}, {"12106234", "12106234"}, {"1062", ""}, {"99", "99"}};
  for (const auto& [id, opened] : cases) {
    ADTIMGroup own;
    own.m_strGroupId = id;
    own.m_strGroupName = "家长小组";
    own.isSelfCreateGroup = true;
    auto chat = open(std::make_shared<ChatMainViewController>(own));
    ASSERT_TRUE(driver.tap(chat->m_mainView()->rightButton())) << id;
    driver.advance(kit::ViewController::kTransitionDuration + 0.1);
    auto settings = std::dynamic_pointer_cast<CreateGroupViewController>(navigation->topViewController());
    ASSERT_TRUE(settings) << id;
    EXPECT_EQ(settings->groupId, opened) << id;
    navigation->popToRootViewController(false);
    driver.settle();
  }
}

TEST_F(ChatScreenTest, ADissolutionNoticeClosesOnlyTheChatItNames) {
  auto below = std::make_shared<BaseViewController>();
  navigation->pushViewController(below, false);
  ADTIMGroup group;
  group.m_strGroupId = "106277";
  group.m_strGroupName = "兴趣小组";
  auto groupChat = open(std::make_shared<ChatMainViewController>(group));
  auto& center = kit::NotificationCenter::defaultCenter();
  // Another group, a friend of the same number, no id: the chat stays open.
  const std::string otherGroup = "106278";
  const std::string friendChat = "1062_77";
  center.post("keyfordissolvegroup", &otherGroup, "该群已解散");
  center.post("keydissolvefriend", &friendChat, "好友已删除");
  center.post("keyfordissolvegroup", nullptr, "该群已解散");
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), groupChat);
  center.post("keyfordissolvegroup", &group.m_strGroupId, "该群已解散");
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), below);
  EXPECT_TRUE(kit::UIDriver(below->view()).findByText("该群已解散"));

  // A friend's removal closes the chat with that friend only.
  auto contacts = std::make_shared<ContactsViewController>();
  navigation->pushViewController(contacts, false);
  auto peerChat = open(peer("1062_8"));
  const std::string removedOther = "1062_9";
  center.post("keydissolvefriend", &removedOther, "好友已删除");
  center.post("keyfordissolvegroup", &group.m_strGroupId, "该群已解散");
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), peerChat);
  const std::string removed = "1062_8";
  center.post("keydissolvefriend", &removed, "好友已删除");
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), contacts);
}

TEST_F(ChatScreenTest, AfterAnotherChatOpenedFromThisOneATextReachesThisChatsPeer) {
  logIn();
  ASSERT_TRUE(sqliteADO::saveContactToDB(
      kit::Json::array({{{"type", "1"}, {"childName", "赵家长"}, {"id", "1062_9"}, {"childid", "5"}}}), 7001));
  auto chat = open(peer());
  chat->headClicked("1062_9");
  driver.settle();
  auto other = std::dynamic_pointer_cast<ChatMainViewController>(navigation->topViewController());
  ASSERT_TRUE(other && other != chat);
  EXPECT_EQ(other->m_currentMsg().m_chatId, "1062_9");
  EXPECT_EQ(other->m_mainView()->chatTitle()->text(), "赵家长");
  EXPECT_EQ(IMServerManager::sharedInstance().conversation()->conversationId, conversationOf("1062_9", 0)->conversationId);

  navigation->popViewController(false);
  driver.settle();
  EXPECT_EQ(IMServerManager::sharedInstance().conversation()->conversationId, conversationOf("1062_8", 0)->conversationId);
  typeAndSend(chat, "回来了");
  ASSERT_EQ(rows("1062_8").size(), 1u);
  EXPECT_TRUE(rows("1062_9").empty());
}

// --- Voice ---------------------------------------------------------------------------------------

TEST_F(ChatScreenTest, ACancelledHoldToTalkStopsTheInputAndTheNextPressSendsOnlyItsOwnRecording) {
  kit::audio::AudioDevice::registerDevice("chat-screen-test", [] { return std::make_shared<ChatScreenCountingDevice>(); });
  kit::Config::shared().set("audio.device", "chat-screen-test");
  logIn();
  auto chat = open(peer());
  const auto& speak = chat->m_mainView()->m_input()->m_speakBtn();
  // The input bar shows the hold-to-talk button once the voice key is tapped.
  if (!speak->isVisibleOnScreen()) {
    ASSERT_TRUE(driver.tap(chat->m_mainView()->m_input()->m_audio()));
  }
  ASSERT_TRUE(speak->isVisibleOnScreen());
  ASSERT_TRUE(kit::UIDriver(speak).findByText(InputAndUploadView::kSpeakTitle));

  // Held, then dragged off the button and lifted there: given up.
  ASSERT_TRUE(driver.holdWhile(
      speak,
      [&] {
        EXPECT_TRUE(chat->isRecordSuccess());
        ASSERT_TRUE(holdFor(3.2));
        EXPECT_EQ(chatScreenOpenInputs.load(), 1);
      },
      /*slideOut=*/true));
  driver.settle();
  EXPECT_EQ(chatScreenOpenInputs.load(), 0);
  EXPECT_TRUE(chat->m_mainView()->m_arrMsg().empty());

  // Held and lifted on the button: sent.
  ASSERT_TRUE(driver.holdWhile(speak, [&] { ASSERT_TRUE(holdFor(2.2)); }));  // whole frames: a little over 2 s
  driver.settle();
  ASSERT_EQ(chat->m_mainView()->m_arrMsg().size(), 1u);
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().front().m_contentType, ADTChatMessage::kContentVoice);
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().front().m_duration, 2);
  EXPECT_EQ(rows().size(), 1u);

  // Under a second: refused, nothing shown or stored.
  ASSERT_TRUE(driver.holdWhile(speak, [&] { ASSERT_TRUE(holdFor(0.5)); }));
  driver.settle();
  EXPECT_EQ(chat->m_mainView()->m_arrMsg().size(), 1u);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(chatScreenOpenInputs.load(), 0);
}

// A recording's length is all of its sound: what the device still held when the finger
// lifted (here the last tenth of a second's buffer, half filled) counts too.
TEST_F(ChatScreenTest, AFinishedRecordingsLengthCountsTheSoundStillInTheDevice) {
  kit::audio::AudioDevice::registerDevice("chat-screen-test", [] { return std::make_shared<ChatScreenCountingDevice>(); });
  kit::Config::shared().set("audio.device", "chat-screen-test");
  logIn();
  ASSERT_TRUE(IMServerManager::sharedInstance().StartRecord());
  ASSERT_TRUE(holdFor(2.25));
  double seconds = 0;
  const std::optional<std::string> file = IMServerManager::sharedInstance().finishRecord(&seconds);
  ASSERT_TRUE(file);
  EXPECT_NEAR(seconds, 2.25, 0.021);
  std::error_code ignored;
  std::filesystem::remove(*file, ignored);
  EXPECT_EQ(chatScreenOpenInputs.load(), 0);
}

// The shared recorder's and the upload's reports, which nothing in the app sends
// here: a finished recording's whole seconds are kept, the rest changes nothing.
TEST_F(ChatScreenTest, TheSharedRecordersAndTheUploadsReportsKeepOnlyTheLength) {
  auto chat = open(peer());
  EXPECT_EQ(chat->duration(), 0);
  struct Case {
    double time;
    std::int32_t kept;
  };
  for (const Case& c : {Case{3.7, 3}, Case{0.4, 0}, Case{std::nan(""), 0}, Case{-2, 0}, Case{1e12, 0}}) {
    chat->recordingFinishedWithFileName("voice.spx", c.time);
    EXPECT_EQ(chat->duration(), c.kept) << c.time;
  }
  chat->recordingFinishedWithFileName("voice.spx", 5);
  HttpConnctionManagerDelegate& asUploadDelegate = *chat;
  asUploadDelegate.uploadAudioSucceed("voice.spx", kit::Json{{"ret", 0}});
  asUploadDelegate.uploadAudioFailed("voice.spx", PlatformError{});
  chat->recordingTimeout("voice.spx");
  driver.settle();
  EXPECT_EQ(chat->duration(), 5);
  EXPECT_TRUE(chat->m_mainView()->m_arrMsg().empty());
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(navigation->topViewController(), chat);
}

}  // namespace
}  // namespace hl
