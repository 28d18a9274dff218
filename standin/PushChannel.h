#pragma once
// The stand-in push server's delivery side: one queue of payloads per push channel
// (the channel id the app's push service binds and tells the platform through
// "push_login"), served to the app by long poll on loopback:
//
//   GET /push/poll?channel=<id>&after=<n>&wait=<seconds>
//   → 200 {"next": <n>, "payloads": [ {…}, … ]}
//
// `after` acknowledges every payload up to that sequence number (they are dropped);
// the answer holds the payloads after it, at once when there are any, else when one
// arrives or `wait` seconds (at most 30) pass. A channel id is letters, digits and
// "-" (at most 64); anything else is refused with 400. Each channel keeps at most
// 1000 unacknowledged payloads (the oldest go first).
//
// The address is the setting "services.push.channel" (host, port; a port of 0 picks
// a free one and writes it back so the app in the same process finds it). One per
// process; thread-safe.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kit/foundation/Json.h"

namespace httplib {
class Server;
}

namespace standin {

class PushChannel {
 public:
  static constexpr std::size_t kMaxPending = 1000;
  static constexpr int kLongestWait = 30;

  static PushChannel& shared();
  ~PushChannel();
  PushChannel(const PushChannel&) = delete;
  PushChannel& operator=(const PushChannel&) = delete;

  // Listens on the settings' address; true when listening (also when it already was).
  bool start();
  void stop();
  int port() const;

  // Queues `payload` (an object) for the channel and wakes its poll. False for a
  // channel id the poll would refuse or a payload that is not an object.
  bool send(const std::string& channelId, const kit::Json& payload);
  // Payloads not yet acknowledged by the channel (tests).
  std::size_t pending(const std::string& channelId) const;
  // Polls answered so far, and polls waiting now (tests).
  std::size_t pollsAnswered() const;
  std::size_t pollsWaiting() const;
  // Forgets every queue (tests).
  void reset();

  static bool isValidChannelId(const std::string& channelId);

 private:
  PushChannel();
  struct Queue {
    std::int64_t lastSequence = 0;
    std::deque<std::pair<std::int64_t, kit::Json>> items;
  };
  void acknowledge(Queue& queue, std::int64_t upTo);

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<std::string, Queue> m_queues;
  std::size_t m_polls = 0;
  std::size_t m_waiting = 0;
  bool m_stopping = false;
  int m_port = 0;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
};

}  // namespace standin
