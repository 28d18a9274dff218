// QoS 1 publishes acknowledged per second on loopback, three ways, with the same
// topic and 100-byte payloads:
//   ours — the library's MosquittoClient (its CONNECT rewritten) through the
//          stand-in's IM front to the stand-in's mosquitto (connected once);
//   bare — a plain libmosquitto client (its own loop thread) straight to that
//          mosquitto (connected once);
//   pub  — `mosquitto_pub -q 1 -l` sending the same number of lines (its process
//          start and connection included: it cannot be kept open).
// Each iteration runs all three, in rotating order; "ratio_bare" and "ratio_pub" are
// the medians of the per-iteration time ratios ours / bare and ours / pub (above 1:
// ours is slower), and *_per_s the acknowledged publishes per second of the last run.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/net/MosquittoClient.h"
#include "standin/Broker.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"
#include "standin/StandinStore.h"

namespace {

// Shared by the publish loops, the acknowledgement target and the number of lines in the file for
// `mosquitto_pub`, so the three ways send the same amount.
constexpr int kMqttBenchMessages = 500;

// Counts PUBACKs and wakes the waiter when all have come.
class MqttBenchAcks : public hl::im::MosquittoClientDelegate {
 public:
  // A refused connection adds 0, so a waiter isn't satisfied by it and gives up after the 60
  // seconds in `waitFor`.
  void didConnect(std::int32_t code) override { note(m_connected, code == 0 ? 1 : 0); }
  void didDisconnect(std::int32_t) override {}
  void didPublish(std::uint32_t) override { note(m_acks, 1); }
  void didReceiveMessage(std::string_view, const std::string&, std::uint32_t, bool) override {}

  // Called from network callbacks. Both counters are changed under the one mutex that `waitFor`
  // holds while it tests them, so a wake-up can't be missed.
  void note(int& counter, int add) {
    std::lock_guard lock(m_mutex);
    counter += add;
    m_changed.notify_all();
  }
  bool waitFor(int& counter, int target) {
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so acknowledgements that arrived during the publish
    // loop still count. Returns false if the target isn't reached within 60 seconds.
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return counter >= target; });
  }
  // Clears only the acknowledgements; `m_connected` stays, because the connections are kept open
  // between runs.
  void reset() {
    std::lock_guard lock(m_mutex);
    m_acks = 0;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_connected = 0;
  int m_acks = 0;
};

// Holds the broker, the front and both long-lived clients for the whole benchmark. Member order
// matters: `broker` is built from `folder` and `front` from `store`, so those must be declared
// first.
struct MqttBenchFixture {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hl-mqtt-bench-" + std::to_string(::getpid()));
  standin::StandinStore store;
  standin::Broker broker{folder.string()};
  standin::ImFront front{store};
  std::string payload = std::string(100, 'x');
  std::string topic;
  std::string linesFile;

  std::shared_ptr<MqttBenchAcks> oursAcks = std::make_shared<MqttBenchAcks>();
  std::unique_ptr<hl::im::MosquittoClient> ours;
  MqttBenchAcks bareAcks;
  mosquitto* bare = nullptr;
  // Set at the very end of the constructor. An early return leaves it false, and the destructor
  // copes with whichever clients were not created.
  bool ready = false;

  MqttBenchFixture() {
    standin::directory::prepare(store);
    // The broker must be running first, because the front is given its port.
    if (!broker.start() || !front.start(0, broker.port())) return;
    auto sender = front.createLogin("9901", "9901");
    // The same topic serves all three ways. No client in this fixture subscribes to it, so the
    // runs time publishing and its acknowledgement, not delivery.
    topic = "u/m/" + front.prefix() + "9902/" + sender.identification;

    ours = std::make_unique<hl::im::MosquittoClient>(sender.identification);
    ours->setDelegate(oursAcks);
    ours->setPort(front.port());
    ours->setUsername(sender.identification);
    ours->setPassword(sender.sessionId);
    // A zero return isn't enough to go on: the connect callback must also report success before
    // anything is timed.
    if (ours->connectToHost("127.0.0.1") != 0 || !oursAcks->waitFor(oursAcks->m_connected, 1)) return;

    bare = mosquitto_new("hl-bench-bare", true, &bareAcks);
    // Lambdas without captures convert to the C callback type; the acknowledgement counter reaches
    // them through the `void*` given to `mosquitto_new`. They are set before connecting, so the
    // first answer isn't missed.
    mosquitto_connect_callback_set(bare, [](mosquitto*, void* self, int code) {
      static_cast<MqttBenchAcks*>(self)->didConnect(code);
    });
    mosquitto_publish_callback_set(bare, [](mosquitto*, void* self, int) {
      static_cast<MqttBenchAcks*>(self)->didPublish(0);
    });
    if (mosquitto_connect(bare, "127.0.0.1", broker.port(), 600) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(bare) != MOSQ_ERR_SUCCESS || !bareAcks.waitFor(bareAcks.m_connected, 1))
      return;

    linesFile = (folder / "lines.txt").string();
    std::ofstream lines(linesFile);
    // With `-l`, `mosquitto_pub` sends each line as a message, without the newline, so each one is
    // again 100 bytes.
    for (int i = 0; i < kMqttBenchMessages; ++i) lines << payload << '\n';
    ready = static_cast<bool>(lines);
  }
  // The clients go before the front and the broker they are connected to, and the folder goes
  // last. The `error_code` overload keeps a failed removal from throwing out of the destructor.
  ~MqttBenchFixture() {
    if (ours) ours->disconnect();
    ours.reset();
    if (bare) {
      mosquitto_disconnect(bare);
      mosquitto_loop_stop(bare, false);
      mosquitto_destroy(bare);
    }
    front.stop();
    broker.stop();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }

  static double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double runOurs() {
    // Resetting first matters: counts left from an earlier run would satisfy the wait too soon.
    oursAcks->reset();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMqttBenchMessages; ++i) ours->publishData(payload, topic, 1, false);
    // The clock runs until the 500th acknowledgement, not just until the last publish call
    // returns.
    oursAcks->waitFor(oursAcks->m_acks, kMqttBenchMessages);
    return seconds(start);
  }
  double runBare() {
    bareAcks.reset();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMqttBenchMessages; ++i)
      mosquitto_publish(bare, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false);
    bareAcks.waitFor(bareAcks.m_acks, kMqttBenchMessages);
    return seconds(start);
  }
  double runPub() {
    // Run through the shell, which provides the `<` redirection; the quotes keep the topic and
    // path as single words.
    std::string command = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker.port()) + " -q 1 -t '" + topic +
                          "' -l < '" + linesFile + "'";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    double took = seconds(start);
    // 0 marks a failed command, and the caller leaves such a run out of the ratios.
    return rc == 0 ? took : 0;
  }
};

// Takes a copy because `nth_element` reorders it. For nine values it returns index 4, the fifth
// smallest; for an even count it returns the upper of the middle two, and for none 0.
double mqttBenchMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void BM_MqttQos1Publishes(benchmark::State& state) {
  // Static, so the servers and connections are set up once and reused if the function is called
  // again.
  static MqttBenchFixture fixture;
  if (!fixture.ready) {
    state.SkipWithError("the broker, the front or a client did not start");
    return;
  }
  std::vector<double> bareRatios, pubRatios;
  double ours = 0, bare = 0, pub = 0;
  int turn = 0;
  for (auto _ : state) {
    // Rotates which way goes first. Over nine iterations each way runs three times in each
    // position, which evens out the effect of running early or late.
    switch (turn++ % 3) {
      case 0: ours = fixture.runOurs(); bare = fixture.runBare(); pub = fixture.runPub(); break;
      case 1: bare = fixture.runBare(); pub = fixture.runPub(); ours = fixture.runOurs(); break;
      default: pub = fixture.runPub(); ours = fixture.runOurs(); bare = fixture.runBare(); break;
    }
    // 0.3 s for ours against 0.2 s for bare gives 1.5. The check avoids dividing by zero.
    if (bare > 0) bareRatios.push_back(ours / bare);
    if (pub > 0) pubRatios.push_back(ours / pub);
  }
  state.counters["ratio_bare"] = mqttBenchMedian(bareRatios);
  state.counters["ratio_pub"] = mqttBenchMedian(pubRatios);
  state.counters["ours_per_s"] = ours > 0 ? kMqttBenchMessages / ours : 0;
  state.counters["bare_per_s"] = bare > 0 ? kMqttBenchMessages / bare : 0;
  state.counters["pub_per_s"] = pub > 0 ? kMqttBenchMessages / pub : 0;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kMqttBenchMessages);
}
// Wall-clock time is used because much of the work happens on other threads and in the
// `mosquitto_pub` process, which this thread's CPU time would miss. Nine is a multiple of three,
// so the rotation completes.
BENCHMARK(BM_MqttQos1Publishes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

}  // namespace
