/*
 * Runs four HTTP servers that answer an app's commands in place of the real platform, and lets
 * tests watch, hold and spoil the requests. A request on whichever server passes through
 * State::handle(), which records it, may hold it, checks its signature and session, applies an
 * injected fault and only then calls the registered handler. The server threads and the test's
 * calls share one State, whose mutex and condition variable carry the recording, holding and
 * releasing. Commands are registered by service and name, and start() binds the ports before the
 * servers take requests. The last part keeps one platform for the whole test process, together
 * with its IM service and broker.
 */
#include "standin/Platform.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/ListenSocket.h"
#include "kit/testing/RequestsInFlight.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"
#include "platform/valueCheck.h"
#include "standin/Broker.h"
#include "standin/GroupCommands.h"
#include "standin/ImFront.h"
#include "standin/ImHttpService.h"
#include "standin/PushChannel.h"
#include "standin/StandinCommands.h"

namespace standin {
namespace {

constexpr std::string_view kTerminalPath = "/marlipo/api/terminal";
constexpr std::string_view kTerminalClientPrefix = "/marlipo/api/terminalClient/";
// The card check-in commands each have an address of their own under this prefix.
constexpr std::string_view kCheckInPrefix = "/marlipo/api/ucTerminalIface/";
constexpr int kExpiredToken = -10000;

// Threads per server: enough for the app's five queued requests, the GETs beside
// them and the idle keep-alive connections of a few clients.
constexpr std::size_t kThreadsPerServer = 24;

// The session part of a deciphered `extend`: "token,yyyyMMddHHmmss,random".
std::optional<std::string> tokenFromExtend(const std::string& extend) {
  std::optional<std::string> text = hl::DES3Util::decryptWithKey(extend, hl::CipherSettings::keyA());
  if (!text) return std::nullopt;
  // Splitting from the right lets the token itself hold commas: "a,b", fourteen digits and "77"
  // give the token "a,b". A comma at position 0 is refused first, because last - 1 would wrap
  // around otherwise.
  std::size_t last = text->rfind(',');
  if (last == std::string::npos || last == 0) return std::nullopt;
  std::size_t middle = text->rfind(',', last - 1);
  if (middle == std::string::npos) return std::nullopt;
  std::string_view time = std::string_view(*text).substr(middle + 1, last - middle - 1);
  std::string_view random = std::string_view(*text).substr(last + 1);
  auto digits = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // Only the shape is checked, fourteen digits and then one to six; whether the time is a real or
  // recent one is not looked at.
  if (time.size() != 14 || !digits(time) || !digits(random) || random.size() > 6) return std::nullopt;
  return text->substr(0, middle);
}

// `sig` is left out because it is computed from the other fields. Of a repeated key the last value
// stays, whereas firstValue() takes the first.
kit::Json defaultSignedForm(const kit::net::FormPairs& pairs) {
  kit::Json form = kit::Json::object();
  for (const auto& [key, value] : pairs) {
    if (key != "sig") form[key] = value;
  }
  return form;
}

std::optional<std::string> firstValue(const kit::net::FormPairs& pairs, std::string_view key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return v;
  }
  return std::nullopt;
}

}  // namespace

std::string_view serviceName(Service service) {
  switch (service) {
    case Service::Terminal:
      return "terminal";
    case Service::ClassServer:
      return "class server";
    case Service::ClassServerSecond:
      return "class server (second service)";
    case Service::Content:
      return "content server";
  }
  return "?";
}

// The form goes before the query, so a field sent in both is read from the form.
std::optional<std::string> ReceivedRequest::field(std::string_view key) const {
  if (auto value = firstValue(form, key)) return value;
  return firstValue(query, key);
}

// A missing parameter and one that is not a string both read as empty, so a handler cannot tell
// them apart here.
std::string CommandRequest::param(std::string_view key) const {
  auto it = params.find(std::string(key));
  return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct PlatformRegistered {
  Handler handler;
  CommandOptions options;
};

// --- State ----------------------------------------------------------------------------------

struct Platform::State {
  explicit State(const std::string& path) : store(path) {}

  StandinStore store;

  mutable std::mutex mutex;  // everything below but the servers
  // One condition variable serves arrivals, outcomes, holds, releases and stopping. Waiters
  // therefore need a predicate, and changes wake them all.
  mutable std::condition_variable changed;
  std::map<std::pair<Service, std::string>, PlatformRegistered> commands;
  std::map<std::pair<Service, std::string>, CommandFault> faults;
  std::vector<ReceivedRequest> received;
  // Runs with the mutex held, so it must not call back into the platform. Empty means that no
  // request is held.
  std::function<bool(const ReceivedRequest&)> holdWhich;
  // Counts the threads inside the wait, including those already released that have not woken yet.
  std::size_t held = 0;
  // The held requests in the order they were held, by ticket; a release frees the
  // oldest first.
  std::deque<std::uint64_t> waiting;
  // Tickets set free whose thread has not yet woken to take them out.
  std::set<std::uint64_t> released;
  std::uint64_t nextTicket = 0;
  bool stopping = false;
  std::function<void()> beforeClearingReceived;

  struct Server {
    Service service;
    // On the heap so that its address stays the same when the Server moves into the vector; the
    // listening thread keeps a reference to it.
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
  };
  std::vector<Server> servers;

  // `reader` is null for a GET, which has no body to read.
  void handle(Service service, const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader);
  std::size_t record(ReceivedRequest request);
  void finish(std::size_t index, Outcome outcome, int status, const std::optional<Session>& session);
  // Frees the `count` requests held longest (called with the mutex held).
  void releaseOldest(std::size_t count);
  void holdIfAsked(std::size_t index);
  void answer(Service service, httplib::Response& res, const kit::Json& envelope, int status);
};

// Gives the position of the entry, which finish() later fills in with the outcome.
std::size_t Platform::State::record(ReceivedRequest request) {
  std::lock_guard lock(mutex);
  received.push_back(std::move(request));
  changed.notify_all();
  return received.size() - 1;
}

void Platform::State::finish(std::size_t index, Outcome outcome, int status, const std::optional<Session>& session) {
  std::lock_guard lock(mutex);
  // The list may have been cleared while the request was being answered; the bound keeps the write
  // inside it.
  if (index < received.size()) {
    received[index].outcome = outcome;
    received[index].status = status;
    received[index].session = session;
  }
  changed.notify_all();
}

// Blocks the server's thread that carries the request until its ticket is released or the platform
// stops. Being held is announced before the wait, which is what waitForHeld() wakes on.
void Platform::State::holdIfAsked(std::size_t index) {
  std::unique_lock lock(mutex);
  if (stopping || !holdWhich || index >= received.size() || !holdWhich(received[index])) return;
  const std::uint64_t ticket = nextTicket++;
  waiting.push_back(ticket);
  ++held;
  changed.notify_all();
  // Stopping also ends the wait, as stop() joins the server threads and would hang on a held one.
  changed.wait(lock, [&] { return released.count(ticket) > 0 || stopping; });
  released.erase(ticket);
  std::erase(waiting, ticket);
  --held;
  changed.notify_all();
}

void Platform::State::answer(Service service, httplib::Response& res, const kit::Json& envelope, int status) {
  res.status = status;
  // Invalid UTF-8 in a value is replaced; the default handler of the JSON library would throw here
  // instead.
  std::string json = envelope.dump(-1, ' ', false, kit::Json::error_handler_t::replace);
  if (service == Service::Content) {
    res.set_content(json, "application/json; charset=utf-8");
  } else {
    res.set_content(hl::DES3Util::encryptWithKey(json, hl::CipherSettings::keyB()), "text/plain; charset=utf-8");
  }
}

// Fills the form and the files from the body. False means that the body could not be read to its
// end; what had arrived by then is still handed over, so the request can be recorded.
bool readRequestBody(const httplib::Request& req, const httplib::ContentReader& reader, kit::net::FormPairs& form,
                     std::vector<UploadedFile>& files) {
  if (req.is_multipart_form_data()) {
    std::vector<httplib::MultipartFormData> parts;
    const bool readable = reader(
        [&](const httplib::MultipartFormData& header) {
          parts.push_back(header);
          return true;
        },
        [&](const char* data, std::size_t size) {
          // Content comes in pieces after its part's header, so a piece belongs to the part added
          // last.
          if (!parts.empty()) parts.back().content.append(data, size);
          return true;
        });
    for (auto& part : parts) {
      // A part without a file name is an ordinary form field.
      if (part.filename.empty()) {
        form.emplace_back(part.name, std::move(part.content));
      } else {
        files.push_back({part.name, part.filename, part.content_type, std::move(part.content)});
      }
    }
    return readable;
  }
  // Bodies are form-encoded whatever Content-Type the client names (the app's
  // requests say "application/json").
  std::string body;
  const bool readable = reader([&](const char* data, std::size_t size) {
    body.append(data, size);
    return true;
  });
  form = kit::net::parseQueryString(body);
  return readable;
}

// Checks run in a fixed order: readable body, command name, signature, known command, session,
// fault, handler. The first that fails decides both the answer and the recorded outcome.
void Platform::State::handle(Service service, const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader* reader) {
  ReceivedRequest in;
  in.service = service;
  in.method = req.method;
  in.path = req.path;
  in.contentType = req.get_header_value("Content-Type");
  // The query is kept apart from the form because the signature covers the form alone.
  if (auto q = req.target.find('?'); q != std::string::npos) in.query = kit::net::parseQueryString(req.target.substr(q + 1));

  const bool readable = !reader || readRequestBody(req, *reader, in.form, in.files);

  // Which command.
  if (service == Service::Terminal) {
    if (req.path == kTerminalPath) {
      in.command = firstValue(in.form, "commandtype").value_or("");
    } else if (req.path.starts_with(kTerminalClientPrefix)) {
      in.command = req.path.substr(kTerminalClientPrefix.size());
    } else if (req.path.starts_with(kCheckInPrefix)) {
      in.command = req.path.substr(kCheckInPrefix.size());
    }
  } else {
    in.command = req.path;
  }

  // Recorded before the checks, so refused requests are listed too. The hold follows, since its
  // predicate looks at the recorded entry.
  std::size_t index = record(in);
  holdIfAsked(index);

  // The outcome is recorded before handle() returns and so before the response goes out: a client
  // that has its answer can rely on the entry being filled in.
  auto refuse = [&](Outcome outcome, int status, std::string msg) {
    finish(index, outcome, status, std::nullopt);
    answer(service, res, kit::Json{{"ret", -1}, {"result", -1}, {"msg", std::move(msg)}}, status);
  };

  if (!readable) return refuse(Outcome::BadRequest, 400, "请求格式错误");
  bool terminal = service == Service::Terminal;
  if (terminal) {
    if (in.command.empty() || in.command.find('/') != std::string::npos) {
      return refuse(Outcome::BadRequest, 400, "缺少命令");
    }
    // On the client address the path names the command; the form must agree. A few
    // forms name it with one trailing blank, which the address leaves out.
    auto named = firstValue(in.form, "commandtype");
    if (named) {
      while (!named->empty() && named->back() == ' ') named->pop_back();
    }
    // On the common address the command was taken from this very field, so there is nothing to
    // compare.
    if (req.path != kTerminalPath && named && *named != in.command) {
      return refuse(Outcome::BadRequest, 400, "命令不一致");
    }
  }

  // A copy, so the handler runs without the mutex and stays valid even if the command is removed
  // or replaced meanwhile.
  std::optional<PlatformRegistered> entry;
  {
    std::lock_guard lock(mutex);
    if (auto it = commands.find({service, in.command}); it != commands.end()) entry = it->second;
    // A content path ending in "/" serves every path below it (a folder of files).
    if (!entry && service == Service::Content) {
      // An exact path wins over a folder. Of nested folders the outer one is found first, as "/a/"
      // sorts before "/a/b/" in the map. The folder's own path, with nothing after the slash, is
      // left to the exact lookup.
      for (const auto& [key, registered] : commands) {
        if (key.first == service && key.second.ends_with('/') && in.command.starts_with(key.second) &&
            in.command.size() > key.second.size()) {
          entry = registered;
          break;
        }
      }
    }
  }
  CommandOptions options = entry ? entry->options : CommandOptions{};

  // The signature, over every field but `sig`.
  Signature rule = options.signature;
  if (rule == Signature::Default) rule = terminal ? Signature::Required : Signature::CheckedWhenPresent;
  // Comes before the test for an unknown command, so a badly signed request gets 403 even if its
  // command does not exist. The content server is exempt.
  if (rule != Signature::Ignored && service != Service::Content) {
    auto sig = firstValue(in.form, "sig");
    if (!sig && rule == Signature::Required) return refuse(Outcome::BadSignature, 403, "签名验证失败");
    if (sig) {
      // A command may choose which fields are signed; otherwise the whole form but `sig` counts.
      // The expected value is computed afresh and compared with the one sent.
      kit::Json form = options.signedForm ? options.signedForm(in.form) : defaultSignedForm(in.form);
      kit::Json signedForm = hl::valueCheck::addSigdic(form);
      if (!signedForm.contains("sig") || signedForm["sig"] != *sig) {
        return refuse(Outcome::BadSignature, 403, "签名验证失败");
      }
    }
  }

  if (!entry) {
    finish(index, Outcome::UnknownCommand, 404, std::nullopt);
    return answer(service, res, kit::Json{{"ret", -1}, {"result", -1}, {"msg", "未知命令"}}, 404);
  }

  // The session. Only `extend` is deciphered; nothing else in the form is.
  std::optional<std::string> token;
  bool badExtend = false;
  if (auto extend = in.field("extend")) {
    token = tokenFromExtend(*extend);
    badExtend = !token;
  }
  // Outside the terminal a plain `token` field also names the session, when `extend` gave none.
  if (!terminal && !token) {
    if (auto plain = in.field("token")) token = *plain;
  }
  // Even a public terminal command needs an `extend` that deciphers, though its token need not
  // belong to a session. For a session command a missing or bad one ends in the expired answer
  // below.
  if (terminal && (badExtend || !in.field("extend")) && options.access == Access::Public) {
    return refuse(Outcome::BadRequest, 400, "缺少有效的extend");
  }
  std::optional<Session> session = token ? store.sessionForToken(*token) : std::nullopt;
  if (options.access == Access::Session && !session) {
    // The refusal travels in the envelope with HTTP status 200, not as an HTTP error.
    finish(index, Outcome::ExpiredToken, 200, std::nullopt);
    return answer(service, res, kit::Json{{"result", kExpiredToken}, {"ret", kExpiredToken}, {"msg", "用户身份失效"}},
                  200);
  }

  // Looked up after the checks above, so a fault replaces only the handler: an unsigned or expired
  // request still gets its usual refusal.
  std::optional<CommandFault> fault;
  {
    std::lock_guard lock(mutex);
    if (auto it = faults.find({service, in.command}); it != faults.end()) fault = it->second;
  }
  // This kind imitates a failing server, with status 503 and an empty body. Other kinds answer 200
  // with the fault's own code and text in the envelope.
  if (fault && fault->kind == CommandFault::Kind::Fail) {
    finish(index, Outcome::Answered, 503, session);
    res.status = 503;
    res.set_content("", "text/plain");
    return;
  }
  if (fault) {
    finish(index, Outcome::Answered, 200, session);
    kit::Json refusal{{"ret", fault->ret}, {"result", fault->ret}, {"msg", fault->msg}, {"desc", fault->msg}};
    return answer(service, res, refusal, 200);
  }

  // Form values are written last and win: a=1 in the query and a=2 in the form give 2. The pairs
  // below keep both, query first, for handlers that need repeated keys.
  kit::Json params = kit::Json::object();
  for (const auto& [key, value] : in.query) params[key] = value;
  for (const auto& [key, value] : in.form) params[key] = value;
  kit::net::FormPairs pairs = in.query;
  pairs.insert(pairs.end(), in.form.begin(), in.form.end());
  CommandRequest request{service, in.command, in.method, in.path, std::move(params), in.files, session, store,
                         std::move(pairs)};
  // Handlers run without the mutex, and several may run at once on different server threads. An
  // exception becomes a general 500 answer, while its text goes only to the log.
  try {
    Reply reply = entry->handler(request);
    finish(index, Outcome::Answered, reply.status, session);
    // A raw body goes out as it is, with no envelope and no enciphering.
    if (reply.rawBody) {
      res.status = reply.status;
      res.set_content(*reply.rawBody, reply.rawContentType);
    } else {
      answer(service, res, reply.envelope, reply.status);
    }
  } catch (const std::exception& e) {
    kit::log::error("standin: command ", in.command, " failed: ", e.what());
    finish(index, Outcome::HandlerFailed, 500, session);
    answer(service, res, kit::Json{{"ret", -1}, {"result", -1}, {"msg", "服务器内部错误"}}, 500);
  }
}

// --- Platform -------------------------------------------------------------------------------

Platform::Platform(const std::string& databasePath) : m_state(std::make_unique<State>(databasePath)) {}

// The servers' handlers hold a plain pointer to the State, so their threads must have ended before
// it is destroyed.
Platform::~Platform() { stop(); }

// Does nothing if the servers are already up. Either all four start or, when one cannot bind,
// those started before it are stopped again and the answer is false.
bool Platform::start() {
  if (!m_state->servers.empty()) return true;
  {
    std::lock_guard lock(m_state->mutex);
    // Cleared for a start after a stop(); left set, it would keep requests from being held.
    m_state->stopping = false;
  }
  struct Plan {
    Service service;
    const char* hostKey;
    const char* portKey;
  };
  const Plan plans[] = {
      {Service::Terminal, "servers.terminal.host", "servers.terminal.port"},
      {Service::ClassServer, "servers.classServer.host", "servers.classServer.port"},
      {Service::ClassServerSecond, "servers.classServer.host", "servers.classServer.secondPort"},
      {Service::Content, "servers.content.host", "servers.content.port"},
  };
  kit::Config& config = kit::Config::shared();
  for (const Plan& plan : plans) {
    State::Server server;
    server.service = plan.service;
    server.http = std::make_unique<httplib::Server>();
    // The server takes ownership of the pool made here.
    server.http->new_task_queue = [] { return new httplib::ThreadPool(kThreadsPerServer); };
    // An idle keep-alive connection occupies a pool thread, so it is let go after two seconds.
    server.http->set_keep_alive_timeout(2);
    server.http->set_tcp_nodelay(true);
    // A port another server listens on is refused, never shared.
    server.http->set_socket_options(kit::net::exclusiveListenSocket);
    httplib::Server& http = *server.http;
    Service service = plan.service;
    State* state = m_state.get();
    http.Post(".*", [state, service](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
      state->handle(service, req, res, &reader);
    });
    http.Get(".*", [state, service](const httplib::Request& req, httplib::Response& res) {
      state->handle(service, req, res, nullptr);
    });

    std::string host = config.string(plan.hostKey, "127.0.0.1");
    int port = static_cast<int>(config.integer(plan.portKey, 0));
    // Cleared so that a failed bind does not report an older error.
    errno = 0;
    if (port == 0) {
      port = http.bind_to_any_port(host);
      // The port the system chose is written back to the settings, where clients in this process
      // look it up.
      if (port > 0) config.set(plan.portKey, port);
    } else if (!http.bind_to_port(host, port)) {
      port = -1;
    }
    if (port <= 0) {
      const int why = errno;
      kit::log::error("standin: the ", serviceName(plan.service), " cannot listen on ", host, ":",
                      std::to_string(config.integer(plan.portKey, 0)), ": ",
                      why == EADDRINUSE ? std::string("the port is already in use")
                      : why != 0        ? std::string(std::strerror(why))
                                        : std::string("the address cannot be bound"));
      stop();
      return false;
    }
    server.port = port;
    // Binding was done above, on the caller's thread, so a port in use is reported by start()
    // itself. The thread only accepts connections.
    server.thread = std::thread([&http] { http.listen_after_bind(); });
    kit::net::waitUntilListening(http);
    m_state->servers.push_back(std::move(server));
  }
  return true;
}

// Wakes the held requests before stopping the servers, because a join waits for the requests still
// being handled. With the list emptied, start() can be called again.
void Platform::stop() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->stopping = true;
  }
  m_state->changed.notify_all();
  for (auto& server : m_state->servers) {
    server.http->stop();
    if (server.thread.joinable()) server.thread.join();
  }
  m_state->servers.clear();
}

Platform::Ports Platform::ports() const {
  Ports ports;
  for (const auto& server : m_state->servers) {
    switch (server.service) {
      case Service::Terminal:
        ports.terminal = server.port;
        break;
      case Service::ClassServer:
        ports.classServer = server.port;
        break;
      case Service::ClassServerSecond:
        ports.classServerSecond = server.port;
        break;
      case Service::Content:
        ports.content = server.port;
        break;
    }
  }
  return ports;
}

// A second registration under the same service and name replaces the first; requests already past
// the lookup finish with the handler they copied.
void Platform::registerCommand(Service service, const std::string& name, Handler handler, CommandOptions options) {
  std::lock_guard lock(m_state->mutex);
  m_state->commands[{service, name}] = PlatformRegistered{std::move(handler), std::move(options)};
}

void Platform::removeCommand(Service service, const std::string& name) {
  std::lock_guard lock(m_state->mutex);
  m_state->commands.erase({service, name});
}

StandinStore& Platform::store() { return m_state->store; }

std::vector<ReceivedRequest> Platform::received() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->received;
}

void Platform::clearReceived() {
  std::function<void()> wait;
  {
    std::lock_guard lock(m_state->mutex);
    // A test that holds requests keeps them in flight until it releases them: no
    // wait then.
    if (m_state->held == 0 && !m_state->holdWhich) wait = m_state->beforeClearingReceived;
  }
  // Called without the mutex: the requests it waits for need that mutex to be recorded, so holding
  // it here would block both sides.
  if (wait) wait();
  std::lock_guard lock(m_state->mutex);
  m_state->received.clear();
}

void Platform::setBeforeClearingReceived(std::function<void()> wait) {
  std::lock_guard lock(m_state->mutex);
  m_state->beforeClearingReceived = std::move(wait);
}

// Counts what has arrived since the last clearing, finished or not. False means the time ran out.
bool Platform::waitForReceived(std::size_t count, double seconds) const {
  std::unique_lock lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_state->received.size() >= count; });
}

// Applies to requests that arrive from now on; those already held stay so until they are released,
// even if the new predicate is empty.
void Platform::holdRequests(std::function<bool(const ReceivedRequest&)> which) {
  std::lock_guard lock(m_state->mutex);
  m_state->holdWhich = std::move(which);
}

std::size_t Platform::heldCount() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->held;
}

// Looks at how many are held at the moment, not at how many have been held in total.
bool Platform::waitForHeld(std::size_t count, double seconds) const {
  std::unique_lock lock(m_state->mutex);
  return m_state->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                   [&] { return m_state->held >= count; });
}

void Platform::State::releaseOldest(std::size_t count) {
  for (std::uint64_t ticket : waiting) {
    if (count == 0) break;
    // A ticket stays in `waiting` until its thread wakes, so one freed earlier is passed over
    // without being counted. With 3, 4 and 5 waiting, two quick calls for one request free 3 and
    // then 4.
    if (released.insert(ticket).second) --count;
  }
  changed.notify_all();
}

void Platform::releaseHeld(std::size_t count) {
  std::lock_guard lock(m_state->mutex);
  m_state->releaseOldest(count);
}

void Platform::releaseAllHeld() {
  std::lock_guard lock(m_state->mutex);
  m_state->releaseOldest(m_state->waiting.size());
}

// The fault stays for later requests too, until it is replaced or cleared.
void Platform::injectFault(Service service, const std::string& name, CommandFault fault) {
  std::lock_guard lock(m_state->mutex);
  m_state->faults[{service, name}] = std::move(fault);
}

void Platform::clearFaults() {
  std::lock_guard lock(m_state->mutex);
  m_state->faults.clear();
}

// The predicate goes before the release and under the same lock, so no new request is held in
// between. Registered commands stay, while the sessions in the store are removed.
void Platform::reset() {
  {
    std::lock_guard lock(m_state->mutex);
    m_state->faults.clear();
    m_state->holdWhich = nullptr;
    m_state->releaseOldest(m_state->waiting.size());
    m_state->received.clear();
  }
  m_state->store.removeAllSessions();
}

namespace {
// Set when testPlatform() first runs. stopTestServers() reads it so as not to create a platform
// just to stop it.
std::atomic<Platform*> g_testPlatform{nullptr};

// The IM service of the test platform: its HTTP interface and its front, on the
// platform's store, and the executable's broker behind the front.
struct TestPlatformIm {
  explicit TestPlatformIm(StandinStore& store) : front(store), http(store, front) {}
  // Declared before `http`, which is built with a reference to it.
  ImFront front;
  ImHttpService http;
};
TestPlatformIm* g_testPlatformIm = nullptr;

void testPlatformStartIm(Platform& platform) {
  g_testPlatformIm = new TestPlatformIm(platform.store());
  kit::Config& config = kit::Config::shared();
  config.set("servers.imHttp.port", 0);
  if (!g_testPlatformIm->http.start()) kit::log::error("standin: the test IM service did not start");
  // Without the broker's executable the port stays 0 and the front is started with that.
  std::uint16_t brokerPort = 0;
  if (std::filesystem::exists(Broker::kExecutable)) {
    Broker& broker = sharedTestBroker();
    brokerPort = broker.port();
    g_testPlatformIm->front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
    // The folder is set before the front is asked about damaged journals, whose answer is then
    // passed on to the broker.
    g_testPlatformIm->front.setJournalFolder(broker.folder());
    broker.keepSaveAfterDeath(g_testPlatformIm->front.journalDamagedAtSomeOpen());
  }
  if (!g_testPlatformIm->front.start(0, brokerPort)) kit::log::error("standin: the test IM front did not start");
  // As in the stand-in's executable: a live connection of someone who joins or leaves
  // a self-made group takes up or drops the group's conversation.
  setGroupMembershipListener([](const std::string& userId) {
    if (g_testPlatformIm) g_testPlatformIm->front.refreshSubscriptions(userId);
  });
}

// Tests of the IM library start services of their own and leave the settings at
// them: the shared ones are pointed at again on every testPlatform().
void testPlatformPointAtIm() {
  if (!g_testPlatformIm) return;
  kit::Config& config = kit::Config::shared();
  config.set("servers.imHttp.host", "127.0.0.1");
  config.set("servers.imHttp.port", static_cast<std::int64_t>(g_testPlatformIm->http.port()));
  config.set("servers.imBroker.host", "127.0.0.1");
  config.set("servers.imBroker.port", static_cast<std::int64_t>(g_testPlatformIm->front.port()));
}

}  // namespace

// The first call builds and starts everything once, and callers on other threads wait for it. The
// commands are installed before the servers start, so an early request finds them, and the IM
// service comes last because it works on the platform's store.
Platform& testPlatform() {
  static Platform platform;
  static std::once_flag once;
  std::call_once(once, [] {
    g_testPlatform = &platform;
    kit::Config& config = kit::Config::shared();
    for (const char* key : {"servers.terminal.port", "servers.classServer.port", "servers.classServer.secondPort",
                            "servers.content.port", "services.push.channel.port"}) {
      // Port 0 makes start() choose free ports, so test processes running side by side do not
      // collide.
      config.set(key, 0);
    }
    installCommands(platform);
    // The app runs in the test's process: what it sent before a test clears the
    // received requests reaches the platform before the clearing.
    platform.setBeforeClearingReceived([] {
      // Settles only when the clearing is called from the main loop's thread; elsewhere the list
      // is cleared without waiting.
      if (kit::RunLoop::main().isLoopThread()) kit::testing::settleRequestsInFlight();
    });
    if (!platform.start()) kit::log::error("standin: the test platform did not start");
    testPlatformStartIm(platform);
  });
  testPlatformPointAtIm();
  return platform;
}

// Null until testPlatform() has run for the first time.
ImFront* testImFront() { return g_testPlatformIm ? &g_testPlatformIm->front : nullptr; }
ImHttpService* testImHttpService() { return g_testPlatformIm ? &g_testPlatformIm->http : nullptr; }

// Takes the front down before the broker and brings it up after it, as the front needs the
// broker's port. `beforeStart` runs while both are down and may be empty. Without the IM service
// or the broker's executable nothing happens.
void restartTestIm(const std::function<void()>& beforeStart) {
  if (!g_testPlatformIm || !std::filesystem::exists(Broker::kExecutable)) return;
  ImFront& front = g_testPlatformIm->front;
  Broker& broker = sharedTestBroker();
  front.stop();
  front.forgetForRestart();
  broker.stop();
  if (beforeStart) beforeStart();
  front.setJournalFolder(broker.folder());
  broker.keepSaveAfterDeath(front.journalDamagedAtSomeOpen());
  // Decided after the journal folder is set again and before the broker starts, since discarding
  // the save takes effect at its next start.
  if (front.journalSupersedesSave(broker.savePath())) broker.discardSaveAtNextStart();
  if (!broker.start()) kit::log::error("standin: the test broker did not start again");
  if (!front.start(0, broker.port())) kit::log::error("standin: the test IM front did not start again");
}

// The front stops before the broker behind it, which goes last. If no test platform was made, the
// first two steps are skipped.
void stopTestServers() {
  if (g_testPlatformIm) {
    g_testPlatformIm->front.stop();
    g_testPlatformIm->http.stop();
  }
  if (Platform* platform = g_testPlatform.load()) platform->stop();
  PushChannel::shared().stop();
  stopSharedTestBroker();
}

}  // namespace standin
