#pragma once
// The one object through which the app reaches the instant-messaging library: the
// logged-in user's state, the HTTP interface (login, logout, server clock, upload),
// the tables of messages on their way out, the connect delegate and the message
// listeners, and the dispatch of the MQTT session's events.
//
// One per process (QuvImKitInstance()). The app calls it on the main thread; HTTP
// replies are handled on the kit's serial send-file queue; session events arrive on
// the session's network queue or the client's loop thread. Delegate and listener
// calls are always posted to the main run loop. The user state is guarded by one
// mutex; the three tables are touched on the send-file queue only.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "im/QuvMessage.h"
#include "im/net/MQHttpRquestManager.h"
#include "im/net/TGSession.h"
#include "im/store/MTDatabase.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"

namespace hl::im {

namespace quvimkit_testing {
void reset();
void setLoggedInUser(const std::string& prefix, const std::string& userIdf);
}

// The largest payload a received publish may have, unless "im.maxPayloadBytes" says.
inline constexpr std::int64_t kQuvDefaultMaxPayloadBytes = 4 * 1024 * 1024;
// The longest received text kept, in UTF-16 units: ten times what the chat's composer
// lets a user write (300), so that texts of other clients pass whole while a text made
// to be huge (anything up to the payload limit) costs no more than this to keep and
// show. A longer text is kept up to this length.
inline constexpr std::size_t kQuvMaxReceivedTextUnits = 3000;
// How many of the latest deliveries a repeat is recognised against (the store keeps
// their two keys each), and how many own sends wait for their echo.
inline constexpr std::size_t kQuvRecentDeliveries = kMTDatabaseDeliveryKeys / 2;

// The connect delegate (the chat bridge). Both operations are optional.
class WexImKitConnectDelegate {
 public:
  virtual ~WexImKitConnectDelegate() = default;
  // 0 connected; 1–4 the broker's refusal code.
  virtual void didConnect(std::int32_t code) { (void)code; }
  // 0 the client asked to disconnect; other values: the connection was lost.
  virtual void didDisConnect(std::int32_t code) { (void)code; }
};

// A message listener. Both operations are optional.
class WexImKitDelegate {
 public:
  virtual ~WexImKitDelegate() = default;
  virtual void recevieMessage(const QuvMessagePtr& message) { (void)message; }
  virtual void completionSendMessage(const QuvMessagePtr& message) { (void)message; }
};

class QuvImKit {
 public:
  using ResultBlock = std::function<void(std::int32_t result)>;
  // The remote URL of an upload, or none when it failed.
  using UploadFinish = std::function<void(const std::optional<std::string>& remoteUrl)>;

  // --- Set-up and connection ------------------------------------------------------------
  // Stores the address ("host:port") and asks the server's clock.
  void setHttpServerAddress(const std::string& address);
  // Hands host and port to the session and keeps the delegate (not retained). It
  // connects nothing: the session connects once a login has started it.
  void connectHost(const std::string& host, std::int32_t Port, const std::shared_ptr<WexImKitConnectDelegate>& ConnectDelegate);
  // A listener is held weakly and called once per announcement however often added.
  void addMessageListener(const std::shared_ptr<WexImKitDelegate>& listener);
  void removeMessageListener(const std::shared_ptr<WexImKitDelegate>& listener);
  // Every session event enters here (see the class comment for the threads).
  void actionMessage(const std::string& action, const TGActionObject& Object);

  // --- The send-file queue --------------------------------------------------------------
  static std::shared_ptr<kit::dispatch::SerialQueue> sendFileDispatchQueue();
  static bool isCurrentQueueSendFileQueue();
  // At once when already on the queue, else queued.
  static void dispatchOnSendFileQueue(std::function<void()> block);

  // --- HTTP interface -------------------------------------------------------------------
  // The result reaches `complition` on the main run loop, always later: -1 nothing
  // sent or no usable reply, 0 logged in, else the server's refusal code. A login
  // asked for while a logout waits for its answer goes out after that answer; an
  // answer that a later logout or login overtook counts as -1 and starts nothing.
  void login(const std::string& account, const std::string& password, const std::optional<std::string>& tokenID,
             bool badge, ResultBlock complition);
  // Ends the user's IM login; the completion always gets 0. A login still waiting
  // for an earlier logout is dropped (its completion gets -1).
  void logout(ResultBlock complition);
  // The process is ending: the connection closes, and what the library was writing to
  // its store (received messages, sends' outcomes) is written before this returns.
  // Nothing is announced any more.
  void stopForExit();
  void requestTimeDifference();
  std::int32_t getStandardTime() const;
  std::string loginUrl() const;
  std::string logoutUrl() const;
  std::string uploadUrl() const;
  std::string getTimeUrl() const;
  // Sends the last login again with the kept account and digest, without a
  // completion (the broker's refusal code 5). Nothing before a login was tried.
  void repeatLogin();

  // Uploads one file of a picture or file message; its token is kept in requestDict
  // under the message id until the reply. `finish` gets the file's URL (the rule of
  // QuvReadUploadUrl) or none, on the send-file queue.
  MQHttpRequsetPtr requestUpload(std::uint64_t msgID, const std::optional<std::string>& fileName, std::string data,
                                 MQHttpRequset::ProgressBlock progress, UploadFinish finish);

  // --- State ----------------------------------------------------------------------------
  std::int32_t userid() const;
  std::string prefix() const;
  std::string userIdf() const;
  std::string httpServerAddress() const;
  std::optional<std::string> account() const;
  bool badge() const;
  std::int32_t startTime() const;
  const std::shared_ptr<TGSession>& session() const { return m_session; }
  std::size_t pendingUploads() const;  // requestDict's size (read on any thread)

  // Posts `recevieMessage:` or `completionSendMessage:` to every live listener.
  void announceReceivedMessage(const QuvMessagePtr& message);
  void announceSentMessage(const QuvMessagePtr& message);

  // --- Sending --------------------------------------------------------------------------
  using MessageProgressBlock = std::function<void(const QuvMessagePtr& message, float progress)>;
  using MessageBlock = std::function<void(const QuvMessagePtr& message)>;
  // Starts a send (any thread; in practice the main thread). Texts, voices and
  // commands are queued for publishing at once; pictures and files are uploaded
  // first. The blocks serve pictures and files only; every result reaches the
  // listeners' completionSendMessage: once. Other kinds are ignored.
  void sendeMessage(const QuvMessagePtr& message);
  void sendeMessage(const QuvMessagePtr& message, MessageProgressBlock progress);
  void sendeMessage(const QuvMessagePtr& message, MessageProgressBlock progress, MessageBlock success,
                    MessageBlock failure);
  // Packs the message and queues its publish (on the send-file queue).
  void sendRealMessage(const QuvMessagePtr& message);
  // The upload step of a message waiting in delayedSendMessage (on the send-file queue).
  void uploadFile(std::uint64_t msgID, MessageProgressBlock progress, MessageBlock success, MessageBlock failure);
  // Cancels a send that has not gone out: a running upload stops without a word, a
  // queued publish fails (state 2), a published one is left alone.
  void cancelMessage(const QuvMessagePtr& message);
  // Messages on their way out (read on any thread): queued or unacknowledged
  // publishes, and pictures and files waiting for or in their upload.
  std::size_t pendingPublishes() const { return m_pendingPublishes.load(); }
  std::size_t waitingForUpload() const { return m_waitingForUpload.load(); }

  // --- Receiving (the MQTT client's loop thread) ------------------------------------------
  // Checks a delivered publish (size, payload, sender against topic), drops a repeat,
  // writes its media, stores it and then announces it to the listeners.
  //
  // No id travels in a payload, and two texts sent alike in one second have the same
  // bytes, so a repeat is told by what MQTT gives. A QoS 1 delivery has two keys:
  // - its packet identifier and bytes: the broker hands a delivery whose
  //   acknowledgement was lost over again with the identifier it had;
  // - its bytes and which copy of those bytes it is on its connection (`connection`
  //   counts the client's accepted connections): a text the service hands over again
  //   under a new identifier from its journal (after its broker died, or at its own
  //   start; it marks such a delivery, `handedAgain`) is the first copy of its bytes
  //   on the new connection, as the text taken before was on its own, while texts
  //   written alike in one second are the first, second, … copy.
  // A delivery whose identifier key was taken in already is a repeat; one handed over
  // again is also a repeat when its copy key was. A text written alike with an earlier
  // one and not handed over again is never taken for it, whatever the connection.
  // The identifier keys are kept with the message in the user's store, so that a
  // repeat after a restart of the app is known too. A delivery without an identifier
  // (QoS 0) is never a repeat. The echo of one's own send (the same bytes as a send of
  // this user that is still waiting for it) is dropped once per send.
  void receiveMessage(std::string_view topic, std::string_view payload, std::uint32_t messageId = 0,
                      std::uint64_t connection = 0, bool handedAgain = false);
  // Publishes dropped for their size or for a topic that does not agree with their
  // sender or receiver.
  std::uint64_t refusedMessages() const { return m_refusedMessages.load(); }

  // --- Voice and media (QuvImKitMedia.cpp) ---------------------------------------------
  // Each voice operation obtains the voice engine (HOZVoiceMsgEngine::Instance()) and
  // passes its call on unchanged; stopAll() never creates the engine. Main thread.
  bool startRecording(std::function<void(std::int32_t level)> block);
  std::optional<std::string> stopRecording(bool cancel, std::int32_t* Duration);
  bool startPlay(const std::string& file, std::uint64_t MessageID, std::function<void(float)> progressBlock,
                 std::function<void(bool)> StatusBlock);
  void stopPlay();
  void stopAll();
  void setLoudSpeaker(bool loud);
  void setAutoBlackScreen(bool autoBlackScreen, bool AutoChangeSpeaker);
  void setForceDisableAutoLock(bool value);
  void setAutoLoudSpeakerMode(bool value);
  // The picture of one file of the upload folder; null for anything but a plain file
  // name there (a separator or ".." gives null), a missing file or one that is no image.
  kit::ImagePtr imagedWithFileName(const std::string& fileName);
  // Downloads a picture or file message's file into a new name of the upload folder,
  // then stores the message (and its conversation's last message) with that local
  // path. The blocks are called on the main run loop.
  void downloadMessageFile(const QuvMessagePtr& message, std::function<void(const QuvMessagePtr&, float)> progress,
                           MessageBlock success, MessageBlock failure);
  void cancelDownload(const QuvMessagePtr& message);

  explicit QuvImKit(std::shared_ptr<TGSession> session);  // init (QuvImKitInstance() makes the one)

 private:
  friend void quvimkit_testing::reset();
  friend void quvimkit_testing::setLoggedInUser(const std::string& prefix, const std::string& userIdf);
  void handleLoginReply(const std::optional<kit::Json>& reply, const ResultBlock& complition,
                        std::uint64_t generation);
  void openStoreOfUser(std::int32_t userid);
  void sendLogin(kit::Json fields, ResultBlock complition, std::uint64_t generation);
  std::vector<std::shared_ptr<WexImKitDelegate>> liveListeners();
  void switchVoiceEngineToAutoLoudSpeaker();  // QuvImKitMedia.cpp
  void completeSend(std::int32_t token, const QuvMessagePtr& message, bool failed);
  void failWaitingUploads();
  void storeAndAnnounce(const QuvMessagePtr& message, bool received, std::vector<std::string> deliveryKeys = {});
  // The keys of a QoS 1 delivery (see receiveMessage()); counts the copy.
  std::vector<std::string> deliveryKeys(std::string_view payload, std::uint32_t messageId, std::uint64_t connection);
  // Remembers a delivery's keys (its identifier key first, then its copy key); false
  // when its identifier key, or for a delivery handed over again either key, was among
  // the latest taken in already.
  bool noteDelivery(const std::vector<std::string>& keys, bool handedAgain);
  // Takes up the keys kept in the open store, once per store (m_deliveriesMutex held).
  void loadDeliveriesLocked();
  // Remembers an own send until its echo, if any, comes.
  void noteOwnSend(std::string_view payload);
  // Whether `payload` is the echo of an own send that waits for it (then it waits no more).
  bool takeOwnEcho(std::string_view payload);

  // --- User state (m_mutex) -------------------------------------------------------------
  mutable std::mutex m_mutex;
  bool m_badge = false;
  std::string m_httpServerAddress;
  std::int32_t m_userid = 0;
  std::int32_t m_startTime = 0;
  std::optional<std::string> m_account;
  std::optional<std::string> m_password;  // the digest sent as "userpwd"; memory only
  std::optional<std::string> m_token;
  std::string m_prefix;
  std::string m_userIdf;
  // Set by a silent re-login after the broker's code 5 until the next CONNACK 0: a
  // second 5 then reaches the delegate instead of starting another re-login.
  bool m_reloggedInSilently = false;
  // Counts logins and logouts: a login's answer takes effect only while its count is
  // the latest. A login asked for while a logout waits for its answer is held until
  // then, so that the service never sees the logout after the newer login.
  std::uint64_t m_loginGeneration = 0;
  int m_logoutsInFlight = 0;
  struct DeferredLogin {
    kit::Json fields;
    ResultBlock complition;
    std::uint64_t generation = 0;
  };
  std::optional<DeferredLogin> m_deferredLogin;
  std::vector<std::weak_ptr<WexImKitDelegate>> m_listeners;
  std::weak_ptr<WexImKitConnectDelegate> m_connectListener;
  std::atomic<std::uint64_t> m_refusedMessages{0};

  // --- Recent deliveries (m_deliveriesMutex; loop thread and send-file queue) ---------------
  std::mutex m_deliveriesMutex;
  std::unordered_set<std::string> m_recentDeliveries;
  std::deque<std::string> m_deliveryOrder;  // oldest first
  std::weak_ptr<MTDatabase> m_deliveriesStore;  // whose kept keys are taken up
  std::deque<std::string> m_ownSends;           // digests of own sends, oldest first
  // The copies of each payload delivered on the current connection (by digest), and
  // the digests in the order they first came (the oldest are forgotten).
  std::uint64_t m_copiesConnection = 0;
  std::unordered_map<std::string, std::uint32_t> m_copies;
  std::deque<std::string> m_copiesOrder;

  // --- Tables (send-file queue) ---------------------------------------------------------
  std::map<std::int32_t, QuvMessagePtr> m_sendMessage;
  std::map<std::uint64_t, MQHttpRequsetPtr> m_requestDict;
  std::map<std::uint64_t, QuvMessagePtr> m_delayedSendMessage;
  std::atomic<std::size_t> m_pendingUploads{0};
  std::atomic<std::size_t> m_pendingPublishes{0};
  std::atomic<std::size_t> m_waitingForUpload{0};

  std::shared_ptr<TGSession> m_session;
};

// The process's kit, made on first use (thread-safe).
QuvImKit& QuvImKitInstance();

namespace quvimkit_testing {
// The device clock the clock request reads (Unix seconds); null: the system clock.
void setDeviceTime(std::function<std::int64_t()> now);
// The identification of a logged-in user, without a login (benchmarks of the receive road).
void setLoggedInUser(const std::string& prefix, const std::string& userIdf);
// Back to the state of a new kit: logged out, no address, no delegate, no listeners,
// no kept login, empty tables.
void reset();
}  // namespace quvimkit_testing

}  // namespace hl::im
