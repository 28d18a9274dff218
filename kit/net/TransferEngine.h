#pragma once
// The process's HTTP transfer engine: one network thread drives every transfer with a
// libcurl multi handle, and one worker thread runs the answer readers. Request
// operations use it; nothing else needs to.
//
// Why one multi handle and not a thread per request: all transfers share one
// connection cache (keep-alive to the platform's few hosts), cancelling is a message
// to one thread, and curl's handles are only ever touched by the thread that owns
// them. The readers (deciphering and parsing) run on a second thread so that a slow
// reader never stalls the sockets of the other transfers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "kit/net/Http.h"

namespace kit::net {

class TransferEngine {
 public:
  // Called on the network thread once per submitted transfer: a response, or an
  // error (kErrorCancelled when cancelled).
  using Done = std::function<void(std::optional<HttpResponse> response, std::optional<Error> error)>;

  static TransferEngine& shared();

  // Starts a transfer now (thread-safe); returns its id.
  std::uint64_t submit(HttpRequest request, Done done);
  // Aborts a transfer still in flight; its Done receives kErrorCancelled. Unknown
  // or finished ids are ignored. Thread-safe.
  void cancel(std::uint64_t id);
  // Runs `job` on the worker thread (answer readers).
  void process(std::function<void()> job);

  // Transfers currently in flight (tests).
  std::size_t activeTransfers() const;

  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

 private:
  TransferEngine();
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit::net
