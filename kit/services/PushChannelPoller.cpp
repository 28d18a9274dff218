/*
 * One job on the poller's own serial queue sends a poll, blocks until it is answered, handles the
 * answer and starts again. m_next carries the position from one answer into the next request, and
 * m_backoff carries the pause between failures. stop() clears m_running, then cancels the transfer
 * or wakes the pause, whichever the loop is blocked in, and waits for the job to end.
 */
#include "kit/services/PushChannelPoller.h"

#include <chrono>
#include <future>
#include <optional>

#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/net/Http.h"
#include "kit/net/TransferEngine.h"

namespace kit {
namespace {
// Seconds between retries: 1, 2, 4, 8, 16 and then 16 each time, until a valid answer sets the
// pause back.
constexpr double kFirstPause = 1.0;
constexpr double kLongestPause = 16.0;
}  // namespace

PushChannelPoller::PushChannelPoller(std::string baseUrl, std::string channelId, double waitSeconds, Deliver deliver)
    : m_baseUrl(std::move(baseUrl)),
      m_channelId(std::move(channelId)),
      m_waitSeconds(waitSeconds > 0 ? waitSeconds : 20.0),
      m_deliver(std::move(deliver)),
      m_queue(std::make_unique<dispatch::SerialQueue>("kit.push.channel")) {}

PushChannelPoller::~PushChannelPoller() {
  stop();
  m_queue.reset();
}

void PushChannelPoller::start() {
  if (m_running.exchange(true)) return;
  // One job polls until stopped, so the queue never holds more than the loop.
  m_queue->async([this] {
    while (m_running) pollOnce();
  });
}

void PushChannelPoller::stop() {
  if (!m_running.exchange(false)) return;
  {
    // pollOnce checks m_running and stores m_transfer under this same lock. Either it sees the
    // cleared flag and submits nothing, or the transfer is already stored and is cancelled here.
    // Taking the lock also keeps the wake-up from falling between the check and the wait in
    // pause().
    std::lock_guard guard(m_mutex);
    if (m_transfer != 0) net::TransferEngine::shared().cancel(m_transfer);
  }
  m_wake.notify_all();
  // Waits for the loop to see the flag (runs inline when called from a delivery).
  m_queue->sync([] {});
}

std::string PushChannelPoller::pollUrl() const {
  return m_baseUrl + "/push/poll?channel=" + text::percentEscape(m_channelId, "-._~") +
         "&after=" + std::to_string(m_next) + "&wait=" + std::to_string(static_cast<int>(m_waitSeconds));
}

void PushChannelPoller::pause(double seconds) {
  std::unique_lock lock(m_mutex);
  m_wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !m_running.load(); });
}

void PushChannelPoller::pollOnce() {
  if (!m_running) return;
  net::HttpRequest request;
  request.url = pollUrl();
  request.headers.set("Accept", "application/json");
  // Longer than the server's own wait, so an empty answer after 20 seconds arrives well before the
  // 30-second timeout.
  request.timeoutInterval = m_waitSeconds + 10.0;

  // Shared with the callback, since get() can return while set_value is still finishing on another
  // thread.
  auto done = std::make_shared<std::promise<std::optional<net::HttpResponse>>>();
  auto answered = done->get_future();
  {
    std::lock_guard guard(m_mutex);
    if (!m_running) return;
    m_transfer = net::TransferEngine::shared().submit(
        std::move(request), [done](std::optional<net::HttpResponse> response, std::optional<net::Error> error) {
          done->set_value(error ? std::nullopt : std::move(response));
        });
  }
  std::optional<net::HttpResponse> response = answered.get();
  {
    std::lock_guard guard(m_mutex);
    m_transfer = 0;
  }
  if (!m_running) return;

  std::optional<Json> answer;
  if (response && response->statusCode == 200) {
    // With exceptions off, bad JSON gives a discarded value, which is no object and so counts as a
    // failed poll.
    Json parsed = Json::parse(response->body, nullptr, false);
    if (parsed.is_object() && parsed.contains("payloads") && parsed["payloads"].is_array()) answer = std::move(parsed);
  }
  if (!answer) {
    // Say so once per outage, not on every retry.
    if (m_backoff == 0) log::warning("push: the push channel did not answer; retrying");
    m_backoff = m_backoff == 0 ? kFirstPause : std::min(m_backoff * 2, kLongestPause);
    pause(m_backoff);
  } else {
    m_backoff = 0;
    ++m_polls;
    const Json& next = (*answer)["next"];
    // Only moves forward: at 5, a "next" of 7 makes the next poll ask after 7, while 3 or a
    // missing value leaves it at 5.
    if (next.is_number_integer() && next.get<std::int64_t>() > m_next) m_next = next.get<std::int64_t>();
    for (const Json& payload : (*answer)["payloads"]) {
      if (!payload.is_object()) continue;
      ++m_delivered;
      if (m_deliver) m_deliver(payload);
    }
  }
}

}  // namespace kit
