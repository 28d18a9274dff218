#include "kit/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace kit::log {
namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
Sink& currentSink() {
  static Sink s;
  return s;
}
}  // namespace

void line(std::string_view text) {
  std::lock_guard lock(sinkMutex());
  if (currentSink()) {
    currentSink()(std::string(text));
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
}

void setSink(Sink sink) {
  std::lock_guard lock(sinkMutex());
  currentSink() = std::move(sink);
}

}  // namespace kit::log
