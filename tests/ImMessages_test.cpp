// Messages between two identities through the stand-in's IM HTTP service, its front
// and a real broker: the kit of this process is one identity, a bare MQTT session
// logged in at the front is the other. Sending (texts, pictures, cancels, logout),
// receiving (texts, voices, pictures, commands) and what the receiver refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "chat/IMServerManager.h"
#include "classes/GroupInfo.h"
#include "im/HOZUtil.h"
#include "im/net/QuvTopics.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/testing/LogLines.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Reachability.h"
#include "platform/DES3Util.h"
#include "standin/Broker.h"
#include "standin/GroupCommands.h"
#include "standin/TestBroker.h"
#include "tests/ImHttpTestSupport.h"

namespace hl {
namespace {

using im::QuvImKit;
using im::QuvMessagePtr;
using im::TGSession;

std::string messagesReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}


// What the kit's listeners were told, with the send state each message had then.
class MessagesListener : public im::WexImKitDelegate {
 public:
  void recevieMessage(const QuvMessagePtr& message) override {
    onMain = onMain && kit::RunLoop::main().isLoopThread();
    received.push_back(message);
  }
  void completionSendMessage(const QuvMessagePtr& message) override {
    onMain = onMain && kit::RunLoop::main().isLoopThread();
    completed.push_back(message);
    states.push_back(message->mStatus);
  }
  std::vector<QuvMessagePtr> received;
  std::vector<QuvMessagePtr> completed;
  std::vector<std::int32_t> states;
  bool onMain = true;
};

// The other identity: a bare session at the front, recording the publishes it gets.
struct MessagesPeer {
  std::shared_ptr<TGSession> session;
  std::string identification;
  std::string userIdf;
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> received;  // topic, payload
  std::vector<std::string> reports;
  std::size_t receivedCount() {
    std::lock_guard lock(mutex);
    return received.size();
  }
};

class ImMessagesTest : public testing::ImHttpTest {
 protected:
  void SetUp() override {
    ImHttpTest::SetUp();
    if (!std::filesystem::exists(standin::Broker::kExecutable)) GTEST_SKIP() << "no mosquitto";
    kit::log::setSink([this](const std::string& line) {
      std::lock_guard lock(m_logMutex);
      m_log += line + "\n";
    });
    kit::net::Reachability::setForcedStatus(kit::net::Reachability::Status::ReachableViaWiFi);
    TGSession::instance()->forceUpdateReachability();
    kit().setHttpServerAddress(service.address());
    settle();
    removeStoreFiles();
    ASSERT_TRUE(front.start(0, standin::test_support::testBroker().port()));
    listener = std::make_shared<MessagesListener>();
    kit().addMessageListener(listener);
  }
  void TearDown() override {
    if (peer.session) peer.session->clear();
    if (loggedIn) {
      KitResultsHolder done;
      kit().logout([&done](std::int32_t) { done.done = true; });
      until([&] { return done.done.load(); });
    }
    settle();
    front.stop();
    kit::net::Reachability::setForcedStatus(std::nullopt);
    im::quvlog_testing::flush();
    kit::log::setSink(nullptr);
    kit::Config::shared().set("im.maxPayloadBytes", im::kQuvDefaultMaxPayloadBytes);
    // No text and no media bytes reach the log.
    for (const std::string& secret : secrets) EXPECT_EQ(m_log.find(secret), std::string::npos) << secret;
    if (HasFailure() && std::getenv("HL_DUMP_LOG")) std::fprintf(stderr, "%s", m_log.c_str());
    ImHttpTest::TearDown();
    removeStoreFiles();
  }
  // Store files of earlier tests: user ids start again with every test's directory.
  static void removeStoreFiles() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(im::MTDatabase::documentsPath(), ec))
      if (entry.path().filename().string().rfind("RIZERU", 0) == 0) std::filesystem::remove(entry.path(), ec);
  }
  struct KitResultsHolder {
    std::atomic<bool> done{false};
  };

  std::string newUser(const std::string& platformAccount) {
    return standin::directory::createUser(store, platformAccount, "secret", standin::directory::kParentType, "P")
        .value_or("");
  }

  // Logs the kit in as a new user and waits for its connection.
  void loginKit(const std::string& platformAccount, bool connect = true) { loginKitAs(newUser(platformAccount), connect); }
  void loginKitAs(const std::string& userId, bool connect = true) {
    const std::string account = "1062_" + userId;
    std::atomic<int> code{-99};
    kit().login(account, DES3Util::encrypt(account), std::nullopt, false, [&code](std::int32_t c) { code = c; });
    ASSERT_TRUE(until([&] { return code != -99; }));
    ASSERT_EQ(code, 0);
    loggedIn = true;
    settle();
    im::MTDatabase::databaseQueue()->waitIdle();
    if (!connect) return;
    kit().connectHost("127.0.0.1", front.port(), nullptr);
    ASSERT_TRUE(pump([&] { return front.liveConnections(kit().prefix() + kit().userIdf()) == 1; }));
  }

  // Logs the other identity in at the front and connects its session.
  void startPeer(const std::string& platformAccount) { startPeerAs(newUser(platformAccount)); }
  void startPeerAs(const std::string& userId) {
    const standin::ImLogin login = front.createLogin(userId, "1062_" + userId);
    peer.identification = login.identification;
    peer.userIdf = "1062_" + userId;
    peer.session = TGSession::create();
    peer.session->setUserId(login.identification);
    peer.session->setSessionId(login.sessionId);
    peer.session->setHost("127.0.0.1");
    peer.session->setPort(front.port());
    peer.session->setActionMessageBlock([this](const std::string&, const im::TGActionObject& object) {
      if (auto publish = std::get_if<im::TGReceivedPublish>(&object)) {
        std::lock_guard lock(peer.mutex);
        peer.received.emplace_back(std::string(publish->topic), std::string(publish->payload));
      }
    });
    peer.session->go();
    ASSERT_TRUE(pump([&] { return front.liveConnections(peer.identification) == 1; }));
  }

  // Publishes a message the peer makes (its sender set to the peer) to the kit's user.
  void peerSends(im::QuvMessage& message) {
    message.fromid = peer.userIdf;
    im::PayloadArray array{im::PayloadElement::unsignedInteger(1)};
    auto payload = message.pickerToMutableArray(array);
    ASSERT_TRUE(payload);
    peer.session->performRpc(im::HOZRequest{*payload, im::QuvMessageTopic(message, front.prefix()), 0},
                             [this](std::int32_t, std::int64_t, const std::optional<im::TGRPCError>& error) {
                               std::lock_guard lock(peer.mutex);
                               peer.reports.push_back(error ? "fail" : "ok");
                             });
  }

  // Beats of the sessions' clocks until `condition` holds (real-time limit).
  bool pump(const std::function<bool()>& condition, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      kit::RunLoop::main().advance(0.5);
      TGSession::networkDispatchQueue()->waitIdle();
      QuvImKit::sendFileDispatchQueue()->waitIdle();
      im::MTDatabase::databaseQueue()->waitIdle();
      if (kit::RunLoop::main().runUntil(condition, 0.05)) return true;
    }
    return condition();
  }
  // pump() for a wait on the network after an outage. pump() moves the session's clock
  // half a second for every twentieth of a second it waits, so a reconnect that takes a
  // busy machine a few real seconds would count as a minute against the 60 s bound of a
  // text under way. Here the clock runs fast only while the kit's session waits on a
  // timer of its own (the next connect beat, a backoff); while a connection waits for
  // its CONNACK, or a text for its PUBACK, the wait is the network's and the clock goes
  // no faster than real time.
  bool pumpThroughReconnect(const std::function<bool()>& condition, double seconds = 90) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto session = TGSession::instance();
    while (std::chrono::steady_clock::now() < deadline) {
      bool networkUnderWay = false;
      TGSession::networkDispatchQueue()->sync([&] {
        networkUnderWay = !session->isConnecting() && (session->isWaitingForFirstData() || kit().pendingPublishes() > 0);
      });
      kit::RunLoop::main().advance(networkUnderWay ? 0.05 : 0.5);
      TGSession::networkDispatchQueue()->waitIdle();
      QuvImKit::sendFileDispatchQueue()->waitIdle();
      im::MTDatabase::databaseQueue()->waitIdle();
      if (kit::RunLoop::main().runUntil(condition, 0.05)) return true;
    }
    return condition();
  }
  // The session's network: unreachable holds every publish in its queue.
  void setOffline(bool offline) {
    kit::net::Reachability::setForcedStatus(offline ? kit::net::Reachability::Status::NotReachable
                                                    : kit::net::Reachability::Status::ReachableViaWiFi);
    TGSession::instance()->forceUpdateReachability();
    beats(2);
  }
  // A few beats that let anything that would happen, happen.
  void beats(int count = 6) {
    for (int i = 0; i < count; ++i) pump([] { return false; }, 0.06);
    settle();
  }

  static std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = kit::paths::join(kit::paths::tmp(), name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::vector<std::string> uploadFolder() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(kit::paths::join(kit::paths::documents(), "upload"), ec))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A picture message to the peer whose files are small stand-ins for JPEGs.
  std::shared_ptr<im::QuvMessageFileImage> pictureToPeer() {
    auto picture = std::make_shared<im::QuvMessageFileImage>();
    picture->chatType = im::kQuvChatSingle;
    picture->toid = peer.userIdf;
    picture->mDirect = 1;
    picture->isUnread = false;
    picture->fileName = "photo.jpg";
    picture->localPath = writeFile("photo.jpg", "\xff\xd8picture-bytes-PIXELS");
    picture->thumbnailPath = writeFile("thumb.jpg", "\xff\xd8thumbnail-THUMBPIXELS");
    picture->thumbmnailWidth = 32;
    picture->thumbnailHeight = 24;
    picture->width = 800;
    picture->height = 600;
    picture->fileSize = 21;
    secrets.push_back("PIXELS");
    return picture;
  }
  // Messages in the store's one-to-one conversation with `peerId` (default: the peer).
  std::size_t storedMessages(std::optional<std::string> peerId = std::nullopt) {
    auto store = im::MTDatabase::instance();
    if (!store) return 0;
    return store->getMessageByConversationId("u" + peerId.value_or(peer.userIdf), 100, 0).size();
  }
  // mosquitto_pub straight on the broker, bypassing the front.
  static bool brokerPublish(const std::string& topic, const std::string& payload) {
    const std::string file = writeFile("raw-publish.bin", payload);
    const std::string command = "timeout 30 mosquitto_pub -h 127.0.0.1 -p " +
                                std::to_string(standin::test_support::testBroker().port()) + " -q 1 -t '" + topic +
                                "' -f '" + file + "'";
    return std::system(command.c_str()) == 0;
  }

  std::shared_ptr<MessagesListener> listener;
  MessagesPeer peer;
  bool loggedIn = false;
  std::vector<std::string> secrets;
  std::mutex m_logMutex;
  std::string m_log;
};

// --- Sending ------------------------------------------------------------------------------

TEST_F(ImMessagesTest, ATextReachesThePeerOnItsTopicWithTheWritersBytes) {
  loginKit("13900000201");
  startPeer("13900000202");
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, peer.userIdf, "hello SECRETTEXT");
  secrets.push_back("SECRETTEXT");
  int blocks = 0;
  kit().sendeMessage(text, nullptr, [&blocks](const QuvMessagePtr&) { ++blocks; },
                     [&blocks](const QuvMessagePtr&) { ++blocks; });
  EXPECT_EQ(text->fromid, kit().userIdf());
  ASSERT_TRUE(pump([&] { return peer.receivedCount() == 1 && listener->completed.size() == 1; }));
  beats();
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{1});
  EXPECT_EQ(blocks, 0);
  EXPECT_FALSE(text->isUnread);
  EXPECT_TRUE(listener->onMain);
  EXPECT_EQ(storedMessages(), 1u);
  std::lock_guard lock(peer.mutex);
  EXPECT_EQ(peer.received[0].first, "u/m/" + peer.identification + "/" + kit().prefix() + kit().userIdf());
  im::PayloadArray array{im::PayloadElement::unsignedInteger(1)};
  EXPECT_EQ(peer.received[0].second, text->pickerToMutableArray(array));
}

TEST_F(ImMessagesTest, ATextSentWhileOfflineGoesOutOnceTheNetworkIsBack) {
  loginKit("13900000203");
  startPeer("13900000204");
  setOffline(true);
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, peer.userIdf, "later");
  kit().sendeMessage(text);
  beats();
  EXPECT_EQ(text->mStatus, 0);
  EXPECT_EQ(kit().pendingPublishes(), 1u);
  EXPECT_TRUE(listener->completed.empty());
  setOffline(false);
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 1; }, 60));
  beats();
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{1});
}

TEST_F(ImMessagesTest, ATextSentWhileTheBrokerIsDownGoesOutOnceItIsBack) {
  loginKit("13900000220");
  startPeer("13900000221");
  standin::Broker& broker = standin::test_support::testBroker();
  broker.stop();
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, peer.userIdf, "while down");
  int blocks = 0;
  kit().sendeMessage(text, nullptr, [&blocks](const QuvMessagePtr&) { ++blocks; },
                     [&blocks](const QuvMessagePtr&) { ++blocks; });
  beats(12);
  EXPECT_EQ(text->mStatus, 0);
  EXPECT_EQ(kit().pendingPublishes(), 1u);
  EXPECT_TRUE(listener->completed.empty());
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(pumpThroughReconnect([&] { return listener->completed.size() == 1; }));
  // The peer's broker session is persistent and outlives the broker's restart: the
  // text reaches it once, whichever of the two connects again first.
  ASSERT_TRUE(pump([&] { return peer.receivedCount() >= 1; }, 90));
  beats();
  EXPECT_EQ(peer.receivedCount(), 1u);
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{1});
  EXPECT_EQ(text->mStatus, 1);
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(kit().pendingPublishes(), 0u);
  EXPECT_EQ(storedMessages(), 1u);
}

// The stand-in's front goes down mid-chat and comes back refusing the kit's first
// connection ("server unavailable"), as a stand-in that restarts does until its broker
// is up: texts written meanwhile, and one written after that refusal, reach the peer
// once each, in the order written.
TEST_F(ImMessagesTest, TextsWrittenWhileTheFrontIsDownReachThePeerInTheOrderWritten) {
  loginKit("13900000240");
  startPeer("13900000241");
  std::vector<std::shared_ptr<im::QuvMessageText>> texts;
  auto write = [&](int n) {
    texts.push_back(std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, peer.userIdf, "text " + std::to_string(n)));
    kit().sendeMessage(texts.back());
  };
  for (int n = 1; n <= 10; ++n) write(n);
  ASSERT_TRUE(pump([&] { return peer.receivedCount() == 10 && listener->completed.size() == 10; }));

  const std::uint16_t port = front.port();
  front.stop();
  auto session = TGSession::instance();
  auto connecting = [&] {
    bool is = false;
    TGSession::networkDispatchQueue()->sync([&] { is = session->isConnecting(); });
    return is;
  };
  ASSERT_TRUE(pump(connecting));
  write(11);
  write(12);
  beats();
  EXPECT_EQ(texts[10]->mStatus, 0);  // kept as sending
  EXPECT_EQ(texts[11]->mStatus, 0);
  const std::string me = kit().prefix() + kit().userIdf();
  front.forceConnack(me, 3);
  ASSERT_TRUE(front.start(port, standin::test_support::testBroker().port()));
  // The refusal seen and its connection gone: a text written now waits for the next one.
  ASSERT_TRUE(pump([&] {
    im::quvlog_testing::flush();
    std::lock_guard lock(m_logMutex);
    return m_log.find("didConnect 3") != std::string::npos;
  }));
  ASSERT_TRUE(pump(connecting));
  write(13);

  ASSERT_TRUE(pump([&] { return listener->completed.size() == 13 && peer.receivedCount() >= 13; }, 90));
  beats();
  std::vector<std::string> expected;
  for (const auto& text : texts) {
    im::PayloadArray array{im::PayloadElement::unsignedInteger(1)};
    expected.push_back(text->pickerToMutableArray(array).value_or(""));
  }
  // The bare peer records every delivery. Texts whose acknowledgements were still on
  // their way to the broker when the front stopped come to it again after its own
  // reconnect, as QoS 1 allows; the kit drops such repeats, so the order is that of
  // the first deliveries.
  std::vector<std::string> received;
  {
    std::lock_guard lock(peer.mutex);
    for (const auto& [topic, payload] : peer.received) {
      if (std::find(received.begin(), received.end(), payload) == received.end()) received.push_back(payload);
    }
  }
  EXPECT_EQ(received, expected);
  for (const auto& text : texts) EXPECT_EQ(text->mStatus, 1);
  EXPECT_EQ(kit().pendingPublishes(), 0u);
}

// The publish is refused by the MQTT library itself (a wildcard in its topic), on an
// idle network queue: it fails while the send is still under way, and the kit must
// still count it done.
TEST_F(ImMessagesTest, ATextWhosePublishIsRefusedAtOnceFailsOnceAndLeavesNothingPending) {
  loginKit("13900000235");
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "1062_#", "refused");
  kit().sendeMessage(text);
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 1; }));
  beats();
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{2});
  EXPECT_EQ(text->mStatus, 2);
  EXPECT_EQ(kit().pendingPublishes(), 0u);
}

TEST_F(ImMessagesTest, APictureWhoseUploadFailsIsNeitherStoredNorPublished) {
  loginKit("13900000205");
  startPeer("13900000206");
  service.failUploads(10);
  auto picture = pictureToPeer();
  std::vector<std::string> order;
  kit().sendeMessage(picture, nullptr, [&order](const QuvMessagePtr&) { order.push_back("success"); },
                     [&order, this](const QuvMessagePtr& m) {
                       order.push_back("failure " + std::to_string(m->mStatus) + " " +
                                       std::to_string(listener->completed.size()));
                     });
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 1; }, 60));
  beats();
  EXPECT_EQ(order, std::vector<std::string>{"failure 2 0"});
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{2});
  EXPECT_EQ(storedMessages(), 0u);
  EXPECT_EQ(peer.receivedCount(), 0u);
  EXPECT_EQ(kit().waitingForUpload(), 0u);
}

TEST_F(ImMessagesTest, APictureUploadedWellIsPublishedWithTheStandinsUrl) {
  loginKit("13900000207");
  startPeer("13900000208");
  auto picture = pictureToPeer();
  std::vector<std::string> order;
  std::vector<float> progress;
  kit().sendeMessage(
      picture, [&progress](const QuvMessagePtr&, float value) { progress.push_back(value); },
      [&order, this](const QuvMessagePtr&) { order.push_back("success " + std::to_string(listener->completed.size())); },
      [&order](const QuvMessagePtr&) { order.push_back("failure"); });
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 1 && peer.receivedCount() == 1; }, 60));
  beats();
  EXPECT_EQ(order, std::vector<std::string>{"success 0"});
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{1});
  ASSERT_TRUE(picture->remoteUrl);
  EXPECT_EQ(picture->remoteUrl->rfind("http://" + service.address() + "/", 0), 0u) << *picture->remoteUrl;
  const auto uploads = receivedAt("/ClientAPI/uploadfile");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].field("filename"), "photo.jpg");
  EXPECT_EQ(uploads[0].field("randomfile"), "1");
  EXPECT_EQ(uploads[0].field("fromid"), std::to_string(kit().userid()));
  std::lock_guard lock(peer.mutex);
  auto read = im::QuvMessageFromPayload(peer.received[0].second);
  ASSERT_TRUE(read);
  EXPECT_EQ(dynamic_cast<im::QuvMessageFileImage&>(*read).remoteUrl, picture->remoteUrl);
}

TEST_F(ImMessagesTest, CancellingAQueuedTextFailsItOnceAndAPublishedOneNotAtAll) {
  loginKit("13900000209");
  setOffline(true);
  auto queued = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "1062_1", "queued");
  kit().sendeMessage(queued);
  beats(2);
  kit().cancelMessage(queued);
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 1; }));
  kit().cancelMessage(queued);
  beats();
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{2});
  EXPECT_EQ(storedMessages("1062_1"), 1u);

  // Kind 5 is ignored.
  auto odd = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "1062_1", "odd");
  odd->mType = 5;
  kit().sendeMessage(odd);
  beats();
  EXPECT_EQ(kit().pendingPublishes(), 0u);
  EXPECT_EQ(listener->completed.size(), 1u);

  setOffline(false);
  ASSERT_TRUE(pump([&] { return front.liveConnections(kit().prefix() + kit().userIdf()) == 1; }));
  startPeer("13900000210");
  auto sent = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, peer.userIdf, "sent");
  kit().sendeMessage(sent);
  ASSERT_TRUE(pump([&] { return listener->completed.size() == 2; }));
  kit().cancelMessage(sent);
  beats();
  EXPECT_EQ(listener->states, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(peer.receivedCount(), 1u);
}

TEST_F(ImMessagesTest, CancellingAPictureDuringItsUploadCallsNothing) {
  loginKit("13900000211");
  startPeer("13900000212");
  service.holdRequests(true);
  auto picture = pictureToPeer();
  int blocks = 0;
  kit().sendeMessage(picture, nullptr, [&blocks](const QuvMessagePtr&) { ++blocks; },
                     [&blocks](const QuvMessagePtr&) { ++blocks; });
  ASSERT_TRUE(service.waitForHeld(1));
  ASSERT_TRUE(pump([&] { return kit().pendingUploads() == 1; }));
  kit().cancelMessage(picture);
  QuvImKit::sendFileDispatchQueue()->waitIdle();
  service.holdRequests(false);
  service.releaseHeld();
  beats();
  EXPECT_EQ(blocks, 0);
  EXPECT_TRUE(listener->completed.empty());
  EXPECT_EQ(picture->mStatus, 0);
  EXPECT_EQ(peer.receivedCount(), 0u);
}

TEST_F(ImMessagesTest, LogoutFailsEveryPendingMessageOnce) {
  loginKit("13900000213", /*connect=*/false);
  setOffline(true);
  auto queued = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "1062_1", "queued");
  kit().sendeMessage(queued);
  service.holdRequests(true);
  auto uploading = std::make_shared<im::QuvMessageFileImage>();
  uploading->chatType = im::kQuvChatSingle;
  uploading->toid = "1062_1";
  uploading->fileName = "a.jpg";
  uploading->localPath = writeFile("a.jpg", "\xff\xd8 a");
  kit().sendeMessage(uploading);
  ASSERT_TRUE(service.waitForHeld(1));
  ASSERT_TRUE(pump([&] { return kit().pendingUploads() == 1; }));
  // A picture whose upload was cancelled still waits; logout fails it too.
  kit().cancelMessage(uploading);
  auto second = std::make_shared<im::QuvMessageFileImage>(*uploading);
  second->msgID = im::QuvMessage::createMsgID();
  kit().sendeMessage(second);
  ASSERT_TRUE(service.waitForHeld(2));
  EXPECT_EQ(kit().waitingForUpload(), 2u);
  std::atomic<bool> done{false};
  kit().logout([&done](std::int32_t) { done = true; });
  service.holdRequests(false);
  service.releaseHeld();
  ASSERT_TRUE(until([&] { return done.load(); }));
  loggedIn = false;
  beats();
  ASSERT_EQ(listener->completed.size(), 3u);
  EXPECT_EQ(listener->states, (std::vector<std::int32_t>{2, 2, 2}));
  std::set<const im::QuvMessage*> distinct;
  for (const auto& m : listener->completed) distinct.insert(m.get());
  EXPECT_EQ(distinct, (std::set<const im::QuvMessage*>{queued.get(), uploading.get(), second.get()}));
  EXPECT_EQ(kit().waitingForUpload(), 0u);
  EXPECT_EQ(kit().pendingPublishes(), 0u);
}

// --- Receiving ----------------------------------------------------------------------------

TEST_F(ImMessagesTest, TextsVoicesPicturesAndCommandsFromThePeerAreStoredAndAnnounced) {
  loginKit("13900000214");
  startPeer("13900000215");
  const std::string me = kit().userIdf();
  const auto filesBefore = uploadFolder();

  im::QuvMessageText text(im::kQuvChatSingle, me, "hi there");
  peerSends(text);
  im::QuvMessageVoice voice;
  voice.chatType = im::kQuvChatSingle;
  voice.toid = me;
  voice.duration = 7;
  const std::string voiceBytes = "OggS" + std::string(70'000, 'V') + "VOICEBYTES";
  secrets.push_back("VOICEBYTES");
  voice.path = writeFile("peer.opus", voiceBytes);
  peerSends(voice);
  im::QuvMessageCMD command(im::kQuvChatSingle, me, "recall:7");
  peerSends(command);
  im::QuvMessageFileImage picture;
  picture.chatType = im::kQuvChatSingle;
  picture.toid = me;
  picture.thumbnailPath = writeFile("peer-thumb.jpg", "\xff\xd8 tiny THUMBBYTES");
  secrets.push_back("THUMBBYTES");
  picture.remoteUrl = "http://" + service.address() + "/files/x.jpg";
  picture.fileSize = 99;
  peerSends(picture);
  ASSERT_TRUE(pump([&] { return listener->received.size() == 4; }, 60));
  beats();
  EXPECT_TRUE(listener->onMain);
  EXPECT_EQ(storedMessages(), 4u);
  EXPECT_EQ(kit().refusedMessages(), 0u);

  auto& gotText = dynamic_cast<im::QuvMessageText&>(*listener->received[0]);
  EXPECT_EQ(gotText.messageText, "hi there");
  EXPECT_EQ(gotText.fromid, peer.userIdf);
  EXPECT_EQ(gotText.mDirect, 0);
  EXPECT_EQ(gotText.mStatus, 1);
  EXPECT_TRUE(gotText.isUnread);
  auto& gotVoice = dynamic_cast<im::QuvMessageVoice&>(*listener->received[1]);
  EXPECT_EQ(gotVoice.duration, 7);
  ASSERT_TRUE(gotVoice.path);
  EXPECT_EQ(messagesReadFile(*gotVoice.path), voiceBytes);
  auto& gotCommand = dynamic_cast<im::QuvMessageCMD&>(*listener->received[2]);
  EXPECT_EQ(gotCommand.action, "recall:7");
  auto& gotPicture = dynamic_cast<im::QuvMessageFileImage&>(*listener->received[3]);
  EXPECT_EQ(gotPicture.remoteUrl, picture.remoteUrl);
  ASSERT_TRUE(gotPicture.thumbnailPath);
  EXPECT_EQ(gotPicture.thumbnailPath->substr(gotPicture.thumbnailPath->size() - 4), ".jpg");
  // One voice file and one thumbnail, nothing else (the picture itself is not fetched).
  EXPECT_EQ(uploadFolder().size(), filesBefore.size() + 2);
}

TEST_F(ImMessagesTest, GroupMessagesTravelOnTheGroupsTopicBothWays) {
  const std::string me = newUser("13900000218");
  const std::string other = newUser("13900000219");
  const std::string classroom = standin::directory::createClassroom(store, me, "Class 1", "", "");
  store.execute("UPDATE standin_classrooms SET taskid = 'G88' WHERE id = ?", {classroom});
  store.execute("INSERT INTO standin_class_members (classroomId, userId, state) VALUES (?, ?, 'joined')",
                {classroom, other});
  loginKitAs(me);
  startPeerAs(other);
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatGroup, "G88", "to the class");
  kit().sendeMessage(text);
  ASSERT_TRUE(pump([&] { return peer.receivedCount() == 1 && listener->completed.size() == 1; }));
  {
    std::lock_guard lock(peer.mutex);
    EXPECT_EQ(peer.received[0].first, "g/m/G88/" + kit().prefix() + kit().userIdf());
  }
  im::QuvMessageText back(im::kQuvChatGroup, "G88", "from the class");
  peerSends(back);
  ASSERT_TRUE(pump([&] { return listener->received.size() == 1; }));
  beats();
  EXPECT_EQ(listener->received.size(), 1u);  // the front does not echo the kit's own
  EXPECT_EQ(listener->received[0]->chatType, im::kQuvChatGroup);
  EXPECT_EQ(listener->received[0]->toid, "G88");
  EXPECT_EQ(dynamic_cast<im::QuvMessageText&>(*listener->received[0]).messageText, "from the class");
  EXPECT_EQ(listener->states, std::vector<std::int32_t>{1});
}

TEST_F(ImMessagesTest, AGroupNoticeGoesToTheGroupsConversationAndLeavesTheOpenChatCurrent) {
  const std::string me = newUser("13900000461");
  const std::string other = newUser("13900000462");
  const std::string group = standin::createTempGroup(store, me, "三班", "", {other});
  ASSERT_FALSE(group.empty());
  loginKitAs(me);
  startPeerAs(other);
  // The chat bridge of this user, with a one-to-one chat open.
  kit::UserDefaults::standard().setString("KEY_REMOTEID", me);
  IMServerManager& bridge = IMServerManager::sharedInstance();
  bridge.reset();
  bridge.didConnect(0);  // the kit is signed in above; the bridge takes it as connected
  bridge.createCoversation("1062_" + other, 0);
  const auto open = bridge.conversation();
  {
    kit::testing::LogLines taken("成功发送给其他成员");
    ASSERT_TRUE(groups::sendMessageToNotifyOtherMemberWith("三班", group));
    EXPECT_EQ(taken.lines().size(), 1u);  // the bridge took the notice
  }
  ASSERT_TRUE(pump([&] { return peer.receivedCount() == 1; }));
  {
    std::lock_guard lock(peer.mutex);
    EXPECT_EQ(peer.received[0].first, "g/m/1062" + group + "/" + kit().prefix() + kit().userIdf());
    EXPECT_NE(peer.received[0].second.find("我创建了新的群组:三班"), std::string::npos);
  }
  EXPECT_EQ(bridge.conversation(), open);
  bridge.reset();
  kit::UserDefaults::standard().removeObjectForKey("KEY_REMOTEID");
}

TEST_F(ImMessagesTest, PublishesWhoseTopicDisagreesOrThatAreTooLargeAreDropped) {
  loginKit("13900000216");
  startPeer("13900000217");
  const std::string me = kit().userIdf();
  const std::string myTopic = "u/m/" + kit().prefix() + me + "/" + peer.identification;
  const auto filesBefore = uploadFolder();
  auto payloadFrom = [](const std::string& from, const std::string& to, std::int32_t kind) {
    im::QuvMessageVoice voice;
    voice.chatType = im::kQuvChatSingle;
    voice.fromid = from;
    voice.toid = to;
    voice.duration = 1;
    voice.path = writeFile("spoof.opus", "OggS spoofed");
    im::PayloadArray array{im::PayloadElement::unsignedInteger(1)};
    auto bytes = voice.pickerToMutableArray(array).value_or("");
    if (kind != 1) bytes[1] = static_cast<char>(kind);
    return bytes;
  };
  // Another sender than the topic's, another receiver, and (below) one too large.
  ASSERT_TRUE(brokerPublish(myTopic, payloadFrom("1062_999", me, 1)));
  ASSERT_TRUE(brokerPublish(myTopic, payloadFrom(peer.userIdf, "1062_998", 1)));
  ASSERT_TRUE(pump([&] { return kit().refusedMessages() == 2; }));
  kit::Config::shared().set("im.maxPayloadBytes", 16);
  ASSERT_TRUE(brokerPublish(myTopic, payloadFrom(peer.userIdf, me, 1)));
  ASSERT_TRUE(pump([&] { return kit().refusedMessages() == 3; }));
  kit::Config::shared().set("im.maxPayloadBytes", im::kQuvDefaultMaxPayloadBytes);
  // A kind the library does not know: no row, no file, not counted as refused.
  ASSERT_TRUE(brokerPublish(myTopic, payloadFrom(peer.userIdf, me, 7)));
  // A good one behind them proves they have all been handled.
  ASSERT_TRUE(brokerPublish(myTopic, payloadFrom(peer.userIdf, me, 1)));
  ASSERT_TRUE(pump([&] { return listener->received.size() == 1; }));
  beats();
  EXPECT_EQ(kit().refusedMessages(), 3u);
  EXPECT_EQ(storedMessages(), 1u);
  EXPECT_EQ(uploadFolder().size(), filesBefore.size() + 1);
}

}  // namespace
}  // namespace hl
