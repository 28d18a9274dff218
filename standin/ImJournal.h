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
// Each record is framed: a marker, its length and a CRC-32 of its bytes. A record
// whose frame or checksum does not hold is skipped, and reading goes on at the next
// marker, so one damaged record costs that record, not all after it. The file is
// read in chunks of 64 KB; it never has to fit in memory whole, only its largest
// record. A file found damaged (bytes that are no record, a record cut short, a head
// that is no journal's) is never truncated or emptied: it is set aside beside the
// journal as "<name>.damaged-<time>", the log says what was skipped, and what could
// be read is written to a fresh journal, with a mark that every later open reads: a
// journal once damaged may lack texts for good. The file of an earlier version (records
// without frames) is still read, and rewritten in the framed form.
//
// Beside the texts it keeps what a broker that came back empty must still be handed:
// a hand-over begun is on file until it is done, so that a front that ends during one
// hands all again at its next start. And it keeps the latest publishes of each sender
// the broker took (a key of each), so that one a sender sends again, marked as a
// duplicate, after the stand-in's own restart is acknowledged and not routed twice.
//
// Appends are written, not synced: they outlive the death of the broker or of the
// stand-in itself (the system holds them), not a loss of the machine. Thread-safe.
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
  // `sender` and `publishKey` (when given) name the sender's publish, kept for
  // wasPublished() in the same append. `tookAlready`, when given, gets the receivers
  // whose acknowledgement came before this (see delivered()).
  bool taken(const std::string& topic, std::string_view payload, const std::vector<std::string>& receivers,
             const std::string& sender = {}, const std::string& publishKey = {},
             std::vector<std::string>* tookAlready = nullptr);
  // Whether the broker took `sender`'s publish `publishKey` (one of the latest
  // kPublishedKept of that sender).
  bool wasPublished(const std::string& sender, const std::string& publishKey) const;
  static constexpr std::size_t kPublishedKept = 256;

  // A broker that came back empty is handed again what waits: on file as it begins
  // and as it is done. Until done, handOverPending() holds, in this run and the next.
  void handOverBegins();
  void handOverDone();
  bool handOverPending() const;
  // When the file read at open() was last written before it (0: it was made then).
  std::int64_t modifiedAtOpenNanos() const;
  // Closes the file; open() reads it again (a test's restart of the front).
  void close();
  // `receiver` acknowledged a text of `topic` with `payload`: the oldest such text
  // waiting for it is taken. When none waits, the acknowledgement is kept a while:
  // a receiver online may acknowledge a text before its sender's connection has
  // written it here, and it then waits for the others only. Whether the text taken
  // is one the broker's save may lack (see waitingSaveMayLack(); false: one from
  // before, or none written yet).
  bool delivered(const std::string& receiver, const std::string& topic, std::string_view payload);
  // What waits, oldest first.
  std::vector<Waiting> waiting() const;

  // The file read at this open() was damaged: it was set aside and logged (see above).
  bool damagedAtThisOpen() const;
  // The journal was found damaged at this open() or at an earlier one (a mark on file,
  // kept through rewrites, says so): texts it held then may be missing from it for good,
  // and the broker's own save is the better source of what waited before. This, not
  // damagedAtThisOpen(), governs the save: the front keeps it through deaths, and hands
  // the broker again only what the save may lack (waitingSaveMayLack()).
  bool damagedAtSomeOpen() const;
  // The sequence of the first text taken on since this open().
  std::uint64_t firstOfRun() const;
  // Beside a journal damaged at some open: the broker's save, as this run starts, may
  // lack the texts from `sequence` on (firstOfRun() when it is whole, saved as the
  // broker last stopped; saveMayLackFromAtLastStart() when it is older than the last
  // run's texts). On file at once, for a later start. Nothing for a sound journal.
  void saveMayLackFrom(std::uint64_t sequence);
  // What the last run's start took the save to lack from (firstOfRun() without a mark).
  std::uint64_t saveMayLackFromAtLastStart() const;
  // What waits from that first text on (sequence order): the texts the broker's save
  // may not hold (by default those taken on since this open()). delivered() says
  // whether the text a receiver took is one of them.
  std::vector<Waiting> waitingSaveMayLack() const;

  // What journal bytes hold: the texts waiting, and what a reader had to skip.
  struct Contents {
    std::vector<Waiting> waiting;
    bool known = true;             // the bytes start as a journal does (or are empty)
    bool framed = true;            // the current form (false: an earlier version's)
    std::size_t skippedBytes = 0;  // bytes that were no whole, sound record
    std::size_t skippedPlaces = 0; // runs of such bytes
    std::size_t skippedRecords = 0;  // sound frames whose contents made no sense
    std::uint64_t lastSequence = 0;  // of the last text read
    bool handOverPending = false;    // a hand-over begun and not done
    bool damagedAtAnEarlierOpen = false;  // a mark of damage found by an earlier open
    std::uint64_t saveMayLackFrom = 0;    // the last such mark's sequence
    // By sender: the keys of the latest publishes the broker took, oldest first.
    std::map<std::string, std::deque<std::string>> published;
    // These bytes are damaged (whatever an earlier open found).
    bool damaged() const { return !known || skippedBytes > 0 || skippedRecords > 0; }
  };
  // Reads journal bytes as open() reads a file, in chunks of `chunk` bytes (exposed
  // for tests and the fuzzer: any chunk size gives the same contents).
  static Contents read(std::string_view bytes, std::size_t chunk = 65536);

 private:
  struct Entry {
    std::string topic;
    std::string payload;
    std::vector<std::string> receivers;
  };
  static std::string deliveryKey(const std::string& receiver, const std::string& topic, std::string_view payload);
  static std::string publishedRecord(const std::string& sender, const std::string& key);
  static std::string handOverRecord(bool begins, std::uint64_t sequence);
  static std::string damagedRecord(std::uint64_t saveMayLackFrom);
  static std::string takenRecord(std::uint64_t sequence, const std::string& topic, std::string_view payload,
                                 const std::vector<std::string>& receivers);
  // The framed record of `body`.
  static std::string framed(const std::string& body);
  void adopt(std::vector<Waiting> waiting);
  bool append(const std::string& record);
  // Writes what waits to a new file that replaces the journal and appends to it from
  // then on (m_mutex held); false when it could not.
  bool rewrite();
  // Renames the file read at open() to "<name>.damaged-<time>" (m_mutex held).
  std::string setAside();

  mutable std::mutex m_mutex;
  std::string m_path;
  int m_fd = -1;
  std::uint64_t m_next = 1;
  std::uint64_t m_firstOfRun = 1;  // the sequence of the first text taken since open()
  std::uint64_t m_saveMayLackFrom = 1;             // see saveMayLackFrom()
  std::uint64_t m_saveMayLackFromAtLastStart = 1;  // the file's mark, read at open()
  bool m_damagedAtThisOpen = false;
  bool m_damagedAtSomeOpen = false;
  bool m_handOverPending = false;
  std::int64_t m_modifiedAtOpen = 0;
  std::map<std::string, std::deque<std::string>> m_published;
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
