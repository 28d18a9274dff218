/*
 * Holds payloads in numbered queues, one per channel id, and hands them out over an HTTP long
 * poll. send() appends under m_mutex and signals m_changed; the poll handler, on a server pool
 * thread, first drops what the poller acknowledges, then sleeps until its queue has items, the
 * wait runs out or stop() sets m_stopping. An answered payload stays queued until a later poll's
 * `after` reaches its number, or until the queue overflows or is reset.
 */
#include "standin/PushChannel.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/net/ListenSocket.h"
#include "standin/CatalogueReplies.h"

namespace standin {
namespace {
// A waiting poll keeps one of these threads for its whole wait, so this bounds how many polls can
// wait at once.
constexpr int kThreads = 8;
}  // namespace

PushChannel& PushChannel::shared() {
  static PushChannel channel;
  return channel;
}

PushChannel::PushChannel() = default;

PushChannel::~PushChannel() { stop(); }

bool PushChannel::isValidChannelId(const std::string& channelId) {
  return !channelId.empty() && channelId.size() <= 64 && std::all_of(channelId.begin(), channelId.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

bool PushChannel::start() {
  std::lock_guard lock(m_mutex);
  if (m_server) return true;
  m_stopping = false;
  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  server->set_keep_alive_timeout(2);
  server->set_tcp_nodelay(true);
  server->set_socket_options(kit::net::exclusiveListenSocket);
  server->Get("/push/poll", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string channel = req.get_param_value("channel");
    const std::string after = req.get_param_value("after");
    const std::string wait = req.get_param_value("wait");
    // The length limits keep the conversions below in range: 18 digits fit in 64 bits and 4 in an
    // int. A wait of 9999 passes here and is then cut to kLongestWait.
    if (!isValidChannelId(channel) || !replies::isDigits(after) || after.size() > 18 ||
        (!wait.empty() && (!replies::isDigits(wait) || wait.size() > 4))) {
      res.status = 400;
      res.set_content(R"({"error":"bad poll"})", "application/json");
      return;
    }
    int seconds = wait.empty() ? kLongestWait : std::min(std::stoi(wait), kLongestWait);
    std::int64_t upTo = std::stoll(after);
    std::unique_lock lock(m_mutex);
    // This reference is held across the wait, while the mutex is free. Insertions into the map
    // leave it valid, but erasing the entry would not, so a queue must not be removed while a poll
    // can be waiting.
    Queue& queue = m_queues[channel];
    acknowledge(queue, upTo);
    ++m_waiting;
    m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return !queue.items.empty() || m_stopping; });
    --m_waiting;
    kit::Json payloads = kit::Json::array();
    // With nothing to hand out, the poller gets its own `after` back and can repeat it.
    std::int64_t next = upTo;
    for (const auto& [sequence, payload] : queue.items) {
      payloads.push_back(payload);
      next = sequence;
    }
    ++m_polls;
    lock.unlock();
    res.set_content(kit::Json{{"next", next}, {"payloads", payloads}}.dump(), "application/json");
  });

  kit::Config& config = kit::Config::shared();
  std::string host = config.string("services.push.channel.host", "127.0.0.1");
  int port = static_cast<int>(config.integer("services.push.channel.port", 0));
  errno = 0;
  if (port == 0) {
    port = server->bind_to_any_port(host);
    if (port > 0) config.set("services.push.channel.port", port);
  } else if (!server->bind_to_port(host, port)) {
    port = -1;
  }
  if (port <= 0) {
    const int why = errno;
    kit::log::error("standin: the push channel cannot listen on ", host, ":",
                    std::to_string(config.integer("services.push.channel.port", 0)), ": ",
                    why == EADDRINUSE ? std::string("the port is already in use")
                    : why != 0        ? std::string(std::strerror(why))
                                      : std::string("the address cannot be bound"));
    return false;
  }
  m_port = port;
  m_server = std::move(server);
  // stop() moves m_server away while the thread still runs, so the thread takes the raw pointer;
  // the object lives until stop() has joined.
  httplib::Server* http = m_server.get();
  m_thread = std::thread([http] { http->listen_after_bind(); });
  kit::net::waitUntilListening(*http);
  return true;
}

void PushChannel::stop() {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  {
    // Server and thread are moved out under the lock but stopped outside it: handlers need m_mutex
    // to finish, so joining while holding it would deadlock.
    std::lock_guard lock(m_mutex);
    if (!m_server) return;
    m_stopping = true;
    server = std::move(m_server);
    thread = std::move(m_thread);
    m_port = 0;
  }
  m_changed.notify_all();
  server->stop();
  if (thread.joinable()) thread.join();
}

int PushChannel::port() const {
  std::lock_guard lock(m_mutex);
  return m_port;
}

bool PushChannel::send(const std::string& channelId, const kit::Json& payload) {
  if (!isValidChannelId(channelId) || !payload.is_object()) return false;
  {
    std::lock_guard lock(m_mutex);
    Queue& queue = m_queues[channelId];
    // Numbers start at 1, so a first poll with after=0 acknowledges nothing.
    queue.items.emplace_back(++queue.lastSequence, payload);
    while (queue.items.size() > kMaxPending) queue.items.pop_front();
  }
  m_changed.notify_all();
  return true;
}

void PushChannel::acknowledge(Queue& queue, std::int64_t upTo) {
  // A poller that counted further than this queue polled an earlier run of the
  // server: what waits here is new to it, so the queue goes on from its count.
  if (upTo > queue.lastSequence) {
    // With lastSequence 1, one item waiting and upTo 500, the item becomes 501 and so does
    // lastSequence.
    std::int64_t sequence = upTo;
    for (auto& item : queue.items) item.first = ++sequence;
    queue.lastSequence = sequence;
    return;
  }
  while (!queue.items.empty() && queue.items.front().first <= upTo) queue.items.pop_front();
}

std::size_t PushChannel::pending(const std::string& channelId) const {
  std::lock_guard lock(m_mutex);
  auto it = m_queues.find(channelId);
  return it == m_queues.end() ? 0 : it->second.items.size();
}

std::size_t PushChannel::pollsAnswered() const {
  std::lock_guard lock(m_mutex);
  return m_polls;
}

std::size_t PushChannel::pollsWaiting() const {
  std::lock_guard lock(m_mutex);
  return m_waiting;
}

void PushChannel::reset() {
  std::lock_guard lock(m_mutex);
  // The queues stay (a waiting poll holds one) and keep counting.
  for (auto& [id, queue] : m_queues) queue.items.clear();
  // m_waiting is left alone, because polls still asleep will each decrement it.
  m_polls = 0;
}

}  // namespace standin
