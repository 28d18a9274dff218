#pragma once
// The library's MQTT client: one libmosquitto handle and one loop thread, the
// handle's callbacks turned into calls of the delegate (on the loop thread), and
// QoS 1 publishes of byte payloads. It speaks MQTT 3.1 as libmosquitto writes it,
// except for the CONNECT packet: libmosquitto connects to a loopback listener of the
// connecting call's own, whose accepted end reads that CONNECT; the call turns it
// into the service's "IMQ" form (imq_connect::rewriteConnect), sends it on a
// connection of its own to the broker, and then puts that connection in place of
// libmosquitto's socket (the same descriptor number), so that every later byte goes
// straight between libmosquitto and the broker, with no thread copying it.
//
// Owned by the MQTT session, which calls connect, reconnect, publish and disconnect
// from its network queue while the loop thread runs (libmosquitto's locks make that
// safe). stopThread() must not be called from the loop thread. The connection and
// publish operations are virtual so that the session's tests can stand in for them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace hl::im {

class MosquittoClientDelegate {
 public:
  virtual ~MosquittoClientDelegate() = default;
  // An acceptance (0) is reported after the client has sent again the QoS 1 publishes
  // still unacknowledged from the last connection; a refusal at once.
  virtual void didConnect(std::int32_t code) = 0;
  // 0 when the client asked to disconnect, otherwise the connection was lost.
  virtual void didDisconnect(std::int32_t code) = 0;
  virtual void didPublish(std::uint32_t messageId) = 0;
  // `payload` points into libmosquitto's buffer: valid only during the call.
  // `messageId` is the delivery's packet identifier (0 at QoS 0). `handedAgain`: the
  // delivery carries the retain flag, which the service sets on nothing it passes on
  // but a text it hands over again from its journal (after a broker died, or at its
  // own start), which the client may have taken before.
  virtual void didReceiveMessage(std::string_view payload, const std::string& topic, std::uint32_t messageId,
                                 bool handedAgain) = 0;
  // After a pass of the loop that delivered QoS 1 messages, before their
  // acknowledgements go out (loop thread): what must outlive the process's death once
  // the broker forgets it is made durable here.
  virtual void willAcknowledgeDeliveries() {}
  // Optional ones (the session implements only didSeeLog).
  virtual void didSubscribe(std::uint32_t messageId, const std::vector<int>* grantedQos) {
    (void)messageId;
    (void)grantedQos;
  }
  virtual void didUnsubscribe(std::uint32_t messageId) { (void)messageId; }
  virtual void didSeeLog(const char* text) { (void)text; }
};

class MosquittoClient {
 public:
  // initWithClientId: — initialises libmosquitto once per process; port 1883,
  // keep-alive 600, clean session; reconnect delay 1 s, at most 1 s, no back-off.
  explicit MosquittoClient(const std::string& clientId);
  virtual ~MosquittoClient();  // stops the loop thread and destroys the handle
  MosquittoClient(const MosquittoClient&) = delete;
  MosquittoClient& operator=(const MosquittoClient&) = delete;

  // --- Connection -----------------------------------------------------------------------
  // Connects to host:port (the CONNECT rewritten on the way) and starts the loop
  // thread; 0 means the CONNECT is sent, otherwise libmosquitto's code. A broker that
  // cannot be reached answers MOSQ_ERR_NO_CONN and shows as a lost connection. The loop thread is
  // stopped meanwhile: libmosquitto's socket is the calling thread's alone while it
  // is replaced.
  virtual int connect();
  virtual int connectToHost(const std::string& host);
  // Connects the handle again to the same broker, as connect() does (blocking).
  virtual int reconnect();
  // Stops the loop thread, then writes what waits for the broker and DISCONNECT (for at
  // most 2 s of a broker that takes nothing).
  virtual void disconnect();

  // --- Messages -------------------------------------------------------------------------
  // Queues one PUBLISH; the message id libmosquitto assigned, or 0 when refused. A QoS 1
  // or 2 publish that meets a connection just lost also gives its id: libmosquitto
  // holds it for the next connection, so it is under way, not refused.
  virtual std::uint32_t publishData(std::string_view payload, const std::string& topic, unsigned qos, bool retain);
  void subscribe(const std::string& topic);
  void subscribe(const std::string& topic, int qos);
  void unsubscribe(const std::string& topic);
  // libmosquitto 2 keeps the call but ignores it (it no longer retries on a timer).
  void setMessageRetry(unsigned seconds);
  // Does nothing.
  void setLogPriorities(int priorities, int destinations);

  // --- The loop thread ------------------------------------------------------------------
  // Starts the thread unless one runs: until stopping, loop(). The loop waits with
  // poll() on the handle's socket and on a wake-up of its own (written by every call
  // that gives libmosquitto something to send and cannot write it itself, and by
  // stopThread), never on a timer, so a delivery is read as soon as it arrives and a
  // publish goes out at once (a publish is written by its caller while the loop
  // waits, without waking it). poll,
  // unlike libmosquitto's select-based wait, takes sockets numbered past 1 023 (a
  // process with many connections open).
  void startThread();
  // Sets the stop flag, wakes the loop and joins the thread.
  void stopThread();
  // One pass of the network loop: waits for the socket (at most 1 s, for the
  // keep-alive), reads what came, writes what waits, then libmosquitto's upkeep.
  void loop();
  bool isThreadRunning() const { return m_thread.joinable(); }

  // --- Library --------------------------------------------------------------------------
  // libmosquitto's clean-up (at logout); the next client initialises it again.
  static void destroy();
  // "%d.%d.%d" of the linked libmosquitto.
  static std::string version();

  // --- Fields ---------------------------------------------------------------------------
  const std::optional<std::string>& host() const { return m_host; }
  void setHost(std::optional<std::string> host) { m_host = std::move(host); }
  std::uint16_t port() const { return m_port; }
  void setPort(std::uint16_t port) { m_port = port; }
  std::uint16_t keepAlive() const { return m_keepAlive; }
  void setKeepAlive(std::uint16_t seconds) { m_keepAlive = seconds; }
  bool cleanSession() const { return m_cleanSession; }
  void setCleanSession(bool clean) { m_cleanSession = clean; }
  const std::optional<std::string>& username() const { return m_username; }
  void setUsername(std::optional<std::string> username) { m_username = std::move(username); }
  const std::optional<std::string>& password() const { return m_password; }
  void setPassword(std::optional<std::string> password) { m_password = std::move(password); }
  void setDelegate(std::weak_ptr<MosquittoClientDelegate> delegate);
  std::shared_ptr<MosquittoClientDelegate> delegate() const;

 private:
  static void onConnect(mosquitto* mosq, void* self, int code);
  static void onDisconnect(mosquitto* mosq, void* self, int code);
  static void onPublish(mosquitto* mosq, void* self, int messageId);
  static void onMessage(mosquitto* mosq, void* self, const mosquitto_message* message);
  static void onSubscribe(mosquitto* mosq, void* self, int messageId, int count, const int* granted);
  static void onUnsubscribe(mosquitto* mosq, void* self, int messageId);
  static void onLog(mosquitto* mosq, void* self, int level, const char* text);
  // Opens libmosquitto's connection as connect() describes (loop thread stopped).
  int connectRewritten();
  // Wakes the loop thread out of its wait (it then writes what libmosquitto queued).
  void wakeLoop();
  // Writes what libmosquitto queued on the calling thread, when the loop thread waits
  // (not inside a pass, whose acknowledgements wait for willAcknowledgeDeliveries);
  // true when nothing is left for the loop to write.
  bool writeHere();
  // didConnect(0) for an acceptance that libmosquitto has finished handling, once.
  void reportAcceptedConnection();

  mosquitto* m_mosq = nullptr;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  // The broker accepted the connection and the delegate has not been told yet.
  std::atomic<bool> m_acceptedUnreported{false};
  bool m_deliveredInPass = false;  // loop thread
  // Held by the loop thread through each pass (from its wait's end); a publishing
  // thread that takes it (never waiting) may write what is queued.
  std::mutex m_passMutex;
  std::atomic<std::thread::id> m_loopThread{};
  // A connection lost while another thread wrote: reported by the loop thread, as
  // every other event is (kNoDisconnect: none).
  static constexpr int kNoDisconnect = -1000;
  std::atomic<int> m_lostWhileWriting{kNoDisconnect};
  int m_wake = -1;  // eventfd: the loop thread's wake-up
  bool m_cleanSession = true;
  std::uint16_t m_port = 1883;
  std::uint16_t m_keepAlive = 600;
  std::optional<std::string> m_host;
  std::optional<std::string> m_username;
  std::optional<std::string> m_password;
  mutable std::mutex m_delegateMutex;
  std::weak_ptr<MosquittoClientDelegate> m_delegate;
};

}  // namespace hl::im
