/*
 * Runs a small HTTP server that answers the chat's login, logout, clock and upload calls and
 * serves uploaded files back, with hooks that let a test script, delay or fail the answers.
 * Requests pass through one handler that reads, records and numbers them, lets them wait if
 * holding is on, then gives a scripted answer or passes them to the step for their path. Pool
 * threads and callers of the public methods share one State, guarded by one mutex, while a second
 * mutex orders the making and ending of logins. The handlers use State through a raw pointer, so
 * the server thread must be joined before State goes.
 */
#include "standin/ImHttpService.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "im/HOZUtil.h"
#include "im/QuvLog.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/net/ListenSocket.h"
#include "platform/DES3Util.h"
#include "standin/Directory.h"
#include "standin/ImFront.h"

namespace standin {
namespace {

// A held request keeps its pool thread while it waits, so at most eight can be held at once; a
// waitForHeld() for nine runs into its timeout.
constexpr std::size_t kImHttpThreads = 8;
constexpr const char* kImHttpAccountPrefix = kImAccountPrefix;
constexpr const char* kImHttpLoginPath = "/ClientAPI/checkuserpwd";
constexpr const char* kImHttpLogoutPath = "/ClientAPI/cancellationuserinfo";
constexpr const char* kImHttpClockPath = "/ClientAPI/gettime";
constexpr const char* kImHttpUploadPath = "/ClientAPI/uploadfile";

// Refusal codes of the login.
constexpr int kImHttpUnknownAccount = 1;
constexpr int kImHttpWrongPassword = 2;

// The limit of nine digits keeps the number within an int (999999999 is below 2147483647), so
// login() can pass an accepted id to std::stoi without it throwing.
bool imHttpAllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The stored file's extension: letters and digits of the name's suffix, at most 8.
std::string imHttpExtension(const std::string& fileName) {
  // Just the part after the last dot counts: "a.tar.gz" gives "gz", "photo.JP-G" gives "jpg", and
  // a name with no dot, or with nothing usable after it, gives "dat".
  auto dot = fileName.rfind('.');
  if (dot == std::string::npos) return "dat";
  std::string ext;
  for (char c : fileName.substr(dot + 1)) {
    if (std::isalnum(static_cast<unsigned char>(c))) ext.push_back(static_cast<char>(std::tolower(c)));
    if (ext.size() == 8) break;
  }
  return ext.empty() ? "dat" : ext;
}

// The comparison is case-sensitive, which suits stored paths because imHttpExtension() has already
// lowered their extension.
std::string imHttpContentTypeOf(const std::string& path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  return "application/octet-stream";
}

// Stored files are kept as hexadecimal text (the store binds texts and numbers).
std::string imHttpHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The byte must be unsigned: a negative char would shift to a negative index into the digits.
  // Byte 0xE9 gives 14 and 9, written "e9".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Reverses imHttpHex() and relies on its lowercase digits: 'e' is 14 and '9' is 9, so "e9" becomes
// 14 * 16 + 9 = 233. There is no check for other characters, and an odd last digit is dropped.
std::string imHttpUnhex(const std::string& text) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(static_cast<char>((value(text[i]) << 4) | value(text[i + 1])));
  return out;
}

}  // namespace

// The first field of that name wins when it is repeated. An absent field gives nullopt, while one
// sent empty gives an empty string.
std::optional<std::string> ImHttpRequest::field(std::string_view key) const {
  for (const auto& [name, value] : form)
    if (name == key) return value;
  return std::nullopt;
}

struct ImHttpService::State {
  StandinStore& store;
  ImFront& front;
  std::unique_ptr<httplib::Server> http;
  std::thread thread;
  int port = 0;

  // Guards the fields from received to arrivals. It is not held together with loginsMutex, so the
  // two have no locking order to keep.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<ImHttpRequest> received;
  std::map<std::string, std::deque<ImHttpAnswer>> scripted;
  bool withoutResult = false;
  std::optional<int> refusal;
  std::function<std::int64_t()> clock;
  int uploadFailures = 0;
  bool holding = false;
  std::size_t held = 0;
  // Counts the calls of releaseHeld(), so that a waiting request can tell a release made after it
  // arrived from an earlier one.
  std::uint64_t releases = 0;
  bool stopping = false;
  // Requests are numbered as they arrive. A logout ends the identification's login
  // only when that login arrived before it: handlers run on a pool, so a login that
  // came after a logout may be made first, and must not be ended by it.
  std::uint64_t arrivals = 0;
  std::mutex loginsMutex;  // makes and ends logins one at a time
  std::map<std::string, std::uint64_t> loginArrival;  // by identification

  State(StandinStore& s, ImFront& f) : store(s), front(f) {}

  void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
  kit::Json login(const ImHttpRequest& in, std::uint64_t arrival);
  kit::Json logout(const ImHttpRequest& in, std::uint64_t arrival);
  std::optional<kit::Json> upload(const ImHttpRequest& in);
  void serveFile(const std::string& path, httplib::Response& res);
  void waitIfHeld();
};

void ImHttpService::State::waitIfHeld() {
  std::unique_lock lock(mutex);
  if (!holding) return;
  ++held;
  // With releases at 3, this request waits until the count moves to 4; one that arrives after that
  // release takes 4 as its ticket and waits for the next. A plain flag would let later requests
  // slip through.
  const std::uint64_t ticket = releases;
  // Wakes waitForHeld(), which watches the count just raised.
  changed.notify_all();
  // Stopping also ends the wait, since stop() joins the server thread and would otherwise hang on
  // a held handler. Turning holding off does not end it.
  changed.wait(lock, [&] { return releases != ticket || stopping; });
  --held;
}

void ImHttpService::State::handle(const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader* reader) {
  ImHttpRequest in;
  in.method = req.method;
  in.path = req.path;
  in.contentType = req.get_header_value("Content-Type");
  // A request without a reader, which is how GET arrives, has no body to read. A body that cannot
  // be read is noted here and refused further down, so the request is still recorded and can still
  // get a scripted answer.
  const bool readable = !reader || readRequestBody(req, *reader, in.form, in.files);
  std::optional<ImHttpAnswer> scriptedAnswer;
  std::uint64_t arrival = 0;
  {
    // Recording, numbering and taking a scripted answer share one lock, so the recorded order
    // matches the arrival numbers and no two requests take the same answer. The answer is fixed
    // before any hold: one scripted while this request waits goes to a later request.
    std::lock_guard lock(mutex);
    received.push_back(in);
    arrival = ++arrivals;
    if (auto found = scripted.find(in.path); found != scripted.end() && !found->second.empty()) {
      scriptedAnswer = std::move(found->second.front());
      found->second.pop_front();
    }
  }
  // Comes before the hold, so waitForReceived() sees a request that is still being held.
  changed.notify_all();
  waitIfHeld();

  if (scriptedAnswer) {
    res.status = scriptedAnswer->status;
    if (scriptedAnswer->chunked) {
      // httplib calls the provider after this handler has returned, so the body is captured by
      // copy. One call writes it whole and ends the stream.
      res.set_chunked_content_provider(
          scriptedAnswer->contentType, [body = scriptedAnswer->body](std::size_t, httplib::DataSink& sink) {
            sink.write(body.data(), body.size());
            sink.done();
            return true;
          });
    } else {
      res.set_content(scriptedAnswer->body, scriptedAnswer->contentType);
    }
    // A scripted answer replaces the service's own work too: no login is made or ended, no file is
    // stored and no pending upload failure is used up.
    return;
  }
  auto json = [&res](const kit::Json& answer, int status = 200) {
    res.status = status;
    res.set_content(answer.dump(), "application/json");
  };
  if (!readable) return json(kit::Json{{"result", -1}}, 400);
  // Any GET is a file lookup, so the clock path answers 404 to a GET and gives the time to a POST.
  if (req.method == "GET") return serveFile(req.path, res);
  if (in.path == kImHttpLoginPath) return json(login(in, arrival));
  if (in.path == kImHttpLogoutPath) return json(logout(in, arrival));
  if (in.path == kImHttpClockPath) {
    // The function is copied under the lock and called outside it, because the mutex is not
    // recursive and a callback that used one of the service's hooks would deadlock. It runs after
    // any hold, so a held request reports the time of its release.
    std::function<std::int64_t()> now;
    {
      std::lock_guard lock(mutex);
      now = clock;
    }
    const std::int64_t time = now ? now()
                                  : std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    return json(kit::Json{{"time", time}});
  }
  if (in.path == kImHttpUploadPath) {
    // No answer means a failure ordered by failUploads(), sent as status 500; other upload
    // failures come back as "result" -1 with status 200.
    if (auto answer = upload(in)) return json(*answer);
    return json(kit::Json{{"result", -1}}, 500);
  }
  json(kit::Json{{"result", -1}}, 404);
}

kit::Json ImHttpService::State::login(const ImHttpRequest& in, std::uint64_t arrival) {
  {
    std::lock_guard lock(mutex);
    // Takes precedence over the account checks, so even an unknown account gets this code.
    if (refusal) return kit::Json{{"result", *refusal}};
  }
  const std::string account = in.field("account").value_or("");
  const std::string userpwd = in.field("userpwd").value_or("");
  if (account.rfind(kImHttpAccountPrefix, 0) != 0) return kit::Json{{"result", kImHttpUnknownAccount}};
  const std::string userId = account.substr(std::strlen(kImHttpAccountPrefix));
  // The digit check runs first, so the directory is asked just for well-formed ids: "1062_42"
  // leads to a lookup of "42".
  if (!imHttpAllDigits(userId) || !directory::userById(store, userId)) return kit::Json{{"result", kImHttpUnknownAccount}};
  // The chat's password for the account, digested as the chat's kit digests it.
  const std::string expected =
      hl::im::HOZUtil::makePwd(hl::im::QuvMD5Hex(hl::DES3Util::encrypt(account)), account);
  // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides; its running time does not depend on where they differ.
  if (userpwd.size() != expected.size() || CRYPTO_memcmp(userpwd.data(), expected.data(), expected.size()) != 0) {
    kit::log::print("standin: IM login of ", account, " refused: wrong password");
    return kit::Json{{"result", kImHttpWrongPassword}};
  }
  // The password is the account enciphered with a key every copy of the app holds,
  // so anyone who knows a user id gets this far: the log says whether the user is
  // signed in on the platform and whether this login takes over a live chat
  // connection, so that a takeover shows.
  kit::log::print("standin: IM login of ", account, ": ",
                  store.hasLiveSession(userId) ? "signed in on the platform" : "no platform session",
                  front.liveConnections(front.prefix() + account) > 0 ? "; takes over a live chat connection" : "");
  ImLogin made;
  {
    // The login and its arrival number must appear together. If a logout with number 6 got in
    // between for a login with number 7, it would not see the 7 and would end the newer login.
    std::lock_guard logins(loginsMutex);
    made = front.createLogin(userId, account);
    loginArrival[made.identification] = arrival;
  }
  kit::Json answer{{"userid", std::stoi(userId)},
                   {"identification", made.identification},
                   {"sessionid", made.sessionId},
                   {"prefix", front.prefix()}};
  std::lock_guard lock(mutex);
  if (!withoutResult) answer["result"] = 0;
  return answer;
}

kit::Json ImHttpService::State::logout(const ImHttpRequest& in, std::uint64_t arrival) {
  const std::string userId = in.field("userid").value_or("");
  if (!imHttpAllDigits(userId)) return kit::Json{{"result", kImHttpUnknownAccount}};
  const std::string identification = front.identificationOf(userId);
  std::lock_guard logins(loginsMutex);
  // If logout 4 is handled after login 5 was made, 5 > 4 leaves the login in place and still
  // answers success. An identification with no recorded login goes on to the calls below.
  if (auto made = loginArrival.find(identification); made != loginArrival.end() && made->second > arrival) {
    kit::log::print("standin: IM logout of ", identification, " leaves the login that came after it");
    return kit::Json{{"result", 0}};
  }
  // The login ends before its connections are dropped, so a client that reconnects at once does
  // not find it still open. The lock held across both calls keeps a new login from being made
  // between them and losing its connection.
  front.endLogin(identification);
  front.dropConnections(identification);
  return kit::Json{{"result", 0}};
}

std::optional<kit::Json> ImHttpService::State::upload(const ImHttpRequest& in) {
  {
    std::lock_guard lock(mutex);
    // Counted before the form is looked at, so an upload without a file uses up one ordered
    // failure as well.
    if (uploadFailures > 0) {
      --uploadFailures;
      return std::nullopt;
    }
  }
  const UploadedFile* file = nullptr;
  // The loop does not stop at a match, so the last "filedata" part is the one stored.
  for (const auto& part : in.files)
    if (part.name == "filedata") file = &part;
  if (!file) return kit::Json{{"result", -1}};
  store.execute("CREATE TABLE IF NOT EXISTS standin_im_files (path TEXT PRIMARY KEY, data TEXT)");
  std::string path;
  // An empty path means that no free name has been found yet; after eight taken names the upload
  // is answered with -1.
  for (int attempt = 0; attempt < 8 && path.empty(); ++attempt) {
    std::string candidate = "upload/" + StandinStore::randomToken().substr(0, 16) + "." + imHttpExtension(file->fileName);
    if (store.query("SELECT path FROM standin_im_files WHERE path = ?", {candidate}).empty()) path = candidate;
  }
  // The query above does not reserve the name. If two uploads pick the same one, the primary key
  // lets one insert through and the other is answered with -1.
  if (path.empty() ||
      !store.execute("INSERT INTO standin_im_files (path, data) VALUES (?, ?)",
                     {path, imHttpHex(file->data)}))
    return kit::Json{{"result", -1}};
  // On success "result" is the stored path as text, without a leading slash; on failure it is a
  // number.
  return kit::Json{{"result", path}};
}

void ImHttpService::State::serveFile(const std::string& path, httplib::Response& res) {
  // Stored keys have no leading slash, so "/upload/x.jpg" is looked up as "upload/x.jpg".
  const std::string key = path.empty() || path[0] != '/' ? path : path.substr(1);
  // A file may be asked for before the first upload, so the table is created here as well.
  store.execute("CREATE TABLE IF NOT EXISTS standin_im_files (path TEXT PRIMARY KEY, data TEXT)");
  auto rows = store.query("SELECT data FROM standin_im_files WHERE path = ?", {key});
  if (rows.empty()) {
    res.status = 404;
    return;
  }
  const kit::Json& data = rows.front()["data"];
  const std::string bytes = data.is_string() ? imHttpUnhex(data.get<std::string>()) : std::string();
  res.status = 200;
  res.set_content(bytes, imHttpContentTypeOf(key));
}

// --- The service --------------------------------------------------------------------------

ImHttpService::ImHttpService(StandinStore& store, ImFront& front) : m_state(std::make_shared<State>(store, front)) {}

// Joins the server thread while State still exists, as the handlers hold a bare pointer to it.
ImHttpService::~ImHttpService() { stop(); }

bool ImHttpService::start() {
  // A non-null server marks the service as running, so a second start changes nothing.
  if (m_state->http) return true;
  {
    std::lock_guard lock(m_state->mutex);
    // Cleared for a restart after stop(); left set, it would let requests pass straight through a
    // hold.
    m_state->stopping = false;
  }
  m_state->http = std::make_unique<httplib::Server>();
  httplib::Server& http = *m_state->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(kImHttpThreads); };
  // One request a connection: a stop then waits for no idle keep-alive connection.
  http.set_keep_alive_max_count(1);
  http.set_tcp_nodelay(true);
  http.set_socket_options(kit::net::exclusiveListenSocket);
  State* state = m_state.get();
  // The overload with a content reader leaves reading the body to handle(). The pattern matches
  // any path, so unknown ones are recorded too and get the 404 there.
  http.Post(".*", [state](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    state->handle(req, res, &reader);
  });
  http.Get(".*", [state](const httplib::Request& req, httplib::Response& res) { state->handle(req, res, nullptr); });

  kit::Config& config = kit::Config::shared();
  const std::string host = config.string("servers.imHttp.host", "127.0.0.1");
  int port = static_cast<int>(config.integer("servers.imHttp.port", 0));
  // Cleared so that a value found after a failed bind is not left over from an earlier call.
  errno = 0;
  if (port == 0) {
    port = http.bind_to_any_port(host);
    // Written back so that other readers of the setting see the real port; a later start() then
    // asks for this same port again.
    if (port > 0) config.set("servers.imHttp.port", port);
  } else if (!http.bind_to_port(host, port)) {
    port = -1;
  }
  if (port <= 0) {
    // Saved at once, since the calls that build the log line may change errno.
    const int why = errno;
    kit::log::error("standin: the IM HTTP service cannot listen on ", host, ":",
                    std::to_string(config.integer("servers.imHttp.port", 0)), ": ",
                    why == EADDRINUSE ? std::string("the port is already in use")
                    : why != 0        ? std::string(std::strerror(why))
                                      : std::string("the address cannot be bound"));
    // Without this reset a later start() would take the failed server for a running one and return
    // true.
    m_state->http.reset();
    return false;
  }
  m_state->port = port;
  // The port is already bound, so a bind failure has been reported to the caller and this thread
  // just accepts connections until stop(). The captured reference stays valid because stop() joins
  // the thread before it destroys the server.
  m_state->thread = std::thread([&http] { http.listen_after_bind(); });
  kit::net::waitUntilListening(http);
  return true;
}

void ImHttpService::stop() {
  if (!m_state->http) return;
  {
    // The order matters: held requests are let go first, then the server is told to stop, then the
    // thread is joined, and the server is destroyed last. Joining before the wake-up would wait on
    // handlers that are still held.
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->changed.notify_all();
  m_state->http->stop();
  if (m_state->thread.joinable()) m_state->thread.join();
  m_state->http.reset();
  m_state->port = 0;
}

std::uint16_t ImHttpService::port() const { return static_cast<std::uint16_t>(m_state->port); }

std::string ImHttpService::address() const {
  return kit::Config::shared().string("servers.imHttp.host", "127.0.0.1") + ":" + std::to_string(port());
}

std::vector<ImHttpRequest> ImHttpService::received() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->received;
}

void ImHttpService::clearReceived() {
  std::lock_guard lock(m_state->mutex);
  m_state->received.clear();
}

// Counts the requests recorded since the last clearReceived() and returns false if the time runs
// out first.
bool ImHttpService::waitForReceived(std::size_t count, double seconds) const {
  std::unique_lock lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_state->received.size() >= count; });
}

void ImHttpService::scriptAnswers(const std::string& path, std::vector<ImHttpAnswer> answers) {
  std::lock_guard lock(m_state->mutex);
  // New answers queue behind those not yet used for the same path; the path must match the
  // request's exactly.
  auto& queue = m_state->scripted[path];
  for (auto& answer : answers) queue.push_back(std::move(answer));
}

void ImHttpService::setAnswerWithoutResult(bool without) {
  std::lock_guard lock(m_state->mutex);
  m_state->withoutResult = without;
}

void ImHttpService::setRefusalCode(std::optional<int> code) {
  std::lock_guard lock(m_state->mutex);
  m_state->refusal = code;
}

void ImHttpService::setClockAnswer(std::function<std::int64_t()> time) {
  std::lock_guard lock(m_state->mutex);
  m_state->clock = std::move(time);
}

void ImHttpService::failUploads(int times) {
  std::lock_guard lock(m_state->mutex);
  // Replaces what is left of an earlier count instead of adding to it; 0 cancels the pending
  // failures.
  m_state->uploadFailures = times;
}

void ImHttpService::holdRequests(bool hold) {
  std::lock_guard lock(m_state->mutex);
  // Affects requests that reach the hold from now on; those already waiting need releaseHeld(). To
  // end holding altogether, turn it off first and then release, or a request arriving between the
  // two calls stays held.
  m_state->holding = hold;
}

std::size_t ImHttpService::heldCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->held;
}

bool ImHttpService::waitForHeld(std::size_t count, double seconds) const {
  std::unique_lock lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_state->held >= count; });
}

void ImHttpService::releaseHeld() {
  {
    std::lock_guard lock(m_state->mutex);
    // Lets go the requests waiting now but leaves holding as it is, so later ones wait again. The
    // held count falls as each thread wakes, not at once.
    ++m_state->releases;
  }
  m_state->changed.notify_all();
}

}  // namespace standin
