// The pushed media addresses and the small chat utilities.
#include <gtest/gtest.h>

#include <thread>

#include "chat/CommonTools.h"
#include "chat/ForwardMsgUtil.h"
#include "chat/MessageQueue.h"
#include "chat/OLMediaURL.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

class ChatUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    kit::Config::shared().reset();
  }
  static void clear() {
    for (const char* key : {"OlTextMsgIP", "OlTextMsgPort", "OLSendIpAddress", ForwardMsgUtil::kForwardKey}) {
      kit::UserDefaults::standard().removeObjectForKey(key);
    }
  }
};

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
    OLMediaURL url(c.content, c.type);
    EXPECT_EQ(url.audioUrl, c.audio) << c.content << " " << c.type;
    EXPECT_EQ(url.duration, c.duration) << c.content << " " << c.type;
    EXPECT_EQ(url.smallPicUrl, c.small) << c.content << " " << c.type;
    EXPECT_EQ(url.bigPicUrl, c.big) << c.content << " " << c.type;
  }
}

TEST_F(ChatUtilitiesTest, WithoutTheUserDefaultsTheSettingsMediaServerServes) {
  kit::Config::shared().set("servers.imHttp.host", "127.0.0.9");
  kit::Config::shared().set("servers.imHttp.port", 4567);
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://127.0.0.9:4567/f/1.ogg");
  kit::Config::shared().set("servers.media.host", "media.local");
  kit::Config::shared().set("servers.media.port", 99);
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://media.local:99/f/1.ogg");
  // One key alone does not make a server.
  kit::UserDefaults::standard().setString("OlTextMsgIP", "10.0.0.5");
  EXPECT_EQ(OLMediaURL("/f/1.ogg#1000", 2).audioUrl, "http://media.local:99/f/1.ogg");
}

TEST_F(ChatUtilitiesTest, TheAttachmentHostComesFromTheUserDefaultWhenItHoldsText) {
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), CommonTools::kDefaultChatAttachmentUrl);
  kit::UserDefaults::standard().setString("OLSendIpAddress", "");
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), CommonTools::kDefaultChatAttachmentUrl);
  kit::UserDefaults::standard().setString("OLSendIpAddress", "10.1.2.3:81");
  EXPECT_EQ(CommonTools::getChatAttachmentUrl(), "http://10.1.2.3:81");
}

TEST_F(ChatUtilitiesTest, TheForwardStoreKeepsOneContent) {
  EXPECT_FALSE(ForwardMsgUtil::isForwarding());
  EXPECT_EQ(ForwardMsgUtil::contentForward(), "");
  ForwardMsgUtil::setForward("see you");
  EXPECT_TRUE(ForwardMsgUtil::isForwarding());
  EXPECT_EQ(ForwardMsgUtil::contentForward(), "see you");
  ForwardMsgUtil::removeForward();
  EXPECT_FALSE(ForwardMsgUtil::isForwarding());
}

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
    auto held = queue.holdLock();
    bool pushed = true;
    bool popped = true;
    std::thread other([&] {
      pushed = queue.pushTheLastestMsg(ADTChatMessage{});
      popped = queue.popTheOldestMsg().has_value();
    });
    other.join();
    EXPECT_FALSE(pushed);
    EXPECT_FALSE(popped);
    EXPECT_FALSE(queue.isEmpty());
  }
  auto first = queue.popTheOldestMsg();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->m_strMessageBody, "one");
  EXPECT_NE(first->m_strTime, "2015-03-02 09:00:00");  // a copy takes the current time
  EXPECT_EQ(queue.popTheOldestMsg()->m_strMessageBody, "two");
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_FALSE(queue.popTheOldestMsg().has_value());
}

}  // namespace
}  // namespace hl
