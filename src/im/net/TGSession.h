#pragma once
// The library's one MQTT session: keeps a single connection to the service's broker
// alive while a user is logged in, retries it on a fixed beat (1 s, 5 s in the
// background; after the broker's "server unavailable" it waits 1 s, then twice as long
// after each further refusal up to 60 s, until a connection is accepted), follows reachability and the application's background and
// foreground, publishes the queued requests with QoS 1 on a 0.5 s beat (never before
// the broker has accepted the connection, so that they go out behind what the client
// sends again from the last one) and matches their PUBACKs (a request unacknowledged
// 60 s after it was queued or published fails, on the run loop's clock), hands every
// received payload to the action block, and keeps the difference between the
// server's clock and the device's.
//
// State lives on the process-wide network queue; the client's callbacks arrive on
// its loop thread. Received payloads are handed over on that thread and never wait
// for the network queue (which may itself be waiting for the loop thread to end).
// clear() and reconnect() wait for the network queue: never call them on it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "im/QuvMessage.h"
#include "im/net/MosquittoClient.h"
#include "im/net/TGRPCRequest.h"
#include "im/net/TGTimer.h"
#include "kit/foundation/Dispatch.h"

namespace kit::net {
class ReachabilityMonitor;
}

namespace hl::im {

inline constexpr const char* ActionMessage_DidConnect = "ActionMessage_DidConnect";
inline constexpr const char* ActionMessage_DidDisConnect = "ActionMessage_DidDisConnect";
inline constexpr const char* ActionMessage_RecieveMessage = "ActionMessage_RecieveMessage";
// The deliveries received so far are about to be acknowledged (code 0): the receiver
// keeps them durably before it returns.
inline constexpr const char* ActionMessage_KeepDeliveries = "ActionMessage_KeepDeliveries";

// A publish the broker delivered: the topic it came on and its payload, both valid
// only during the call.
struct TGReceivedPublish {
  std::string_view topic;
  std::string_view payload;
  std::uint32_t messageId = 0;  // the packet identifier (0 at QoS 0)
  std::uint64_t connection = 0;  // counts the accepted connections: the one it came on
  bool handedAgain = false;      // see MosquittoClientDelegate::didReceiveMessage()
};

// A code (connect and disconnect events) or a received publish.
using TGActionObject = std::variant<std::int32_t, TGReceivedPublish>;
using TGActionMessageBlock = std::function<void(const std::string& name, const TGActionObject& object)>;

class TGSession : public MosquittoClientDelegate,
                  public QuvStandardTime,
                  public std::enable_shared_from_this<TGSession> {
 public:
  using ClientFactory = std::function<std::shared_ptr<MosquittoClient>(const std::string& clientId)>;

  // --- Creation and lifetime ------------------------------------------------------------
  // The process's session (made on first use; also the library's standard clock).
  static std::shared_ptr<TGSession> instance();
  // A session of its own (tests): clients from `factory` (null: MosquittoClient).
  static std::shared_ptr<TGSession> create(ClientFactory factory = nullptr);
  // clear(), then libmosquitto's clean-up. Never on the network queue.
  static void DestroyAll();
  ~TGSession() override;

  static std::shared_ptr<kit::dispatch::SerialQueue> networkDispatchQueue();
  static bool isCurrentQueueNetworkQueue();
  static void dispatchOnNetworkQueue(std::function<void()> block);

  // --- Switching on and off -------------------------------------------------------------
  void go();
  void clear();
  // The process is ending: the connection closes (what it received and kept is
  // acknowledged first) and nothing connects again; what waits to be sent stays
  // queued, neither sent nor failed.
  void stopForExit();
  void reconnect();
  void suspendNetwork();
  void resumeNetwork();

  // --- Server time ----------------------------------------------------------------------
  void setTimeDifference(std::int32_t seconds);
  std::int32_t GetStandardTime() const;
  std::int32_t getStandardTime() const override { return GetStandardTime(); }

  // --- Reachability ---------------------------------------------------------------------
  void startMonitoringNetworkReachability();
  void stopMonitoringNetworkReachability();
  void forceUpdateReachability();
  void setReachabilityNeedToChange(std::int32_t status);
  void networkReachabilityCallback(std::int32_t status);

  // --- Application ----------------------------------------------------------------------
  void didEnterBackground();
  void willEnterForeground();

  // --- The publish queue ----------------------------------------------------------------
  // Queues a publish on the network queue and returns its token. On an idle queue the
  // request is taken (and, while the send beat runs, published) before this returns,
  // so its completion can come first when the publish is refused at once.
  std::int32_t performRpc(HOZRequest request, TGRPCCompletion completion);
  std::int32_t performRpc(HOZRequest request, TGRPCCompletion completion, std::function<void()> quickAck,
                          bool requiresCompletion, std::int32_t requestClass);
  void cancelRpc(std::int32_t token, bool notifyServer);
  void sendIfAny();
  static std::uint16_t getNextSeqid();

  // --- Beats ----------------------------------------------------------------------------
  void checkIfNeedToConnect();

  // --- Client events (loop thread) ------------------------------------------------------
  void didConnect(std::int32_t code) override;
  void didDisconnect(std::int32_t code) override;
  void didPublish(std::uint32_t messageId) override;
  void didReceiveMessage(std::string_view payload, const std::string& topic, std::uint32_t messageId,
                         bool handedAgain) override;
  void willAcknowledgeDeliveries() override;
  void didSeeLog(const char* text) override;

  void sendActionMessage(const std::string& name, const TGActionObject& object);

  // --- Fields (read them on the network queue while the session runs) ------------------
  const std::shared_ptr<MosquittoClient>& mqttClient() const { return m_mqttClient; }
  bool isOffline() const { return m_isOffline; }
  bool isConnecting() const { return m_isConnecting; }
  bool isWaitingForFirstData() const { return m_isWaitingForFirstData; }
  bool needsConnection() const { return m_needsConnection; }
  bool isSuspended() const { return m_isSuspended; }
  std::int32_t timeDifference() const { return m_timeDifference; }
  std::int32_t timeOffsetFromUTC() const { return m_timeOffsetFromUTC; }
  std::int32_t networkStatus() const { return m_networkStatus; }
  std::int32_t newNetworkStatus() const { return m_newNetworkStatus; }
  const std::optional<std::string>& userId() const { return m_userId; }
  void setUserId(std::optional<std::string> userId);
  const std::optional<std::string>& sessionId() const { return m_sessionId; }
  void setSessionId(std::optional<std::string> sessionId);
  const std::string& host() const { return m_host; }
  void setHost(std::string host);
  std::int32_t port() const { return m_port; }
  void setPort(std::int32_t port);
  void setActionMessageBlock(TGActionMessageBlock block);
  const std::shared_ptr<TGTimer>& serviceTimer() const { return m_serviceTimer; }
  const std::shared_ptr<TGTimer>& runTimer() const { return m_runTimer; }
  std::size_t queuedRequests() const { return m_requestQueue.size(); }
  std::size_t runningRequests() const { return m_runningDic.size(); }
  std::size_t acknowledgmentMarks() const { return m_successDic.size(); }

 private:
  explicit TGSession(ClientFactory factory);
  void init();
  void dispatchConnectingState() {}
  void SendMsgResult(TGRPCRequest& request, bool success);
  void failAllRequests();
  void failOverdueRequests();
  void dropClient();
  void endAcknowledgmentMarks() { m_successDic.clear(); }

  ClientFactory m_clientFactory;
  std::shared_ptr<MosquittoClient> m_mqttClient;
  bool m_isOffline = true;
  bool m_isConnecting = true;
  bool m_isWaitingForFirstData = true;
  bool m_needsConnection = false;
  bool m_isSuspended = false;
  std::atomic<std::int32_t> m_timeDifference{0};
  // Connections the broker accepted (the client's loop thread counts them): each
  // delivery names the one it came on.
  std::atomic<std::uint64_t> m_acceptedConnections{0};
  std::atomic<std::int32_t> m_timeOffsetFromUTC{0};
  std::int32_t m_networkStatus = -1;
  std::optional<std::string> m_userId;
  std::optional<std::string> m_sessionId;
  // The session id the client's last connection to a new host carried (network queue).
  std::optional<std::string> m_connectingSessionId;
  std::string m_host;
  std::int32_t m_port = 2443;
  mutable std::mutex m_actionMutex;
  TGActionMessageBlock m_actionMessageBlock;
  std::shared_ptr<kit::net::ReachabilityMonitor> m_networkReachability;
  std::atomic<std::int32_t> m_newNetworkStatus{0};
  std::shared_ptr<TGTimer> m_serviceTimer;
  std::shared_ptr<TGTimer> m_runTimer;
  std::deque<std::shared_ptr<TGRPCRequest>> m_requestQueue;
  std::map<std::uint32_t, std::shared_ptr<TGRPCRequest>> m_runningDic;
  // PUBACKs of this connection that matched no running request, by message id.
  std::map<std::uint32_t, bool> m_successDic;
  std::int32_t m_connectWaitCount = 0;
  // Seconds waited after the last "server unavailable" (0: none), and the run-loop time
  // before which no connection is tried.
  double m_connectBackoff = 0;
  double m_notBeforeConnect = 0;
  std::uint64_t m_backgroundObservation = 0;
  std::uint64_t m_foregroundObservation = 0;
};

// Tests only: the next request's token is 1 again, as in a fresh process.
namespace tgsession_testing {
void resetRequestTokens();
}  // namespace tgsession_testing

}  // namespace hl::im
