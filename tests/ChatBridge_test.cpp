// The chat bridge end to end: the app's bridge in this process, signed in through
// the test platform's IM service, against a second identity in its own process
// (hl-im-peer), both through the IM front and the real broker. Texts, pictures and
// voices both ways end in the app's message table once; the peer gets what the
// bridge sent; logging out stops sending; no message text, IM password or digest
// reaches the log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginReturnInfoDTO.h"
#include "app/BaseViewController.h"
#include "chat/AskQuestionViewController.h"
#include "chat/ChatAudioTableViewCell.h"
#include "chat/ChatBubbleCells.h"
#include "chat/ChatMainViewController.h"
#include "chat/IMServerManager.h"
#include "im/HOZUtil.h"
#include "im/QuvLog.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/VoicePlaybackQueue.h"
#include "im/voice/VoiceTestSupport.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Paths.h"
#include "kit/net/Reachability.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "kit/ui/Image.h"
#include "platform/DES3Util.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"
#include "standin/StopTestServers.h"
#include "store/StoreTestSupport.h"
#include "ChatBridgeTestSupport.h"
#include "ImPeerProcess.h"

namespace hl {
namespace {

using ChatBridgePeer = testing::ImPeerProcess;

class ChatBridgeTest : public testing::StoreTest {
 protected:
  static void SetUpTestSuite() { standin::testPlatform(); }

  void SetUp() override {
    if (!std::filesystem::exists(standin::Broker::kExecutable)) GTEST_SKIP() << "no mosquitto";
    StoreTest::SetUp();
    standin::testPlatform();  // the settings point at its IM service again
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard lock(m_logMutex);
      m_log += line + "\n";
    });
    testing::startChatBridge();
    m_folder = (std::filesystem::temp_directory_path() / ("hl-chat-peers-" + std::to_string(::getpid()))).string();
    hl::testing::writeImPeerSettings(m_folder);
  }

  void TearDown() override {
    if (IsSkipped()) return;
    for (auto& peer : m_peers) peer->stop();
    testing::endChatBridge();
    im::hozvoice_testing::reset();
    im::quvlog_testing::flush();
    kit::log::setSink(nullptr);
    for (const std::string& secret : m_secrets) EXPECT_EQ(m_log.find(secret), std::string::npos) << secret;
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
    kit::Config::shared().set("audio.device", "null");
    StoreTest::TearDown();
  }

  static std::string newUser(const std::string& platformAccount) { return testing::newChatUser(platformAccount); }

  // Signs the app in as a new user and waits until the bridge is connected.
  std::string signInBridge(const std::string& platformAccount) {
    const std::string userId = newUser(platformAccount);
    signIn(userId);
    IMServerManager& bridge = IMServerManager::sharedInstance();
    // Neither the password nor the digest that travels may reach the log.
    const std::string account = "1062_" + userId;
    const std::string password = DES3Util::encrypt(account);
    m_secrets.push_back(password);
    m_secrets.push_back(im::HOZUtil::makePwd(im::QuvMD5Hex(password), account));
    bridge.loginIM();
    const std::string identification = standin::testImFront()->prefix() + "1062_" + userId;
    EXPECT_TRUE(pump([&] { return bridge.isLogined() && standin::testImFront()->liveConnections(identification) == 1; }));
    return "1062_" + userId;
  }

  ChatBridgePeer& startPeer(const std::string& platformAccount) {
    const std::string userId = newUser(platformAccount);
    m_peers.push_back(std::make_unique<ChatBridgePeer>());
    ChatBridgePeer& peer = *m_peers.back();
    EXPECT_TRUE(peer.start(userId, m_folder + "/config.json", m_folder + "/" + platformAccount));
    EXPECT_TRUE(pump([&] { return peer.has("connected 0") || peer.has("login failed"); }));
    EXPECT_TRUE(peer.has("connected 0"));
    const std::string identification = standin::testImFront()->prefix() + peer.account;
    EXPECT_TRUE(pump([&] { return standin::testImFront()->liveConnections(identification) == 1; }));
    return peer;
  }

  static bool pump(const std::function<bool()>& condition, double seconds = 60) {
    return testing::pumpChat(condition, seconds);
  }

  static std::vector<ADTChatMessage> rows(const std::string& chatId) {
    return sqliteADO::queryAllMessagesWithChatId(chatId).value_or(std::vector<ADTChatMessage>{});
  }

  // A record as the chat screen makes it before sending.
  static ADTChatMessage outgoing(const std::string& chatId, std::int32_t contentType) {
    ADTChatMessage record;
    record.m_chatId = chatId;
    record.m_chatType = ADTChatMessage::kChatSingle;
    record.m_contentType = contentType;
    record.m_isFromSelf = 1;
    record.m_messageStatus = ADTChatMessage::kStatusSending;
    record.m_strTime = "2026-12-14 12:00:00";
    return record;
  }
  // Sends as the chat screen does: handed to the bridge, then stored.
  static bool sendAndStore(ADTChatMessage& record) {
    if (!IMServerManager::sharedInstance().sendMessage(record)) return false;
    return sqliteADO::insertMessage(record);
  }

  // Records a tone for `seconds` with the file audio device, one 20 ms tick at a time;
  // `start` starts the recorder (the bridge's, unless a screen's own press).
  bool recordTone(double seconds, const std::function<bool()>& start = nullptr) {
    const std::string wav = m_folder + "/tone.wav";
    if (!kit::audio::writeWav(wav, kit::audio::WavAudio{16000, 1, im::voicetest::toneSamples(16000 * 10)}))
      return false;
    kit::Config& config = kit::Config::shared();
    config.set("audio.device", "file");
    config.set("audio.fileIn", wav);
    config.set("audio.fileOut", m_folder + "/out.wav");
    if (!(start ? start() : IMServerManager::sharedInstance().StartRecord())) return false;
    return im::voicetest::runRecordingClock(im::HOZVoiceMsgEngine::Instance(), seconds);
  }

  std::vector<std::unique_ptr<ChatBridgePeer>> m_peers;
  std::vector<std::string> m_secrets;
  std::string m_folder;
  std::mutex m_logMutex;
  std::string m_log;
};

TEST_F(ChatBridgeTest, TextsGoBothWaysAndEachIsStoredOnceForTheOwner) {
  const std::string me = signInBridge("13977000301");
  ChatBridgePeer& peer = startPeer("13977000302");
  m_secrets.insert(m_secrets.end(), {"SECRETHELLO", "SECRETANSWER"});

  ADTChatMessage hello = outgoing(peer.account, ADTChatMessage::kContentText);
  hello.m_strMessageBody = "SECRETHELLO from the app";
  ASSERT_TRUE(sendAndStore(hello));
  ASSERT_TRUE(pump([&] { return peer.has("received text from " + me); }));
  EXPECT_EQ(peer.lines("received text")[0], "received text from " + me + " to " + peer.account +
                                                " chat 0 text SECRETHELLO from the app");
  ASSERT_TRUE(pump([&] {
    auto stored = rows(peer.account);
    return stored.size() == 1 && stored[0].m_messageStatus == ADTChatMessage::kStatusRead;
  }));

  peer.say("text u " + me + " SECRETANSWER back");
  ASSERT_TRUE(pump([&] { return rows(peer.account).size() == 2; }));
  std::vector<ADTChatMessage> stored = rows(peer.account);
  auto received = std::find_if(stored.begin(), stored.end(), [](const ADTChatMessage& m) { return m.m_isFromSelf == 0; });
  ASSERT_NE(received, stored.end());
  EXPECT_EQ(received->m_strMessageBody, "SECRETANSWER back");
  EXPECT_EQ(received->m_oppositeChaterId, peer.account);
  EXPECT_EQ(received->m_messageStatus, ADTChatMessage::kStatusUnread);
  EXPECT_EQ(received->m_contentType, ADTChatMessage::kContentText);
  EXPECT_FALSE(received->m_groupId.has_value());
  // Nothing stored twice, nothing for another owner.
  pump([] { return false; }, 1);
  EXPECT_EQ(rows(peer.account).size(), 2u);
}

TEST_F(ChatBridgeTest, PicturesGoBothWaysAndASentPicturesRowEndsWithItsAddress) {
  const std::string me = signInBridge("13977000303");
  ChatBridgePeer& peer = startPeer("13977000304");

  ADTChatMessage picture = outgoing(peer.account, ADTChatMessage::kContentPicture);
  picture.m_image = kit::Image::fromFile(HL_CHAT_TEST_PICTURE);
  ASSERT_NE(picture.m_image, nullptr);
  ASSERT_TRUE(sendAndStore(picture));
  ASSERT_TRUE(picture.m_idInDB.has_value());
  ASSERT_TRUE(pump([&] { return peer.has("received picture from " + me); }));
  const std::string line = peer.lines("received picture")[0];
  const std::size_t urlAt = line.find(" url ");
  ASSERT_NE(urlAt, std::string::npos);
  const std::string url = line.substr(urlAt + 5);
  EXPECT_EQ(url.rfind("http://", 0), 0u) << line;
  // No screen is listening: the row's body becomes the picture's address.
  ASSERT_TRUE(pump([&] {
    auto stored = rows(peer.account);
    return stored.size() == 1 && stored[0].m_messageStatus == ADTChatMessage::kStatusRead;
  }));
  EXPECT_EQ(rows(peer.account)[0].m_strMessageBody, url);

  // The peer sends the same picture back.
  peer.say(std::string("picture u ") + me + " " + HL_CHAT_TEST_PICTURE);
  ASSERT_TRUE(pump([&] { return rows(peer.account).size() == 2; }));
  for (const ADTChatMessage& row : rows(peer.account)) {
    if (row.m_isFromSelf) continue;
    EXPECT_EQ(row.m_contentType, ADTChatMessage::kContentPicture);
    EXPECT_EQ(row.m_strMediaPath.rfind("http://", 0), 0u) << row.m_strMediaPath;
    EXPECT_FALSE(row.m_strMessageBody.empty());
    EXPECT_EQ(row.m_strMessageBody.find('/'), std::string::npos);  // a file name, not a path
  }
}

TEST_F(ChatBridgeTest, VoicesGoBothWaysWithTheirLength) {
  const std::string me = signInBridge("13977000305");
  ChatBridgePeer& peer = startPeer("13977000306");

  ASSERT_TRUE(recordTone(2.1));
  ADTChatMessage voice = outgoing(peer.account, ADTChatMessage::kContentVoice);
  ASSERT_TRUE(sendAndStore(voice));
  EXPECT_GE(voice.m_duration, 1);
  EXPECT_FALSE(voice.m_strMediaPath.empty());
  ASSERT_TRUE(pump([&] { return peer.has("received voice from " + me); }));
  const std::string line = peer.lines("received voice")[0];
  EXPECT_EQ(line.substr(line.rfind(' ') + 1), std::to_string(voice.m_duration)) << line;

  // The peer sends a voice file of its own back.
  const std::string file = m_folder + "/back.opus";
  ASSERT_TRUE(im::voicetest::writeVoiceFile(file, im::voicetest::toneSamples(16000 * 3)));
  peer.say("voice u " + me + " " + file + " 3");
  ASSERT_TRUE(pump([&] { return rows(peer.account).size() == 2; }));
  for (const ADTChatMessage& row : rows(peer.account)) {
    if (row.m_isFromSelf) continue;
    EXPECT_EQ(row.m_contentType, ADTChatMessage::kContentVoice);
    EXPECT_EQ(row.m_duration, 3);
    // The record names the file where the library keeps it, relative to Documents.
    EXPECT_EQ(row.m_strMediaPath.rfind("upload/", 0), 0u) << row.m_strMediaPath;
    EXPECT_EQ(row.m_strMediaPath.find('/', 7), std::string::npos) << row.m_strMediaPath;
    EXPECT_TRUE(std::filesystem::is_regular_file(kit::paths::join(kit::paths::documents(), row.m_strMediaPath)))
        << row.m_strMediaPath;
  }
}

TEST_F(ChatBridgeTest, TwoRecordsForTwoChatsReachTheirTwoReceiversWhateverConversationIsCurrent) {
  signInBridge("13977000307");
  ChatBridgePeer& first = startPeer("13977000308");
  ChatBridgePeer& second = startPeer("13977000309");
  IMServerManager::sharedInstance().createCoversation(first.account, im::kQuvChatSingle);
  ADTChatMessage a = outgoing(first.account, ADTChatMessage::kContentText);
  a.m_strMessageBody = "for the first";
  ADTChatMessage b = outgoing(second.account, ADTChatMessage::kContentText);
  b.m_strMessageBody = "for the second";
  ASSERT_TRUE(sendAndStore(a));
  ASSERT_TRUE(sendAndStore(b));
  ASSERT_TRUE(pump([&] { return first.has("received text") && second.has("received text"); }));
  pump([] { return false; }, 1);
  EXPECT_EQ(first.lines("received text").size(), 1u);
  EXPECT_NE(first.lines("received text")[0].find("text for the first"), std::string::npos);
  EXPECT_EQ(second.lines("received text").size(), 1u);
  EXPECT_NE(second.lines("received text")[0].find("text for the second"), std::string::npos);
  EXPECT_EQ(rows(first.account).size(), 1u);
  EXPECT_EQ(rows(second.account).size(), 1u);
}

TEST_F(ChatBridgeTest, AfterALogoutNothingIsSentOrQueued) {
  signInBridge("13977000310");
  ChatBridgePeer& peer = startPeer("13977000311");
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.logoutFromIMServer();
  EXPECT_FALSE(bridge.isLogined());
  ASSERT_TRUE(pump([] { return im::QuvImKitInstance().userid() == 0; }));
  ADTChatMessage late = outgoing(peer.account, ADTChatMessage::kContentText);
  late.m_strMessageBody = "too late";
  EXPECT_FALSE(bridge.sendMessage(late));
  EXPECT_EQ(im::QuvImKitInstance().pendingPublishes(), 0u);
  pump([] { return false; }, 1);
  EXPECT_FALSE(peer.has("received"));
  EXPECT_FALSE(bridge.isLogined());
}

// The chat screen in a window over the real bridge, front and broker, with a peer:
// texts typed into its bar, failed icons tapped through the window's hit-testing as
// a click would come, and what the peer received. The broker and the front run
// again for the tests after these, whatever happens in one.
class ChatScreenOverBridgeTest : public ChatBridgeTest {
 protected:
  void TearDown() override {
    if (!IsSkipped()) {
      if (window) window->setRootViewController(nullptr);
      driver.settle();
      chat.reset();
      window.reset();
      kit::Application::shared().reset();
      standin::Broker& broker = standin::sharedTestBroker();
      if (!broker.isRunning()) broker.start();
      standin::ImFront& front = *standin::testImFront();
      if (m_frontPort != 0) front.start(m_frontPort, broker.port());  // nothing when it runs
    }
    ChatBridgeTest::TearDown();
  }

  // The chat of the signed-in `me` ("1062_" and the user id) with `peer`, in a window.
  // The user holds a session of the platform too, which the screen's report of each
  // sent text needs.
  void openChat(const std::string& me, const ChatBridgePeer& peer) {
    const std::string userId = me.substr(std::string("1062_").size());
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = standin::testPlatform().store().createSession(userId).token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    auto navigation = std::make_shared<kit::NavigationController>(std::make_shared<BaseViewController>());
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ADTChatMessage record;
    record.m_chatId = peer.account;
    record.m_oppositeChaterId = peer.account;
    record.m_strOppositeSideName = "李家长";
    chat = std::make_shared<ChatMainViewController>(record);
    navigation->pushViewController(chat, false);
    driver.settle();
  }

  void type(const std::string& text) {
    const auto& bar = chat->m_mainView()->m_input();
    ASSERT_TRUE(driver.typeText(std::static_pointer_cast<kit::TextView>(bar->m_comment()), text));
    ASSERT_TRUE(driver.tap(bar->send_btn()));
    // A drag of the conversation puts the keyboard away.
    ASSERT_TRUE(driver.dragAt({{160, 300}, {160, 320}, {160, 340}, {160, 360}}));
    ASSERT_FALSE(bar->m_comment()->isFirstResponder());
    driver.settle();
  }

  // A finger on each failed icon shown, from the top row down; how many there were.
  std::size_t tapEveryFailedIcon() {
    window->layoutIfNeeded();
    auto cells = driver.findAllOf<ChatTextTableViewCell>();
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
      return a->convertToWindow({0, 0}).y < b->convertToWindow({0, 0}).y;
    });
    std::size_t tapped = 0;
    for (const auto& cell : cells) {
      const auto& icon = cell->m_sendFailedIcon();
      if (icon->isHidden()) continue;
      const kit::Point centre = icon->convertToWindow({icon->bounds().midX(), icon->bounds().midY()});
      EXPECT_TRUE(window->sendTap(centre));
      driver.settle();
      EXPECT_TRUE(icon->isHidden());
      ++tapped;
    }
    return tapped;
  }

  // The texts the peer received from `me`, in the order they arrived.
  static std::vector<std::string> receivedTexts(ChatBridgePeer& peer, const std::string& me) {
    const std::string from = "received text from " + me + " to " + peer.account + " chat 0 text ";
    std::vector<std::string> texts;
    for (const std::string& line : peer.lines(from)) texts.push_back(line.substr(from.size()));
    return texts;
  }

  bool everyRowSent(const std::string& chatId) {
    return pump([&] {
      const auto stored = rows(chatId);
      return std::all_of(stored.begin(), stored.end(),
                         [](const ADTChatMessage& row) { return row.m_messageStatus == ADTChatMessage::kStatusRead; });
    });
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<ChatMainViewController> chat;
  kit::UIDriver driver;
  std::uint16_t m_frontPort = 0;
};

// The broker goes down: the texts typed meanwhile are kept, shown failed. Once it is
// back, a tap on each failed icon sends that text again: the peer receives every
// text once, in the order tapped, and every row ends sent.
TEST_F(ChatScreenOverBridgeTest, TextsTypedWhileTheBrokerIsDownGoOutOnceInOrderByATapOnEachFailedIcon) {
  const std::string me = signInBridge("13977000331");
  ChatBridgePeer& peer = startPeer("13977000332");
  IMServerManager& bridge = IMServerManager::sharedInstance();
  standin::Broker& broker = standin::sharedTestBroker();
  openChat(me, peer);

  broker.stop();
  ASSERT_TRUE(pump([&] { return !bridge.isLogined(); }, 90));
  const std::vector<std::string> texts{"断线时写的一", "断线时写的二", "断线时写的三", "断线时写的四"};
  for (const std::string& text : texts) type(text);
  ASSERT_EQ(rows(peer.account).size(), texts.size());
  for (const ADTChatMessage& row : rows(peer.account)) EXPECT_EQ(row.m_messageStatus, ADTChatMessage::kStatusFailed);

  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(pump([&] { return bridge.isLogined(); }, 90));
  EXPECT_EQ(tapEveryFailedIcon(), texts.size());

  ASSERT_TRUE(pump([&] { return receivedTexts(peer, me).size() >= texts.size(); }, 90));
  ASSERT_TRUE(everyRowSent(peer.account));
  pump([] { return false; }, 2);  // nothing more arrives
  EXPECT_EQ(receivedTexts(peer, me), texts);
  EXPECT_EQ(rows(peer.account).size(), texts.size());
}

// The stand-in's IM side restarts mid-chat (its front and broker stop and start again
// on their ports, the broker's saved sessions kept): a text sent as it goes, texts
// typed while it is away (kept as sending while the app tries to connect again; any
// shown failed is tapped once it is back) and one typed after reach the peer once
// each, in the order typed.
TEST_F(ChatScreenOverBridgeTest, AStandInRestartMidChatKeepsTheSendersOrderAtTheReceiver) {
  const std::string me = signInBridge("13977000333");
  ChatBridgePeer& peer = startPeer("13977000334");
  IMServerManager& bridge = IMServerManager::sharedInstance();
  standin::Broker& broker = standin::sharedTestBroker();
  standin::ImFront& front = *standin::testImFront();
  m_frontPort = front.port();
  openChat(me, peer);

  const std::vector<std::string> texts{"重启前一", "重启前二", "重启时", "停机时一", "停机时二", "重启后"};
  type(texts[0]);
  type(texts[1]);
  ASSERT_TRUE(pump([&] { return receivedTexts(peer, me).size() == 2; }));
  type(texts[2]);
  front.stop();
  broker.stop();
  type(texts[3]);
  pump([] { return false; }, 2);  // the connection's loss noticed, reconnects refused
  type(texts[4]);

  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(front.start(m_frontPort, broker.port()));
  ASSERT_TRUE(pump([&] { return bridge.isLogined(); }, 90));
  tapEveryFailedIcon();
  type(texts[5]);

  ASSERT_TRUE(pump([&] { return receivedTexts(peer, me).size() >= texts.size(); }, 90));
  ASSERT_TRUE(everyRowSent(peer.account));
  pump([] { return false; }, 2);  // nothing more arrives
  EXPECT_EQ(receivedTexts(peer, me), texts);
  EXPECT_EQ(rows(peer.account).size(), texts.size());
}

// A voice note and a picture the peer sends, shown by the chat screen opened after
// the app started again (its bridge, kit and library store made afresh, the rows read
// back from the message table): a finger on the voice bubble plays the note's file,
// which the player opens and whose queue starts, and the picture bubble shows the
// thumbnail the library stored.
TEST_F(ChatScreenOverBridgeTest, AReceivedVoiceNotePlaysByATapOnItsBubbleAfterARestart) {
  const std::string me = signInBridge("13977000335");
  ChatBridgePeer& peer = startPeer("13977000336");
  const std::string file = m_folder + "/note.opus";
  ASSERT_TRUE(im::voicetest::writeVoiceFile(file, im::voicetest::toneSamples(16000 * 2)));
  peer.say("voice u " + me + " " + file + " 2");
  peer.say(std::string("picture u ") + me + " " + HL_CHAT_TEST_PICTURE);
  ASSERT_TRUE(pump([&] { return rows(peer.account).size() == 2; }));

  // The app quits and starts again; the user is signed in once more.
  testing::endChatBridge();
  testing::startChatBridge();
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.loginIM();
  ASSERT_TRUE(pump([&] { return bridge.isLogined(); }));
  openChat(me, peer);

  auto voice = driver.findOf<ChatAudioTableViewCell>();
  ASSERT_TRUE(voice);
  const std::optional<std::string> note = voice->m_audioBtn()->path();
  ASSERT_TRUE(note);
  EXPECT_TRUE(std::filesystem::is_regular_file(kit::paths::join(kit::paths::documents(), *note))) << *note;
  ASSERT_TRUE(driver.tap(voice->m_audioBtn()));
  im::HOZVoiceMsgEngine* engine = im::HOZVoiceMsgEngine::Instance();
  ASSERT_NE(engine->player(), nullptr);
  EXPECT_TRUE(engine->player()->playing());
  EXPECT_EQ(engine->playingFile(), note);
  EXPECT_TRUE(voice->m_audioBtn()->isAnimating());
  // Played to its end, the bubble stops.
  ASSERT_TRUE(driver.waitFor([&] { return !engine->player()->playing(); }));
  EXPECT_TRUE(driver.waitFor([&] { return !voice->m_audioBtn()->isAnimating(); }));

  auto picture = driver.findOf<ChatPictureTableViewCell>();
  ASSERT_TRUE(picture);
  const auto& shown = picture->m_imageView();
  EXPECT_TRUE(std::filesystem::is_regular_file(shown->m_origianPicturePath)) << shown->m_origianPicturePath;
  EXPECT_EQ(std::filesystem::path(shown->m_origianPicturePath).parent_path(),
            std::filesystem::path(kit::paths::join(kit::paths::documents(), "upload")));
  ASSERT_TRUE(shown->image());
  EXPECT_GT(shown->image()->size().width, 0);
  EXPECT_EQ(shown->m_strImageUrl.rfind("http://", 0), 0u) << shown->m_strImageUrl;
}

// What a chat leaves in the sandbox is the user's alone: after texts, pictures and
// voice notes both ways (one recorded here), no folder is open beyond 0700 and no file
// beyond 0600, under a umask that would let others read.
TEST_F(ChatBridgeTest, AChatLeavesNothingInTheSandboxThatOthersMayRead) {
  struct UmaskRestore {
    mode_t before = ::umask(022);
    ~UmaskRestore() { ::umask(before); }
  } permissive;
  const std::string me = signInBridge("13977000312");
  ChatBridgePeer& peer = startPeer("13977000313");

  ADTChatMessage text = outgoing(peer.account, ADTChatMessage::kContentText);
  text.m_strMessageBody = "modes";
  ASSERT_TRUE(sendAndStore(text));
  ADTChatMessage picture = outgoing(peer.account, ADTChatMessage::kContentPicture);
  picture.m_image = kit::Image::fromFile(HL_CHAT_TEST_PICTURE);
  ASSERT_TRUE(sendAndStore(picture));
  ASSERT_TRUE(recordTone(1.5));
  ADTChatMessage voice = outgoing(peer.account, ADTChatMessage::kContentVoice);
  ASSERT_TRUE(sendAndStore(voice));
  ASSERT_TRUE(pump([&] { return peer.has("received voice from " + me); }));

  const std::string file = m_folder + "/back.opus";
  ASSERT_TRUE(im::voicetest::writeVoiceFile(file, im::voicetest::toneSamples(16000 * 2)));
  peer.say("text u " + me + " back");
  peer.say(std::string("picture u ") + me + " " + HL_CHAT_TEST_PICTURE);
  peer.say("voice u " + me + " " + file + " 2");
  ASSERT_TRUE(pump([&] { return rows(peer.account).size() == 6; }));
  im::quvlog_testing::flush();

  std::vector<std::string> open;
  std::size_t seen = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(kit::paths::home(), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) continue;
    const unsigned mode = info.st_mode & 07777;
    const bool folder = S_ISDIR(info.st_mode);
    if (!folder && !S_ISREG(info.st_mode)) continue;
    ++seen;
    if (mode & (folder ? 0077u : 0177u)) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "%04o", mode);
      open.push_back(it->path().string() + " " + octal);
    }
  }
  EXPECT_GT(seen, 10u);  // the store, the logs, the upload folder and its media
  EXPECT_EQ(open, std::vector<std::string>{});
}

// The group send's voice road, in a process of its own (a chat session per process).
class GroupSendBridgeTest : public ChatBridgeTest {};

TEST_F(GroupSendBridgeTest, AVoiceNoteReachesTheReceiverAsAnOggOpusFile) {
  const std::string me = signInBridge("13900000307");
  ChatBridgePeer& peer = startPeer("13900000308");
  // A parent's group send goes one-to-one to the class's creator: the peer.
  ADTIMGroup group;
  group.m_strGroupId = "7001";
  group.m_strCreaterId = peer.account;
  auto screen = std::make_shared<AskQuestionViewController>(group);
  screen->view();
  ASSERT_EQ(screen->m_currentMsg().m_chatId, peer.account);

  ASSERT_TRUE(recordTone(2.1, [&] {
    screen->startRecord();
    return true;
  }));
  screen->endRecordAndSend(nullptr);
  ASSERT_TRUE(screen->m_audioFilePath());
  const std::int32_t seconds = screen->m_duration();
  EXPECT_GE(seconds, 2);
  screen->OnSendAllMsg();
  ASSERT_TRUE(pump([&] { return peer.has("received voice from " + me); }));
  const std::string line = peer.lines("received voice")[0];
  EXPECT_EQ(line.substr(line.rfind(' ') + 1), std::to_string(seconds)) << line;
  // "... voice PATH SECONDS": the file the peer wrote is an Ogg Opus stream.
  const std::string tail = line.substr(line.rfind(" voice ") + 7);
  const std::string path = tail.substr(0, tail.rfind(' '));
  std::string bytes;
  ASSERT_TRUE(pump([&] {
    bytes = im::voicetest::readFileBytes(path);
    return bytes.size() >= 36;
  })) << line;
  EXPECT_EQ(bytes.substr(0, 4), "OggS");
  EXPECT_EQ(bytes.substr(28, 8), "OpusHead");
  std::vector<ADTChatMessage> sent = rows(peer.account);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].m_contentType, ADTChatMessage::kContentVoice);
  EXPECT_EQ(sent[0].m_messageStatus, ADTChatMessage::kStatusRead);
}

}  // namespace
}  // namespace hl
