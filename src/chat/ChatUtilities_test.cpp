// The pushed media addresses and the small chat utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "chat/CommonTools.h"
#include "chat/ForwardMsgUtil.h"
#include "app/TheLastUnreadedMsgImageVIew.h"
#include "chat/MessageQueue.h"
#include "chat/NewMessageReceivedUtil.h"
#include "chat/OLMediaURL.h"
#include "chat/SoundAndShakeTipHelper.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/ServiceJournal.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "store/StoreTestSupport.h"

namespace hl {
namespace {

// Tests of utilities that read their settings from the shared user defaults. The keys are cleared
// before and after each test, so a value left by one cannot decide the result of another.
class ChatUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    // The server settings are changed by some of these tests and are shared by the whole process,
    // so they are put back too.
    kit::Config::shared().reset();
  }
  static void clear() {
    for (const char* key : {"OlTextMsgIP", "OlTextMsgPort", "OLSendIpAddress", ForwardMsgUtil::kForwardKey}) {
      kit::UserDefaults::standard().removeObjectForKey(key);
    }
  }
};

// A pushed text is two parts joined by "#", and the content type decides what they mean: type 2
// gives a sound and its length, type 3 a small and a big picture. The length is divided by 1000
// and rounded up, so 3500 gives "4", 12000 stays "12" and 12001 gives "13". One part, three parts
// or another type leave all four results empty.
TEST_F(ChatUtilitiesTest, PushedMediaTextsGiveAddressesOnTheMediaServer) {
  kit::UserDefaults::standard().setString("OlTextMsgIP", "10.0.0.5");
  kit::UserDefaults::standard().setString("OlTextMsgPort", "8080");
  struct Case {
    const char* content;
    int type;
    const char* audio;
    const char* duration;
    const char* small;
    const char* big;
  };
  const Case cases[] = {
      {"/audio/a.ogg#3500", 2, "http://10.0.0.5:8080/audio/a.ogg", "4", "", ""},
      {"/audio/a.ogg#12000", 2, "http://10.0.0.5:8080/audio/a.ogg", "12", "", ""},
      {"/audio/a.ogg#12001", 2, "http://10.0.0.5:8080/audio/a.ogg", "13", "", ""},
      {"/s/a.jpg#/b/a.jpg", 3, "", "", "http://10.0.0.5:8080/s/a.jpg", "http://10.0.0.5:8080/b/a.jpg"},
      {"/a#b#c", 2, "", "", "", ""},
      {"/a#b#c", 3, "", "", "", ""},
      {"/audio/a.ogg", 2, "", "", "", ""},
      {"/s/a.jpg#/b/a.jpg", 1, "", "", "", ""},
      {"/s/a.jpg#/b/a.jpg", 5, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // All four fields are checked in each case, so a picture text must also leave the sound fields
    // empty, and the other way round.
    OLMediaURL url(c.content, c.type);
    EXPECT_EQ(url.audioUrl, c.audio) << c.content << " " << c.type;
    EXPECT_EQ(url.duration, c.duration) << c.content << " " << c.type;
    EXPECT_EQ(url.smallPicUrl, c.small) << c.content << " " << c.type;
    EXPECT_EQ(url.bigPicUrl, c.big) << c.content << " " << c.type;
  }
}

// Walks through the order in which a server is chosen: the user defaults when both keys are there,
// then the media server of the settings, then their imHttp server.
TEST_F(ChatUtilitiesTest, WithoutTheUserDefaultsTheSettingsMediaServerServes) {
  kit::Config::shared().set("servers.imHttp.host", "127.0.0.9");
  kit::Config::shared().set("servers.imHttp.port", 4567);
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://127.0.0.9:4567/f/1.ogg");
  // The imHttp values are still set, so this shows that the media server is preferred to them.
  kit::Config::shared().set("servers.media.host", "media.local");
  kit::Config::shared().set("servers.media.port", 99);
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://media.local:99/f/1.ogg");
  // One key alone does not make a server.
  kit::UserDefaults::standard().setString("OlTextMsgIP", "10.0.0.5");
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://media.local:99/f/1.ogg");
}

TEST_F(ChatUtilitiesTest, TheAttachmentHostComesFromTheUserDefaultWhenItHoldsText) {
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), CommonTools::kDefaultChatAttachmentUrl);
  // A stored but empty text counts as no setting, so the default address stays in use.
  kit::UserDefaults::standard().setString("OLSendIpAddress", "");
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), CommonTools::kDefaultChatAttachmentUrl);
  kit::UserDefaults::standard().setString("OLSendIpAddress", "10.1.2.3:81");
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), "http://10.1.2.3:81");
}

// Follows the store through its whole cycle: empty, holding a text, empty again. Asking for the
// content while nothing is held gives an empty text.
TEST_F(ChatUtilitiesTest, TheForwardStoreKeepsOneContent) {
  EXPECT_FALSE(ForwardMsgUtil::isForwarding());
  EXPECT_EQ(ForwardMsgUtil::contentForward(), "");
  ForwardMsgUtil::setForward("see you");
  EXPECT_TRUE(ForwardMsgUtil::isForwarding());
  EXPECT_EQ(ForwardMsgUtil::contentForward(), "see you");
  ForwardMsgUtil::removeForward();
  EXPECT_FALSE(ForwardMsgUtil::isForwarding());
}

// Checks the order of the queue and its behaviour while the lock is taken. A push or pop that
// finds the lock busy returns at once instead of waiting, so a caller has to look at the result to
// know whether the message was queued.
TEST(MessageQueue, OldestFirstAndABusyLockDropsOrAnswersNothing) {
  MessageQueue queue;
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_FALSE(queue.popTheOldestMsg().has_value());
  for (const char* body : {"one", "two"}) {
    ADTChatMessage m;
    m.m_strMessageBody = body;
    m.m_strTime = "2015-03-02 09:00:00";
    EXPECT_TRUE(queue.pushTheLastestMsg(m));
  }
  EXPECT_FALSE(queue.isEmpty());
  {
    // Held until the end of this block, so the pops after it find the lock free again.
    auto held = queue.holdLock();
    // Both flags start as true, so a false afterwards can only come from the calls on the other
    // thread.
    bool pushed = true;
    bool popped = true;
    std::thread other([&] {
      pushed = queue.pushTheLastestMsg(ADTChatMessage{});
      popped = queue.popTheOldestMsg().has_value();
    });
    // The join comes before the checks: the flags are written by the other thread and may be read
    // only once it has ended.
    other.join();
    EXPECT_FALSE(pushed);
    EXPECT_FALSE(popped);
    // Answered correctly even while the lock is held, and the two earlier messages are still
    // there.
    EXPECT_FALSE(queue.isEmpty());
  }
  auto first = queue.popTheOldestMsg();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->m_strMessageBody, "one");
  EXPECT_NE(first->m_strTime, "2015-03-02 09:00:00");  // a copy takes the current time
  EXPECT_EQ(queue.popTheOldestMsg()->m_strMessageBody, "two");
  // Two pops empty the queue, which shows that the message refused above was not added later.
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_FALSE(queue.popTheOldestMsg().has_value());
}


// Each alert leaves two entries in the journal, the vibration and then the tone. The journal is
// shared by the process, so it is cleared first for the counts to hold.
TEST(SoundAndShakeTipHelper, VibratesThenPlaysTheMessageToneOnAThreadOfItsOwn) {
  kit::ServiceJournal::shared().clear();
  {
    SoundAndShakeTipHelper helper;
    helper.performTheTipActions();
    // The sounds are played on another thread, so the journal may be read only after this wait.
    helper.waitUntilPlayed();
    auto calls = kit::ServiceJournal::shared().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name(), "sound.playSystemSound");
    EXPECT_EQ(calls[0].arguments["id"], 4095);
    EXPECT_EQ(calls[1].arguments["id"], 1003);
    // Two alerts in a row play one after the other; the helper's end waits for the last.
    helper.performTheTipActions();
    helper.performTheTipActions();
  }
  // Two entries from the first alert and four from the next two; no explicit wait is needed,
  // because the helper was destroyed at the end of the block.
  EXPECT_EQ(kit::ServiceJournal::shared().calls().size(), 6u);
  kit::ServiceJournal::shared().clear();
}

// The banner over a key window; its unread count reads the store.
class NewMessageBannerTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    kit::RunLoop::main().setManualClock(true);
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    // The banner is placed in the key window, so there has to be one before a message is shown.
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    // The banner is a shared instance that outlives the test, so it is taken out of this window
    // before the window is given up.
    TheLastUnreadedMsgImageVIew::sharedInstance()->removeFromSuperview();
    TheLastUnreadedMsgImageVIew::sharedInstance()->remove();
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    StoreTest::TearDown();
  }
  // The least a banner test needs: a one-to-one message that differs only in its chat id.
  static ADTChatMessage messageOf(const std::string& chatId) {
    ADTChatMessage message;
    message.m_chatId = chatId;
    message.m_chatType = ADTChatMessage::kChatSingle;
    return message;
  }
  std::shared_ptr<kit::Window> window;
};

// Follows the one shared banner through showing, moving back, showing again and hiding. The steps
// depend on each other, since each starts from the state the previous one left.
TEST_F(NewMessageBannerTest, ShowsTheMessageSlidDownInTheKeyWindowAndHidesOnlyForItsChat) {
  const auto& button = TheLastUnreadedMsgImageVIew::sharedInstance();
  EXPECT_FALSE(NewMessageReceivedUtil::isShowingOnStatusBar());
  NewMessageReceivedUtil::removePreviousHeadView();  // not in the window: nothing
  EXPECT_EQ(button->superview(), nullptr);

  NewMessageReceivedUtil::showNewMessage(messageOf("1062_7"));
  EXPECT_TRUE(NewMessageReceivedUtil::isShowingOnStatusBar());
  EXPECT_EQ(NewMessageReceivedUtil::shownChatId(), "1062_7");
  EXPECT_FALSE(button->isHidden());
  // The resting place just under the top edge; only the vertical position changes between here and
  // the raised place at -18.
  EXPECT_EQ(button->frame(), kit::Rect(10, -0.5, 310, 20));
  EXPECT_EQ(button->tipLabel()->text(), TheLastUnreadedMsgImageVIew::kTipText);
  EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());

  // The previous banner goes back above the edge, shown.
  button->setHidden(true);
  NewMessageReceivedUtil::removePreviousHeadView();
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(button->frame(), kit::Rect(10, -18, 310, 20));

  // A second message: one banner, slid down once from above the edge.
  NewMessageReceivedUtil::showNewMessage(messageOf("1062_8"));
  EXPECT_EQ(button->frame(), kit::Rect(10, -0.5, 310, 20));
  // The shared view must be in the window once, however many messages have been shown.
  EXPECT_EQ(std::count(window->subviews().begin(), window->subviews().end(), button), 1);

  // The id has to match the last message shown; "1062_7" was replaced by "1062_8", so this call
  // changes nothing.
  NewMessageReceivedUtil::hiddenMessage("1062_7");  // not the chat shown
  EXPECT_TRUE(NewMessageReceivedUtil::isShowingOnStatusBar());
  NewMessageReceivedUtil::hiddenMessage("1062_8");
  EXPECT_FALSE(NewMessageReceivedUtil::isShowingOnStatusBar());
  // The status bar was hidden for the banner and has to return together with its removal.
  EXPECT_FALSE(kit::Application::shared().isStatusBarHidden());

  // Shown again after it was taken away mid-slide: it still ends where it should.
  NewMessageReceivedUtil::showNewMessage(messageOf("1062_8"));
  EXPECT_EQ(button->frame(), kit::Rect(10, -0.5, 310, 20));
}

}  // namespace
}  // namespace hl
