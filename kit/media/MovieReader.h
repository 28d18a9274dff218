#pragma once
// Reads a movie file (MP4 and its QuickTime relatives) frame by frame: pictures as
// RGBA bitmaps and sound as interleaved signed 16-bit samples, each with its time.
// The file is outside bytes: anything it holds fails into open() or next() returning
// false, never further. Only the MP4 family of containers and the file, http and
// https protocols are accepted, so a file cannot name other files or addresses to
// read.
//
// One reader is used from one thread at a time; opening a remote address blocks
// until its header has arrived, so callers on the main run loop open remote movies
// on a worker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/image/Bitmap.h"

namespace kit::media {

class MovieReader {
 public:
  struct VideoFrame {
    BitmapPtr picture;
    double time = 0;  // seconds from the start
    bool keyFrame = false;  // decoded from a key frame (one that needs no other)
  };
  struct AudioChunk {
    std::vector<std::int16_t> samples;  // interleaved, `channels` a frame
    double time = 0;
  };
  // What next() produced.
  enum class Item { video, audio, end, error };

  MovieReader();
  ~MovieReader();
  MovieReader(const MovieReader&) = delete;
  MovieReader& operator=(const MovieReader&) = delete;

  // A local path, a file:// URL or an http(s) URL. False with `error` when it cannot
  // be read or holds no picture.
  bool open(const std::string& location, std::string* error = nullptr);
  // Decodes up to the next frame or sound chunk.
  Item next(VideoFrame& frame, AudioChunk& chunk);

  int width() const;
  int height() const;
  double framesPerSecond() const;  // 0 when the file does not say
  double duration() const;         // seconds; 0 when unknown
  int audioSampleRate() const;     // 0: no sound track
  int audioChannels() const;       // 1 or 2 once converted

  // Pictures larger than this are refused (a hostile header must not make the
  // reader allocate gigabytes).
  static constexpr int kMaxSide = 4096;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit::media
