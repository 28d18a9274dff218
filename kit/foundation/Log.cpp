/*
 * Routes each log line to a sink if one is set, otherwise to the open log file and, from the
 * console's level up, to stderr. All calls share one process-wide state behind a mutex, while an
 * atomic copy of the lowest useful level lets callers skip building text without locking. Whatever
 * changes the sink, the file or the console level must refresh that copy before releasing the
 * mutex. The file is moved aside by size, both when it is opened and while it is written.
 */
#include "kit/foundation/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace kit::log {
namespace {

struct LogState {
  std::mutex mutex;
  Sink sink;
  Level console = Level::Notice;
  std::FILE* file = nullptr;
  std::string path;
  std::uintmax_t maxBytes = 0;
  std::uintmax_t written = 0;  // bytes in the file so far
  // The lowest level that goes anywhere: any with a sink or a file, else the console's.
  std::atomic<int> lowest{static_cast<int>(Level::Notice)};
};

// Called with the mutex held, after the sink, the file or the console level changed.
void refreshLowest(LogState& state) {
  // With the console at Warning and neither sink nor file, Info is turned away early; opening a
  // file lowers the limit to Debug, as the file takes every level.
  const Level lowest = state.sink || state.file ? Level::Debug : state.console;
  state.lowest.store(static_cast<int>(lowest), std::memory_order_relaxed);
}

LogState& logState() {
  static LogState* state = new LogState();  // lives for the process: threads may log at exit
  return *state;
}

// "2025-03-01T08:15:02.123Z": the wall-clock time in UTC.
std::string logTimestamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Keeps only the part below a second: 1740816902123 ms since the epoch gives 123.
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// Opens `path` for appending, private to the user. Null when it cannot.
std::FILE* openLogFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "a");
  // A successful fdopen hands the descriptor to the stream, and fclose then closes both; on
  // failure it is still ours to close.
  if (!file) ::close(fd);
  return file;
}

// Moves a file of `maxBytes` or more aside to "<path>.1" (the one before goes).
void rotateLogFile(const std::string& path, std::uintmax_t maxBytes) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A missing file sets `ec`, so a first open has nothing to move.
  if (ec || size < maxBytes) return;
  std::filesystem::rename(path, path + ".1", ec);
}

// Called with the mutex held.
void writeToFile(LogState& state, Level level, std::string_view text) {
  if (!state.file) return;
  std::string entry = logTimestamp();
  entry += ' ';
  std::string_view name = levelName(level);
  entry += name;
  // Pads the level to eight columns so texts line up: "info" gets four spaces, and "warning", the
  // longest name, gets one.
  entry.append(8 - name.size(), ' ');
  entry += text;
  entry += '\n';
  std::fwrite(entry.data(), 1, entry.size(), state.file);
  std::fflush(state.file);
  state.written += entry.size();
  // Checked after writing, so the line that reaches the limit stays whole in the old file, which
  // may end slightly over it.
  if (state.written < state.maxBytes) return;
  std::fclose(state.file);
  rotateLogFile(state.path, state.maxBytes);
  state.file = openLogFile(state.path);
  state.written = 0;
}

}  // namespace

std::string_view levelName(Level level) {
  switch (level) {
    case Level::Debug:
      return "debug";
    case Level::Info:
      return "info";
    case Level::Notice:
      return "notice";
    case Level::Warning:
      return "warning";
    case Level::Error:
      return "error";
  }
  return "notice";
}

bool wants(Level level) {
  // Relaxed order is enough, as this is only an early filter: write() decides again under the
  // mutex where the line goes.
  return static_cast<int>(level) >= logState().lowest.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view text) {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  if (state.sink) {
    // Runs with the mutex held, so a sink must not log or call anything else here that locks: the
    // mutex is not recursive.
    state.sink(std::string(text));
    return;
  }
  writeToFile(state, level, text);
  if (level < state.console) return;
  std::string out;
  if (level != Level::Notice) {
    out += levelName(level);
    out += ": ";
  }
  out += text;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
}

void line(std::string_view text) { write(Level::Notice, text); }

Level consoleLevel() {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  return state.console;
}

void setConsoleLevel(Level level) {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  state.console = level;
  refreshLowest(state);
}

bool openFile(const std::string& path, std::uintmax_t maxBytes) {
  LogState& state = logState();
  {
    std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
    state.path.clear();
    rotateLogFile(path, maxBytes);
    state.file = openLogFile(path);
    refreshLowest(state);
    if (state.file) {
      std::error_code ec;
      auto size = std::filesystem::file_size(path, ec);
      // Appending continues an existing file, so its size counts towards the limit from the start.
      state.written = ec ? 0 : size;
      state.maxBytes = maxBytes;
      state.path = path;
      return true;
    }
  }
  // Logged outside the block above, because warning() ends in write(), which takes the same mutex.
  warning("log: cannot open the log file ", path);
  return false;
}

void closeFile() {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  if (state.file) std::fclose(state.file);
  state.file = nullptr;
  state.path.clear();
  refreshLowest(state);
}

std::string filePath() {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  return state.path;
}

void setSink(Sink sink) {
  LogState& state = logState();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
  refreshLowest(state);
}

}  // namespace kit::log
