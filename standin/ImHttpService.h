#pragma once
// The stand-in's instant-messaging HTTP service, on "servers.imHttp": the chat's
// login ("ClientAPI/checkuserpwd"), its logout ("ClientAPI/cancellationuserinfo"),
// the server clock ("ClientAPI/gettime") and the file store ("ClientAPI/uploadfile",
// whose stored files the same server serves by GET).
//
// A login is accepted for the account "1062_" + an existing platform user id whose
// "userpwd" is the digest of the password the chat derives for that account (the
// account enciphered with the request cipher's first key). It makes an IM login at
// the IM front, whose identification and session id the broker front then accepts.
// A logout (by user id, as the service's form has it) ends the user's login only when
// that login arrived before the logout: one that came after it stays.
// Answers are plain JSON. Session ids are never logged.
//
// Threads: answers on a pool of its own; every public method is thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/net/FormEncoding.h"
#include "standin/Platform.h"
#include "standin/StandinStore.h"

namespace standin {

class ImFront;

// A request as the service received it, in arrival order.
struct ImHttpRequest {
  std::string method;
  std::string path;
  std::string contentType;
  kit::net::FormPairs form;  // fields in the order received (multipart fields too)
  std::vector<UploadedFile> files;
  std::optional<std::string> field(std::string_view key) const;
};

// An answer a test puts in place of the service's own.
struct ImHttpAnswer {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool chunked = false;  // sent in chunks, without a Content-Length
};

class ImHttpService {
 public:
  ImHttpService(StandinStore& store, ImFront& front);
  ~ImHttpService();  // stop()
  ImHttpService(const ImHttpService&) = delete;
  ImHttpService& operator=(const ImHttpService&) = delete;

  // Listens on "servers.imHttp" (host, port); a port of 0 picks a free one and writes
  // it back into the settings. False (and a log line) when it cannot listen.
  bool start();
  void stop();
  std::uint16_t port() const;
  // "host:port", as the chat's kit takes it.
  std::string address() const;

  // --- Inspection (tests) -----------------------------------------------------------------
  std::vector<ImHttpRequest> received() const;
  void clearReceived();
  // Waits (real time) until at least `count` requests have arrived.
  bool waitForReceived(std::size_t count, double seconds = 10.0) const;

  // --- Test hooks -------------------------------------------------------------------------
  // The next requests to `path` ("/ClientAPI/checkuserpwd") get these answers, one each.
  void scriptAnswers(const std::string& path, std::vector<ImHttpAnswer> answers);
  // Accepted logins answer without "result".
  void setAnswerWithoutResult(bool without);
  // Logins are refused with this code (none: checked as usual).
  void setRefusalCode(std::optional<int> code);
  // The clock's "time", asked when the answer is made (a test may move its device
  // clock first: the answer then comes later); none: the system clock.
  void setClockAnswer(std::function<std::int64_t()> time);
  // The next `times` uploads fail with status 500.
  void failUploads(int times);
  // Requests wait after being recorded until released.
  void holdRequests(bool hold);
  std::size_t heldCount() const;
  bool waitForHeld(std::size_t count, double seconds = 10.0) const;
  void releaseHeld();

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

}  // namespace standin
