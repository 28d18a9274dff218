#pragma once
// Writes an MP4 file from frames and sound the caller makes: H.264 video (MPEG-4
// part 2 where the libraries carry no H.264 encoder) and, when asked for, one AAC
// sound track. The stand-in's demo videos and the tests' videos are written with it;
// so are recordings that arrive as camera frames and microphone samples.
//
//   kit::media::Mp4Writer writer;
//   kit::media::Mp4Writer::Settings settings{.width = 320, .height = 240, .framesPerSecond = 30};
//   if (!writer.open(path, settings, &error)) ...
//   writer.writeVideoFrame(bitmap);               // one frame, shown for 1/fps seconds
//   writer.writeAudioSamples(samples, count);     // interleaved 16-bit samples
//   writer.finish(&error);                        // trailer written, file complete
//
// Frames are scaled to the file's size when theirs differs. Time stamps follow from
// the counts written (frame n at n / fps, sample n at n / sampleRate), so a caller
// that drops a frame writes the one before again. A writer that is destroyed before
// finish() removes its unfinished file. One writer is used from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/image/Bitmap.h"

namespace kit::media {

class Mp4Writer {
 public:
  struct Settings {
    int width = 320;           // even; odd sizes are rounded down
    int height = 240;
    int framesPerSecond = 30;
    int audioSampleRate = 0;   // 0: no sound track
    int audioChannels = 1;     // 1 or 2
    bool indexAtFront = false; // the index ("moov") ahead of the media, for streaming
    int videoBitRate = 0;      // bits a second; 0 lets the encoder choose
  };

  Mp4Writer();
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Creates the file (replacing one there). False with `error` when the settings or
  // the file cannot be used.
  bool open(const std::string& path, const Settings& settings, std::string* error = nullptr);
  // Encodes one frame. False when the writer is not open or the encoder fails.
  bool writeVideoFrame(const Bitmap& frame);
  // Encodes `frames` sample frames of interleaved signed 16-bit sound (frames ×
  // channels values). False when there is no sound track.
  bool writeAudioSamples(const std::int16_t* samples, std::size_t frames);
  // Flushes the encoders and writes the index. The file is complete only when this
  // returns true; on failure the file is removed.
  bool finish(std::string* error = nullptr);

  bool isOpen() const;
  std::int64_t videoFramesWritten() const;
  // The codec of the video track ("h264" or "mpeg4"); empty before open().
  std::string videoCodecName() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace kit::media
