#include "im/net/MosquittoClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "im/net/ImqConnect.h"

namespace hl::im {
namespace {

std::mutex g_mosquittoLibraryMutex;
bool g_mosquittoLibraryReady = false;

void mosquittoLibraryInit() {
  std::lock_guard lock(g_mosquittoLibraryMutex);
  if (g_mosquittoLibraryReady) return;
  mosquitto_lib_init();
  g_mosquittoLibraryReady = true;
}

MosquittoClient* mosquittoClientOf(void* self) { return static_cast<MosquittoClient*>(self); }

// How long libmosquitto's CONNECT may take to reach the accepting end (it is written
// by the connect call itself, so this is never waited out in practice).
constexpr int kMosquittoConnectReadMillis = 10000;
// How long a disconnect may take to write what waits for a broker that takes nothing.
constexpr int kMosquittoFlushMillis = 2000;
// The most packets read in one pass of the loop after its first.
constexpr int kMosquittoPacketsPerPass = 256;

// Whether `accepted`'s peer is the socket `own` (the same loopback address and port).
bool mosquittoIsPeer(int accepted, int own) {
  sockaddr_in peer{}, mine{};
  socklen_t peerLength = sizeof peer, mineLength = sizeof mine;
  if (::getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      ::getsockname(own, reinterpret_cast<sockaddr*>(&mine), &mineLength) != 0)
    return false;
  return peer.sin_family == mine.sin_family && peer.sin_port == mine.sin_port &&
         peer.sin_addr.s_addr == mine.sin_addr.s_addr;
}

bool mosquittoWriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Whether bytes wait on `socket` to be read.
bool mosquittoHasBytes(int socket) {
  pollfd p{socket, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace

MosquittoClient::MosquittoClient(const std::string& clientId) {
  mosquittoLibraryInit();
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_mosq = mosquitto_new(clientId.c_str(), m_cleanSession, this);
  if (!m_mosq) return;  // every operation then answers an error
  mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V31);
  // Every packet is queued and written by the loop (or by a caller that finds it
  // waiting): otherwise libmosquitto writes a delivery's acknowledgement while it reads
  // the delivery, before the delegate has heard of it, and a receiver that dies in
  // between loses what the sender was told it has. Now the acknowledgements of a
  // pass go out after willAcknowledgeDeliveries.
  mosquitto_threaded_set(m_mosq, true);
  mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
  mosquitto_connect_callback_set(m_mosq, &MosquittoClient::onConnect);
  mosquitto_disconnect_callback_set(m_mosq, &MosquittoClient::onDisconnect);
  mosquitto_publish_callback_set(m_mosq, &MosquittoClient::onPublish);
  mosquitto_message_callback_set(m_mosq, &MosquittoClient::onMessage);
  mosquitto_subscribe_callback_set(m_mosq, &MosquittoClient::onSubscribe);
  mosquitto_unsubscribe_callback_set(m_mosq, &MosquittoClient::onUnsubscribe);
  mosquitto_log_callback_set(m_mosq, &MosquittoClient::onLog);
}

MosquittoClient::~MosquittoClient() {
  stopThread();
  if (m_mosq) mosquitto_destroy(m_mosq);
  if (m_wake >= 0) ::close(m_wake);
}

void MosquittoClient::wakeLoop() {
  std::uint64_t one = 1;
  if (m_wake >= 0) (void)!::write(m_wake, &one, sizeof one);
}

void MosquittoClient::setDelegate(std::weak_ptr<MosquittoClientDelegate> delegate) {
  std::lock_guard lock(m_delegateMutex);
  m_delegate = std::move(delegate);
}

std::shared_ptr<MosquittoClientDelegate> MosquittoClient::delegate() const {
  std::lock_guard lock(m_delegateMutex);
  return m_delegate.lock();
}

// --- Connection ---------------------------------------------------------------------------

int MosquittoClient::connect() {
  if (!m_mosq || !m_host) return MOSQ_ERR_INVAL;
  // A password goes only with a user name (libmosquitto refuses one alone).
  int rc = mosquitto_username_pw_set(m_mosq, m_username ? m_username->c_str() : nullptr,
                                     m_username && m_password ? m_password->c_str() : nullptr);
  if (rc != MOSQ_ERR_SUCCESS) return rc;
  const bool wasRunning = isThreadRunning();
  stopThread();
  m_acceptedUnreported = false;
  rc = connectRewritten();
  if (rc == MOSQ_ERR_SUCCESS || wasRunning) startThread();
  return rc;
}

int MosquittoClient::connectRewritten() {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return MOSQ_ERR_ERRNO;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return MOSQ_ERR_ERRNO;
  }
  int rc = mosquitto_connect(m_mosq, "127.0.0.1", ntohs(address.sin_port), m_keepAlive);
  if (rc != MOSQ_ERR_SUCCESS) {
    ::close(listener);
    return rc;
  }
  const int own = mosquitto_socket(m_mosq);
  // The accepting end of libmosquitto's connection (anything else that connected to
  // the listener meanwhile is turned away).
  int accepted = -1;
  for (int tries = 0; tries < 8 && accepted < 0; ++tries) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, kMosquittoConnectReadMillis) <= 0) break;
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0 && mosquittoIsPeer(fd, own)) {
      accepted = fd;
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  ::close(listener);
  if (accepted < 0) return MOSQ_ERR_CONN_REFUSED;
  // libmosquitto's CONNECT, however it is split (written out here should the connect
  // call have left it queued).
  std::string first;
  char buffer[4096];
  long missing;
  while ((missing = imq_connect::missingForFirstPacket(first)) > 0) {
    if (mosquitto_want_write(m_mosq)) mosquitto_loop_write(m_mosq, 1);
    pollfd p{accepted, POLLIN, 0};
    if (::poll(&p, 1, kMosquittoConnectReadMillis) <= 0) break;
    ssize_t n = ::recv(accepted, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    first.append(buffer, static_cast<std::size_t>(n));
  }
  std::optional<std::string> rewritten;
  std::size_t packetSize = 0;
  if (missing == 0) {
    // The first packet's size: each prefix tells how many bytes it lacks at least.
    long lacking;
    for (packetSize = 1; (lacking = imq_connect::missingForFirstPacket(std::string_view(first).substr(0, packetSize))) > 0;)
      packetSize += static_cast<std::size_t>(lacking);
    rewritten = imq_connect::rewriteConnect(std::string_view(first).substr(0, packetSize));
  }
  int remote = rewritten ? imq_connect::openTarget(*m_host, m_port) : -1;
  if (remote >= 0 && (!mosquittoWriteAll(remote, *rewritten) ||
                      !mosquittoWriteAll(remote, std::string_view(first).substr(packetSize)))) {
    ::close(remote);
    remote = -1;
  }
  // libmosquitto's socket becomes the broker connection. Without one the connect
  // fails: its peer closes and the loop reports the connection lost, but a publish
  // meanwhile must not be written into a connection that is already gone.
  if (remote < 0) {
    ::close(accepted);
    return MOSQ_ERR_NO_CONN;
  }
  ::fcntl(remote, F_SETFL, ::fcntl(remote, F_GETFL) | O_NONBLOCK);
  const bool replaced = ::dup3(remote, own, O_CLOEXEC) >= 0;
  ::close(remote);
  ::close(accepted);
  return replaced ? MOSQ_ERR_SUCCESS : MOSQ_ERR_ERRNO;
}

int MosquittoClient::connectToHost(const std::string& host) {
  m_host = host;
  return connect();
}

int MosquittoClient::reconnect() {
  // libmosquitto's own reconnect would go back to the connecting call's listener,
  // long closed.
  return connect();
}

void MosquittoClient::disconnect() {
  // The loop thread stops first, so the socket is this thread's alone: what
  // libmosquitto still holds for the broker (acknowledgements of deliveries already
  // taken, queued while the loop was inside a callback or the socket was full) goes
  // out before the DISCONNECT, instead of being dropped with a loop that stopped
  // before it wrote them.
  stopThread();
  if (!m_mosq) return;
  mosquitto_disconnect(m_mosq);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMosquittoFlushMillis);
  while (mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{mosquitto_socket(m_mosq), POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || mosquitto_loop_write(m_mosq, 1) != MOSQ_ERR_SUCCESS) break;
  }
}

// --- Messages -----------------------------------------------------------------------------

std::uint32_t MosquittoClient::publishData(std::string_view payload, const std::string& topic, unsigned qos,
                                           bool retain) {
  if (!m_mosq) return 0;
  int messageId = 0;
  int rc = mosquitto_publish(m_mosq, &messageId, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                             static_cast<int>(qos), retain);
  // libmosquitto (threaded) only queues the packet. It is written here, on the
  // publishing thread, unless the loop thread is inside a read pass or the socket is
  // full; then the loop, woken, writes it: a text waits for no thread switch.
  if (mosquitto_want_write(m_mosq) && !writeHere()) wakeLoop();
  if (rc == MOSQ_ERR_SUCCESS) return static_cast<std::uint32_t>(messageId);
  // A QoS 1 or 2 publish that could not be written because the connection is gone
  // (lost a moment ago, its loss not yet reported) stays in libmosquitto's outgoing
  // queue and goes out on the next connection: it is under way, not refused.
  const bool heldForNextConnection = rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO;
  return qos > 0 && heldForNextConnection ? static_cast<std::uint32_t>(messageId) : 0;
}

bool MosquittoClient::writeHere() {
  // A callback of the loop thread that publishes: the pass writes at its end.
  const std::thread::id loopThread = m_loopThread.load();
  if (loopThread == std::thread::id() || loopThread == std::this_thread::get_id()) return false;
  std::unique_lock pass(m_passMutex, std::try_to_lock);
  // Taken only while the loop runs (it lets go of the id under this lock as it ends)
  // and waits: never inside a pass, whose acknowledgements must wait.
  if (!pass.owns_lock() || m_loopThread.load() == std::thread::id() || mosquitto_socket(m_mosq) < 0) return false;
  // A failure closes the connection; its loss is reported by the loop (onDisconnect).
  mosquitto_loop_write(m_mosq, 1);
  return !mosquitto_want_write(m_mosq);
}

void MosquittoClient::subscribe(const std::string& topic) { subscribe(topic, 1); }

void MosquittoClient::subscribe(const std::string& topic, int qos) {
  if (m_mosq) mosquitto_subscribe(m_mosq, nullptr, topic.c_str(), qos);
  wakeLoop();
}

void MosquittoClient::unsubscribe(const std::string& topic) {
  if (m_mosq) mosquitto_unsubscribe(m_mosq, nullptr, topic.c_str());
  wakeLoop();
}

void MosquittoClient::setMessageRetry(unsigned seconds) {
  if (m_mosq) mosquitto_message_retry_set(m_mosq, seconds);
}

void MosquittoClient::setLogPriorities(int priorities, int destinations) {
  (void)priorities;
  (void)destinations;
}

// --- The loop thread ----------------------------------------------------------------------

void MosquittoClient::startThread() {
  if (m_thread.joinable()) return;
  m_stopping = false;
  m_thread = std::thread([this] {
    m_loopThread = std::this_thread::get_id();
    while (!m_stopping) loop();
    std::lock_guard pass(m_passMutex);
    m_loopThread = std::thread::id();
  });
}

void MosquittoClient::stopThread() {
  m_stopping = true;
  wakeLoop();
  if (m_thread.joinable()) m_thread.join();
}

void MosquittoClient::loop() {
  if (!m_mosq) return;
  const int socket = mosquitto_socket(m_mosq);
  pollfd fds[2] = {{m_wake, POLLIN, 0}, {socket, POLLIN, 0}};
  if (socket >= 0 && mosquitto_want_write(m_mosq)) fds[1].events |= POLLOUT;
  // Without a connection only a connect, a reconnect or the stop wakes the loop.
  const int ready = ::poll(fds, socket >= 0 ? 2 : 1, 1000);
  if (ready < 0 && errno != EINTR) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no wait possible: do not spin
    return;
  }
  if (fds[0].revents & POLLIN) {
    std::uint64_t count;
    (void)!::read(m_wake, &count, sizeof count);
  }
  // The socket is this thread's until the pass ends: a publishing thread writes only
  // while the loop waits (writeHere), so the acknowledgements a pass queues go out
  // only once its deliveries are kept, and no two threads close the connection.
  std::unique_lock pass(m_passMutex);
  if (const int lost = m_lostWhileWriting.exchange(kNoDisconnect); lost != kNoDisconnect) {
    reportAcceptedConnection();
    if (auto delegate = this->delegate()) delegate->didDisconnect(lost);
    return;
  }
  if (socket < 0 || m_stopping) return;
  // A socket replaced meanwhile (a reconnect) is left to the next pass.
  if (mosquitto_socket(m_mosq) != socket) return;
  if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
    // A lost connection is closed and reported (didDisconnect) inside.
    int read = mosquitto_loop_read(m_mosq, 1);
    // libmosquitto reads one packet a call: what has already arrived is read in the
    // same pass (to a bound), so that its deliveries are kept together, once.
    for (int more = 0; read == MOSQ_ERR_SUCCESS && more < kMosquittoPacketsPerPass && m_deliveredInPass &&
                       mosquittoHasBytes(socket);
         ++more)
      read = mosquitto_loop_read(m_mosq, 1);
    reportAcceptedConnection();
    // What was delivered in this pass is kept before its acknowledgements go out, also
    // when the connection was lost meanwhile (libmosquitto acknowledges nothing then).
    if (m_deliveredInPass) {
      m_deliveredInPass = false;
      if (auto delegate = this->delegate()) delegate->willAcknowledgeDeliveries();
    }
    if (read != MOSQ_ERR_SUCCESS) return;
  }
  if (mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq) &&
      mosquitto_loop_write(m_mosq, 1) != MOSQ_ERR_SUCCESS)
    return;
  mosquitto_loop_misc(m_mosq);
}

// --- Library ------------------------------------------------------------------------------

void MosquittoClient::destroy() {
  std::lock_guard lock(g_mosquittoLibraryMutex);
  if (!g_mosquittoLibraryReady) return;
  mosquitto_lib_cleanup();
  g_mosquittoLibraryReady = false;
}

std::string MosquittoClient::version() {
  int major = 0, minor = 0, revision = 0;
  mosquitto_lib_version(&major, &minor, &revision);
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

// --- Callbacks (loop thread) --------------------------------------------------------------

void MosquittoClient::onConnect(mosquitto*, void* self, int code) {
  MosquittoClient* client = mosquittoClientOf(self);
  // libmosquitto calls this before it sends again the publishes still under way from
  // the last connection; an acceptance is reported once that is done (loop()), so that
  // nothing published on the report can go before them.
  if (code == 0) {
    client->m_acceptedUnreported = true;
    return;
  }
  if (auto delegate = client->delegate()) delegate->didConnect(code);
}

void MosquittoClient::reportAcceptedConnection() {
  if (!m_acceptedUnreported.exchange(false)) return;
  if (auto delegate = this->delegate()) delegate->didConnect(0);
}

void MosquittoClient::onDisconnect(mosquitto*, void* self, int code) {
  MosquittoClient* client = mosquittoClientOf(self);
  // Lost while a publishing thread wrote (writeHere): told by the loop thread.
  const std::thread::id loopThread = client->m_loopThread.load();
  if (loopThread != std::thread::id() && loopThread != std::this_thread::get_id()) {
    client->m_lostWhileWriting = code;
    client->wakeLoop();
    return;
  }
  // An acceptance read in the same pass is told first: the events keep their order.
  client->reportAcceptedConnection();
  if (auto delegate = client->delegate()) delegate->didDisconnect(code);
}

void MosquittoClient::onPublish(mosquitto*, void* self, int messageId) {
  if (auto delegate = mosquittoClientOf(self)->delegate()) delegate->didPublish(static_cast<std::uint32_t>(messageId));
}

void MosquittoClient::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  MosquittoClient* client = mosquittoClientOf(self);
  // A delivery read in the same pass as its connection's acceptance comes after it.
  client->reportAcceptedConnection();
  auto delegate = client->delegate();
  if (!delegate || !message) return;
  if (message->qos > 0) client->m_deliveredInPass = true;
  std::string_view payload(static_cast<const char*>(message->payload),
                           message->payload ? static_cast<std::size_t>(message->payloadlen) : 0);
  delegate->didReceiveMessage(payload, message->topic ? std::string(message->topic) : std::string(),
                              message->qos > 0 ? static_cast<std::uint32_t>(message->mid) : 0u, message->retain);
}

void MosquittoClient::onSubscribe(mosquitto*, void* self, int messageId, int, const int*) {
  if (auto delegate = mosquittoClientOf(self)->delegate())
    delegate->didSubscribe(static_cast<std::uint32_t>(messageId), nullptr);
}

void MosquittoClient::onUnsubscribe(mosquitto*, void* self, int messageId) {
  if (auto delegate = mosquittoClientOf(self)->delegate()) delegate->didUnsubscribe(static_cast<std::uint32_t>(messageId));
}

void MosquittoClient::onLog(mosquitto*, void* self, int, const char* text) {
  if (!text) return;
  if (auto delegate = mosquittoClientOf(self)->delegate()) delegate->didSeeLog(text);
}

}  // namespace hl::im
