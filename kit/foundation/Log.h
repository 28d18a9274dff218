#pragma once
// Logging with levels. Every line goes to the log file when one is open (with its
// time and level); the console (stderr) shows the lines at or above its level:
// by default notices, warnings and errors, everything with --verbose.
//
//   debug    what the program does step by step (each store statement)
//   info     events worth keeping in the file (a login, a request refused)
//   notice   what the person at the console follows (a scripted run's steps,
//            the ports a server listens on); print() and line() write these
//   warning  something went wrong and was worked around
//   error    something failed
//
// Thread-safe: lines from any thread are written whole.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kit::log {

enum class Level : std::uint8_t { Debug, Info, Notice, Warning, Error };

// The level's name as the log file writes it ("debug", … "error").
std::string_view levelName(Level level);

// Writes one line at `level`.
void write(Level level, std::string_view text);
// Whether a line at `level` would go anywhere (a sink, the log file, the console):
// the conveniences below make no text for a line nobody takes.
bool wants(Level level);
// A notice (see above).
void line(std::string_view text);

namespace detail {
template <typename... Args>
std::string joined(const Args&... args) {
  std::string out;
  ((out += args), ...);
  return out;
}
}  // namespace detail

// printf-free conveniences: each concatenates its arguments into one line.
template <typename... Args>
void print(const Args&... args) {
  if (wants(Level::Notice)) write(Level::Notice, detail::joined(args...));
}
template <typename... Args>
void debug(const Args&... args) {
  if (wants(Level::Debug)) write(Level::Debug, detail::joined(args...));
}
template <typename... Args>
void info(const Args&... args) {
  if (wants(Level::Info)) write(Level::Info, detail::joined(args...));
}
template <typename... Args>
void warning(const Args&... args) {
  if (wants(Level::Warning)) write(Level::Warning, detail::joined(args...));
}
template <typename... Args>
void error(const Args&... args) {
  if (wants(Level::Error)) write(Level::Error, detail::joined(args...));
}

// The lowest level the console shows (Notice unless changed).
Level consoleLevel();
void setConsoleLevel(Level level);

// Appends every line, of any level, to the file at `path` (created 0600), after
// moving a file larger than `maxBytes` to "<path>.1"; the same happens while
// writing once the file passes `maxBytes`. False (and a warning) when it cannot
// be opened. Replaces a file opened before.
bool openFile(const std::string& path, std::uintmax_t maxBytes = 4u << 20);
void closeFile();
// The open log file's path; empty when there is none.
std::string filePath();

// Replaces the console and the file by `sink`, which gets the text of every line
// of any level (tests). An empty sink restores them.
using Sink = std::function<void(const std::string&)>;
void setSink(Sink sink);

}  // namespace kit::log
