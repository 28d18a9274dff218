#pragma once
// Console logging. Lines go to stderr; tests may capture them instead.
// Thread-safe: lines from any thread are written whole.
#include <functional>
#include <string>
#include <string_view>

namespace kit::log {

// Writes one line to the console (or to the capture sink when one is set).
void line(std::string_view text);

// printf-free convenience: concatenates its arguments into one line.
template <typename... Args>
void print(const Args&... args) {
  std::string out;
  ((out += args), ...);
  line(out);
}

// Replaces the console by `sink` until the returned guard's reset (tests).
using Sink = std::function<void(const std::string&)>;
void setSink(Sink sink);  // empty sink restores the console

}  // namespace kit::log
