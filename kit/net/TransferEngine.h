#pragma once
// The process's HTTP transfer engine: one network thread drives every transfer with
// a libcurl multi handle and then runs the answer readers of the finished ones.
// Request operations use it; nothing else needs to.
//
// Why one multi handle and not a thread per request: all transfers share one
// connection cache (keep-alive to the platform's few hosts), cancelling is a message
// to one thread, and curl's handles are only ever touched by the thread that owns
// them. Why the readers run on that same thread: each hand-over between threads
// costs a wake-up, which measured about a third of a millisecond per request on a
// busy machine, while a reader (deciphering and parsing an answer) takes
// microseconds to a few milliseconds; meanwhile the kernel keeps receiving for
// the other transfers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "kit/net/Http.h"

namespace kit::net {

// The error code (URL domain) of an answer larger than the setting net.maxAnswerBytes
// (16 MB unless configured): answers are kept in memory, so the transfer stops there.
inline constexpr int kErrorDataLengthExceedsMaximum = -1103;

class TransferEngine {
 public:
  // Called on the network thread once per submitted transfer: a response, or an
  // error (kErrorCancelled when cancelled).
  using Done = std::function<void(std::optional<HttpResponse> response, std::optional<Error> error)>;
  // Called on the network thread while a transfer runs: bytes sent so far and the
  // body's size, bytes received so far and the size announced (0 while unknown).
  using Progress = std::function<void(std::int64_t sent, std::int64_t sendTotal, std::int64_t received,
                                      std::int64_t receiveTotal)>;

  static TransferEngine& shared();

  // Starts a transfer now (thread-safe); returns its id.
  std::uint64_t submit(HttpRequest request, Done done, Progress progress = nullptr);
  // Aborts a transfer still in flight; its Done receives kErrorCancelled. Unknown
  // or finished ids are ignored. Thread-safe.
  void cancel(std::uint64_t id);
  // Runs `job` on the network thread: at once when called there, else at its next
  // turn (answer readers, completion steps).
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
