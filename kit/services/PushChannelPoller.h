#pragma once
// Keeps one push channel open to the push server: a long poll
//   GET <base>/push/poll?channel=<id>&after=<n>&wait=<seconds>
// answered with {"next": <n>, "payloads": [ {…}, … ]} as soon as payloads wait for
// the channel, or with an empty list when `wait` seconds pass. The loop runs on a
// serial queue of its own; each payload object goes to `deliver` on that queue, in
// order (the push service moves it to the main run loop). A failed poll is retried
// after a pause that doubles up to 16 s. Anything but an object in the list, and an
// answer that is not such an object, is dropped.
//
// Owned by the push service; stop() (or destruction) ends the loop promptly by
// cancelling the poll under way. start/stop from any thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"

namespace kit {

class PushChannelPoller {
 public:
  using Deliver = std::function<void(const Json& payload)>;

  PushChannelPoller(std::string baseUrl, std::string channelId, double waitSeconds, Deliver deliver);
  ~PushChannelPoller();
  PushChannelPoller(const PushChannelPoller&) = delete;
  PushChannelPoller& operator=(const PushChannelPoller&) = delete;

  void start();
  void stop();
  bool isRunning() const { return m_running; }
  // Polls answered so far and payloads delivered (tests).
  std::uint64_t polls() const { return m_polls; }
  std::uint64_t delivered() const { return m_delivered; }

 private:
  void pollOnce();
  void pause(double seconds);
  std::string pollUrl() const;

  std::string m_baseUrl;
  std::string m_channelId;
  double m_waitSeconds;
  Deliver m_deliver;

  std::atomic<bool> m_running{false};
  std::atomic<std::uint64_t> m_polls{0};
  std::atomic<std::uint64_t> m_delivered{0};
  std::int64_t m_next = 0;  // queue only
  double m_backoff = 0;     // queue only

  std::mutex m_mutex;  // guards m_transfer and the pause
  std::condition_variable m_wake;
  std::uint64_t m_transfer = 0;

  std::unique_ptr<dispatch::SerialQueue> m_queue;
};

}  // namespace kit
