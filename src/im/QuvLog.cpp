#include "im/QuvLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"

namespace hl::im {
namespace {

constexpr int kQuvLogKeptRuns = 30;  // application-1 … application-30
// A run's file that passes this size is set aside as its ".1" file (one, replacing the
// one before) and begun again, so a run keeps at most twice this much.
constexpr std::size_t kQuvLogMaxFileBytes = 1024 * 1024;
constexpr double kQuvLogWriteDelay = 0.1;  // seconds

kit::dispatch::SerialQueue& QuvLogQueue() {
  // Never destroyed: lines may be queued from any thread until the process ends.
  static auto* queue = new kit::dispatch::SerialQueue("hl.im.log");
  return *queue;
}

// The open log file and its size; touched only on the logging queue. -1: none (not
// yet opened, or opening failed: the lines of this run then reach only the console).
int g_quvLogFile = -1;
bool g_quvLogOpened = false;
std::size_t g_quvLogBytes = 0;
std::size_t g_quvLogMaxFileBytes = kQuvLogMaxFileBytes;

std::string quvLogPath(const std::string& documents, int n) {
  return kit::paths::join(documents, "application-" + std::to_string(n) + ".log");
}

int quvLogOpenCurrent(const std::string& documents) {
  g_quvLogBytes = 0;
  return ::open(quvLogPath(documents, 0).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// Runs once per run, on the logging queue, at the first line. A run's ".1" file moves
// with its log.
int QuvLogFileHandle() {
  if (g_quvLogOpened) return g_quvLogFile;
  g_quvLogOpened = true;
  const std::string documents = kit::paths::documents();
  std::error_code ec;
  std::filesystem::remove(quvLogPath(documents, kQuvLogKeptRuns), ec);
  std::filesystem::remove(quvLogPath(documents, kQuvLogKeptRuns) + ".1", ec);
  for (int n = kQuvLogKeptRuns - 1; n >= 0; --n) {
    for (const char* part : {"", ".1"}) {
      const std::string from = quvLogPath(documents, n) + part;
      if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, quvLogPath(documents, n + 1) + part, ec);
    }
  }
  g_quvLogFile = quvLogOpenCurrent(documents);
  return g_quvLogFile;
}

// Sets the full file aside before a line that would take it past the bound.
int quvLogFileFor(std::size_t lineBytes) {
  int fd = QuvLogFileHandle();
  if (fd < 0 || g_quvLogBytes == 0 || g_quvLogBytes + lineBytes <= g_quvLogMaxFileBytes) return fd;
  ::close(fd);
  const std::string documents = kit::paths::documents();
  std::error_code ec;
  std::filesystem::rename(quvLogPath(documents, 0), quvLogPath(documents, 0) + ".1", ec);
  g_quvLogFile = quvLogOpenCurrent(documents);
  return g_quvLogFile;
}

void quvLogWriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;  // failures are not reported
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string QuvLogPrefix(std::chrono::system_clock::time_point when) {
  // Seconds and milliseconds come from the same reading, so a line never steps back.
  using namespace std::chrono;
  const auto sinceEpoch = when.time_since_epoch();
  const auto whole = floor<seconds>(sinceEpoch);
  const int millis = static_cast<int>(duration_cast<milliseconds>(sinceEpoch - whole).count());
  std::time_t t = static_cast<std::time_t>(whole.count());
  std::tm local{};
  localtime_r(&t, &local);
  char date[64] = {};
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
  char prefix[128] = {};
  std::snprintf(prefix, sizeof prefix, "%s:%2d.%.3d ", date, local.tm_sec, millis);
  return prefix;
}

namespace {

// Lines waiting for the logging queue, with the time each was logged. The first line
// of a quiet spell schedules one write of everything pending kQuvLogWriteDelay later,
// so the lines of a burst (a message sent or received logs two or three) reach the
// file in one write, and the thread that logs never wakes the queue itself: a wake-up
// costs the waking thread more than the line (and a message on its way waits for it).
// What is still pending when the process ends is written at its exit.
struct QuvLogPendingLines {
  std::mutex mutex;
  std::vector<std::pair<std::chrono::system_clock::time_point, std::string>> lines;
  bool scheduled = false;  // a write of the pending lines is queued
};

QuvLogPendingLines& quvLogPending() {
  // Never destroyed, as the queue.
  static auto* pending = new QuvLogPendingLines;
  return *pending;
}

// On the logging queue: every line pending, in order, in as few writes as the file's
// bound allows (a line that would take the file past it goes to the next file).
void quvLogWritePending() {
  QuvLogPendingLines& pending = quvLogPending();
  std::vector<std::pair<std::chrono::system_clock::time_point, std::string>> lines;
  {
    std::lock_guard lock(pending.mutex);
    lines.swap(pending.lines);
    pending.scheduled = false;
  }
  std::string batch;
  int batchFile = -1;
  auto writeBatch = [&] {
    if (batchFile >= 0 && !batch.empty()) quvLogWriteAll(batchFile, batch);
    batch.clear();
  };
  for (const auto& [when, message] : lines) {
    const std::string line = QuvLogPrefix(when) + message + "\n";
    // The file may be set aside before this line: what is batched for it goes first.
    if (g_quvLogBytes > 0 && g_quvLogBytes + line.size() > g_quvLogMaxFileBytes) writeBatch();
    const int fd = quvLogFileFor(line.size());
    if (fd != batchFile) {
      writeBatch();
      batchFile = fd;
    }
    if (fd < 0) continue;
    batch += line;
    g_quvLogBytes += line.size();
  }
  writeBatch();
}

}  // namespace

void QuvLogLine(std::string message) {
  kit::log::line(message);
  const auto now = std::chrono::system_clock::now();
  QuvLogPendingLines& pending = quvLogPending();
  {
    std::lock_guard lock(pending.mutex);
    pending.lines.emplace_back(now, std::move(message));
    if (pending.scheduled) return;
    pending.scheduled = true;
  }
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit([] { QuvLogQueue().sync(quvLogWritePending); }); });
  QuvLogQueue().after(kQuvLogWriteDelay, quvLogWritePending);
}

void QuvLog(const char* format, ...) {
  // Most lines fit the buffer on the stack and are formatted once; a longer one is
  // formatted again at its length.
  char buffer[256];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  std::string message;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    message.assign(buffer, static_cast<std::size_t>(length));
  } else if (length > 0) {
    message.resize(static_cast<std::size_t>(length));
    std::vsnprintf(message.data(), message.size() + 1, format, args);
  }
  va_end(args);
  QuvLogLine(std::move(message));
}

std::string QuvMD5Hex(std::string_view text) { return kit::text::md5Hex(text); }

namespace quvlog_testing {

void flush() { QuvLogQueue().sync(quvLogWritePending); }

void setMaxFileBytes(std::size_t bytes) {
  QuvLogQueue().sync([bytes] { g_quvLogMaxFileBytes = bytes ? bytes : kQuvLogMaxFileBytes; });
}

void startNewRun() {
  QuvLogQueue().sync([] {
    // What the ending run logged goes to its file (and a write scheduled on a clock
    // that a test has since switched is not waited for).
    quvLogWritePending();
    if (g_quvLogFile >= 0) ::close(g_quvLogFile);
    g_quvLogFile = -1;
    g_quvLogOpened = false;
  });
}

}  // namespace quvlog_testing
}  // namespace hl::im
