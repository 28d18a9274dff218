// The IM front under load: 200 identities connected through the in-process
// stand-in's front, each sending 50 texts (QoS 1) to 50 others, all at once. Every
// text must arrive exactly once. Figures: the rate (texts delivered a second, from
// the first publish to the last arrival) against 200 bare libmosquitto clients doing
// the same straight to the same broker, and the memory the process grew by while
// the texts went through (the front's threads and outboxes, the clients' relays and
// libmosquitto's), beside what the bare run grew by.
#include <benchmark/benchmark.h>
#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ImBenchWorld.h"
#include "Pair.h"
#include "im/net/MosquittoClient.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/net/Reachability.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"

namespace {

constexpr std::size_t kFrontLoadIdentities = 200;
constexpr std::size_t kFrontLoadTexts = 50;  // each sends, each receives
using FrontLoadClock = std::chrono::steady_clock;

// The process's resident memory now, in KiB.
long frontLoadResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Every text's arrivals, by sender and number; and a wait for them all.
class FrontLoadArrivals {
 public:
  // One counter for each text, 200 x 50 = 10000 in all, zeroed so that the first arrival of a text
  // can be told from a repeat.
  FrontLoadArrivals() : m_seen(kFrontLoadIdentities * kFrontLoadTexts, 0) {}
  // `payload` is "<sender> <number> ..." as sent.
  void arrived(std::string_view payload) {
    std::size_t sender = 0, number = 0;
    // The view need not end in a zero byte, so its head is copied into a string for `sscanf`. 24
    // characters are ample: the longest header, "199 49 ", has seven. The range checks keep the
    // index into `m_seen` within bounds.
    if (std::sscanf(std::string(payload.substr(0, 24)).c_str(), "%zu %zu", &sender, &number) != 2 ||
        sender >= kFrontLoadIdentities || number >= kFrontLoadTexts) {
      std::lock_guard lock(m_mutex);
      ++m_strays;
      return;
    }
    std::lock_guard lock(m_mutex);
    // Sender 3's text 7 is slot 3 * 50 + 7 = 157. The old value is tested before the increment, so
    // a second copy raises `m_total` but not `m_distinct`.
    if (m_seen[sender * kFrontLoadTexts + number]++ == 0) ++m_distinct;
    ++m_total;
    m_last = FrontLoadClock::now();
    if (m_distinct == m_seen.size()) m_changed.notify_all();
  }
  // Waits until every text arrived once, sampling the process's memory meanwhile.
  bool waitAll(int seconds, long& peakKiB) {
    // Returns true once `m_distinct` reaches 10000, or false if the deadline passes first.
    // `peakKiB` is only ever raised, so the caller must set it to its starting figure beforehand.
    std::unique_lock lock(m_mutex);
    const auto deadline = FrontLoadClock::now() + std::chrono::seconds(seconds);
    while (m_distinct < m_seen.size()) {
      if (FrontLoadClock::now() > deadline) return false;
      // The timed wait wakes at least about every 20 ms even without a notification, which is what
      // makes the memory sampling and the deadline check happen while texts are still coming in.
      m_changed.wait_for(lock, std::chrono::milliseconds(20));
      // The lock is released while /proc is read, so that the network threads can go on recording
      // arrivals. It is taken again before the loop condition reads `m_distinct`.
      lock.unlock();
      peakKiB = std::max(peakKiB, frontLoadResidentKiB());
      lock.lock();
    }
    return true;
  }
  std::size_t total() {
    std::lock_guard lock(m_mutex);
    // Strays count here too, so a total equal to `distinct()` rules out both repeats and
    // unreadable payloads among what was recorded so far.
    return m_total + m_strays;
  }
  std::size_t distinct() {
    std::lock_guard lock(m_mutex);
    return m_distinct;
  }
  // Atomic because the libmosquitto loop threads raise it while the benchmark thread polls it,
  // without `m_mutex`.
  std::atomic<std::size_t> subscribed{0};  // bare clients whose subscription was acknowledged
  FrontLoadClock::time_point last() {
    std::lock_guard lock(m_mutex);
    return m_last;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<int> m_seen;
  std::size_t m_distinct = 0, m_total = 0, m_strays = 0;
  FrontLoadClock::time_point m_last;
};

// Passes each received payload to the shared tally and keeps the outcome of the connection for the
// benchmark thread to poll. The tally is held by reference, so it must outlive the device.
class FrontLoadDevice : public hl::im::MosquittoClientDelegate {
 public:
  explicit FrontLoadDevice(FrontLoadArrivals& arrivals) : m_arrivals(arrivals) {}
  void didConnect(std::int32_t code) override { connected = code == 0 ? 1 : -1; }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override {}
  void didReceiveMessage(std::string_view payload, const std::string&, std::uint32_t, bool) override {
    m_arrivals.arrived(payload);
  }
  // 0 while no answer has come, 1 once connected, -1 if the connection was refused. Atomic, since
  // the callback and the polling loop may run on different threads.
  std::atomic<int> connected{0};

 private:
  FrontLoadArrivals& m_arrivals;
};

// Builds the header that `arrived` parses back, such as "12 7 ", and pads it with 'x' to 60
// characters. The header is at most seven characters long, so `resize` never cuts it.
std::string frontLoadPayload(std::size_t sender, std::size_t number) {
  std::string text = std::to_string(sender) + " " + std::to_string(number) + " ";
  text.resize(60, 'x');
  return text;
}

// Text `number` of `sender` goes to the identity this many places on.
std::size_t frontLoadReceiver(std::size_t sender, std::size_t number) {
  // With numbers 0 to 49 the offset runs from 1 to 50, so nobody writes to themselves and each
  // sender reaches 50 different receivers. The modulo wraps the end round: sender 180's text 30
  // goes to 211 % 200 = 11. Each identity therefore also receives exactly 50.
  return (sender + 1 + number) % kFrontLoadIdentities;
}

// `arrivals` is the pointer given to `mosquitto_new`. The payload is passed on with its explicit
// length, and a message without a payload is ignored.
void frontLoadBareMessage(mosquitto*, void* arrivals, const mosquitto_message* message) {
  if (message && message->payload)
    static_cast<FrontLoadArrivals*>(arrivals)->arrived(
        std::string_view(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen)));
}

void BM_ImFrontLoad(benchmark::State& state) {
  const bench::ImBenchWorld world("hl-front-load");
  standin::Platform& platform = *world.platform;
  standin::ImFront& front = *world.front;
  const std::string& tag = world.tag;

  for (auto _ : state) {
    // Ours: the identities connected through the front.
    const long before = frontLoadResidentKiB();
    // Starts at the baseline, so the growth reported later can't be negative.
    long ourPeak = before;
    // Declared before the delegates and devices, so it is destroyed after them; the delegates hold
    // a reference to it.
    FrontLoadArrivals arrivals;
    std::vector<std::string> identifications;
    std::vector<std::shared_ptr<FrontLoadDevice>> delegates;
    std::vector<std::unique_ptr<hl::im::MosquittoClient>> devices;
    for (std::size_t i = 0; i < kFrontLoadIdentities; ++i) {
      // Adding 1000 keeps the suffix at four digits, 1000 to 1199, so the names are distinct and
      // equally long.
      auto user = standin::directory::createUser(platform.store(), "1396" + tag + std::to_string(1000 + i), "secret",
                                                 standin::directory::kParentType, "L");
      if (!user) return state.SkipWithError("no user");
      // The login supplies both the client id and user name (`identification`) and the password
      // (`sessionId`) used below.
      standin::ImLogin login = front.createLogin(*user, std::string(standin::kImAccountPrefix) + *user);
      auto delegate = std::make_shared<FrontLoadDevice>(arrivals);
      auto device = std::make_unique<hl::im::MosquittoClient>(login.identification);
      device->setDelegate(delegate);
      device->setPort(front.port());
      device->setUsername(login.identification);
      device->setPassword(login.sessionId);
      if (device->connectToHost("127.0.0.1") != 0) return state.SkipWithError("a device did not connect");
      identifications.push_back(login.identification);
      delegates.push_back(delegate);
      devices.push_back(std::move(device));
    }
    // One deadline for the whole group, not 120 seconds for each device.
    const auto connectDeadline = FrontLoadClock::now() + std::chrono::seconds(120);
    for (std::size_t i = 0; i < kFrontLoadIdentities; ++i) {
      // No text is published until the front reports one live connection for each identity. A
      // refused connection ends the wait at once rather than at the deadline.
      while (front.liveConnections(identifications[i]) != 1) {
        if (FrontLoadClock::now() > connectDeadline || delegates[i]->connected < 0)
          return state.SkipWithError("a device was not subscribed");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    // Taken after the setup, so creating users and connecting don't count towards the rate.
    const auto start = FrontLoadClock::now();
    // The text number is the outer loop, so all the senders are interleaved: text 0 of all 200
    // goes out before text 1 of the first.
    for (std::size_t number = 0; number < kFrontLoadTexts; ++number) {
      for (std::size_t sender = 0; sender < kFrontLoadIdentities; ++sender) {
        // The receiver's identification comes first in the topic, then the sender's.
        const std::string topic =
            "u/m/" + identifications[frontLoadReceiver(sender, number)] + "/" + identifications[sender];
        devices[sender]->publishData(frontLoadPayload(sender, number), topic, 1, false);
      }
    }
    const bool allArrived = arrivals.waitAll(300, ourPeak);
    // Measured to the recorded last arrival, so the delay before `waitAll` wakes up isn't
    // included.
    const double ours = std::chrono::duration<double>(arrivals.last() - start).count();
    const std::size_t ourTotal = arrivals.total(), ourDistinct = arrivals.distinct();
    for (auto& device : devices) device->disconnect();
    // The devices are gone before the bare run takes its memory baseline and before any return for
    // missing texts.
    devices.clear();
    if (!allArrived) {
      char text[120];
      std::snprintf(text, sizeof text, "%zu of %zu texts arrived", ourDistinct,
                    kFrontLoadIdentities * kFrontLoadTexts);
      return state.SkipWithError(text);
    }

    // Bare: as many libmosquitto clients straight to the broker, each subscribed to its own topic.
    const long bareBefore = frontLoadResidentKiB();
    long barePeak = bareBefore;
    // A tally of its own: the bare run uses the same sender and text numbers, which would count as
    // repeats in the first one.
    FrontLoadArrivals bareArrivals;
    const int brokerPort = standin::sharedTestBroker().port();
    std::vector<mosquitto*> bare;
    for (std::size_t i = 0; i < kFrontLoadIdentities; ++i) {
      // `&bareArrivals` comes back as the `void*` argument of both callbacks below.
      mosquitto* client = mosquitto_new(("hl-load-bare-" + tag + "-" + std::to_string(i)).c_str(), true, &bareArrivals);
      mosquitto_message_callback_set(client, frontLoadBareMessage);
      mosquitto_subscribe_callback_set(client, [](mosquitto*, void* arrivals, int, int, const int*) {
        ++static_cast<FrontLoadArrivals*>(arrivals)->subscribed;
      });
      bare.push_back(client);
      // The subscription is requested before the loop thread starts. That thread later reads the
      // acknowledgement, hence the wait on `subscribed` further down.
      if (mosquitto_connect(client, "127.0.0.1", brokerPort, 600) != MOSQ_ERR_SUCCESS ||
          mosquitto_subscribe(client, nullptr, ("bench/load/" + tag + "/" + std::to_string(i)).c_str(), 1) !=
              MOSQ_ERR_SUCCESS ||
          mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS)
        return state.SkipWithError("a bare client did not connect");
    }
    // The subscriptions are in place once the broker acknowledged them.
    while (bareArrivals.subscribed < kFrontLoadIdentities) {
      if (FrontLoadClock::now() > connectDeadline + std::chrono::seconds(120))
        return state.SkipWithError("the bare clients were not subscribed");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto bareStart = FrontLoadClock::now();
    // Same order, receivers, payloads and QoS as the first run, so that the two rates can be
    // compared.
    for (std::size_t number = 0; number < kFrontLoadTexts; ++number) {
      for (std::size_t sender = 0; sender < kFrontLoadIdentities; ++sender) {
        const std::string topic = "bench/load/" + tag + "/" + std::to_string(frontLoadReceiver(sender, number));
        const std::string payload = frontLoadPayload(sender, number);
        mosquitto_publish(bare[sender], nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1,
                          false);
      }
    }
    const bool bareArrived = bareArrivals.waitAll(300, barePeak);
    const double bareSeconds = std::chrono::duration<double>(bareArrivals.last() - bareStart).count();
    for (mosquitto* client : bare) {
      // The order matters: `mosquitto_loop_stop` without force waits for the loop thread to
      // finish, which needs the disconnect first. The client may be destroyed only once its thread
      // has ended.
      mosquitto_disconnect(client);
      mosquitto_loop_stop(client, false);
      mosquitto_destroy(client);
    }
    // Checked after the cleanup, so this return leaves no client threads behind.
    if (!bareArrived) return state.SkipWithError("the bare texts did not all arrive");

    const double texts = static_cast<double>(kFrontLoadIdentities * kFrontLoadTexts);
    char text[320];
    // Dividing the bare time by ours gives the ratio of the rates: 2 s bare against 4 s for ours
    // prints 0.50x. The memory figures are KiB divided by 1024.
    std::snprintf(text, sizeof text,
                  "%zu identities x %zu texts: %zu arrivals of %.0f texts (%s); %.0f a second against %.0f bare "
                  "(%.2fx the bare rate); memory grew %.1f MB (bare clients: %.1f MB)",
                  kFrontLoadIdentities, kFrontLoadTexts, ourTotal, texts,
                  ourTotal == ourDistinct ? "each once" : "REPEATS", texts / ours, texts / bareSeconds,
                  bareSeconds / ours, static_cast<double>(ourPeak - before) / 1024.0,
                  static_cast<double>(barePeak - bareBefore) / 1024.0);
    bench::recordFigure("IM front under load", text);
    bench::recordBound("IM front under load", "every text exactly once");
    // `UseManualTime` makes this the reported time, which leaves out the setup and the bare run.
    state.SetIterationTime(ours);
    state.counters["texts_per_second"] = texts / ours;
    state.counters["bare_texts_per_second"] = texts / bareSeconds;
  }
}
BENCHMARK(BM_ImFrontLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
