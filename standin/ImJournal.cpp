#include "standin/ImJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "kit/foundation/Log.h"

namespace standin {
namespace {

// The file: a head, then records. A record is framed: the marker, the length of its
// body and the body's CRC-32 (4 bytes each), then the body. A body of a text taken:
// 'T', its sequence (8 bytes), its topic and payload (4-byte length each, then the
// bytes), the count of its receivers (4 bytes) and each identification (4-byte
// length, bytes). A body of a text a receiver took: 'D', the sequence, the
// identification. A body of a publish the broker took from a sender: 'P', a sequence
// of 0, the sender's identification and the publish's key. A hand-over to a broker
// that came back empty: 'B' as it begins, 'F' once done, each with the next sequence.
// A journal found damaged at some open: 'M', with the sequence of the first text the
// broker's save may lack (see ImJournal::damagedAtSomeOpen()); the last one stands,
// and a rewrite keeps it. Numbers little-endian. Sequences of texts grow through the file.
constexpr std::string_view kJournalHead = "HLIMJ2\n";
// The earlier form: the same bodies one after the other, without frames.
constexpr std::string_view kJournalUnframedHead = "HLIMJ1\n";
constexpr std::string_view kJournalMarker = "\xF0J\x1FR";
constexpr std::size_t kJournalFrameBytes = 12;
// No field of a record is longer (a payload the front takes is smaller), and no
// record longer than this.
constexpr std::uint32_t kJournalFieldLimit = 64u << 20;
constexpr std::uint32_t kJournalRecordLimit = 128u << 20;
// The file is read in chunks of this size.
constexpr std::size_t kJournalChunk = 64u << 10;
// Rewritten when the file holds this much and four times what waits.
constexpr std::size_t kJournalCompactBytes = 1u << 20;

void journalPutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void journalPutField(std::string& out, std::string_view field) {
  journalPutNumber(out, field.size(), 4);
  out.append(field);
}

std::uint32_t journalNumber32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])) << (8 * i);
  return value;
}

// CRC-32 as zlib and PNG compute it (reflected, polynomial 0xEDB88320).
std::uint32_t journalCrc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Reads record bodies one field at a time; fails for good past the end.
class JournalCursor {
 public:
  explicit JournalCursor(std::string_view bytes) : m_bytes(bytes) {}
  bool number(std::uint64_t& value, int bytes) {
    if (m_failed || m_bytes.size() - m_at < static_cast<std::size_t>(bytes)) return fail();
    value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
    m_at += static_cast<std::size_t>(bytes);
    return true;
  }
  bool field(std::string& out) {
    std::uint64_t size = 0;
    if (!number(size, 4) || size > kJournalFieldLimit || m_bytes.size() - m_at < size) return fail();
    out.assign(m_bytes.substr(m_at, size));
    m_at += size;
    return true;
  }
  std::size_t at() const { return m_at; }
  bool atEnd() const { return m_at == m_bytes.size(); }

 private:
  bool fail() {
    m_failed = true;
    return false;
  }
  std::string_view m_bytes;
  std::size_t m_at = 0;
  bool m_failed = false;
};

// What the records read so far leave waiting.
class JournalTexts {
 public:
  // Applies the record at the cursor; false when it makes no sense (then nothing of it
  // is applied).
  bool apply(JournalCursor& cursor) {
    std::uint64_t kind = 0, sequence = 0;
    if (!cursor.number(kind, 1) || !cursor.number(sequence, 8)) return false;
    if (kind == 'T') {
      ImJournal::Waiting text;
      text.sequence = sequence;
      std::uint64_t count = 0;
      if (!cursor.field(text.topic) || !cursor.field(text.payload) || !cursor.number(count, 4)) return false;
      for (std::uint64_t i = 0; i < count; ++i) {
        std::string receiver;
        if (!cursor.field(receiver)) return false;
        text.receivers.push_back(std::move(receiver));
      }
      // A sequence met again (or going back) is a record written twice: the first stands.
      if (sequence == 0 || sequence <= m_lastTaken) return false;
      m_lastTaken = sequence;
      if (!text.receivers.empty()) m_waiting[sequence] = std::move(text);
      return true;
    }
    if (kind == 'P') {
      std::string sender, key;
      if (!cursor.field(sender) || !cursor.field(key)) return false;
      auto& kept = m_published[sender];
      kept.push_back(std::move(key));
      if (kept.size() > ImJournal::kPublishedKept) kept.pop_front();
      return true;
    }
    if (kind == 'B' || kind == 'F') {
      m_handOverPending = kind == 'B';
      return true;
    }
    if (kind == 'M') {
      m_damagedBefore = true;
      m_saveMayLackFrom = sequence;
      return true;
    }
    if (kind == 'D') {
      std::string receiver;
      if (!cursor.field(receiver)) return false;
      if (auto found = m_waiting.find(sequence); found != m_waiting.end()) {
        auto& receivers = found->second.receivers;
        if (auto it = std::find(receivers.begin(), receivers.end(), receiver); it != receivers.end())
          receivers.erase(it);
        if (receivers.empty()) m_waiting.erase(found);
      }
      return true;
    }
    return false;
  }
  std::uint64_t lastTaken() const { return m_lastTaken; }
  bool handOverPending() const { return m_handOverPending; }
  bool damagedBefore() const { return m_damagedBefore; }
  std::uint64_t saveMayLackFrom() const { return m_saveMayLackFrom; }
  std::map<std::string, std::deque<std::string>> takePublished() { return std::move(m_published); }
  std::vector<ImJournal::Waiting> take() {
    std::vector<ImJournal::Waiting> out;
    out.reserve(m_waiting.size());
    for (auto& [sequence, text] : m_waiting) out.push_back(std::move(text));
    m_waiting.clear();
    return out;
  }

 private:
  std::map<std::uint64_t, ImJournal::Waiting> m_waiting;
  std::uint64_t m_lastTaken = 0;
  bool m_handOverPending = false;
  bool m_damagedBefore = false;
  std::uint64_t m_saveMayLackFrom = 0;
  std::map<std::string, std::deque<std::string>> m_published;
};

// Reads a journal fed chunk by chunk. Framed records are applied as soon as they are
// whole, so the buffer holds at most a chunk and one record. Bytes that are no sound
// record are skipped up to the next marker; a frame that does not hold is skipped
// one byte at a time (its length may be the damaged part), so a record that follows
// a damaged one is still found.
class JournalReader {
 public:
  void feed(std::string_view chunk) {
    m_buffer.append(chunk);
    if (m_form == Form::Undecided) decide(false);
    if (m_form == Form::Framed) parseFramed(false);
  }

  ImJournal::Contents finish() {
    if (m_form == Form::Undecided) decide(true);
    if (m_form == Form::Framed) {
      parseFramed(true);
    } else if (m_form == Form::Unframed) {
      parseUnframed();
    }
    m_contents.waiting = m_texts.take();
    m_contents.lastSequence = m_texts.lastTaken();
    m_contents.handOverPending = m_texts.handOverPending();
    m_contents.damagedAtAnEarlierOpen = m_texts.damagedBefore();
    m_contents.saveMayLackFrom = m_texts.saveMayLackFrom();
    m_contents.published = m_texts.takePublished();
    return std::move(m_contents);
  }

 private:
  enum class Form { Undecided, Framed, Unframed };

  void decide(bool atEnd) {
    if (m_buffer.empty() && atEnd) {
      m_form = Form::Framed;  // an empty file: a new journal
      return;
    }
    if (m_buffer.size() < kJournalHead.size() && !atEnd) return;
    if (m_buffer.compare(0, kJournalHead.size(), kJournalHead) == 0) {
      m_form = Form::Framed;
      m_at = kJournalHead.size();
    } else if (m_buffer.compare(0, kJournalUnframedHead.size(), kJournalUnframedHead) == 0) {
      m_form = Form::Unframed;
      m_contents.framed = false;
    } else {
      // No journal's head: whatever records follow are still looked for.
      m_form = Form::Framed;
      m_contents.known = false;
    }
  }

  void skip(std::size_t bytes) {
    if (bytes == 0) return;
    if (!m_skipping) ++m_contents.skippedPlaces;
    m_skipping = true;
    m_contents.skippedBytes += bytes;
    m_at += bytes;
  }

  void parseFramed(bool atEnd) {
    for (;;) {
      const std::size_t left = m_buffer.size() - m_at;
      if (left == 0) break;
      if (left < kJournalMarker.size() || m_buffer.compare(m_at, kJournalMarker.size(), kJournalMarker) != 0) {
        const std::size_t next = m_buffer.find(kJournalMarker, m_at + 1);
        if (next == std::string::npos) {
          // A marker may begin in the last bytes: they wait for the next chunk.
          skip(left - (atEnd ? 0 : std::min(left, kJournalMarker.size() - 1)));
          break;
        }
        skip(next - m_at);
        continue;
      }
      if (left < kJournalFrameBytes) {
        if (atEnd) skip(left);
        break;
      }
      const std::uint32_t length = journalNumber32(m_buffer, m_at + 4);
      if (length > kJournalRecordLimit) {
        skip(1);
        continue;
      }
      if (left - kJournalFrameBytes < length) {
        if (!atEnd) break;  // the rest of the record is still to come
        skip(1);
        continue;
      }
      const std::string_view body = std::string_view(m_buffer).substr(m_at + kJournalFrameBytes, length);
      if (journalCrc32(body) != journalNumber32(m_buffer, m_at + 8)) {
        skip(1);
        continue;
      }
      JournalCursor cursor(body);
      if (!m_texts.apply(cursor) || !cursor.atEnd()) ++m_contents.skippedRecords;
      m_skipping = false;
      m_at += kJournalFrameBytes + length;
    }
    if (m_at >= kJournalChunk) {
      m_buffer.erase(0, m_at);
      m_at = 0;
    }
  }

  // The earlier form has no frames: read up to the first record that does not read.
  void parseUnframed() {
    JournalCursor cursor(std::string_view(m_buffer).substr(kJournalUnframedHead.size()));
    std::size_t whole = 0;
    while (!cursor.atEnd() && m_texts.apply(cursor)) whole = cursor.at();
    m_at = kJournalUnframedHead.size() + whole;
    skip(m_buffer.size() - m_at);
  }

  Form m_form = Form::Undecided;
  std::string m_buffer;
  std::size_t m_at = 0;
  bool m_skipping = false;
  JournalTexts m_texts;
  ImJournal::Contents m_contents;
};

bool journalWriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ImJournal::~ImJournal() {
  if (m_fd >= 0) ::close(m_fd);
}

std::string ImJournal::deliveryKey(const std::string& receiver, const std::string& topic, std::string_view payload) {
  std::string key = receiver;
  key.push_back('\0');
  key += topic;
  key.push_back('\0');
  key += std::to_string(std::hash<std::string_view>{}(payload));
  key.push_back(':');
  key += std::to_string(payload.size());
  return key;
}

std::string ImJournal::framed(const std::string& body) {
  std::string record(kJournalMarker);
  journalPutNumber(record, body.size(), 4);
  journalPutNumber(record, journalCrc32(body), 4);
  record += body;
  return record;
}

std::string ImJournal::publishedRecord(const std::string& sender, const std::string& key) {
  std::string body(1, 'P');
  journalPutNumber(body, 0, 8);
  journalPutField(body, sender);
  journalPutField(body, key);
  return framed(body);
}

std::string ImJournal::handOverRecord(bool begins, std::uint64_t sequence) {
  std::string body(1, begins ? 'B' : 'F');
  journalPutNumber(body, sequence, 8);
  return framed(body);
}

std::string ImJournal::damagedRecord(std::uint64_t saveMayLackFrom) {
  std::string body(1, 'M');
  journalPutNumber(body, saveMayLackFrom, 8);
  return framed(body);
}

std::string ImJournal::takenRecord(std::uint64_t sequence, const std::string& topic, std::string_view payload,
                                   const std::vector<std::string>& receivers) {
  std::string body(1, 'T');
  journalPutNumber(body, sequence, 8);
  journalPutField(body, topic);
  journalPutField(body, payload);
  journalPutNumber(body, receivers.size(), 4);
  for (const auto& receiver : receivers) journalPutField(body, receiver);
  return framed(body);
}

ImJournal::Contents ImJournal::read(std::string_view bytes, std::size_t chunk) {
  JournalReader reader;
  chunk = std::max<std::size_t>(chunk, 1);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) reader.feed(bytes.substr(at, chunk));
  return reader.finish();
}

void ImJournal::adopt(std::vector<Waiting> waiting) {
  m_entries.clear();
  m_byDelivery.clear();
  m_liveBytes = 0;
  for (auto& text : waiting) {
    m_next = std::max(m_next, text.sequence + 1);
    for (const auto& receiver : text.receivers)
      m_byDelivery[deliveryKey(receiver, text.topic, text.payload)].push_back(text.sequence);
    m_liveBytes += takenRecord(text.sequence, text.topic, text.payload, text.receivers).size();
    m_entries[text.sequence] = Entry{std::move(text.topic), std::move(text.payload), std::move(text.receivers)};
  }
}

bool ImJournal::open(const std::string& path) {
  std::lock_guard lock(m_mutex);
  if (m_fd >= 0) return true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    kit::log::error("standin: IM front: cannot open its journal ", path);
    return false;
  }
  ::fchmod(fd, 0600);
  struct stat before {};
  m_modifiedAtOpen = ::fstat(fd, &before) == 0 && before.st_size > 0
                         ? static_cast<std::int64_t>(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec
                         : 0;
  JournalReader reader;
  std::size_t total = 0;
  std::vector<char> buffer(kJournalChunk);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      kit::log::error("standin: IM front: cannot read its journal ", path);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    total += static_cast<std::size_t>(n);
  }
  Contents contents = reader.finish();
  m_path = path;
  m_fd = fd;
  adopt(std::move(contents.waiting));
  m_published = std::move(contents.published);
  // A damaged file may have lost the record that ended a hand-over: the broker's save
  // is kept then, and nothing of the file is handed at start.
  m_handOverPending = contents.handOverPending && !contents.damaged();
  // Sequences go on past every text the file names, taken by all or not.
  m_next = std::max(m_next, contents.lastSequence + 1);
  m_firstOfRun = m_next;
  // Found damaged at an earlier open: the mark holds, and until the front says what the
  // broker's save holds (saveMayLackFrom()), the save is taken to be whole as of now.
  m_damagedAtSomeOpen = contents.damagedAtAnEarlierOpen;
  m_saveMayLackFrom = m_firstOfRun;
  m_saveMayLackFromAtLastStart = contents.damagedAtAnEarlierOpen ? contents.saveMayLackFrom : m_firstOfRun;
  bool upgrade = false;  // written afresh: damaged, or of the earlier form
  if (total == 0) {
    if (!journalWriteAll(fd, kJournalHead)) {
      ::close(fd);
      m_fd = -1;
      return false;
    }
    m_fileBytes = kJournalHead.size();
  } else if (contents.damaged()) {
    // Never emptied: the damaged file stays as it was, beside a fresh journal of
    // what could be read from it.
    const std::string aside = setAside();
    if (aside.empty()) {
      kit::log::error("standin: IM front: its journal ", path, " is damaged and cannot be set aside; it is left "
                      "as it is and no journal is kept");
      ::close(fd);
      m_fd = -1;
      return false;
    }
    // The mark goes into the fresh journal and stays: texts this file held may be
    // missing from it for good, in this run and every later one.
    m_damagedAtThisOpen = m_damagedAtSomeOpen = true;
    std::string what = std::to_string(contents.skippedBytes) + " bytes in " +
                       std::to_string(contents.skippedPlaces) + " places were no sound record";
    if (contents.skippedRecords > 0)
      what += ", " + std::to_string(contents.skippedRecords) + " records made no sense";
    if (!contents.known) what += ", its head is no journal's";
    kit::log::warning("standin: IM front: its journal ", path, " is damaged (", what, "); set aside as ", aside,
                      "; ", std::to_string(m_entries.size()), " texts read from it wait");
    upgrade = true;
  } else if (!contents.framed) {
    upgrade = true;
  } else {
    ::lseek(fd, 0, SEEK_END);
    m_fileBytes = total;
  }
  if (upgrade && !rewrite()) {
    ::close(m_fd);
    m_fd = -1;
    return false;
  }
  if (!m_entries.empty())
    kit::log::print("standin: IM front: its journal holds ", std::to_string(m_entries.size()),
                    " texts not yet taken by all their receivers");
  return true;
}

std::string ImJournal::setAside() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string aside = m_path + ".damaged-" + stamp;
  struct stat existing {};
  for (int n = 2; ::lstat(aside.c_str(), &existing) == 0 && n < 1000; ++n)
    aside = m_path + ".damaged-" + stamp + "-" + std::to_string(n);
  if (::rename(m_path.c_str(), aside.c_str()) != 0) return {};
  return aside;
}

bool ImJournal::isOpen() const {
  std::lock_guard lock(m_mutex);
  return m_fd >= 0;
}

bool ImJournal::append(const std::string& record) {
  if (m_fd < 0) return false;
  if (!journalWriteAll(m_fd, record)) {
    kit::log::error("standin: IM front: cannot write its journal ", m_path);
    return false;
  }
  m_fileBytes += record.size();
  return true;
}

bool ImJournal::taken(const std::string& topic, std::string_view payload, const std::vector<std::string>& receivers,
                      const std::string& sender, const std::string& publishKey,
                      std::vector<std::string>* tookAlready) {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return false;
  std::string published;
  if (!sender.empty() && !publishKey.empty()) {
    published = publishedRecord(sender, publishKey);
    auto& kept = m_published[sender];
    kept.push_back(publishKey);
    if (kept.size() > kPublishedKept) kept.pop_front();
  }
  std::vector<std::string> waitingFor;
  for (const auto& receiver : receivers) {
    auto early = m_early.find(deliveryKey(receiver, topic, payload));
    if (early != m_early.end() && early->second > 0) {
      --early->second;  // it has taken it already
      if (tookAlready) tookAlready->push_back(receiver);
    } else {
      waitingFor.push_back(receiver);
    }
  }
  if (waitingFor.empty()) return published.empty() || append(published);
  const std::uint64_t sequence = m_next++;
  const std::string record = takenRecord(sequence, topic, payload, waitingFor);
  // One append: the publish is known as taken exactly when its text waits.
  if (!append(published + record)) return false;
  for (const auto& receiver : waitingFor) m_byDelivery[deliveryKey(receiver, topic, payload)].push_back(sequence);
  m_entries[sequence] = Entry{topic, std::string(payload), std::move(waitingFor)};
  m_liveBytes += record.size();
  return true;
}

bool ImJournal::delivered(const std::string& receiver, const std::string& topic, std::string_view payload) {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return false;
  std::string key = deliveryKey(receiver, topic, payload);
  auto found = m_byDelivery.find(key);
  if (found == m_byDelivery.end()) {
    ++m_early[key];
    m_earlyOrder.push_back(std::move(key));
    if (m_earlyOrder.size() > kEarlyKept) {
      auto oldest = m_early.find(m_earlyOrder.front());
      if (oldest != m_early.end() && --oldest->second <= 0) m_early.erase(oldest);
      m_earlyOrder.pop_front();
    }
    return false;
  }
  const std::uint64_t sequence = found->second.front();
  found->second.pop_front();
  if (found->second.empty()) m_byDelivery.erase(found);
  std::string body(1, 'D');
  journalPutNumber(body, sequence, 8);
  journalPutField(body, receiver);
  append(framed(body));
  auto entry = m_entries.find(sequence);
  if (entry != m_entries.end()) {
    auto& receivers = entry->second.receivers;
    for (auto it = receivers.begin(); it != receivers.end(); ++it) {
      if (*it != receiver) continue;
      receivers.erase(it);
      break;
    }
    if (receivers.empty()) {
      const std::size_t size = takenRecord(sequence, entry->second.topic, entry->second.payload, {}).size();
      m_liveBytes -= std::min(m_liveBytes, size);
      m_entries.erase(entry);
    }
  }
  if (m_fileBytes > kJournalCompactBytes && m_fileBytes > 4 * m_liveBytes) rewrite();
  return sequence >= m_saveMayLackFrom;
}

std::vector<ImJournal::Waiting> ImJournal::waiting() const {
  std::lock_guard lock(m_mutex);
  std::vector<Waiting> out;
  out.reserve(m_entries.size());
  for (const auto& [sequence, entry] : m_entries) out.push_back(Waiting{sequence, entry.topic, entry.payload, entry.receivers});
  return out;
}

std::vector<ImJournal::Waiting> ImJournal::waitingSaveMayLack() const {
  std::lock_guard lock(m_mutex);
  std::vector<Waiting> out;
  for (auto it = m_entries.lower_bound(m_saveMayLackFrom); it != m_entries.end(); ++it)
    out.push_back(Waiting{it->first, it->second.topic, it->second.payload, it->second.receivers});
  return out;
}

bool ImJournal::wasPublished(const std::string& sender, const std::string& publishKey) const {
  std::lock_guard lock(m_mutex);
  auto kept = m_published.find(sender);
  return kept != m_published.end() && std::find(kept->second.begin(), kept->second.end(), publishKey) != kept->second.end();
}

void ImJournal::handOverBegins() {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return;
  m_handOverPending = true;
  append(handOverRecord(true, m_next));
}

void ImJournal::handOverDone() {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0 || !m_handOverPending) return;
  m_handOverPending = false;
  append(handOverRecord(false, m_next));
}

bool ImJournal::handOverPending() const {
  std::lock_guard lock(m_mutex);
  return m_handOverPending;
}

std::int64_t ImJournal::modifiedAtOpenNanos() const {
  std::lock_guard lock(m_mutex);
  return m_modifiedAtOpen;
}

void ImJournal::close() {
  std::lock_guard lock(m_mutex);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
  m_next = m_firstOfRun = m_saveMayLackFrom = m_saveMayLackFromAtLastStart = 1;
  m_damagedAtThisOpen = m_damagedAtSomeOpen = m_handOverPending = false;
  m_modifiedAtOpen = 0;
  m_entries.clear();
  m_byDelivery.clear();
  m_early.clear();
  m_earlyOrder.clear();
  m_published.clear();
  m_fileBytes = m_liveBytes = 0;
}

bool ImJournal::damagedAtThisOpen() const {
  std::lock_guard lock(m_mutex);
  return m_damagedAtThisOpen;
}

bool ImJournal::damagedAtSomeOpen() const {
  std::lock_guard lock(m_mutex);
  return m_damagedAtSomeOpen;
}

std::uint64_t ImJournal::firstOfRun() const {
  std::lock_guard lock(m_mutex);
  return m_firstOfRun;
}

std::uint64_t ImJournal::saveMayLackFromAtLastStart() const {
  std::lock_guard lock(m_mutex);
  return m_saveMayLackFromAtLastStart;
}

void ImJournal::saveMayLackFrom(std::uint64_t sequence) {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0 || !m_damagedAtSomeOpen) return;
  m_saveMayLackFrom = sequence;
  append(damagedRecord(sequence));
}

bool ImJournal::rewrite() {
  const std::string fresh = m_path + ".new";
  std::string bytes(kJournalHead);
  for (const auto& [sender, keys] : m_published)
    for (const auto& key : keys) bytes += publishedRecord(sender, key);
  for (const auto& [sequence, entry] : m_entries)
    bytes += takenRecord(sequence, entry.topic, entry.payload, entry.receivers);
  if (m_handOverPending) bytes += handOverRecord(true, m_next);
  if (m_damagedAtSomeOpen) bytes += damagedRecord(m_saveMayLackFrom);
  int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 || !journalWriteAll(fd, bytes) || ::rename(fresh.c_str(), m_path.c_str()) != 0) {
    if (fd >= 0) ::close(fd);
    ::unlink(fresh.c_str());
    kit::log::error("standin: IM front: cannot write its journal afresh in ", m_path);
    return false;
  }
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
  m_fileBytes = bytes.size();
  m_liveBytes = bytes.size();
  return true;
}

}  // namespace standin
