#include "im/net/TGSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "im/QuvLog.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/ReachabilityMonitor.h"
#include "kit/ui/Application.h"

namespace hl::im {
namespace {

std::atomic<std::int32_t> g_sessionRequestToken{0};
std::atomic<std::uint16_t> g_sessionSeqid{0};

constexpr double kSessionConnectBeat = 1.0;
constexpr double kSessionBackgroundConnectBeat = 5.0;
constexpr double kSessionSendBeat = 0.5;
constexpr std::int32_t kSessionConnectWaitBeats = 10;
// The broker's CONNACK code for "server unavailable".
constexpr std::int32_t kSessionServerUnavailable = 3;
// After "server unavailable" the next attempt waits 1 s, then twice as long after each
// further refusal, up to a minute, so that a broker in trouble is not asked every
// second by every client.
constexpr double kSessionFirstBackoff = 1.0;
constexpr double kSessionLongestBackoff = 60.0;
// A request not acknowledged this long after it was queued (or, once published, after
// its publish) fails, so that a lost acknowledgment never leaves a message sending.
constexpr double kSessionRequestBound = 60.0;
// Clock values are compared with this slack, so that a beat due at the very instant
// counts as reached.
constexpr double kSessionClockSlack = 1e-6;

std::int32_t sessionStatusOf(kit::net::Reachability::Status status) {
  switch (status) {
    case kit::net::Reachability::Status::NotReachable: return 0;
    case kit::net::Reachability::Status::ReachableViaWWAN: return 1;
    case kit::net::Reachability::Status::ReachableViaWiFi: return 2;
  }
  return 0;
}

std::int32_t sessionLocalOffsetFromGMT() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace

// --- Creation and lifetime ----------------------------------------------------------------

std::shared_ptr<kit::dispatch::SerialQueue> TGSession::networkDispatchQueue() {
  static std::once_flag once;
  static std::shared_ptr<kit::dispatch::SerialQueue> queue;
  std::call_once(once, [] { queue = std::make_shared<kit::dispatch::SerialQueue>("hl.im.network"); });
  return queue;
}

bool TGSession::isCurrentQueueNetworkQueue() { return networkDispatchQueue()->isCurrent(); }

void TGSession::dispatchOnNetworkQueue(std::function<void()> block) {
  if (isCurrentQueueNetworkQueue())
    block();
  else
    networkDispatchQueue()->async(std::move(block));
}

std::shared_ptr<TGSession> TGSession::instance() {
  static std::once_flag once;
  static std::shared_ptr<TGSession> session;
  std::call_once(once, [] {
    session = create();
    setQuvStandardTime(session);
  });
  return session;
}

std::shared_ptr<TGSession> TGSession::create(ClientFactory factory) {
  std::shared_ptr<TGSession> session(new TGSession(std::move(factory)));
  session->init();
  return session;
}

TGSession::TGSession(ClientFactory factory) : m_clientFactory(std::move(factory)) {
  if (!m_clientFactory)
    m_clientFactory = [](const std::string& clientId) { return std::make_shared<MosquittoClient>(clientId); };
  const auto& config = kit::Config::shared();
  m_host = config.string("servers.imBroker.host", "127.0.0.1");
  m_port = static_cast<std::int32_t>(config.integer("servers.imBroker.port", 2443));
}

void TGSession::init() {
  std::weak_ptr<TGSession> weak = weak_from_this();
  auto& center = kit::NotificationCenter::defaultCenter();
  m_backgroundObservation = center.addObserver(this, kit::Application::DidEnterBackgroundNotification,
                                               [weak](const kit::Notification&) {
                                                 if (auto self = weak.lock()) self->didEnterBackground();
                                               });
  m_foregroundObservation = center.addObserver(this, kit::Application::WillEnterForegroundNotification,
                                               [weak](const kit::Notification&) {
                                                 if (auto self = weak.lock()) self->willEnterForeground();
                                               });
  m_serviceTimer = TGTimer::create(
      kSessionConnectBeat, true,
      [weak] {
        if (auto self = weak.lock()) self->checkIfNeedToConnect();
      },
      networkDispatchQueue());
  m_runTimer = TGTimer::create(
      kSessionSendBeat, true,
      [weak] {
        if (auto self = weak.lock()) self->sendIfAny();
      },
      networkDispatchQueue());
  networkDispatchQueue()->sync([this] { m_serviceTimer->start(); });
  startMonitoringNetworkReachability();
}

TGSession::~TGSession() {
  kit::NotificationCenter::defaultCenter().removeObservation(m_backgroundObservation);
  kit::NotificationCenter::defaultCenter().removeObservation(m_foregroundObservation);
  if (m_serviceTimer) m_serviceTimer->invalidate();
  if (m_runTimer) m_runTimer->invalidate();
  if (m_networkReachability) {
    // The monitor belongs to the main run loop; let it go there.
    auto monitor = std::move(m_networkReachability);
    kit::dispatch::main([monitor] { monitor->stop(); });
  }
  m_mqttClient.reset();
}

void TGSession::DestroyAll() {
  instance()->clear();
  MosquittoClient::destroy();
}

// --- Fields -------------------------------------------------------------------------------

void TGSession::setUserId(std::optional<std::string> userId) {
  networkDispatchQueue()->sync([&] {
    // The client is named after the user: another user needs a client of its own.
    if (userId != m_userId) dropClient();
    m_userId = std::move(userId);
  });
}

void TGSession::setSessionId(std::optional<std::string> sessionId) {
  networkDispatchQueue()->sync([&] {
    // A new session (a login again, after the broker's "not authorised"): the client
    // connects afresh with it rather than reconnecting with the session of before.
    if (sessionId != m_sessionId && m_mqttClient) m_mqttClient->setHost(std::nullopt);
    m_sessionId = std::move(sessionId);
  });
}

void TGSession::setHost(std::string host) {
  networkDispatchQueue()->sync([&] { m_host = std::move(host); });
}

void TGSession::setPort(std::int32_t port) {
  networkDispatchQueue()->sync([&] { m_port = port; });
}

void TGSession::setActionMessageBlock(TGActionMessageBlock block) {
  std::lock_guard lock(m_actionMutex);
  m_actionMessageBlock = std::move(block);
}

void TGSession::sendActionMessage(const std::string& name, const TGActionObject& object) {
  TGActionMessageBlock block;
  {
    std::lock_guard lock(m_actionMutex);
    block = m_actionMessageBlock;
  }
  if (block) block(name, object);
}

// --- The connect beat ---------------------------------------------------------------------

void TGSession::checkIfNeedToConnect() {
  failOverdueRequests();
  if (!m_needsConnection || m_isSuspended || m_isOffline) return;
  if (!m_mqttClient) {
    m_mqttClient = m_clientFactory(m_userId.value_or(""));
    m_mqttClient->setPort(static_cast<std::uint16_t>(m_port));
    m_mqttClient->setDelegate(std::static_pointer_cast<MosquittoClientDelegate>(shared_from_this()));
    m_isConnecting = true;
    m_isWaitingForFirstData = true;
  }
  if (!m_isConnecting && !m_isWaitingForFirstData) return;
  if (!m_isConnecting && m_connectWaitCount < kSessionConnectWaitBeats) {
    ++m_connectWaitCount;
    return;
  }
  if (TGTimer::currentTime() + kSessionClockSlack < m_notBeforeConnect) return;  // backing off
  QuvLog("trying to connect start");
  // A new connection: acknowledgments of the old one mean nothing on it.
  endAcknowledgmentMarks();
  int code;
  if (!m_mqttClient->host()) {
    m_mqttClient->setUsername(m_userId.value_or(""));
    m_mqttClient->setPassword(m_sessionId);
    m_connectingSessionId = m_sessionId;
    code = m_mqttClient->connectToHost(m_host);
  } else {
    code = m_mqttClient->reconnect();
  }
  QuvLog("trying to connect end %d", code);
  if (code == 0) m_isConnecting = false;
  m_isWaitingForFirstData = true;
  m_connectWaitCount = 0;
  dispatchConnectingState();
}

// --- Reachability -------------------------------------------------------------------------

void TGSession::startMonitoringNetworkReachability() {
  std::weak_ptr<TGSession> weak = weak_from_this();
  kit::dispatch::main([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->stopMonitoringNetworkReachability();
    self->m_networkReachability = kit::net::ReachabilityMonitor::create([weak](kit::net::Reachability::Status status) {
      if (auto session = weak.lock()) {
        session->m_newNetworkStatus = sessionStatusOf(status);
        session->networkReachabilityCallback(session->m_newNetworkStatus);
      }
    });
    self->m_networkReachability->start();
  });
}

void TGSession::stopMonitoringNetworkReachability() {
  if (!m_networkReachability) return;
  m_networkReachability->stop();
  m_networkReachability.reset();
}

void TGSession::forceUpdateReachability() {
  setReachabilityNeedToChange(sessionStatusOf(kit::net::Reachability::currentStatus()));
}

void TGSession::setReachabilityNeedToChange(std::int32_t status) {
  m_newNetworkStatus = status;
  std::weak_ptr<TGSession> weak = weak_from_this();
  kit::dispatch::main([weak] {
    if (auto self = weak.lock()) self->networkReachabilityCallback(self->m_newNetworkStatus);
  });
}

void TGSession::networkReachabilityCallback(std::int32_t status) {
  QuvLog("Network status: %d", status);
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self, status] {
    if (status == self->m_networkStatus) return;
    self->m_isOffline = status == 0;
    self->m_networkStatus = status;
    // The next beat reconnects the client (without a disconnect first).
    self->m_isConnecting = true;
    self->m_isWaitingForFirstData = true;
    self->dispatchConnectingState();
  });
}

// --- Application --------------------------------------------------------------------------

void TGSession::didEnterBackground() {
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self] {
    self->m_runTimer->invalidate();
    self->m_serviceTimer->resetTimeout(kSessionBackgroundConnectBeat);
  });
}

void TGSession::willEnterForeground() {
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self] {
    self->forceUpdateReachability();
    if (self->m_needsConnection && self->m_runTimer && !self->m_runTimer->isScheduled()) self->m_runTimer->start();
    self->m_serviceTimer->resetTimeout(kSessionConnectBeat);
  });
}

// --- Switching on and off -----------------------------------------------------------------

void TGSession::go() {
  // On the queue before the caller goes on, as the user id and session id are set:
  // the beats count from the call.
  networkDispatchQueue()->sync([this] {
    QuvLog("TGSession go");
    m_needsConnection = true;
    // Both beats start afresh with each go. The session lives as long as the process,
    // longer than the run loop's timers may (a run loop reset drops every timer, the
    // queues' included): a beat it believes scheduled may be gone.
    m_serviceTimer->start();
    m_runTimer->start();
  });
}

void TGSession::dropClient() {
  if (!m_mqttClient) return;
  m_mqttClient->disconnect();
  m_mqttClient->setDelegate({});
  m_mqttClient.reset();
}

void TGSession::clear() {
  networkDispatchQueue()->sync([this] {
    QuvLog("TGSession clear");
    m_needsConnection = false;
    m_runTimer->invalidate();
    m_connectBackoff = 0;
    m_notBeforeConnect = 0;
    dropClient();
    m_isConnecting = true;
    dispatchConnectingState();
    failAllRequests();
  });
}

void TGSession::stopForExit() {
  networkDispatchQueue()->sync([this] {
    QuvLog("TGSession stop for exit");
    m_needsConnection = false;
    m_runTimer->invalidate();
    dropClient();
  });
}

void TGSession::reconnect() {
  networkDispatchQueue()->sync([this] {
    QuvLog("TGSession reconnect");
    if (m_mqttClient) {
      m_mqttClient->disconnect();
      m_mqttClient->setHost(std::nullopt);
    }
    m_isConnecting = true;
    m_isWaitingForFirstData = true;
    m_needsConnection = true;
    dispatchConnectingState();
    QuvLog("TGSession reconnect end");
  });
}

void TGSession::suspendNetwork() {
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self] {
    self->m_isSuspended = true;
    self->dropClient();
    self->m_isConnecting = true;
    self->dispatchConnectingState();
  });
}

void TGSession::resumeNetwork() {
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self] { self->m_isSuspended = false; });
}

// --- Server time --------------------------------------------------------------------------

void TGSession::setTimeDifference(std::int32_t seconds) {
  bool taken = false;
  std::int32_t held = m_timeDifference;
  if (std::abs(static_cast<std::int64_t>(seconds) - held) > 10) {
    m_timeDifference = seconds;
    taken = true;
  }
  std::int32_t offset = m_timeDifference + sessionLocalOffsetFromGMT();
  if (!taken && std::abs(static_cast<std::int64_t>(offset) - m_timeOffsetFromUTC) > 10) taken = true;
  m_timeOffsetFromUTC = offset;
  QuvLog("===== Time Difference: %d, Offset: %d, Dispatch: %d", m_timeDifference.load(), m_timeOffsetFromUTC.load(),
         taken ? 1 : 0);
}

std::int32_t TGSession::GetStandardTime() const {
  double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<std::int32_t>(now + m_timeDifference);
}

// --- Client events ------------------------------------------------------------------------

void TGSession::didConnect(std::int32_t code) {
  QuvLog("didConnect %d", code);
  // Counted on the client's loop thread, before any delivery of the connection.
  if (code == 0) ++m_acceptedConnections;
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self, code] {
    if (code != 0 && code != kSessionServerUnavailable && self->m_connectingSessionId != self->m_sessionId) {
      // The refusal of a connection made with the session id before a login again (the
      // service no longer knows it): it ends nothing, and the next beat connects afresh
      // with the new one.
      QuvLog("didConnect %d: a refusal of the session before", code);
      return;
    }
    if (code == kSessionServerUnavailable) {
      self->m_connectBackoff = self->m_connectBackoff == 0 ? kSessionFirstBackoff
                                                          : std::min(self->m_connectBackoff * 2, kSessionLongestBackoff);
      self->m_notBeforeConnect = TGTimer::currentTime() + self->m_connectBackoff;
    } else {
      self->m_connectBackoff = 0;
      self->m_notBeforeConnect = 0;
    }
    if (code == 0) {
      self->m_needsConnection = true;
      self->m_isWaitingForFirstData = false;
      self->m_isConnecting = false;
      self->dispatchConnectingState();
      // What was queued while the connection was down goes out now, behind what the
      // client sent again, not at the next beat.
      if (self->m_runTimer && self->m_runTimer->isScheduled()) self->sendIfAny();
    } else if (code != kSessionServerUnavailable) {
      // A refusal of this login: nothing more is tried until the next go().
      self->m_needsConnection = false;
    }
    // "Server unavailable" passes: the session stays on and the connect beat tries
    // again, so what waits to go out (publishes the client still holds unacknowledged
    // included, which it sends again on the next accepted connection) is not stranded
    // until logout.
    self->sendActionMessage(ActionMessage_DidConnect, code);
  });
}

void TGSession::didDisconnect(std::int32_t code) {
  QuvLog("didDisconnect %d", code);
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self, code] {
    self->m_isConnecting = true;
    self->m_isWaitingForFirstData = true;
    self->endAcknowledgmentMarks();
    self->dispatchConnectingState();
    self->sendActionMessage(ActionMessage_DidDisConnect, code);
  });
}

void TGSession::didReceiveMessage(std::string_view payload, const std::string& topic, std::uint32_t messageId,
                                  bool handedAgain) {
  QuvLog("didReceiveMessage %s: %d", topic.c_str(), static_cast<int>(payload.size()));
  sendActionMessage(ActionMessage_RecieveMessage,
                    TGReceivedPublish{topic, payload, messageId, m_acceptedConnections.load(), handedAgain});
}

void TGSession::willAcknowledgeDeliveries() { sendActionMessage(ActionMessage_KeepDeliveries, std::int32_t{0}); }

void TGSession::didSeeLog(const char* text) { QuvLog("%s", text); }

// --- The publish queue --------------------------------------------------------------------

std::int32_t TGSession::performRpc(HOZRequest request, TGRPCCompletion completion) {
  return performRpc(std::move(request), std::move(completion), nullptr, true, 0);
}

std::int32_t TGSession::performRpc(HOZRequest request, TGRPCCompletion completion, std::function<void()> quickAck,
                                   bool requiresCompletion, std::int32_t requestClass) {
  const std::int32_t token = ++g_sessionRequestToken;
  auto rpc = std::make_shared<TGRPCRequest>();
  rpc->setToken(token);
  rpc->setRequestClass(requestClass);
  rpc->setRunningMessageSeqNo(request.seqid & 0xFFFF);
  rpc->setRawRequest(std::move(request));
  rpc->setCompletionBlock(std::move(completion));
  rpc->setQuickAckBlock(std::move(quickAck));
  rpc->setRequiresCompletion(requiresCompletion);
  auto self = shared_from_this();
  auto queue = [self, rpc] {
    rpc->setDeadline(TGTimer::currentTime() + kSessionRequestBound);
    self->m_requestQueue.push_back(rpc);
    // Published now while the send beat runs (connected, in the foreground): a text
    // waits for no beat. What is queued meanwhile goes out at the beat after.
    if (self->m_runTimer && self->m_runTimer->isScheduled()) self->sendIfAny();
  };
  // An idle network queue is held for the request on the calling thread: the publish
  // (a write that never blocks) waits for no thread switch. The completion may then
  // run before this returns (a publish refused at once).
  if (isCurrentQueueNetworkQueue()) {
    queue();
  } else {
    networkDispatchQueue()->asyncOrHere(std::move(queue));
  }
  return token;
}

void TGSession::sendIfAny() {
  failOverdueRequests();
  // Nothing new goes out before the broker has accepted the connection: the client
  // sends the publishes still under way from the last connection again on the
  // acknowledgment, and a publish made earlier would overtake them (the receiver would
  // see a later text first). The client reports the acknowledgment after that resend.
  if (m_isOffline || m_isConnecting || m_isWaitingForFirstData || !m_mqttClient || !m_needsConnection) return;
  // Taken out first: a completion block may queue a new request (for the next beat).
  auto queue = std::move(m_requestQueue);
  m_requestQueue.clear();
  for (auto& request : queue) {
    const HOZRequest& raw = request->rawRequest();
    std::uint32_t messageId = m_mqttClient ? m_mqttClient->publishData(raw.data, raw.topic, 1, false) : 0;
    if (messageId == 0) {
      SendMsgResult(*request, false);
    } else if (auto mark = m_successDic.find(messageId); mark != m_successDic.end()) {
      m_successDic.erase(mark);
      SendMsgResult(*request, true);
    } else {
      request->setDeadline(TGTimer::currentTime() + kSessionRequestBound);
      m_runningDic[messageId] = request;
    }
  }
}

void TGSession::didPublish(std::uint32_t messageId) {
  QuvLog("didPublish %d", static_cast<int>(messageId));
  auto self = shared_from_this();
  // Taken on the MQTT thread when the network queue is idle: the sender hears of the
  // acknowledgement without a thread switch.
  networkDispatchQueue()->asyncOrHere([self, messageId] {
    auto running = self->m_runningDic.find(messageId);
    if (running == self->m_runningDic.end()) {
      self->m_successDic[messageId] = true;
      return;
    }
    auto request = running->second;
    self->m_runningDic.erase(running);
    self->SendMsgResult(*request, true);
  });
}

void TGSession::SendMsgResult(TGRPCRequest& request, bool success) {
  if (success) {
    if (request.quickAckBlock()) request.quickAckBlock()();
    if (request.completionBlock()) request.completionBlock()(request.token(), 0, std::nullopt);
  } else if (request.completionBlock()) {
    request.completionBlock()(request.token(), 0, TGRPCError{});
  }
}

void TGSession::cancelRpc(std::int32_t token, bool notifyServer) {
  (void)notifyServer;
  auto self = shared_from_this();
  dispatchOnNetworkQueue([self, token] {
    auto& queue = self->m_requestQueue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      if ((*it)->token() != token) continue;
      auto request = *it;
      queue.erase(it);
      self->SendMsgResult(*request, false);
      return;
    }
  });
}

void TGSession::failOverdueRequests() {
  const double now = TGTimer::currentTime() + kSessionClockSlack;
  std::vector<std::shared_ptr<TGRPCRequest>> overdue;
  for (auto it = m_runningDic.begin(); it != m_runningDic.end();) {
    if (it->second->deadline() <= now) {
      overdue.push_back(it->second);
      it = m_runningDic.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_requestQueue.begin(); it != m_requestQueue.end();) {
    if ((*it)->deadline() <= now) {
      overdue.push_back(*it);
      it = m_requestQueue.erase(it);
    } else {
      ++it;
    }
  }
  // Reported after both tables are settled: a completion may queue a new request.
  for (auto& request : overdue) {
    QuvLog("request %d failed: no acknowledgment in time", static_cast<int>(request->token()));
    SendMsgResult(*request, false);
  }
}

void TGSession::failAllRequests() {
  endAcknowledgmentMarks();
  auto running = std::move(m_runningDic);
  m_runningDic.clear();
  for (auto& entry : running) SendMsgResult(*entry.second, false);
  auto queued = std::move(m_requestQueue);
  m_requestQueue.clear();
  for (auto& request : queued) SendMsgResult(*request, false);
}

std::uint16_t TGSession::getNextSeqid() {
  std::uint16_t expected = g_sessionSeqid.load();
  std::uint16_t next;
  do {
    next = static_cast<std::uint16_t>(expected + 1);
    if (next == 65535) next = 1;
  } while (!g_sessionSeqid.compare_exchange_weak(expected, next));
  return next;
}

void tgsession_testing::resetRequestTokens() { g_sessionRequestToken = 0; }

}  // namespace hl::im
