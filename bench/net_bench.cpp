// Signed terminal POSTs on loopback against the stand-in platform: through the
// request manager (queue, transfer thread, answer reader on that thread, callback on
// the main run loop) and through one reused libcurl easy handle sending the same
// bytes. Both sides build the signed form and decipher and parse the answer.
//
// The request manager keeps transfers off the calling thread by design, so its fair
// baseline is a careful client of the same shape: the easy handle lives on a worker
// thread, which is woken for each request and hands the parsed answer back to the
// calling thread through an eventfd. The same handle driven on the calling thread
// itself is kept as a second pair, for information: it shows what the two hand-offs
// between threads cost.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "Pair.h"

#include "kit/foundation/RunLoop.h"
#include "kit/net/FormEncoding.h"
#include "platform/DES3Util.h"
#include "platform/HttpConnctionManager.h"
#include "platform/ZUVEncrypt.h"
#include "platform/valueCheck.h"
#include "standin/Platform.h"

namespace {

struct Fixture {
  standin::Platform& platform = standin::testPlatform();
  standin::Session session;

  Fixture() {
    session = platform.store().createSession("1001");
    platform.registerCommand(standin::Service::Terminal, "getMessageList", [](const standin::CommandRequest& r) {
      kit::Json rows = kit::Json::array();
      for (int i = 0; i < 10; ++i) rows.push_back({{"id", std::to_string(i)}, {"title", "通知"}, {"page", r.param("searchPage")}});
      return standin::Reply(kit::Json{{"ret", 0}, {"msg", ""}, {"data", rows}});
    });
    hl::HttpConnctionManager::sharedInstance();  // reads the stand-in's ports
  }

  kit::Json form() const {
    return {{"commandtype", "getMessageList"}, {"extend", hl::ZUVEncrypt::extendDES(session.token)},
            {"origin", "l76s73w82"},           {"searchPage", "1"},
            {"month", "202405"},               {"smsMessageType", "2,3,10"},
            {"childrenId", "1032457"},         {"pageSize", "20"}};
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One easy handle kept for every round trip, as a hand-written client would.
class BareClient {
 public:
  BareClient() : m_curl(curl_easy_init()), m_url(hl::HttpConnctionManager::sharedInstance().terminalAddress()) {
    m_headers = curl_slist_append(m_headers, "Accept: application/json");
    m_headers = curl_slist_append(m_headers, "Content-type: application/json");
    m_headers = curl_slist_append(m_headers, "Expect:");
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_answer);
  }
  ~BareClient() {
    curl_slist_free_all(m_headers);
    curl_easy_cleanup(m_curl);
  }

  bool roundTrip(const kit::Json& form) { return post(kit::net::queryString(hl::valueCheck::addSigdic(form))); }

  // POSTs a signed body; true when the answer deciphers to a JSON object.
  bool post(const std::string& body) {
    std::optional<kit::Json> envelope = answer(body);
    return envelope && envelope->is_object();
  }

  // POSTs a signed body; the answer deciphered and parsed (a discarded value when it
  // is no JSON), nothing when the transfer failed or the answer is no success (status
  // 2xx) of a type the manager's answer reader takes: what that reader also checks.
  std::optional<kit::Json> answer(const std::string& body) {
    m_answer.clear();
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (curl_easy_perform(m_curl) != CURLE_OK) return std::nullopt;
    long status = 0;
    char* type = nullptr;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(m_curl, CURLINFO_CONTENT_TYPE, &type);
    if (status < 200 || status > 299 || !type) return std::nullopt;
    const std::string_view mime = std::string_view(type).substr(0, std::string_view(type).find(';'));
    static constexpr std::string_view kAnswerTypes[] = {"application/json", "text/json", "text/javascript",
                                                        "text/plain"};
    if (std::find(std::begin(kAnswerTypes), std::end(kAnswerTypes), mime) == std::end(kAnswerTypes))
      return std::nullopt;
    return kit::Json::parse(hl::DES3Util::decrypt(m_answer).value_or(""), nullptr, false);
  }

 private:
  CURL* m_curl;
  std::string m_url;
  curl_slist* m_headers = nullptr;
  std::string m_answer;
};

// The same easy handle on a worker thread. The calling thread signs the form, hands
// the body over (mutex and condition variable: the worker sleeps while idle) and blocks
// on an eventfd until the worker has the answer deciphered and parsed: no polling, no
// sleeps on either side. The parsed answer comes back to the calling thread, which
// looks at it and lets it go, as the manager's caller gets the answer on the main
// run loop.
class BareThreadedClient {
 public:
  BareThreadedClient() : m_done(eventfd(0, EFD_CLOEXEC)), m_worker([this] { work(); }) {}
  ~BareThreadedClient() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
    close(m_done);
  }

  bool roundTrip(const kit::Json& form) {
    std::string body = kit::net::queryString(hl::valueCheck::addSigdic(form));
    {
      std::lock_guard lock(m_mutex);
      m_body = std::move(body);
    }
    m_wake.notify_one();
    std::uint64_t count = 0;
    if (read(m_done, &count, sizeof count) != sizeof count) return false;
    std::optional<kit::Json> answer;
    {
      std::lock_guard lock(m_mutex);
      answer = std::move(m_answer);
      m_answer.reset();
    }
    return answer && answer->is_object();
  }

 private:
  void work() {
    BareClient client;  // made, used and cleaned up on this thread only
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_stopping || m_body; });
      if (m_stopping) return;
      std::string body = std::move(*m_body);
      m_body.reset();
      lock.unlock();
      std::optional<kit::Json> answer = client.answer(body);
      lock.lock();
      m_answer = std::move(answer);
      const std::uint64_t one = 1;
      if (write(m_done, &one, sizeof one) != sizeof one) m_answer.reset();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<std::string> m_body;
  std::optional<kit::Json> m_answer;
  bool m_stopping = false;
  int m_done;
  std::thread m_worker;
};

bool managerRoundTrip(const kit::Json& form) {
  bool done = false, ok = false;
  hl::HttpConnctionManager::sharedInstance().commonPostWithDic(
      form,
      [&](const kit::Json& answer) {
        done = true;
        ok = answer.is_object();
      },
      [&](const hl::PlatformError&) { done = true; });
  return kit::RunLoop::main().runUntil([&] { return done; }, 10.0) && ok;
}

// The fair pair: the same signed form through the manager (queue, transfer thread,
// answer reader, callback on the main run loop) and through one reused easy handle on
// a worker thread, its answer handed back to the calling thread.
void BM_Pair_SignedPost(benchmark::State& state) {
  Fixture& f = fixture();
  BareThreadedClient bare;
  bench::runPair(
      state, "signed POST round trip",
      "one reused libcurl easy handle on a worker thread: sign, hand over, POST, Base64 + 3DES + json::parse, "
      "answer back through an eventfd",
      [&] {
        if (!managerRoundTrip(f.form())) state.SkipWithError("request failed");
      },
      [&] {
        if (!bare.roundTrip(f.form())) state.SkipWithError("transfer failed");
      });
}

// For information: the same handle driven on the calling thread, without the two
// hand-offs the manager's design has.
void BM_Pair_SignedPostInThread(benchmark::State& state) {
  Fixture& f = fixture();
  BareClient bare;
  bench::runPair(
      state, "signed POST round trip, in-thread baseline",
      "one reused libcurl easy handle on the calling thread: sign, POST, Base64 + 3DES + json::parse",
      [&] {
        if (!managerRoundTrip(f.form())) state.SkipWithError("request failed");
      },
      [&] {
        if (!bare.roundTrip(f.form())) state.SkipWithError("transfer failed");
      });
}

}  // namespace

BENCHMARK(BM_Pair_SignedPost)->UseManualTime();
BENCHMARK(BM_Pair_SignedPostInThread)->UseManualTime();
