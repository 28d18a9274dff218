#include "standin/ImJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "kit/foundation/Log.h"

namespace standin {
namespace {

// The file: this head, then records. A text taken: 'T', its sequence (8 bytes), its
// topic and payload (4-byte length each, then the bytes), the count of its receivers
// (4 bytes) and each identification (4-byte length, bytes). A text a receiver took:
// 'D', the sequence, the identification. Numbers little-endian.
constexpr std::string_view kJournalHead = "HLIMJ1\n";
// No field of a record is longer (a payload the front takes is smaller).
constexpr std::uint32_t kJournalFieldLimit = 64u << 20;
// Rewritten when the file holds this much and four times what waits.
constexpr std::size_t kJournalCompactBytes = 1u << 20;

void journalPutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void journalPutField(std::string& out, std::string_view field) {
  journalPutNumber(out, field.size(), 4);
  out.append(field);
}

// Reads records from the bytes one field at a time; fails for good past the end.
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

std::string ImJournal::takenRecord(std::uint64_t sequence, const std::string& topic, std::string_view payload,
                                   const std::vector<std::string>& receivers) {
  std::string record(1, 'T');
  journalPutNumber(record, sequence, 8);
  journalPutField(record, topic);
  journalPutField(record, payload);
  journalPutNumber(record, receivers.size(), 4);
  for (const auto& receiver : receivers) journalPutField(record, receiver);
  return record;
}

std::vector<ImJournal::Waiting> ImJournal::read(std::string_view bytes, std::size_t* wholeBytes) {
  if (wholeBytes) *wholeBytes = 0;
  if (bytes.substr(0, kJournalHead.size()) != kJournalHead) return {};
  JournalCursor cursor(bytes.substr(kJournalHead.size()));
  std::map<std::uint64_t, Waiting> waiting;
  std::size_t whole = 0;
  while (!cursor.atEnd()) {
    std::uint64_t kind = 0, sequence = 0;
    if (!cursor.number(kind, 1) || !cursor.number(sequence, 8)) break;
    if (kind == 'T') {
      Waiting text;
      text.sequence = sequence;
      std::uint64_t count = 0;
      if (!cursor.field(text.topic) || !cursor.field(text.payload) || !cursor.number(count, 4)) break;
      bool complete = true;
      for (std::uint64_t i = 0; i < count && complete; ++i) {
        std::string receiver;
        complete = cursor.field(receiver);
        if (complete) text.receivers.push_back(std::move(receiver));
      }
      if (!complete) break;
      if (!text.receivers.empty()) waiting[sequence] = std::move(text);
    } else if (kind == 'D') {
      std::string receiver;
      if (!cursor.field(receiver)) break;
      if (auto found = waiting.find(sequence); found != waiting.end()) {
        auto& receivers = found->second.receivers;
        for (auto it = receivers.begin(); it != receivers.end(); ++it) {
          if (*it != receiver) continue;
          receivers.erase(it);
          break;
        }
        if (receivers.empty()) waiting.erase(found);
      }
    } else {
      break;
    }
    whole = cursor.at();
  }
  if (wholeBytes) *wholeBytes = kJournalHead.size() + whole;
  std::vector<Waiting> out;
  out.reserve(waiting.size());
  for (auto& [sequence, text] : waiting) out.push_back(std::move(text));
  return out;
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
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    kit::log::error("standin: IM front: cannot open its journal ", path);
    return false;
  }
  ::fchmod(fd, 0600);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t whole = 0;
  auto waiting = read(bytes, &whole);
  m_path = path;
  m_fd = fd;
  adopt(std::move(waiting));
  if (whole == 0) {
    // New, or not a journal: started afresh.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || !journalWriteAll(fd, kJournalHead)) {
      ::close(fd);
      m_fd = -1;
      return false;
    }
    whole = kJournalHead.size();
  } else if (whole < bytes.size()) {
    kit::log::warning("standin: IM front: its journal ends in a record cut short; read up to it");
    if (::ftruncate(fd, static_cast<off_t>(whole)) != 0) {
      ::close(fd);
      m_fd = -1;
      return false;
    }
  }
  ::lseek(fd, 0, SEEK_END);
  m_fileBytes = whole;
  if (!m_entries.empty())
    kit::log::print("standin: IM front: its journal holds ", std::to_string(m_entries.size()),
                    " texts not yet taken by all their receivers");
  return true;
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

bool ImJournal::taken(const std::string& topic, std::string_view payload, const std::vector<std::string>& receivers) {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return false;
  std::vector<std::string> waitingFor;
  for (const auto& receiver : receivers) {
    auto early = m_early.find(deliveryKey(receiver, topic, payload));
    if (early != m_early.end() && early->second > 0)
      --early->second;  // it has taken it already
    else
      waitingFor.push_back(receiver);
  }
  if (waitingFor.empty()) return true;
  const std::uint64_t sequence = m_next++;
  const std::string record = takenRecord(sequence, topic, payload, waitingFor);
  if (!append(record)) return false;
  for (const auto& receiver : waitingFor) m_byDelivery[deliveryKey(receiver, topic, payload)].push_back(sequence);
  m_entries[sequence] = Entry{topic, std::string(payload), std::move(waitingFor)};
  m_liveBytes += record.size();
  return true;
}

void ImJournal::delivered(const std::string& receiver, const std::string& topic, std::string_view payload) {
  std::lock_guard lock(m_mutex);
  if (m_fd < 0) return;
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
    return;
  }
  const std::uint64_t sequence = found->second.front();
  found->second.pop_front();
  if (found->second.empty()) m_byDelivery.erase(found);
  std::string record(1, 'D');
  journalPutNumber(record, sequence, 8);
  journalPutField(record, receiver);
  append(record);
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
  if (m_fileBytes > kJournalCompactBytes && m_fileBytes > 4 * m_liveBytes) compact();
}

std::vector<ImJournal::Waiting> ImJournal::waiting() const {
  std::lock_guard lock(m_mutex);
  std::vector<Waiting> out;
  out.reserve(m_entries.size());
  for (const auto& [sequence, entry] : m_entries) out.push_back(Waiting{sequence, entry.topic, entry.payload, entry.receivers});
  return out;
}

void ImJournal::compact() {
  const std::string fresh = m_path + ".new";
  std::string bytes(kJournalHead);
  for (const auto& [sequence, entry] : m_entries)
    bytes += takenRecord(sequence, entry.topic, entry.payload, entry.receivers);
  int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  if (!journalWriteAll(fd, bytes) || ::rename(fresh.c_str(), m_path.c_str()) != 0) {
    ::close(fd);
    ::unlink(fresh.c_str());
    return;
  }
  ::close(m_fd);
  m_fd = fd;
  m_fileBytes = bytes.size();
  m_liveBytes = bytes.size();
}

}  // namespace standin
