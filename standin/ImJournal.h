#pragma once
// The IM front's journal of the texts the broker took and their receivers have not
// taken yet. A text goes in before its sender hears that it was taken, and each
// receiver's acknowledgement is written as it passes, both appended to one file:
// the cost of a text is its own bytes, whatever waits beside it. When the file has
// grown to several times what still waits, what waits is written afresh to a new
// file that replaces it, so rewriting too costs a share of the bytes appended.
//
// The broker saves what it holds only when it stops (or is told to); a broker that
// died holds nothing when it comes back, and the front hands it again what this
// journal still holds, each text to each receiver who has not taken it.
//
// Appends are written, not synced: they outlive the death of the broker or of the
// stand-in itself (the system holds them), not a loss of the machine. A file cut
// short within a record (the stand-in killed as it wrote) is read up to its last
// whole record. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace standin {

class ImJournal {
 public:
  struct Waiting {
    std::uint64_t sequence = 0;
    std::string topic;
    std::string payload;
    std::vector<std::string> receivers;  // identifications that have not taken it
  };

  ImJournal() = default;
  ~ImJournal();
  ImJournal(const ImJournal&) = delete;
  ImJournal& operator=(const ImJournal&) = delete;

  // Reads the file at `path` (made when missing, for its owner alone) and appends
  // to it from now on. False when it cannot be written.
  bool open(const std::string& path);
  bool isOpen() const;

  // The broker took a text on `topic` for `receivers`: on file before this returns.
  // False when it could not be written.
  bool taken(const std::string& topic, std::string_view payload, const std::vector<std::string>& receivers);
  // `receiver` acknowledged a text of `topic` with `payload`: the oldest such text
  // waiting for it is taken. When none waits, the acknowledgement is kept a while:
  // a receiver online may acknowledge a text before its sender's connection has
  // written it here, and it then waits for the others only.
  void delivered(const std::string& receiver, const std::string& topic, std::string_view payload);
  // What waits, oldest first.
  std::vector<Waiting> waiting() const;

  // The texts waiting in journal bytes: what a file of `bytes` holds up to its
  // last whole record (`wholeBytes`). Exposed for the fuzzer.
  static std::vector<Waiting> read(std::string_view bytes, std::size_t* wholeBytes = nullptr);

 private:
  struct Entry {
    std::string topic;
    std::string payload;
    std::vector<std::string> receivers;
  };
  static std::string deliveryKey(const std::string& receiver, const std::string& topic, std::string_view payload);
  static std::string takenRecord(std::uint64_t sequence, const std::string& topic, std::string_view payload,
                                 const std::vector<std::string>& receivers);
  void adopt(std::vector<Waiting> waiting);
  bool append(const std::string& record);
  // Writes what waits to a new file that replaces the journal (m_mutex held).
  void compact();

  mutable std::mutex m_mutex;
  std::string m_path;
  int m_fd = -1;
  std::uint64_t m_next = 1;
  std::map<std::uint64_t, Entry> m_entries;
  // By receiver, topic and payload: the sequences waiting for it, oldest first.
  std::unordered_map<std::string, std::deque<std::uint64_t>> m_byDelivery;
  // Acknowledgements of texts not written yet, by the same key, and their order
  // (the oldest are forgotten past kEarlyKept).
  std::unordered_map<std::string, int> m_early;
  std::deque<std::string> m_earlyOrder;
  static constexpr std::size_t kEarlyKept = 4096;
  std::size_t m_fileBytes = 0;
  std::size_t m_liveBytes = 0;  // what a rewrite of m_entries would take
};

}  // namespace standin
