/*
 * Sends FFmpeg's log lines to our debug log and caps its allocations, once per process however
 * often it is asked.
 */
#include "kit/media/MediaLibraries.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "kit/foundation/Log.h"

namespace kit::media {

namespace {

void mediaLibrariesLog(void*, int level, const char* format, va_list args) {
  // FFmpeg's levels grow as they get less serious, so this drops everything chattier than a
  // warning.
  if (level > AV_LOG_WARNING) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  log::debug("ffmpeg: ", text);
}

}  // namespace

void setUpMediaLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback(mediaLibrariesLog);
    av_max_alloc(kMaxMediaAllocation);
  });
}

}  // namespace kit::media
