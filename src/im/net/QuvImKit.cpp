#include "im/net/QuvImKit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "im/HOZUtil.h"
#include "im/QuvLog.h"
#include "im/net/QuvImAnswers.h"
#include "im/net/QuvTopics.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"

namespace hl::im {
namespace {

std::mutex g_imKitDeviceTimeMutex;
std::function<std::int64_t()> g_imKitDeviceTime;

// The device's Unix time in whole seconds (fraction dropped).
std::int64_t imKitDeviceNow() {
  {
    std::lock_guard lock(g_imKitDeviceTimeMutex);
    if (g_imKitDeviceTime) return g_imKitDeviceTime();
  }
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A payload's digest: FNV-1a over its bytes, and its length. Stable across runs, as
// delivery keys are kept in the store.
std::string imKitPayloadDigest(std::string_view payload) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : payload) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash), payload.size());
  return text;
}

// The key of a QoS 1 delivery: its packet identifier and its bytes (their digest).
std::string imKitDeliveryKey(std::uint32_t messageId, const std::string& digest) {
  return std::to_string(messageId) + ":" + digest;
}

// The login fields as the log shows them: no digest and no device token.
std::string imKitLoggedFields(const kit::Json& fields) {
  kit::Json shown = fields;
  for (const char* secret : {"userpwd", "devicetoken"}) {
    if (shown.contains(secret)) shown[secret] = "<hidden>";
  }
  return shown.dump();
}

}  // namespace

// --- Creation -----------------------------------------------------------------------------

QuvImKit& QuvImKitInstance() {
  static QuvImKit kit(TGSession::instance());
  return kit;
}

QuvImKit::QuvImKit(std::shared_ptr<TGSession> session) : m_session(std::move(session)) {
  m_session->setActionMessageBlock([this](const std::string& name, const TGActionObject& object) {
    actionMessage(name, object);
  });
  switchVoiceEngineToAutoLoudSpeaker();
}

// --- The send-file queue ------------------------------------------------------------------

std::shared_ptr<kit::dispatch::SerialQueue> QuvImKit::sendFileDispatchQueue() {
  static std::once_flag once;
  static std::shared_ptr<kit::dispatch::SerialQueue> queue;
  std::call_once(once, [] { queue = std::make_shared<kit::dispatch::SerialQueue>("hl.im.kit.sendfile"); });
  return queue;
}

bool QuvImKit::isCurrentQueueSendFileQueue() { return sendFileDispatchQueue()->isCurrent(); }

void QuvImKit::dispatchOnSendFileQueue(std::function<void()> block) {
  if (isCurrentQueueSendFileQueue())
    block();
  else
    sendFileDispatchQueue()->async(std::move(block));
}

// --- Set-up and connection ----------------------------------------------------------------

void QuvImKit::setHttpServerAddress(const std::string& address) {
  {
    std::lock_guard lock(m_mutex);
    m_httpServerAddress = address;
  }
  requestTimeDifference();
}

void QuvImKit::connectHost(const std::string& host, std::int32_t Port,
                           const std::shared_ptr<WexImKitConnectDelegate>& ConnectDelegate) {
  m_session->setHost(host);
  m_session->setPort(Port);
  std::lock_guard lock(m_mutex);
  m_connectListener = ConnectDelegate;
}

void QuvImKit::addMessageListener(const std::shared_ptr<WexImKitDelegate>& listener) {
  if (!listener) return;
  std::lock_guard lock(m_mutex);
  std::erase_if(m_listeners, [](const std::weak_ptr<WexImKitDelegate>& l) { return l.expired(); });
  for (const auto& member : m_listeners) {
    if (member.lock() == listener) return;
  }
  m_listeners.push_back(listener);
}

void QuvImKit::removeMessageListener(const std::shared_ptr<WexImKitDelegate>& listener) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_listeners, [&listener](const std::weak_ptr<WexImKitDelegate>& l) {
    auto member = l.lock();
    return !member || member == listener;
  });
}

std::vector<std::shared_ptr<WexImKitDelegate>> QuvImKit::liveListeners() {
  std::vector<std::shared_ptr<WexImKitDelegate>> live;
  std::lock_guard lock(m_mutex);
  for (const auto& member : m_listeners) {
    if (auto listener = member.lock()) live.push_back(std::move(listener));
  }
  return live;
}

void QuvImKit::announceReceivedMessage(const QuvMessagePtr& message) {
  kit::dispatch::main([this, message] {
    for (const auto& listener : liveListeners()) listener->recevieMessage(message);
  });
}

void QuvImKit::announceSentMessage(const QuvMessagePtr& message) {
  kit::dispatch::main([this, message] {
    for (const auto& listener : liveListeners()) listener->completionSendMessage(message);
  });
}

void QuvImKit::actionMessage(const std::string& action, const TGActionObject& Object) {
  if (action == ActionMessage_KeepDeliveries) {
    // The deliveries of the pass are in the store before the broker hears they were
    // taken: a death after the acknowledgement finds them there at the next start.
    if (MTDatabase::instance()) MTDatabase::dispatchOnDatabaseThread([] {}, true);
    return;
  }
  if (action == ActionMessage_RecieveMessage) {
    if (auto publish = std::get_if<TGReceivedPublish>(&Object))
      receiveMessage(publish->topic, publish->payload, publish->messageId, publish->connection,
                     publish->handedAgain);
    return;
  }
  const std::int32_t* code = std::get_if<std::int32_t>(&Object);
  if (!code) return;
  const std::int32_t value = *code;
  if (action == ActionMessage_DidConnect) {
    if (value == 5) {
      bool relogin;
      {
        std::lock_guard lock(m_mutex);
        // A second refusal after a silent re-login goes to the app: a broker that
        // keeps refusing must not drive a login and a connection every second.
        relogin = !m_reloggedInSilently;
        m_reloggedInSilently = true;
      }
      if (relogin) {
        repeatLogin();
        return;
      }
    } else if (value == 0) {
      std::lock_guard lock(m_mutex);
      m_reloggedInSilently = false;
    }
    std::weak_ptr<WexImKitConnectDelegate> delegate;
    {
      std::lock_guard lock(m_mutex);
      delegate = m_connectListener;
    }
    kit::dispatch::main([delegate, value] {
      if (auto listener = delegate.lock()) listener->didConnect(value);
    });
  } else if (action == ActionMessage_DidDisConnect) {
    std::weak_ptr<WexImKitConnectDelegate> delegate;
    {
      std::lock_guard lock(m_mutex);
      delegate = m_connectListener;
    }
    kit::dispatch::main([delegate, value] {
      if (auto listener = delegate.lock()) listener->didDisConnect(value);
    });
  }
}

// --- URLs ---------------------------------------------------------------------------------

std::string QuvImKit::loginUrl() const { return "http://" + httpServerAddress() + "/ClientAPI/checkuserpwd"; }
std::string QuvImKit::logoutUrl() const {
  return "http://" + httpServerAddress() + "/ClientAPI/cancellationuserinfo";
}
std::string QuvImKit::uploadUrl() const { return "http://" + httpServerAddress() + "/ClientAPI/uploadfile"; }
std::string QuvImKit::getTimeUrl() const { return "http://" + httpServerAddress() + "/ClientAPI/gettime"; }

// --- Login --------------------------------------------------------------------------------

void QuvImKit::login(const std::string& account, const std::string& password,
                     const std::optional<std::string>& tokenID, bool badge, ResultBlock complition) {
  if (account.empty() || password.empty()) {
    if (complition) kit::dispatch::main([complition] { complition(-1); });
    return;
  }
  const std::string digest = HOZUtil::makePwd(QuvMD5Hex(password), account);
  kit::Json fields{{"account", account},
                   {"userpwd", digest},
                   {"deviceno", kit::Device::identifierForVendor()},
                   {"devicetype", "0"},
                   {"devicetoken", tokenID.value_or("")},
                   {"nobadge", badge ? "0" : "1"}};
  std::uint64_t generation;
  ResultBlock superseded;
  bool deferred = false;
  {
    std::lock_guard lock(m_mutex);
    m_account = account;
    m_password = digest;
    m_token = tokenID;
    m_badge = badge;
    m_reloggedInSilently = false;
    generation = ++m_loginGeneration;
    if (m_logoutsInFlight > 0) {
      // The service ends a logout's user by id, whichever login is newest: this login
      // goes out once the logout's answer is in, or the logout would end it.
      if (m_deferredLogin) superseded = std::move(m_deferredLogin->complition);
      m_deferredLogin = DeferredLogin{std::move(fields), std::move(complition), generation};
      deferred = true;
    }
  }
  if (superseded) kit::dispatch::main([superseded] { superseded(-1); });
  if (!deferred) sendLogin(std::move(fields), std::move(complition), generation);
}

void QuvImKit::repeatLogin() {
  kit::Json fields;
  std::uint64_t generation;
  {
    std::lock_guard lock(m_mutex);
    // Nothing before a login, and nothing while a logout ends the login.
    if (!m_account || !m_password || m_logoutsInFlight > 0) return;
    generation = m_loginGeneration;
    fields = kit::Json{{"account", *m_account},
                       {"userpwd", *m_password},
                       {"deviceno", kit::Device::identifierForVendor()},
                       {"devicetype", "0"},
                       {"devicetoken", m_token.value_or("")},
                       {"nobadge", m_badge ? "0" : "1"}};
  }
  sendLogin(std::move(fields), nullptr, generation);
}

void QuvImKit::sendLogin(kit::Json fields, ResultBlock complition, std::uint64_t generation) {
  QuvLog("parm:%s", imKitLoggedFields(fields).c_str());
  MQHttpRquestManager::getInstance().doRequestRawHttp(
      loginUrl(), 3, std::move(fields),
      [this, complition = std::move(complition), generation](const std::string&, const std::optional<kit::Json>& reply) {
        handleLoginReply(reply, complition, generation);
      },
      nullptr);
}

void QuvImKit::handleLoginReply(const std::optional<kit::Json>& reply, const ResultBlock& complition,
                                std::uint64_t generation) {
  QuvLoginAnswer answer = QuvReadLoginAnswer(reply);
  {
    std::lock_guard lock(m_mutex);
    // A logout or a newer login came after this one: its answer starts nothing.
    if (generation != m_loginGeneration) answer.result = -1;
  }
  if (answer.result == 0) {
    {
      std::lock_guard lock(m_mutex);
      m_userid = answer.userid;
      m_prefix = answer.prefix;
      m_userIdf = answer.userIdf;
    }
    openStoreOfUser(answer.userid);
    m_session->setUserId(answer.identification);
    m_session->setSessionId(answer.sessionid);
    m_session->go();
  }
  const std::int32_t result = answer.result;
  if (complition) kit::dispatch::main([complition, result] { complition(result); });
}

void QuvImKit::openStoreOfUser(std::int32_t userid) {
  const std::string name = "RIZERU" + std::to_string(userid);
  // One user's store is never another's: a different user closes the open store
  // first (the same user keeps it).
  if (auto open = MTDatabase::instance();
      open && open->databasePath() != kit::paths::join(MTDatabase::documentsPath(), name + ".db")) {
    QuvChatManagerInstance().forgetConversations();
    MTDatabase::destroy();
  }
  MTDatabase::initDatabaseWithName(name);
}

// --- Logout -------------------------------------------------------------------------------

void QuvImKit::logout(ResultBlock complition) {
  std::int32_t userid;
  ResultBlock dropped;
  {
    std::lock_guard lock(m_mutex);
    userid = m_userid;
    ++m_loginGeneration;  // a login whose answer is still to come starts nothing
    // Nor is it made again: a refusal of the old connection can arrive once the
    // logout is over, and the digest has no business staying in memory.
    m_account.reset();
    m_password.reset();
    // A login waiting for an earlier logout is cancelled by this one.
    if (m_deferredLogin) {
      dropped = std::move(m_deferredLogin->complition);
      m_deferredLogin.reset();
    }
    if (userid != 0) ++m_logoutsInFlight;
  }
  if (dropped) kit::dispatch::main([dropped] { dropped(-1); });
  if (userid == 0) {
    if (complition) kit::dispatch::main([complition] { complition(0); });
    return;
  }
  MQHttpRquestManager::getInstance().doRequestRawHttp(
      logoutUrl(), 3, kit::Json{{"userid", std::to_string(userid)}},
      [this, complition = std::move(complition)](const std::string&, const std::optional<kit::Json>&) {
        {
          std::lock_guard lock(m_mutex);
          m_userid = 0;
        }
        // Every message still on its way out fails once: those waiting for or in their
        // upload here, the queued and unacknowledged publishes through their
        // completions, which the session's clear queues on the send-file queue.
        dispatchOnSendFileQueue([this] { failWaitingUploads(); });
        TGSession::DestroyAll();
        // Behind those completions: their messages are stored before the conversations
        // are forgotten.
        sendFileDispatchQueue()->async([this, complition] {
          // The next user must not see this one's conversations.
          QuvChatManagerInstance().forgetConversations();
          if (auto store = MTDatabase::instance()) store->forgetConversations();
          if (complition) kit::dispatch::main([complition] { complition(0); });
          // The logout is over: a login that waited for it goes out now.
          std::optional<DeferredLogin> waiting;
          {
            std::lock_guard lock(m_mutex);
            if (m_logoutsInFlight > 0) --m_logoutsInFlight;
            if (m_logoutsInFlight == 0 && m_deferredLogin) {
              waiting = std::move(m_deferredLogin);
              m_deferredLogin.reset();
            }
          }
          if (waiting) sendLogin(std::move(waiting->fields), std::move(waiting->complition), waiting->generation);
        });
      },
      nullptr);
}

void QuvImKit::stopForExit() {
  m_session->stopForExit();
  sendFileDispatchQueue()->sync([] {});
  MTDatabase::dispatchOnDatabaseThread([] {}, true);
}

// --- The server clock ---------------------------------------------------------------------

void QuvImKit::requestTimeDifference() {
  const auto started = static_cast<std::int32_t>(imKitDeviceNow());
  {
    std::lock_guard lock(m_mutex);
    m_startTime = started;
  }
  MQHttpRquestManager::getInstance().doRequestRawHttp(
      getTimeUrl(), 3, std::nullopt,
      [this, started](const std::string&, const std::optional<kit::Json>& reply) {
        if (!reply || !reply->is_object()) return;
        QuvLog("%s", reply->dump().c_str());
        const std::optional<std::int32_t> serverTime = QuvReadServerTime(reply);
        if (!serverTime) return;
        const std::int64_t now = imKitDeviceNow();
        if (std::llabs(static_cast<long long>(started) - now) >= 60) return;
        m_session->setTimeDifference(static_cast<std::int32_t>(*serverTime - now));
      },
      nullptr);
}

std::int32_t QuvImKit::getStandardTime() const { return m_session->GetStandardTime(); }

// --- Upload -------------------------------------------------------------------------------

MQHttpRequsetPtr QuvImKit::requestUpload(std::uint64_t msgID, const std::optional<std::string>& fileName,
                                         std::string data, MQHttpRequset::ProgressBlock progress,
                                         UploadFinish finish) {
  kit::Json fields = kit::Json::object();
  if (fileName && !fileName->empty()) fields["filename"] = *fileName;
  fields["randomfile"] = "1";
  fields["fromid"] = std::to_string(userid());
  auto token = MQHttpRquestManager::getInstance().doUploadFile(
      uploadUrl(), std::move(data), std::move(fields), fileName.value_or(""),
      [this, msgID, finish = std::move(finish)](const std::string&, const std::optional<kit::Json>& reply) {
        if (m_requestDict.erase(msgID) > 0) m_pendingUploads = m_requestDict.size();
        auto remoteUrl = QuvReadUploadUrl(reply, httpServerAddress());
        if (remoteUrl) QuvLog("upload done: %s", remoteUrl->c_str());
        if (finish) finish(remoteUrl);
      },
      std::move(progress));
  dispatchOnSendFileQueue([this, msgID, token] {
    // A reply that came first has nothing left to keep.
    if (token->cancelled || !token->completionBlock || !token->url) return;
    m_requestDict[msgID] = token;
    m_pendingUploads = m_requestDict.size();
  });
  return token;
}

// --- Sending ------------------------------------------------------------------------------

void QuvImKit::sendeMessage(const QuvMessagePtr& message) { sendeMessage(message, nullptr); }

void QuvImKit::sendeMessage(const QuvMessagePtr& message, MessageProgressBlock progress) {
  sendeMessage(message, std::move(progress), nullptr, nullptr);
}

void QuvImKit::sendeMessage(const QuvMessagePtr& message, MessageProgressBlock progress, MessageBlock success,
                            MessageBlock failure) {
  if (!message) return;
  message->fromid = userIdf();
  switch (message->mType) {
    case kQuvMessageText:
    case kQuvMessageVoice:
    case kQuvMessageCMD:
      // Synchronously on the send-file queue: the publish token is in sendMessage
      // before the session can complete it.
      if (isCurrentQueueSendFileQueue()) {
        sendRealMessage(message);
      } else {
        sendFileDispatchQueue()->sync([this, &message] { sendRealMessage(message); });
      }
      break;
    case kQuvMessageImage:
    case kQuvMessageFile: {
      const std::uint64_t msgID = message->msgID;
      auto wait = [this, message, msgID] {
        m_delayedSendMessage[msgID] = message;
        m_waitingForUpload = m_delayedSendMessage.size();
      };
      if (isCurrentQueueSendFileQueue()) {
        wait();
      } else {
        sendFileDispatchQueue()->sync(wait);
      }
      sendFileDispatchQueue()->async([this, msgID, progress = std::move(progress), success = std::move(success),
                                      failure = std::move(failure)] {
        uploadFile(msgID, progress, success, failure);
      });
      break;
    }
    default:
      break;
  }
}

void QuvImKit::uploadFile(std::uint64_t msgID, MessageProgressBlock progress, MessageBlock success,
                          MessageBlock failure) {
  auto waiting = m_delayedSendMessage.find(msgID);
  if (waiting == m_delayedSendMessage.end()) return;
  auto file = std::dynamic_pointer_cast<QuvMessageFile>(waiting->second);
  if (!file) return;
  QuvMessagePtr message = waiting->second;
  std::string data;
  bool readable = false;
  if (file->localPath) {
    std::ifstream in(*file->localPath, std::ios::binary);
    if (in) {
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      readable = !in.bad();
    }
  }
  // The upload's result, on the send-file queue.
  auto finish = [this, msgID, message, file, success, failure](const std::optional<std::string>& remoteUrl) {
    if (m_delayedSendMessage.erase(msgID) > 0) m_waitingForUpload = m_delayedSendMessage.size();
    if (remoteUrl) {
      file->remoteUrl = *remoteUrl;
      sendRealMessage(message);
      if (success) kit::dispatch::main([success, message] { success(message); });
      return;
    }
    message->setMStatus(2);
    kit::dispatch::main([this, failure, message] {
      if (failure) failure(message);
      for (const auto& listener : liveListeners()) listener->completionSendMessage(message);
    });
  };
  if (!readable) {
    QuvLog("upload of message %llu: its file cannot be read", static_cast<unsigned long long>(msgID));
    finish(std::nullopt);
    return;
  }
  MQHttpRequset::ProgressBlock fraction;
  if (progress) {
    fraction = [progress, message](float value) {
      kit::dispatch::main([progress, message, value] { progress(message, value); });
    };
  }
  requestUpload(msgID, file->fileName, std::move(data), std::move(fraction), std::move(finish));
}

void QuvImKit::sendRealMessage(const QuvMessagePtr& message) {
  message->setMStatus(0);
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  std::optional<std::string> payload = message->pickerToMutableArray(array);
  if (!payload) {
    QuvLog("sendMessage:%s", describePayloadForLog(array).c_str());
    // A media file that cannot be read: the send fails as a refused publish does.
    completeSend(0, message, true);
    return;
  }
  // The payload as it goes out, read back for the log line (the message's elements
  // are written straight into its bytes) once it is handed over: the text does not
  // wait for its log line.
  std::string logged = *payload;
  // Its echo, should the broker hand it back, is not taken in as a new message.
  noteOwnSend(*payload);
  HOZRequest request;
  request.data = std::move(*payload);
  request.topic = QuvMessageTopic(*message, prefix());
  const std::int32_t token = m_session->performRpc(
      std::move(request), [this, message](std::int32_t done, std::int64_t, const std::optional<TGRPCError>& error) {
        const bool failed = error.has_value();
        // A publish refused at once completes inside performRpc, on this queue, before
        // its token is kept below: queued then. The broker's acknowledgement (on the
        // MQTT thread) is taken there when the queue is idle, without a thread switch.
        sendFileDispatchQueue()->asyncOrHere(
            [this, done, message, failed] { completeSend(done, message, failed); });
      });
  m_sendMessage[token] = message;
  m_pendingPublishes = m_sendMessage.size();
  std::optional<PayloadElement> sent = unpackPayload(logged);
  QuvLog("sendMessage:%s", sent ? describePayloadForLog(*sent).c_str() : describePayloadForLog(array).c_str());
}

void QuvImKit::completeSend(std::int32_t token, const QuvMessagePtr& message, bool failed) {
  message->setMStatus(failed ? 2 : 1);
  message->isUnread = false;
  if (m_sendMessage.erase(token) > 0) m_pendingPublishes = m_sendMessage.size();
  storeAndAnnounce(message, false);
}

void QuvImKit::cancelMessage(const QuvMessagePtr& message) {
  if (!message) return;
  dispatchOnSendFileQueue([this, message] {
    if (message->mType == kQuvMessageImage || message->mType == kQuvMessageFile) {
      if (auto running = m_requestDict.find(message->msgID); running != m_requestDict.end()) {
        MQHttpRquestManager::getInstance().cancelRequestByToken(running->second);
        m_requestDict.erase(running);
        m_pendingUploads = m_requestDict.size();
        return;
      }
    }
    for (const auto& [token, queued] : m_sendMessage) {
      if (queued == message) m_session->cancelRpc(token, true);
    }
  });
}

// Messages waiting for or in their upload fail once each (logout): they are not
// stored, as an upload that fails is not.
void QuvImKit::failWaitingUploads() {
  for (auto& [mid, token] : m_requestDict) MQHttpRquestManager::getInstance().cancelRequestByToken(token);
  m_requestDict.clear();
  m_pendingUploads = 0;
  auto waiting = std::move(m_delayedSendMessage);
  m_delayedSendMessage.clear();
  m_waitingForUpload = 0;
  for (auto& [mid, message] : waiting) {
    message->setMStatus(2);
    announceSentMessage(message);
  }
}

// --- Receiving ----------------------------------------------------------------------------

void QuvImKit::receiveMessage(std::string_view topic, std::string_view payload, std::uint32_t messageId,
                              std::uint64_t connection, bool handedAgain) {
  const auto limit = kit::Config::shared().integer("im.maxPayloadBytes", kQuvDefaultMaxPayloadBytes);
  if (limit >= 0 && payload.size() > static_cast<std::uint64_t>(limit)) {
    ++m_refusedMessages;
    QuvLog("MQTT msg of %zu bytes dropped: over the limit of %lld", payload.size(), static_cast<long long>(limit));
    return;
  }
  std::string ownPrefix;
  std::string ownId;
  {
    std::lock_guard lock(m_mutex);
    ownPrefix = m_prefix;
    ownId = m_userIdf;
  }
  const std::string topicSeen(topic);
  QuvMessagePtr message = QuvMessageFromPayload(payload, [&](const QuvPayloadParties& parties) {
    if (QuvTopicAgrees(topicSeen, parties, ownPrefix, ownId)) return true;
    ++m_refusedMessages;
    QuvLog("MQTT msg dropped: chat type %d from %s to %s does not belong on its topic", parties.chatType,
           describeIdForLog(parties.fromid).c_str(), describeIdForLog(parties.toid).c_str());
    return false;
  });
  if (!message) return;
  if (!ownId.empty() && message->fromid == ownId && takeOwnEcho(payload)) {
    QuvLog("MQTT msg from %s dropped: the echo of an own send", describeIdForLog(message->fromid).c_str());
    return;
  }
  std::vector<std::string> keys;
  if (messageId != 0) {
    keys = deliveryKeys(payload, messageId, connection);
    if (!noteDelivery(keys, handedAgain)) {
      QuvLog("MQTT msg %u from %s dropped: a repeat of one already taken in", messageId,
             describeIdForLog(message->fromid).c_str());
      return;
    }
  }
  if (auto text = std::dynamic_pointer_cast<QuvMessageText>(message); text && text->messageText) {
    const std::size_t kept = kit::text::prefixBytesWithin(*text->messageText, kQuvMaxReceivedTextUnits);
    if (kept < text->messageText->size()) {
      QuvLog("MQTT msg text from %s of %zu bytes kept to its first %zu bytes (%zu units)",
             describeIdForLog(message->fromid).c_str(), text->messageText->size(), kept, kQuvMaxReceivedTextUnits);
      text->messageText->resize(kept);
      text->messageText->shrink_to_fit();
    }
  }
  // Only the identifier's key goes into the store: a copy count is of this process's
  // connections, and a new run counts afresh (texts alike after a restart are new).
  if (keys.size() > 1) keys.resize(1);
  storeAndAnnounce(message, true, std::move(keys));
}

std::vector<std::string> QuvImKit::deliveryKeys(std::string_view payload, std::uint32_t messageId,
                                                std::uint64_t connection) {
  const std::string digest = imKitPayloadDigest(payload);
  std::lock_guard lock(m_deliveriesMutex);
  if (connection != m_copiesConnection) {
    m_copiesConnection = connection;
    m_copies.clear();
    m_copiesOrder.clear();
  }
  // Every copy counts, a repeat too: a text written alike after it is the next copy.
  auto [found, added] = m_copies.try_emplace(digest, 0);
  const std::uint32_t copy = ++found->second;
  if (added) {
    m_copiesOrder.push_back(digest);
    if (m_copiesOrder.size() > kQuvRecentDeliveries) {
      m_copies.erase(m_copiesOrder.front());
      m_copiesOrder.pop_front();
    }
  }
  return {imKitDeliveryKey(messageId, digest), "c" + std::to_string(copy) + ":" + digest};
}

bool QuvImKit::noteDelivery(const std::vector<std::string>& keys, bool handedAgain) {
  std::lock_guard lock(m_deliveriesMutex);
  loadDeliveriesLocked();
  const std::size_t checked = handedAgain ? keys.size() : std::min<std::size_t>(keys.size(), 1);
  for (std::size_t k = 0; k < checked; ++k)
    if (m_recentDeliveries.count(keys[k])) return false;
  // A copy key may be known already (a text alike, not handed over again): kept once.
  for (const std::string& key : keys)
    if (m_recentDeliveries.insert(key).second) m_deliveryOrder.push_back(key);
  while (m_deliveryOrder.size() > kMTDatabaseDeliveryKeys) {
    m_recentDeliveries.erase(m_deliveryOrder.front());
    m_deliveryOrder.pop_front();
  }
  return true;
}

void QuvImKit::loadDeliveriesLocked() {
  // Without a store (no user logged in) the keys live in memory only.
  auto store = MTDatabase::instance();
  if (!store || m_deliveriesStore.lock() == store) return;
  m_recentDeliveries.clear();
  m_deliveryOrder.clear();
  for (std::string& key : store->getDeliveryKeys()) {
    if (m_recentDeliveries.insert(key).second) m_deliveryOrder.push_back(std::move(key));
  }
  m_deliveriesStore = store;
}

void QuvImKit::noteOwnSend(std::string_view payload) {
  std::lock_guard lock(m_deliveriesMutex);
  m_ownSends.push_back(imKitPayloadDigest(payload));
  if (m_ownSends.size() > kQuvRecentDeliveries) m_ownSends.pop_front();
}

bool QuvImKit::takeOwnEcho(std::string_view payload) {
  const std::string digest = imKitPayloadDigest(payload);
  std::lock_guard lock(m_deliveriesMutex);
  auto waiting = std::find(m_ownSends.begin(), m_ownSends.end(), digest);
  if (waiting == m_ownSends.end()) return false;
  m_ownSends.erase(waiting);
  return true;
}

void QuvImKit::storeAndAnnounce(const QuvMessagePtr& message, bool received, std::vector<std::string> deliveryKeys) {
  auto announce = [this, message, received] {
    if (received) {
      announceReceivedMessage(message);
    } else {
      announceSentMessage(message);
    }
  };
  // Without an open store (no user logged in) the listeners are still told.
  if (!MTDatabase::instance()) {
    announce();
    return;
  }
  QuvChatManagerInstance().addMessage(message, announce, std::move(deliveryKeys));
}

// --- State --------------------------------------------------------------------------------

std::int32_t QuvImKit::userid() const {
  std::lock_guard lock(m_mutex);
  return m_userid;
}
std::string QuvImKit::prefix() const {
  std::lock_guard lock(m_mutex);
  return m_prefix;
}
std::string QuvImKit::userIdf() const {
  std::lock_guard lock(m_mutex);
  return m_userIdf;
}
std::string QuvImKit::httpServerAddress() const {
  std::lock_guard lock(m_mutex);
  return m_httpServerAddress;
}
std::optional<std::string> QuvImKit::account() const {
  std::lock_guard lock(m_mutex);
  return m_account;
}
bool QuvImKit::badge() const {
  std::lock_guard lock(m_mutex);
  return m_badge;
}
std::int32_t QuvImKit::startTime() const {
  std::lock_guard lock(m_mutex);
  return m_startTime;
}
std::size_t QuvImKit::pendingUploads() const { return m_pendingUploads.load(); }

namespace quvimkit_testing {

void setDeviceTime(std::function<std::int64_t()> now) {
  std::lock_guard lock(g_imKitDeviceTimeMutex);
  g_imKitDeviceTime = std::move(now);
}

void setLoggedInUser(const std::string& prefix, const std::string& userIdf) {
  QuvImKit& kit = QuvImKitInstance();
  std::lock_guard lock(kit.m_mutex);
  kit.m_prefix = prefix;
  kit.m_userIdf = userIdf;
}

void reset() {
  QuvImKit& kit = QuvImKitInstance();
  QuvImKit::sendFileDispatchQueue()->sync([&kit] {
    for (auto& [mid, token] : kit.m_requestDict) token->cancel();
    kit.m_requestDict.clear();
    kit.m_pendingUploads = 0;
    kit.m_sendMessage.clear();
    kit.m_delayedSendMessage.clear();
    kit.m_pendingPublishes = 0;
    kit.m_waitingForUpload = 0;
  });
  kit.m_refusedMessages = 0;
  {
    std::lock_guard deliveries(kit.m_deliveriesMutex);
    kit.m_recentDeliveries.clear();
    kit.m_deliveryOrder.clear();
    kit.m_deliveriesStore.reset();
    kit.m_ownSends.clear();
    kit.m_copies.clear();
    kit.m_copiesOrder.clear();
    kit.m_copiesConnection = 0;
  }
  std::lock_guard lock(kit.m_mutex);
  kit.m_badge = false;
  kit.m_httpServerAddress.clear();
  kit.m_userid = 0;
  kit.m_startTime = 0;
  kit.m_account.reset();
  kit.m_password.reset();
  kit.m_token.reset();
  kit.m_prefix.clear();
  kit.m_userIdf.clear();
  kit.m_reloggedInSilently = false;
  kit.m_logoutsInFlight = 0;
  kit.m_deferredLogin.reset();
  kit.m_listeners.clear();
  kit.m_connectListener.reset();
}

}  // namespace quvimkit_testing

}  // namespace hl::im
