#pragma once
// The chat's one bridge to the instant-messaging library: it logs the signed-in
// user in to the IM service (account "1062_" and the platform user id) and hands
// the library the broker, turns the library's messages into chat records and back,
// keeps the app's message table, raises the unread notifications and forces a
// logout when the account signs in elsewhere. It is the kit's connect delegate and
// one of its message listeners.
//
// One per process (sharedInstance), made on first use: it gives the kit the IM HTTP
// server of the settings ("servers.imHttp"); from the first login on it watches the
// network (what it hears matters only once a login was tried). Main thread; the
// received messages are written to the store by a serial queue of the bridge's own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "chat/ADTChatMessage.h"
#include "chat/ADTIMGroup.h"
#include "im/QuvMessage.h"
#include "im/net/QuvImKit.h"
#include "im/store/QuvConversation.h"
#include "kit/foundation/Dispatch.h"

namespace kit::net {
class ReachabilityMonitor;
}

namespace hl {

// The one screen that hears chat events. Every operation is optional.
class IMServerManagerDelegate {
 public:
  virtual ~IMServerManagerDelegate() = default;
  // A message arrived (a copy of it); may be called on any thread.
  virtual void onReceivedNewMessageCallback(const ADTChatMessage& message) { (void)message; }
  // Messages that arrived together, in the order they came: one call for each batch the
  // bridge stored (main thread). By default each goes to onReceivedNewMessageCallback in
  // turn; a screen that rebuilds itself from the store, or adds rows to a table, does
  // that once for the batch here.
  virtual void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) {
    for (const ADTChatMessage& message : messages) onReceivedNewMessageCallback(message);
  }
  // The outcome of a send: the library message id ("%lld"), the app state (1 sent,
  // -1 failed) and the progress.
  virtual void msgSendStatus(const std::string& msgId, std::int32_t status, float progress) {
    (void)msgId, (void)status, (void)progress;
  }
  // A sent picture's remote address (after msgSendStatus with 1).
  virtual void msgPictureSent(const std::string& msgId, const std::string& remoteUrl) { (void)msgId, (void)remoteUrl; }
  // Older messages of the current conversation, oldest first.
  virtual void OnGetHistoryMessages(const std::vector<ADTChatMessage>& messages) { (void)messages; }
  // The recording level, 0 to 9.
  virtual void levelMeterChanged(float level) { (void)level; }
};

class IMServerManager {
 public:
  static IMServerManager& sharedInstance();
  IMServerManager(const IMServerManager&) = delete;
  IMServerManager& operator=(const IMServerManager&) = delete;

  // Logs the current user (KEY_REMOTEID) in: account "1062_" + the id, the
  // password DES3Util::encrypt of the account, the IM device token, no badge.
  // Without a signed-in user it only notes that a login was tried. The answer
  // (later, main thread) sets isLogined (accepted: 0) and, whatever it was, hands
  // the kit the broker of the settings ("servers.imBroker") with the bridge as its
  // connect delegate. An answer that arrives after a logout is ignored.
  void loginIM();
  // Logs the user out of the service; from now on sendMessage answers NO until the
  // next accepted login.
  void logoutFromIMServer();

  // The one screen delegate (weak); an empty pointer clears it.
  void setIMDelegate(std::weak_ptr<IMServerManagerDelegate> delegate) {
    m_delegate = std::move(delegate);
    m_isFinishedDownFile = true;
  }
  // The delegate role is given up only by the screen that holds it.
  void releaseIMDelegate(const IMServerManagerDelegate* screen) {
    if (m_delegate.lock().get() == screen) m_delegate.reset();
  }
  std::shared_ptr<IMServerManagerDelegate> imDelegate() const { return m_delegate.lock(); }

  // --- Sending ---------------------------------------------------------------------------
  // Hands the record to the library as a message to the record's own conversation
  // (its chat id and chat type): text, picture (m_image) or the voice the recorder
  // has just finished (at least 1 s). True when it was handed over, or for a
  // homework notice, which needs no sending; false when the bridge is not logged
  // in, for other content types and for a voice without a usable recording. On
  // success the record is completed from the library message (ids, file names).
  bool sendMessage(ADTChatMessage& message);

  // --- Conversations ---------------------------------------------------------------------
  // The current conversation becomes the library's conversation of that chat (found
  // or made). It serves the older messages; sending goes by each record's own chat.
  void createCoversation(const std::string& chatId, std::int32_t chatType);
  const std::shared_ptr<im::QuvConversation>& conversation() const { return m_conversation; }
  // Older messages of the current conversation below `msgId` (0: the newest, and the
  // conversation is marked read), at most `pageSize`, handed oldest first to the
  // delegate on the main thread. Nothing happens when the conversation's last
  // message id is not above `msgId`.
  void getHistoryMsg(std::uint64_t msgId, std::int32_t pageSize);

  // --- Connection ----------------------------------------------------------------------------
  // The broker's connect code: 0 fetches the 20 latest conversations, makes the
  // bridge a message listener of the kit and marks it logged in; 4 (signed in on
  // another device) logs out and posts KEY_FORCE_LOGOUT, except for a tourist who
  // did not register; -1 logs in again when the network is reachable; any other
  // code leaves the bridge logged out.
  void didConnect(std::int32_t code);
  // The reachability monitor's report: when reachable after a login was tried, the
  // bridge logs in again.
  // The first report of the monitor only records the state.
  void reachabilityChanged(bool reachable);
  bool isReachable() const { return m_reachable; }
  bool isTryLogin() const { return m_triedLogin; }
  // Whether `generation` is the latest login and no logout came after it.
  bool isCurrentLogin(std::uint64_t generation) const { return generation == m_loginGeneration; }
  // The library lost its connection: nothing to do, it reconnects by itself.
  void didDisConnect(std::int32_t code) { (void)code; }
  // Gives the kit the IM HTTP server of the settings again (it then asks the
  // server's clock). Done on creation and when the network comes back.
  void startCreateConnter();

  // --- The library's reports ---------------------------------------------------------------
  // The most received messages one transaction holds: a longer backlog is written, and
  // announced, this many at a time, so that the main thread, when it reads the store
  // meanwhile, waits for one such transaction at most.
  static constexpr std::size_t kReceivedRowsPerTransaction = 500;
  // A stored incoming message (main thread): turned into a record (a command gives
  // none and nothing happens) and queued. Own messages are recognised by the library's
  // id of the user. What arrives together — before the main run loop's next turn, or
  // while the batch before is being written — is one batch: the bridge's store queue
  // writes it in one transaction (a group-creation notice saves its new group once),
  // then, on the main thread, "keyforcreategroup" is posted for each new group and
  // KEY_REFRESH_CHAT_NUM, the delegate's onReceivedNewMessagesCallback and
  // showUnreadNotification once for the batch.
  void recevieMessage(const im::QuvMessagePtr& message);
  // Whether received messages are waiting to be written or announced.
  bool isReceiving() const { return !m_receivedWaiting.empty() || m_receivedStoring || m_receivedFlushPosted; }
  // What the library's store holds and the message table lacks — received messages
  // the library took in (and acknowledged) that an earlier run never wrote here, as it
  // died or quit first — is written, in the order the library took them in, before
  // anything received later; the screens hear of it as of a received batch. Done at
  // each accepted login (the library's store of the user is open then). The table
  // keeps, with the rows of each batch, the newest library id it has copied, so a
  // message is copied once, and one deleted here does not come back.
  void recoverReceived();
  // The process is ending (main thread): the library's connection closes and its
  // store writes what it holds (QuvImKit::stopForExit); then nothing is written to the
  // message table any more, a batch being written is finished first. What is not written yet stays in the
  // library's store, and recoverReceived writes it at the next start.
  void stopForExit();
  bool isStopped() const { return m_stopped; }
  // A published message's outcome (main thread): state 1 sent or 2 failed, else
  // ignored. The delegate hears it when there is one; the table row gets the state,
  // and without a delegate a sent picture's row body becomes its remote address.
  void completionSendMessage(const im::QuvMessagePtr& message);
  // The last record received (a copy, with the time of its arrival).
  const std::optional<ADTChatMessage>& currentMessage() const { return m_currentMsg; }
  // A stored record that arrived while the app is in the background (the newest
  // written of its batch): the sender's member name and the group's name are looked
  // up, and a global queue job prepares the local notification's text (content types 1
  // to 3). Nothing is shown.
  void prepareNotificationText(const ADTChatMessage& record);
  // How many notification texts were prepared, and the last one (tests).
  std::pair<int, std::string> preparedNotificationTexts() const;

  // --- Recording ---------------------------------------------------------------------------
  // Starts the library's voice recorder; each level goes to the delegate.
  bool StartRecord();
  // Stops the recorder and deletes what it recorded (a screen's cancel).
  void cancelRecord();
  // Recording ahead of sending (the group-send screen): stops the recorder and keeps
  // its file (full path, in the voice engine's folder), nothing when none records;
  // `seconds` gets the length recorded.
  std::optional<std::string> finishRecord(double* seconds);
  // Sends a finished recording (m_strMediaPath the file, m_duration its whole
  // seconds) as a voice message to the record's chat; false when not logged in, or
  // without a file of the engine's folder or a receiver. Completes the record as
  // sendMessage does.
  bool sendRecordedVoice(ADTChatMessage& message);
  // Puts back a conversation a screen made current for a while.
  void setConversation(std::shared_ptr<im::QuvConversation> conversation) { m_conversation = std::move(conversation); }

  // --- Voice notes ----------------------------------------------------------------------
  // Hands the voice file (a name under Documents) to the instant-messaging library's
  // voice player; the player's status for this note (true started, false stopped)
  // is passed on to `statusBlock` unchanged, on the thread the player reports on.
  using PlayAudioStatusBlock = std::function<void(bool playing)>;
  void PlayAudio(const std::string& filePath, std::int64_t msgId, PlayAudioStatusBlock statusBlock);
  // A player status handed to the block of the last PlayAudio (tests of callers).
  void audioPlayerStatusChanged(bool playing);
  const std::string& playingAudioPath() const { return m_playingAudioPath; }
  int playAudioCount() const { return m_playAudioCount; }

  // --- Operations nothing in the app calls --------------------------------------------------
  // Asks the library to delete the conversation (nothing waits for it).
  void deleteCoversation(const std::string& chatId, std::int32_t chatType);
  // The older socket protocol's connect: action code 0, then the kit's HTTP server again.
  void startConnectIMServer();
  // The older protocol's heartbeat: nothing to do.
  void startSendHB() {}
  // A text of the older protocol: "type" "message" sets the action code to 4, "hb" to
  // 6; anything else changes nothing.
  void processReturnedData(std::string_view text);
  // A message dictionary of the older protocol: unless its "type" is "auth-success" a
  // record is made from it (ADTChatMessage::initWithDic) and dropped.
  void insertDataToDBAndRefreshTableView(const nlohmann::json& dictionary);
  // The request manager's download reports, which never reach the bridge: the flag,
  // the downloaded file as the current message's media path, then refreshUIAndDB.
  void downloadAudioFileSucceed(const std::string& filePath, const nlohmann::json& returnDic);
  void downloadPictureFileSucceed(const std::string& filePath);
  void downloadAudioFileFailed();
  void downloadPictureFileFailed();
  // Stores the current message and announces it as a received one (KEY_REFRESH_CHAT_NUM
  // and the delegate's copy); nothing without a current message.
  void refreshUIAndDB();
  void dispatchTask() {}
  void playSoundOrShakeInThread() {}
  std::int32_t currentActionType() const { return m_currentActionType; }
  bool isFinishedDownFile() const { return m_isFinishedDownFile; }
  const std::string& strJSONBody() const { return m_strJSONBody; }
  void setStrJSONBody(std::string body) { m_strJSONBody = std::move(body); }

  // --- State ---------------------------------------------------------------------------
  bool isLogined() const { return m_logined; }
  // The account of the last login ("1062_<user id>") and the device token it carried;
  // the number of logins sent and of logouts asked for.
  const std::string& loginAccount() const { return m_account; }
  const std::string& loginDeviceToken() const { return m_deviceToken; }
  int loginCount() const { return m_logins; }
  int logoutCount() const { return m_logouts; }
  // Back to a fresh bridge (tests): the network is no longer watched, the delegate
  // stays, received messages not yet written are dropped (a batch being written is
  // waited for, and not announced). The kit's server address is left alone
  // (startCreateConnter sets it again).
  void reset();

 private:
  // Received records written in one transaction, and what came of it.
  struct ReceivedBatch {
    std::int64_t owner = 0;                // the login id the rows belong to
    std::vector<ADTChatMessage> records;   // in arrival order
    std::vector<bool> written;             // per record: a row was stored
    std::vector<bool> present;             // per record: its row was there already
    std::uint64_t lastMid = 0;             // the newest library id the batch covers
    std::vector<ADTIMGroup> createdGroups; // groups a notice of the batch saved
    bool recovery = false;                 // copied from the library's store at a start
    bool more = false;                     // a recovery batch that was full: more may wait
  };

  IMServerManager();
  // Hands the waiting records (up to kReceivedRowsPerTransaction) to the store queue,
  // unless a batch is being written.
  void storeReceivedBatch();
  // Writes `batch` (store queue): each record whose library id has no row yet, and the
  // newest library id as the table's mark, in one transaction.
  static void writeReceivedBatch(ReceivedBatch& batch);
  // The store queue wrote `batch` (main thread): the screens are told once.
  void announceReceivedBatch(const ReceivedBatch& batch, std::uint64_t generation);
  void answerLogin(std::int32_t code, std::uint64_t generation);
  void startReachabilityMonitor();

  bool m_logined = false;
  bool m_isFinishedDownFile = true;
  std::int32_t m_currentActionType = 0;
  std::string m_strJSONBody;
  // Counts logins and logouts: a login answer belongs to the latest login only.
  std::uint64_t m_loginGeneration = 0;
  std::string m_account;
  std::string m_deviceToken;
  int m_logins = 0;
  int m_logouts = 0;
  std::weak_ptr<IMServerManagerDelegate> m_delegate;
  std::string m_playingAudioPath;
  std::int64_t m_playingAudioMsgId = 0;
  PlayAudioStatusBlock m_playAudioStatus;
  int m_playAudioCount = 0;
  std::optional<ADTChatMessage> m_currentMsg;
  // Received records waiting for the store queue, and whether a batch is on its way.
  std::vector<ADTChatMessage> m_receivedWaiting;
  bool m_receivedFlushPosted = false;
  bool m_receivedStoring = false;
  bool m_recoveryWanted = false;  // recoverReceived asked while a batch was being written
  bool m_stopped = false;         // stopForExit: the store is not touched any more
  std::uint64_t m_receiveGeneration = 0;  // a reset drops what an older batch reports
  std::shared_ptr<kit::dispatch::SerialQueue> m_receiveStoreQueue =
      std::make_shared<kit::dispatch::SerialQueue>("hl.chat.receive-store");
  std::shared_ptr<im::QuvConversation> m_conversation;
  bool m_reachable = false;
  bool m_reachabilityKnown = false;
  bool m_triedLogin = false;
  std::shared_ptr<im::WexImKitDelegate> m_listener;  // hands the kit's reports to the bridge
  std::shared_ptr<im::WexImKitConnectDelegate> m_connectDelegate;  // the latest login's
  std::shared_ptr<kit::net::ReachabilityMonitor> m_reachabilityMonitor;
  // What the background jobs prepared; shared with them (they may end after a reset).
  struct NotificationTexts {
    std::mutex mutex;
    int count = 0;
    std::string last;
  };
  std::shared_ptr<NotificationTexts> m_notificationTexts = std::make_shared<NotificationTexts>();
};

}  // namespace hl
