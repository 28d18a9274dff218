#pragma once
// The stand-in school platform: the terminal interface, the class server with its
// second service, and the content server, each an HTTP server on a loopback port
// from the settings ("servers.*"). It speaks the platform's wire protocol for real:
// it checks `sig` with the shared salt, deciphers `extend` (key A) to find the
// session, answers `result` -10000 to an unknown or expired token, and enciphers
// every answer of the terminal and class servers with key B as Base64 text. The
// content server answers plain JSON.
//
// Commands are handlers registered by service and name (the terminal's command
// name, or the request path on the other servers). Tests register their own, read
// back every request received, and can hold requests open.
//
// Threads: each server answers on its own pool of threads; every public method is
// thread-safe. Owned by the test or by the stand-in executable's main.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/net/FormEncoding.h"
#include "standin/StandinStore.h"

namespace httplib {
class ContentReader;
struct Request;
}  // namespace httplib

namespace standin {

enum class Service { Terminal, ClassServer, ClassServerSecond, Content };
std::string_view serviceName(Service service);

struct UploadedFile {
  std::string name;
  std::string fileName;
  std::string contentType;
  std::string data;
};

// Reads a request's body into `form` and `files`: the parts of a multipart body
// (fields and files apart), else a form-encoded body. False when it could not be
// read to its end.
bool readRequestBody(const httplib::Request& req, const httplib::ContentReader& reader, kit::net::FormPairs& form,
                     std::vector<UploadedFile>& files);

// What became of a request.
enum class Outcome {
  Pending,         // received, not answered yet (or held)
  Answered,        // a handler answered
  BadRequest,      // no command, an `extend` that does not decipher, a malformed body
  BadSignature,    // `sig` missing where required, or wrong: refused with status 403
  ExpiredToken,    // no live session for the token: answered `result` -10000
  UnknownCommand,  // no handler: status 404
  HandlerFailed,   // the handler threw: status 500
};

// A request as the stand-in received it, in arrival order.
struct ReceivedRequest {
  Service service = Service::Terminal;
  std::string method;
  std::string path;
  std::string command;
  kit::net::FormPairs query;  // in order
  kit::net::FormPairs form;   // body fields in order (multipart fields included)
  std::vector<UploadedFile> files;
  std::string contentType;
  std::optional<Session> session;
  Outcome outcome = Outcome::Pending;
  int status = 0;
  // The first form field, else query field, of that name.
  std::optional<std::string> field(std::string_view key) const;
};

// What a handler is given.
struct CommandRequest {
  Service service;
  std::string command;
  std::string method;
  std::string path;
  kit::Json params;  // the query and form fields as an object of texts
  std::vector<UploadedFile> files;
  std::optional<Session> session;  // set for commands that need one
  StandinStore& store;
  // The query and form fields in the order received: lists arrive in the bracket
  // convention, one pair per entry of each element.
  kit::net::FormPairs pairs;
  // The parameter's text, "" when missing.
  std::string param(std::string_view key) const;
};

// A handler's answer: the envelope (enciphered on the terminal and class servers)
// and the HTTP status.
struct Reply {
  Reply(kit::Json envelope = kit::Json::object(), int status = 200) : envelope(std::move(envelope)), status(status) {}
  // An answer sent exactly as given, neither JSON nor enciphered: what a broken
  // proxy or an error page would send.
  static Reply raw(std::string body, std::string contentType, int status = 200) {
    Reply reply(nullptr, status);
    reply.rawBody = std::move(body);
    reply.rawContentType = std::move(contentType);
    return reply;
  }
  kit::Json envelope;
  int status;
  std::optional<std::string> rawBody;
  std::string rawContentType;
};

using Handler = std::function<Reply(const CommandRequest&)>;

// A test's fault for one command: instead of its handler, the command is refused
// with `ret` (and `result`) and `msg` (also as `desc`, which some screens read), or
// fails as the transport would see it (status 503 with an empty body). Checked
// after the signature and the session, so an expired session still reads as one.
struct CommandFault {
  enum class Kind { Refuse, Fail };
  Kind kind = Kind::Refuse;
  int ret = 1;
  std::string msg;
  static CommandFault refuse(int ret, std::string msg) { return {Kind::Refuse, ret, std::move(msg)}; }
  static CommandFault fail() { return {Kind::Fail, 0, {}}; }
};

enum class Access {
  Public,   // answered without a session (login, registration, SMS codes, articles)
  Session,  // needs a live session: from `extend` on the terminal, from `token` (or
            // `extend`) on the class server
};

enum class Signature {
  Default,             // required on the terminal, checked when present elsewhere
  Required,            // missing or wrong: refused
  CheckedWhenPresent,  // wrong: refused; missing: accepted
  Ignored,
};

struct CommandOptions {
  Access access = Access::Session;
  Signature signature = Signature::Default;
  // The form the signature covers, rebuilt from the fields received; by default
  // every field but `sig` as a text. Commands whose forms hold lists (sent in the
  // bracket convention) supply their own.
  std::function<kit::Json(const kit::net::FormPairs&)> signedForm;
};

// The options of a command answered without a session.
inline CommandOptions publicCommand() {
  CommandOptions options;
  options.access = Access::Public;
  return options;
}

class Platform {
 public:
  struct Ports {
    int terminal = 0;
    int classServer = 0;
    int classServerSecond = 0;
    int content = 0;
  };

  explicit Platform(const std::string& databasePath = ":memory:");
  ~Platform();  // stops the servers
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- Serving ------------------------------------------------------------------------
  // Listens on the hosts and ports of the settings. A port of 0 picks a free one and
  // writes it back into the settings, so the app in the same process finds it.
  // False (and a log line) when a server cannot listen.
  bool start();
  void stop();
  Ports ports() const;

  // --- Commands ------------------------------------------------------------------------
  // Registers (or replaces) the handler of `name` on `service`. Terminal names are
  // command names ("login"); other services use the request path
  // ("/api2/user/login", "/articles"); a content path ending in "/" answers every
  // path below it that has no handler of its own (CommandRequest::path says which).
  void registerCommand(Service service, const std::string& name, Handler handler, CommandOptions options = {});
  void removeCommand(Service service, const std::string& name);
  StandinStore& store();

  // --- Inspection (tests) ------------------------------------------------------------------
  std::vector<ReceivedRequest> received() const;
  // Forgets what was received. While no request is held, first runs the wait set by
  // setBeforeClearingReceived (on the calling thread).
  void clearReceived();
  // What clearReceived waits for first: the test platform waits until the app in the
  // same process has no request in flight, so that a request the app sent earlier
  // (a page's own load) cannot arrive after the clearing and count as a new one.
  void setBeforeClearingReceived(std::function<void()> wait);
  // Waits (real time) until at least `count` requests have arrived.
  bool waitForReceived(std::size_t count, double seconds = 5.0) const;

  // Requests matching `which` wait after being recorded until released; an empty
  // predicate holds nothing more (those already held stay until released).
  void holdRequests(std::function<bool(const ReceivedRequest&)> which);
  std::size_t heldCount() const;
  bool waitForHeld(std::size_t count, double seconds = 5.0) const;
  // Lets the `count` requests held longest go on, oldest first.
  void releaseHeld(std::size_t count);
  void releaseAllHeld();

  // Answers `name` on `service` with `fault` until cleared (tests only).
  void injectFault(Service service, const std::string& name, CommandFault fault);
  void clearFaults();

  // Clears received requests, holds, faults and sessions; registered commands stay.
  void reset();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The process's stand-in for tests: started once on free ports (the settings then
// point the app at it) with every command installed, together with the IM service
// (its HTTP interface and front on the platform's store, the test broker behind
// the front). Start it before the request manager is first used. Every call points
// the settings' "servers.imHttp" and "servers.imBroker" at that IM service again.
Platform& testPlatform();
// The test platform's IM front and HTTP service; null before testPlatform().
class ImFront;
class ImHttpService;
ImFront* testImFront();
ImHttpService* testImHttpService();
// The test platform's IM front and broker end as the stand-in's process does when it
// is killed (the front's connections cut, what it kept in memory gone, the broker
// saving as it stops on its parent's death), then start again as the stand-in does:
// the journal read, the broker's save set aside when the journal holds more, the
// journal handed before any connection reaches the broker. `beforeStart` runs in
// between (the next run's test hooks).
void restartTestIm(const std::function<void()>& beforeStart = {});

// Stops the process's shared servers: the test platform (when it was started) with
// its IM service, the push channel and the test broker. A test executable calls it once its last test has run (see
// standin/StopTestServers.h): their threads must not outlive the objects they use
// while the process exits.
void stopTestServers();

}  // namespace standin
