// The group-send screen driven through a window: what is sent, to whom, in which
// order and with which stored state; the voice slot's lengths; the tips; the
// history tab.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatScreenTestSupport.h"
#include "chat/IMServerManager.h"
#include "chat/SendMsgView.h"
#include "im/net/QuvImKit.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/VoiceTestSupport.h"
#include "im/voice/QuvAQRecorder.h"
#include "kit/audio/AudioSession.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/Images.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Window.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Two stored classes differ in id, name and creator, so the chat id alone tells where a message
// went: "7001" for a teacher, "1062_5" or "1062_6" for a parent. The helpers work the page through
// touches, and what was sent is read back from the message table with rows().
class GroupSendTest : public testing::ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    group.m_strGroupId = "7001";
    group.m_strGroupName = "三年二班";
    group.m_strCreaterId = "5";
    group.m_strCreaterName = "王老师";
    group.m_strChildId = "71";
    other = group;
    other.m_strGroupId = "7002";
    other.m_strGroupName = "四年一班";
    other.m_strCreaterId = "6";
    other.m_strCreaterName = "李老师";
    signIn("7");  // the groups are the signed-in user's
    ASSERT_TRUE(sqliteADO::saveGroupToDB(group));
    ASSERT_TRUE(sqliteADO::saveGroupToDB(other));
  }
  void TearDown() override {
    // The picture set by pickPicture() sits in static state that outlives the fixture, so it is
    // cleared before the next test runs.
    kit::PhotoLibrary::reset();
    ChatWindowTest::TearDown();
  }
  std::shared_ptr<AskQuestionViewController> open(bool teacher) {
    // Signs in again with the role, 2 for a teacher and 1 for a parent, before the screen is
    // built. The user must stay "7", as SetUp() stored the groups under that sign-in.
    signIn("7", teacher ? 2 : 1);
    auto screen = std::make_shared<AskQuestionViewController>(group);
    navigation->pushViewController(screen, false);
    driver.settle();
    // Tests touch spots by position, kBesideTheBox among them, so the frames have to be final
    // before the screen is handed out.
    window->layoutIfNeeded();
    return screen;
  }
  // Types into the text box, then touches the page beside the box to put the keyboard
  // down: the keys cover the slots and the send button.
  void type(const std::shared_ptr<AskQuestionViewController>& screen, const std::string& text) {
    const auto& field = screen->m_sendView()->inputText();
    // A fatal gtest assertion leaves only the function it stands in and needs that function to
    // return void. When one fails here, the calling test goes on to its own checks.
    ASSERT_TRUE(driver.typeText(field, text));
    ASSERT_TRUE(driver.tapAt(screen->m_sendView(), kBesideTheBox));
    ASSERT_FALSE(field->isFirstResponder());
  }
  // "本机图片" and a tap on the library's one photo.
  void pickPicture(const std::shared_ptr<AskQuestionViewController>& screen) {
    // Replaces the library's content before the picker opens, so that "photo 1" can only be this
    // 40 by 30 picture.
    kit::PhotoLibrary::setPictures({kit::image::makeImage(kit::Bitmap::filled(40, 30, {200, 40, 40, 255}))});
    // Works only on an empty slot: a tap on a filled one asks about deleting and offers no "本机图片".
    ASSERT_TRUE(driver.tap(screen->m_sendView()->picUpload()->button()));
    ASSERT_TRUE(driver.tapAlertButton("本机图片"));
    driver.settle();
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("photo 1")));
    // Gives the picker time to report its choice. The check that follows reads the screen's own
    // path, not the slot's, so it also covers the way from the picker to the screen.
    driver.advance(0.5);
    ASSERT_TRUE(screen->m_picFilePath());
  }
  // Holds the voice slot's record button for `seconds` of audio, each 20 ms encoded
  // before the next, and lifts the finger inside.
  bool recordFor(const std::shared_ptr<AskQuestionViewController>& screen, double seconds) {
    // Set inside the hold, since the recording clock has to run while the finger is still down.
    // False means that the touch or the clock failed, not that the note was too short: 0.9 seconds
    // gives true and leaves the slot empty.
    bool recorded = false;
    if (!driver.holdWhile(screen->m_sendView()->audioView()->clickBtn(), [&] {
          recorded = im::voicetest::runRecordingClock(im::HOZVoiceMsgEngine::Instance(), seconds);
        })) {
      return false;
    }
    driver.advance(0.1);
    return recorded;
  }
  static std::vector<ADTChatMessage> rows(const std::string& chat) {
    // A query without a result reads as an empty list, so callers can compare sizes directly.
    return sqliteADO::queryAllMessagesWithChatId(chat).value_or(std::vector<ADTChatMessage>{});
  }

  // A spot of the composing page's background left of the box, above the keys.
  static constexpr kit::Point kBesideTheBox{4, 100};

  ADTIMGroup group;
  ADTIMGroup other;
};

TEST_F(GroupSendTest, NothingComposedShowsTheTipAndSendsNothing) {
  auto screen = open(true);
  // An untouched box reports its placeholder as the written text, so the send must take that
  // string as nothing composed, just as it does an empty one.
  EXPECT_EQ(screen->m_sendView()->contentOfWritten(), SendMsgView::kPlaceholder);
  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  EXPECT_TRUE(driver.findByText(AskQuestionViewController::kNothing));
  // Longer than the 1.5 seconds within which a sent page has closed, which shows that this tip
  // leaves the page open.
  driver.advance(2.0);
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_TRUE(rows("7001").empty());
}

// A touch on the composing page's background closes the keyboard; a touch on the text
// opens it again.
TEST_F(GroupSendTest, ATouchOnTheBackgroundClosesTheKeyboard) {
  auto screen = open(true);
  const auto& field = screen->m_sendView()->inputText();
  ASSERT_TRUE(driver.tap(field));
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(kit::Keyboard::isVisible());
  ASSERT_TRUE(driver.tapAt(screen->m_sendView(), kBesideTheBox));
  EXPECT_FALSE(kit::Keyboard::isVisible());
  EXPECT_FALSE(field->isFirstResponder());
  ASSERT_TRUE(driver.tap(field));
  EXPECT_TRUE(field->isFirstResponder());
}

// The composing box is laid out from the screen's height, whatever the page's.
TEST_F(GroupSendTest, TheComposingBoxFollowsTheScreenHeight) {
  // For a height of 480 the page is 356 high, the box 280 and the text 180. The button runs from
  // 290 to 350 and so ends 6 points above the page's lower edge; that gap is the same at each
  // height.
  for (const double H : {480.0, 568.0, 667.0}) {
    SCOPED_TRACE(H);
    kit::Config::shared().set("device.screenHeight", H);
    auto page = SendMsgView::create({0, 0, 320, H - 124});
    const auto& box = page->inputText()->superview();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->frame(), kit::Rect(10, 10, 300, H - 200));
    EXPECT_EQ(page->inputText()->frame(), kit::Rect(50, 35, 300 - 90, H - 300));
    EXPECT_EQ(page->sendButton()->frame(), kit::Rect(30, H - 190, 260, 60));
    EXPECT_LE(page->sendButton()->frame().maxY(), H - 124);  // still on a teacher's page
  }
}

TEST_F(GroupSendTest, EachKindGoesAsItsOwnMessageTextFirstToTheRolesRecipient) {
  struct Case {
    const char* what;
    bool teacher;
    bool switchClass;
    const char* chat;
    std::int32_t chatType;
  };
  // A teacher's chat is the group's own id. A parent's ends in the creator's id, so switching from
  // the first class to the second turns "1062_5" into "1062_6".
  const Case cases[] = {
      {"a teacher writes to the class group", true, false, "7001", ADTChatMessage::kChatGroup},
      {"a parent writes to the class's creator", false, false, "1062_5", ADTChatMessage::kChatSingle},
      {"a parent who switched the class writes to its creator", false, true, "1062_6", ADTChatMessage::kChatSingle},
  };
  // Without a connected bridge the sends would be stored as failed, as the logged-out test below
  // shows, and the status checks in the loop would not hold.
  IMServerManager::sharedInstance().didConnect(0);
  for (const Case& c : cases) {
    auto screen = open(c.teacher);
    if (c.switchClass) {
      ASSERT_TRUE(screen->m_currentClassNameBtn()) << c.what;
      // The name is drawn in the size it was measured in.
      EXPECT_EQ(screen->m_currentClassNameBtn()->titleLabel()->font().pointSize, 20) << c.what;
      ASSERT_TRUE(driver.tap(screen->m_currentClassNameBtn())) << c.what;
      ASSERT_TRUE(driver.tapSheetButton("四年一班")) << c.what;
      EXPECT_EQ(screen->m_currentClassNameBtn()->title(), "四年一班") << c.what;
    }
    type(screen, "明天春游");
    pickPicture(screen);
    ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton())) << c.what;
    // Looked for straight after the tap, because the screen, and its tip with it, is gone 1.5
    // seconds later.
    EXPECT_TRUE(driver.findByText(AskQuestionViewController::kSent)) << c.what;
    const std::vector<ADTChatMessage> sent = rows(c.chat);
    ASSERT_EQ(sent.size(), 2u) << c.what;
    EXPECT_EQ(sent[0].m_contentType, ADTChatMessage::kContentText) << c.what;
    EXPECT_EQ(sent[0].m_strMessageBody, "明天春游") << c.what;
    EXPECT_EQ(sent[1].m_contentType, ADTChatMessage::kContentPicture) << c.what;
    for (const ADTChatMessage& m : sent) {
      EXPECT_EQ(m.m_chatType, c.chatType) << c.what;
      EXPECT_EQ(m.m_messageStatus, ADTChatMessage::kStatusRead) << c.what;
    }
    // The page is empty again, and a second later the screen has gone.
    EXPECT_EQ(screen->m_sendView()->contentOfWritten(), "");
    // The slot and the screen each keep the picture's path, so both have to be emptied.
    EXPECT_FALSE(screen->m_sendView()->picUpload()->m_path());
    EXPECT_FALSE(screen->m_picFilePath());
    driver.advance(1.5);
    EXPECT_EQ(navigation->topViewController(), root) << c.what;
    // rows() returns the chat's whole stored history, so the count of two holds only for a chat
    // that starts empty. Clearing it keeps that true should a later case use the same chat.
    sqliteADO::deleteAllMessagesWith(c.chat);
  }
}

TEST_F(GroupSendTest, ADeletedPictureEmptiesTheSlotForAnotherAndIsNotSent) {
  IMServerManager::sharedInstance().didConnect(0);
  auto screen = open(true);
  pickPicture(screen);
  // A tap on the filled slot asks before deleting; "取消" keeps the picture.
  ASSERT_TRUE(driver.tap(screen->m_sendView()->picUpload()->button()));
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  driver.settle();
  EXPECT_TRUE(screen->m_picFilePath());
  ASSERT_TRUE(driver.tap(screen->m_sendView()->picUpload()->button()));
  ASSERT_TRUE(driver.tapAlertButton("删除"));
  driver.settle();
  EXPECT_FALSE(screen->m_picFilePath());
  EXPECT_FALSE(screen->m_sendView()->picUpload()->m_path());
  // Text alone then goes as one message.
  type(screen, "只发文字");
  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  EXPECT_TRUE(driver.findByText(AskQuestionViewController::kSent));
  std::vector<ADTChatMessage> sent = rows("7001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].m_contentType, ADTChatMessage::kContentText);
  // Removes the first send so that the count of one further down belongs to the second page alone.
  // The wait after it lets the first screen close before another is pushed.
  sqliteADO::deleteAllMessagesWith("7001");
  driver.advance(1.5);

  // On a new page the emptied slot offers the sources again and takes a new picture.
  screen = open(true);
  pickPicture(screen);
  ASSERT_TRUE(driver.tap(screen->m_sendView()->picUpload()->button()));
  ASSERT_TRUE(driver.tapAlertButton("删除"));
  driver.settle();
  // Passes only if the deletion really emptied the slot, as pickPicture() needs the source choice
  // to come up again. One picture row at the end shows that the deleted one was not sent along.
  pickPicture(screen);
  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  EXPECT_TRUE(driver.findByText(AskQuestionViewController::kSent));
  sent = rows("7001");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].m_contentType, ADTChatMessage::kContentPicture);
}

TEST_F(GroupSendTest, ASendWhileLoggedOutStoresFailedRowsAndSaysSo) {
  // The bridge is not connected here, unlike in the tests that expect a sent message.
  auto screen = open(true);
  type(screen, "通知");
  pickPicture(screen);
  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  EXPECT_TRUE(driver.findByText(AskQuestionViewController::kFailed));
  EXPECT_FALSE(driver.findByText(AskQuestionViewController::kSent));
  const std::vector<ADTChatMessage> stored = rows("7001");
  // Two rows mean that a refused text does not stop the picture from being tried and stored as
  // well.
  ASSERT_EQ(stored.size(), 2u);
  for (const ADTChatMessage& m : stored) EXPECT_EQ(m.m_messageStatus, ADTChatMessage::kStatusFailed);
}

TEST_F(GroupSendTest, TheVoiceSlotTakesRecordingsOfASecondOrMoreRoundedUp) {
  IMServerManager::sharedInstance().didConnect(0);
  auto screen = open(true);
  // The one-second limit applies to the real length: 0.9 would round up to 1, yet both the screen
  // and the slot stay empty.
  ASSERT_TRUE(recordFor(screen, 0.9));
  EXPECT_FALSE(screen->m_audioFilePath());
  EXPECT_FALSE(screen->m_sendView()->audioView()->audioPath());

  ASSERT_TRUE(recordFor(screen, 1.2));
  ASSERT_TRUE(screen->m_audioFilePath());
  // 1.2 seconds count as 2. The same rounded number must reach the screen, the slot and, after
  // sending, the stored row.
  EXPECT_EQ(screen->m_duration(), 2);
  EXPECT_EQ(screen->m_sendView()->audioView()->audioDuration(), 2);
  std::ifstream file(*screen->m_audioFilePath(), std::ios::binary);
  // Filled with zero bytes first, so a missing or short file fails the comparison. "OggS" is the
  // mark an Ogg stream begins with, which shows that the path leads to encoded audio.
  std::string head(4, '\0');
  file.read(head.data(), 4);
  EXPECT_EQ(head, "OggS");

  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  EXPECT_TRUE(driver.findByText(AskQuestionViewController::kSent));
  const std::vector<ADTChatMessage> stored = rows("7001");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].m_contentType, ADTChatMessage::kContentVoice);
  EXPECT_EQ(stored[0].m_duration, 2);
  EXPECT_EQ(stored[0].m_messageStatus, ADTChatMessage::kStatusRead);
}

TEST_F(GroupSendTest, TheHistoryTabReloadsTheGroupsMessagesEachTime) {
  auto screen = open(true);
  ASSERT_TRUE(screen->rightBtn());
  // Writes straight to the table, past the bridge, and nothing here tells the screen about it. The
  // key gives each row its own id and body. The lambda returns nothing because ASSERT_TRUE needs
  // that.
  auto stored = [](const std::string& key) {
    ADTChatMessage m;
    m.m_idInDB = key;
    m.m_chatId = "7001";
    m.m_groupId = "7001";
    m.m_chatType = ADTChatMessage::kChatGroup;
    m.m_contentType = ADTChatMessage::kContentText;
    m.m_strMessageBody = "第" + key + "条";
    m.m_strTime = "2015-03-07 09:05:00";
    ASSERT_TRUE(sqliteADO::insertMessage(m));
  };
  stored("1");
  ASSERT_TRUE(driver.tap(screen->rightBtn()));
  driver.advance(0.5);
  EXPECT_EQ(screen->m_chatView()->m_arrMsg().size(), 1u);
  // The history lies one page of 320 points to the right of the composing page.
  EXPECT_EQ(screen->m_scroller()->contentOffset().x, 320);
  ASSERT_TRUE(driver.tap(screen->leftBtn()));
  // Added while the composing tab is showing. The second visit must then count 2: a list kept from
  // the first visit would give 1, and one that appended a reload to the old rows would give 3.
  stored("2");
  ASSERT_TRUE(driver.tap(screen->rightBtn()));
  driver.advance(0.5);
  EXPECT_EQ(screen->m_chatView()->m_arrMsg().size(), 2u);
}

TEST_F(GroupSendTest, LeavingPutsBackTheBridgesConversation) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.createCoversation("1062_9", ADTChatMessage::kChatSingle);
  // A copy, so it still names the earlier conversation once the send has switched the bridge to
  // the group's.
  const auto before = bridge.conversation();
  auto screen = open(true);
  type(screen, "好");
  ASSERT_TRUE(driver.tap(screen->m_sendView()->sendButton()));
  // Checked first, since the last comparison would also hold for a send that never switched the
  // conversation.
  EXPECT_NE(bridge.conversation(), before);
  driver.advance(1.5);
  EXPECT_EQ(bridge.conversation(), before);
}

}  // namespace
}  // namespace hl
