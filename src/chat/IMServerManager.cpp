#include "chat/IMServerManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "chat/ChatNotificationTexts.h"
#include "chat/ChatPeerNames.h"
#include "chat/ChatReturnedData.h"
#include "chat/IMMessageConversion.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/Application.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/QuvAQRecorder.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "chat/ADTIMGroup.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Log.h"
#include "kit/net/Reachability.h"
#include "kit/net/ReachabilityMonitor.h"
#include "platform/DES3Util.h"
#include "kit/foundation/NotificationCenter.h"
#include "store/sqliteADO.h"
#include "store/LoginUserUtil.h"

namespace hl {

IMServerManager& IMServerManager::sharedInstance() {
  static IMServerManager* manager = new IMServerManager();  // lives for the process
  return *manager;
}

namespace {

// The bridge as the kit's connect delegate for one login. The kit logs out in the
// background, so a connection of a login that was since logged out (or replaced)
// can still report; those reports are dropped, or a late "connected" would mark
// the bridge logged in after its logout.
class IMBridgeConnectListener : public im::WexImKitConnectDelegate {
 public:
  explicit IMBridgeConnectListener(std::uint64_t generation) : m_generation(generation) {}
  void didConnect(std::int32_t code) override {
    IMServerManager& manager = IMServerManager::sharedInstance();
    if (manager.isCurrentLogin(m_generation)) manager.didConnect(code);
  }
  void didDisConnect(std::int32_t code) override {
    IMServerManager& manager = IMServerManager::sharedInstance();
    if (manager.isCurrentLogin(m_generation)) manager.didDisConnect(code);
  }

 private:
  std::uint64_t m_generation;
};

// The bridge as the kit's message listener.
class IMBridgeListener : public im::WexImKitDelegate {
 public:
  void recevieMessage(const im::QuvMessagePtr& message) override {
    IMServerManager::sharedInstance().recevieMessage(message);
  }
  void completionSendMessage(const im::QuvMessagePtr& message) override {
    IMServerManager::sharedInstance().completionSendMessage(message);
  }
};

}  // namespace

IMServerManager::IMServerManager() {
  startCreateConnter();
}

void IMServerManager::startCreateConnter() {
  const kit::Config& config = kit::Config::shared();
  im::QuvImKitInstance().setHttpServerAddress(config.string("servers.imHttp.host", "127.0.0.1") + ":" +
                                             std::to_string(config.integer("servers.imHttp.port", 80)));
}

void IMServerManager::startReachabilityMonitor() {
  m_reachabilityMonitor = kit::net::ReachabilityMonitor::create([](kit::net::Reachability::Status status) {
    IMServerManager::sharedInstance().reachabilityChanged(status != kit::net::Reachability::Status::NotReachable);
  });
  m_reachabilityMonitor->start();
}

void IMServerManager::loginIM() {
  m_triedLogin = true;
  if (!m_reachabilityMonitor) startReachabilityMonitor();
  const std::string userId = LoginUserUtil::remoteId();
  if (userId.empty()) return;
  m_account = "1062_" + userId;
  m_deviceToken = LoginUserUtil::imDeviceToken();
  ++m_logins;
  const std::uint64_t generation = ++m_loginGeneration;
  std::optional<std::string> token;
  if (!m_deviceToken.empty()) token = m_deviceToken;
  // The service's protocol: the password is the account enciphered with the request
  // cipher's key; the kit sends only a salted digest of it. Neither is logged.
  im::QuvImKitInstance().login(m_account, DES3Util::encrypt(m_account), token, false,
                               [generation](std::int32_t code) {
                                 IMServerManager::sharedInstance().answerLogin(code, generation);
                               });
  kit::log::info("IM: login of ", m_account);
}

void IMServerManager::answerLogin(std::int32_t code, std::uint64_t generation) {
  if (generation != m_loginGeneration) return;  // a logout or a newer login came first
  m_logined = code == 0;
  if (code == 0) {
    // The bridge hears the library from the accepted login on: a delivery taken in
    // before the connection's report reaches the main thread is not missed.
    if (!m_listener) {
      m_listener = std::make_shared<IMBridgeListener>();
      im::QuvImKitInstance().addMessageListener(m_listener);
    }
    recoverReceived();
  }
  m_connectDelegate = std::make_shared<IMBridgeConnectListener>(generation);
  const kit::Config& config = kit::Config::shared();
  im::QuvImKitInstance().connectHost(config.string("servers.imBroker.host", "127.0.0.1"),
                                     static_cast<std::int32_t>(config.integer("servers.imBroker.port", 8443)),
                                     m_connectDelegate);
}

void IMServerManager::logoutFromIMServer() {
  ++m_logouts;
  ++m_loginGeneration;
  const bool wasLogined = m_logined;
  // Nothing may go out on the next user's connection under this user's id.
  m_logined = false;
  im::QuvImKitInstance().logout(nullptr);
  if (wasLogined) kit::log::info("IM: logout of ", m_account);
}

namespace {

// The numeric message id a stored record carries as its key, if any.
std::optional<std::uint64_t> imBridgeStoredId(const ADTChatMessage& message) {
  const std::string key = message.m_idInDB.value_or("");
  if (key.empty() || key.size() > 20 || key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  try {
    return std::stoull(key);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

}  // namespace

bool IMServerManager::sendMessage(ADTChatMessage& message) {
  if (!m_logined) return false;
  if (message.m_contentType == ADTChatMessage::kContentHomework) return true;
  const std::int32_t chatType = message.m_chatType != 0 ? im::kQuvChatGroup : im::kQuvChatSingle;
  // The receiver is the record's own chat, not whichever conversation was opened
  // last: a message goes where its bubble shows it, also when another chat was
  // opened meanwhile.
  const std::string toId = message.m_chatId.value_or("");
  if (toId.empty()) return false;
  im::QuvImKit& kit = im::QuvImKitInstance();
  im::QuvMessagePtr sent;
  if (message.m_contentType == ADTChatMessage::kContentText) {
    sent = std::make_shared<im::QuvMessageText>(chatType, toId, message.m_strMessageBody);
    // A failed text sent again keeps its id: its row, its bubble and the kit's stored
    // copy stay one message.
    if (message.m_messageStatus == ADTChatMessage::kStatusFailed) {
      if (auto kept = imBridgeStoredId(message)) sent->msgID = *kept;
    }
    kit.sendeMessage(sent);
  } else if (message.m_contentType == ADTChatMessage::kContentPicture) {
    if (!message.m_image) return false;
    sent = std::make_shared<im::QuvMessageFileImage>(chatType, toId, message.m_image);
    // No progress, success or failure blocks: the record passed in is not marked here.
    // The chat learns a picture's or a voice's outcome from the kit's listeners
    // (completionSendMessage, then msgSendStatus), as it does for a text.
    kit.sendeMessage(sent, nullptr, nullptr, nullptr);
  } else if (message.m_contentType == ADTChatMessage::kContentVoice) {
    std::int32_t seconds = 0;
    std::optional<std::string> file = kit.stopRecording(false, &seconds);
    if (!file || seconds < 1) return false;
    sent = std::make_shared<im::QuvMessageVoice>(chatType, toId, *file, seconds);
    kit.sendeMessage(sent, nullptr, nullptr, nullptr);
  } else {
    return false;
  }
  completeChatRecordFromImMessage(message, *sent);
  return true;
}

namespace {

// The group a "我创建了新的群组" notice announces: the name after the one ":" (or
// the one full-width "："); nothing when the record is no such notice.
std::optional<ADTIMGroup> imBridgeCreatedGroup(const ADTChatMessage& record) {
  if (record.m_chatType != ADTChatMessage::kChatGroup) return std::nullopt;
  const std::string& body = record.m_strMessageBody;
  if (body.find("我创建了新的群组") == std::string::npos) return std::nullopt;
  ADTIMGroup group;
  auto splitOnce = [&body](const std::string& colon) -> std::optional<std::string> {
    std::size_t at = body.find(colon);
    if (at == std::string::npos || body.find(colon, at + colon.size()) != std::string::npos) return std::nullopt;
    return body.substr(at + colon.size());
  };
  if (auto name = splitOnce(":")) {
    group.m_strGroupName = *name;
  } else if (auto wide = splitOnce("：")) {
    group.m_strGroupName = *wide;
  }
  group.m_strGroupId = record.m_groupId.value_or("");
  group.isSelfCreateGroup = true;
  return group;
}

}  // namespace

void IMServerManager::createCoversation(const std::string& chatId, std::int32_t chatType) {
  m_conversation = im::QuvChatManagerInstance().getConversation(chatId, chatType);
}

void IMServerManager::getHistoryMsg(std::uint64_t msgId, std::int32_t pageSize) {
  if (!m_conversation || m_conversation->lastMid <= msgId) return;
  const std::string ownImId = im::QuvImKitInstance().userIdf();
  m_conversation->loadMessages(msgId, pageSize, [this, ownImId](const std::vector<im::QuvMessagePtr>& messages) {
    std::vector<ADTChatMessage> records;
    for (const im::QuvMessagePtr& message : messages) {
      if (!message) continue;
      if (auto record = chatRecordFromImMessage(*message, ownImId)) records.push_back(std::move(*record));
    }
    kit::RunLoop::main().post([this, records = std::move(records)] {
      if (auto delegate = imDelegate()) delegate->OnGetHistoryMessages(records);
    });
  });
}

void IMServerManager::didConnect(std::int32_t code) {
  if (code == 0) {
    im::QuvChatManagerInstance().getConversations(20, nullptr);
    if (!m_listener) {
      m_listener = std::make_shared<IMBridgeListener>();
      im::QuvImKitInstance().addMessageListener(m_listener);
    }
    m_logined = true;
  } else if (code == 4) {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    if (defaults.boolForKey("KEY_IS_TOURIST") && !defaults.boolForKey("KEY_IS_REGISTER_ORGIN")) return;
    logoutFromIMServer();
    kit::NotificationCenter::defaultCenter().post("KEY_FORCE_LOGOUT");
    m_logined = false;
  } else if (code == -1) {
    if (!m_reachable) return;
    m_logined = false;
    loginIM();
  } else {
    m_logined = false;
  }
}

void IMServerManager::reachabilityChanged(bool reachable) {
  const bool first = !m_reachabilityKnown;
  m_reachabilityKnown = true;
  m_reachable = reachable;
  if (!reachable || first) return;
  startCreateConnter();
  if (m_triedLogin) loginIM();
}

// Received messages are written off the main thread, a batch to a transaction: a
// backlog of thousands written one commit each kept the main thread waiting on the
// disk for seconds, and told every screen thousands of times.
void IMServerManager::recevieMessage(const im::QuvMessagePtr& message) {
  if (!message) return;
  std::optional<ADTChatMessage> record = chatRecordFromImMessage(*message, im::QuvImKitInstance().userIdf());
  if (!record) return;  // a command: nothing to store or announce
  m_currentMsg = record->copy();
  m_receivedWaiting.push_back(*m_currentMsg);
  if (m_receivedStoring || m_receivedFlushPosted) return;  // goes with the batch being gathered or the next
  // The library hands over each message in a turn of its own: what it has handed over
  // by the next turn is one batch.
  m_receivedFlushPosted = true;
  kit::RunLoop::main().post([generation = m_receiveGeneration] {
    IMServerManager& bridge = IMServerManager::sharedInstance();
    if (generation != bridge.m_receiveGeneration) return;
    bridge.m_receivedFlushPosted = false;
    bridge.storeReceivedBatch();
  });
}

namespace {

// The library id a received record carries (its local id), 0 when it has none.
std::uint64_t imBridgeLibraryId(const ADTChatMessage& record) {
  const std::string& id = record.m_idInDB.value_or("");
  if (id.empty() || id.size() > 20 || id.find_first_not_of("0123456789") != std::string::npos) return 0;
  try {
    return std::stoull(id);
  } catch (const std::out_of_range&) {
    return 0;
  }
}

}  // namespace

void IMServerManager::storeReceivedBatch() {
  if (m_stopped || m_receivedStoring) return;
  auto batch = std::make_shared<ReceivedBatch>();
  // The rows belong to the account signed in when they arrived.
  batch->owner = LoginUserUtil::loginUserId();
  if (m_recoveryWanted) {
    // What the library kept and the table lacks goes before anything received since:
    // the library took it in first.
    m_recoveryWanted = false;
    batch->recovery = true;
    m_receivedStoring = true;
    m_receiveStoreQueue->async([batch, generation = m_receiveGeneration,
                                ownImId = im::QuvImKitInstance().userIdf()] {
      ReceivedBatch& b = *batch;
      if (auto library = im::MTDatabase::instance()) {
        std::uint64_t mark = 0;
        sqliteADO::transactionForOwner(b.owner, [&mark] {
          mark = sqliteADO::receivedImMark();
          return true;
        });
        const std::vector<im::QuvMessagePtr> kept =
            library->getReceivedMessagesAfter(mark, static_cast<std::int32_t>(kReceivedRowsPerTransaction));
        b.more = kept.size() == kReceivedRowsPerTransaction;
        for (const im::QuvMessagePtr& message : kept) {
          if (!message) continue;
          b.lastMid = std::max(b.lastMid, message->msgID);
          if (auto record = chatRecordFromImMessage(*message, ownImId)) b.records.push_back(std::move(*record));
        }
        if (b.lastMid > mark) writeReceivedBatch(b);
      }
      kit::dispatch::main([batch, generation] {
        IMServerManager::sharedInstance().announceReceivedBatch(*batch, generation);
      });
    });
    return;
  }
  if (m_receivedWaiting.empty()) return;
  const std::size_t count = std::min(m_receivedWaiting.size(), kReceivedRowsPerTransaction);
  batch->records.assign(std::make_move_iterator(m_receivedWaiting.begin()),
                        std::make_move_iterator(m_receivedWaiting.begin() + static_cast<std::ptrdiff_t>(count)));
  m_receivedWaiting.erase(m_receivedWaiting.begin(), m_receivedWaiting.begin() + static_cast<std::ptrdiff_t>(count));
  for (const ADTChatMessage& record : batch->records) batch->lastMid = std::max(batch->lastMid, imBridgeLibraryId(record));
  m_receivedStoring = true;
  m_receiveStoreQueue->async([batch, generation = m_receiveGeneration] {
    writeReceivedBatch(*batch);
    kit::dispatch::main([batch, generation] {
      IMServerManager::sharedInstance().announceReceivedBatch(*batch, generation);
    });
  });
}

void IMServerManager::writeReceivedBatch(ReceivedBatch& b) {
  b.written.assign(b.records.size(), false);
  b.present.assign(b.records.size(), false);
  const bool committed = sqliteADO::transactionForOwner(b.owner, [&b] {
    for (std::size_t i = 0; i < b.records.size(); ++i) {
      // A message the table has (written by a run that died before its mark, or handed
      // over by the library twice) is not written again.
      if (const std::string& id = b.records[i].m_idInDB.value_or(""); !id.empty() && sqliteADO::hasMessageWithId(id)) {
        b.present[i] = true;
        continue;
      }
      if (std::optional<ADTIMGroup> group = imBridgeCreatedGroup(b.records[i])) {
        if (!sqliteADO::queryGroupWith(group->m_strGroupId) && sqliteADO::saveGroupToDB(*group)) {
          b.createdGroups.push_back(std::move(*group));
        }
      }
      // A row that fails (logged) does not undo the others.
      b.written[i] = sqliteADO::insertMessage(b.records[i]);
    }
    if (b.lastMid != 0) sqliteADO::setReceivedImMark(b.lastMid);
    return true;
  });
  if (!committed) {
    b.written.assign(b.records.size(), false);
    b.present.assign(b.records.size(), false);
    b.createdGroups.clear();
    b.more = false;
  }
}

void IMServerManager::recoverReceived() {
  m_recoveryWanted = true;
  storeReceivedBatch();
}

void IMServerManager::stopForExit() {
  // The library first: its connection closes (nothing more arrives) and its store
  // writes what it holds. Then the bridge's own queue.
  im::QuvImKitInstance().stopForExit();
  m_stopped = true;
  // A batch being written is finished; nothing starts after it (its report, queued for
  // a main run loop that no longer turns, is never read).
  m_receiveStoreQueue->sync([] {});
}

void IMServerManager::announceReceivedBatch(const ReceivedBatch& batch, std::uint64_t generation) {
  if (generation != m_receiveGeneration) return;  // a reset came between
  m_receivedStoring = false;
  if (m_stopped) return;
  // A message whose row was there already was announced when it was written.
  std::vector<ADTChatMessage> fresh;
  std::optional<std::size_t> newestWritten;
  for (std::size_t i = 0; i < batch.records.size(); ++i) {
    if (i < batch.present.size() && batch.present[i]) continue;
    fresh.push_back(batch.records[i]);
    if (i < batch.written.size() && batch.written[i]) newestWritten = i;
  }
  if (!fresh.empty() || !batch.createdGroups.empty()) {
    kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
    for (const ADTIMGroup& group : batch.createdGroups) center.post("keyforcreategroup", &group);
    center.post("KEY_REFRESH_CHAT_NUM");
    if (auto delegate = imDelegate()) delegate->onReceivedNewMessagesCallback(fresh);
    center.post("showUnreadNotification");
    // One notification text a batch, for its newest stored message: a backlog is one
    // alert, not thousands.
    if (newestWritten && kit::Application::shared().state() == kit::ApplicationState::Background) {
      prepareNotificationText(batch.records[*newestWritten]);
    }
  }
  if (batch.recovery && batch.more) m_recoveryWanted = true;  // the rest of what was kept
  storeReceivedBatch();  // what arrived meanwhile
}

void IMServerManager::prepareNotificationText(const ADTChatMessage& record) {
  // The names from the store here (main thread); the text on a global queue.
  // The member rows hold platform user ids; the record holds the IM id ("1062_8").
  const std::string senderId = record.m_oppositeChaterId.value_or("");
  std::optional<ADTIMContacter> member = sqliteADO::queryChaterWithUserId(senderId);
  if (!member) member = sqliteADO::queryChaterWithUserId(chatnames::withoutImPrefix(senderId));
  const std::string sender = member ? member->m_strName : "";
  std::string group;
  if (record.m_chatType == ADTChatMessage::kChatGroup) {
    if (auto stored = sqliteADO::queryGroupWith(record.m_chatId.value_or(""))) group = stored->m_strGroupName;
  }
  auto state = m_notificationTexts;
  kit::dispatch::global([state, record = record.copy(), sender, group] {
    std::optional<std::string> text = chatnotification::textOf(record, sender, group);
    if (!text) return;
    // Prepared, not shown (and never logged: it holds the message text).
    std::lock_guard lock(state->mutex);
    state->last = std::move(*text);
    ++state->count;
  });
}

std::pair<int, std::string> IMServerManager::preparedNotificationTexts() const {
  std::lock_guard lock(m_notificationTexts->mutex);
  return {m_notificationTexts->count, m_notificationTexts->last};
}

void IMServerManager::completionSendMessage(const im::QuvMessagePtr& message) {
  if (!message || (message->mStatus != 1 && message->mStatus != 2)) return;
  const std::int32_t state = message->mStatus == 1 ? ADTChatMessage::kStatusRead : ADTChatMessage::kStatusFailed;
  const std::string id = std::to_string(static_cast<long long>(message->msgID));
  if (auto delegate = imDelegate()) {
    delegate->msgSendStatus(id, state, 1.0f);
    if (const auto* image = dynamic_cast<const im::QuvMessageFileImage*>(message.get());
        image && image->remoteUrl && message->mType == im::kQuvMessageImage && state == ADTChatMessage::kStatusRead) {
      delegate->msgPictureSent(id, *image->remoteUrl);
    }
  } else if (message->mType == im::kQuvMessageImage) {
    if (const auto* image = dynamic_cast<const im::QuvMessageFileImage*>(message.get()); image && image->remoteUrl) {
      sqliteADO::updateMsgUrlWith(*image->remoteUrl, id);
    }
  }
  sqliteADO::updateMsgStatusToWithCid(state, id);
}

bool IMServerManager::StartRecord() {
  return im::QuvImKitInstance().startRecording([this](std::int32_t level) {
    if (auto delegate = imDelegate()) delegate->levelMeterChanged(static_cast<float>(level));
  });
}

void IMServerManager::cancelRecord() {
  std::int32_t seconds = 0;
  im::QuvImKitInstance().stopRecording(true, &seconds);
}

std::optional<std::string> IMServerManager::finishRecord(double* seconds) {
  im::HOZVoiceMsgEngine* engine = im::HOZVoiceMsgEngine::Instance();
  std::int32_t whole = 0;
  std::optional<std::string> name = im::QuvImKitInstance().stopRecording(false, &whole);
  // The recorder takes 16 kHz mono: its frames tell the length to the sample. Counted
  // once it has stopped, which hands over the sound still in the device (the buffer
  // being filled, and on a busy machine filled ones not yet delivered).
  const std::int64_t frames = engine->recorder() ? engine->recorder()->recordedFrames() : 0;
  if (seconds) *seconds = name ? static_cast<double>(frames) / 16000.0 : 0.0;
  if (!name) return std::nullopt;
  return (std::filesystem::path(im::HOZVoiceMsgEngine::documentPath()) / *name).string();
}

bool IMServerManager::sendRecordedVoice(ADTChatMessage& message) {
  if (!m_logined) return false;
  const std::string toId = message.m_chatId.value_or("");
  std::error_code error;
  if (toId.empty() || message.m_strMediaPath.empty() ||
      !std::filesystem::is_regular_file(message.m_strMediaPath, error)) {
    return false;
  }
  // The library takes its own recordings by their name inside the voice engine's folder.
  const std::filesystem::path folder = std::filesystem::path(im::HOZVoiceMsgEngine::documentPath()).lexically_normal();
  const std::filesystem::path name =
      std::filesystem::path(message.m_strMediaPath).lexically_normal().lexically_relative(folder);
  if (name.empty() || *name.begin() == "..") return false;
  const std::int32_t chatType = message.m_chatType != 0 ? im::kQuvChatGroup : im::kQuvChatSingle;
  auto sent = std::make_shared<im::QuvMessageVoice>(chatType, toId, name.string(), message.m_duration);
  im::QuvImKitInstance().sendeMessage(sent, nullptr, nullptr, nullptr);
  completeChatRecordFromImMessage(message, *sent);
  return true;
}

void IMServerManager::PlayAudio(const std::string& filePath, std::int64_t msgId, PlayAudioStatusBlock statusBlock) {
  m_playingAudioPath = filePath;
  m_playingAudioMsgId = msgId;
  m_playAudioStatus = statusBlock;
  ++m_playAudioCount;
  // Each note's reports go to its own caller: a note stopped by the next one tells
  // the caller that started it.
  im::QuvImKitInstance().startPlay(filePath, static_cast<std::uint64_t>(msgId), nullptr,
                                   [statusBlock = std::move(statusBlock)](bool playing) {
                                     if (statusBlock) statusBlock(playing);
                                   });
}

void IMServerManager::audioPlayerStatusChanged(bool playing) {
  PlayAudioStatusBlock block = m_playAudioStatus;  // the block may start another playback
  if (block) block(playing);
}

// --- Operations nothing in the app calls -------------------------------------------------------

void IMServerManager::deleteCoversation(const std::string& chatId, std::int32_t chatType) {
  im::QuvChatManagerInstance().deleteConversation(chatId, chatType, nullptr);
}

void IMServerManager::startConnectIMServer() {
  m_currentActionType = chatbridge::kActionConnect;
  startCreateConnter();
}

void IMServerManager::processReturnedData(std::string_view text) {
  if (std::optional<std::int32_t> action = chatbridge::actionTypeOfReturnedData(text)) m_currentActionType = *action;
}

void IMServerManager::insertDataToDBAndRefreshTableView(const nlohmann::json& dictionary) {
  if (!dictionary.is_object()) return;
  if (auto type = dictionary.find("type"); type != dictionary.end() && *type == "auth-success") return;
  // The older protocol's record, made and dropped: nothing stores it.
  (void)ADTChatMessage::initWithDic(dictionary);
}

void IMServerManager::downloadAudioFileSucceed(const std::string& filePath, const nlohmann::json& returnDic) {
  (void)returnDic;
  m_isFinishedDownFile = true;
  if (m_currentMsg) m_currentMsg->m_strMediaPath = filePath;
  refreshUIAndDB();
}

void IMServerManager::downloadPictureFileSucceed(const std::string& filePath) {
  m_isFinishedDownFile = true;
  if (m_currentMsg) m_currentMsg->m_strMediaPath = filePath;
  refreshUIAndDB();
}

void IMServerManager::downloadAudioFileFailed() {
  m_isFinishedDownFile = true;
  refreshUIAndDB();
}

void IMServerManager::downloadPictureFileFailed() {
  m_isFinishedDownFile = true;
  refreshUIAndDB();
}

void IMServerManager::refreshUIAndDB() {
  if (!m_currentMsg) return;
  sqliteADO::insertMessage(*m_currentMsg);
  kit::NotificationCenter::defaultCenter().post("KEY_REFRESH_CHAT_NUM");
  if (auto delegate = imDelegate()) delegate->onReceivedNewMessageCallback(*m_currentMsg);
  dispatchTask();
}

void IMServerManager::reset() {
  m_playingAudioPath.clear();
  m_playingAudioMsgId = 0;
  m_playAudioStatus = nullptr;
  m_playAudioCount = 0;
  m_logined = false;
  m_account.clear();
  m_deviceToken.clear();
  m_logins = 0;
  m_logouts = 0;
  m_currentMsg.reset();
  // A batch being written ends before the store it writes to may go; its report is dropped.
  ++m_receiveGeneration;
  m_receiveStoreQueue->sync([] {});
  m_receivedWaiting.clear();
  m_receivedFlushPosted = false;
  m_receivedStoring = false;
  m_recoveryWanted = false;
  m_stopped = false;
  m_conversation.reset();
  m_reachable = false;
  m_reachabilityKnown = false;
  m_triedLogin = false;
  m_isFinishedDownFile = true;
  ++m_loginGeneration;
  if (m_reachabilityMonitor) m_reachabilityMonitor->stop();
  m_reachabilityMonitor.reset();
  if (m_listener) im::QuvImKitInstance().removeMessageListener(m_listener);
  m_listener.reset();
  m_notificationTexts = std::make_shared<NotificationTexts>();
  m_currentActionType = 0;
  m_strJSONBody.clear();
}

}  // namespace hl
