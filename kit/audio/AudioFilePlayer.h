#pragma once
// Plays one compressed audio file (MPEG audio, ".mp3") through an output queue of
// the device in use. Making the player reads and decodes the whole file (libmpg123),
// so a player that exists has sound to play; play() starts from the beginning and
// the player stops by itself at the end.
//
// Any bytes are safe to decode: a file that is missing, over the size cap (the
// setting "audio.maxFileBytes"), or holds no MPEG audio gives no player; a file
// that breaks off plays what was decoded before the break.
//
// Owned through shared_ptr by whoever plays it. play(), stop() and the accessors are
// safe from any thread; the output queue's callback runs on the queue's thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit::audio {

class AudioOutputQueue;
struct AudioQueueBuffer;

class AudioFilePlayer : public std::enable_shared_from_this<AudioFilePlayer> {
 public:
  static constexpr std::int64_t kDefaultMaxFileBytes = 16 * 1024 * 1024;
  // Decoding stops after this much sound (about six minutes of 48 kHz stereo).
  static constexpr std::size_t kMaxDecodedBytes = 64 * 1024 * 1024;
  static constexpr int kBufferCount = 3;

  struct Decoded {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
  };

  // Null when the file cannot be read or holds no MPEG audio.
  static std::shared_ptr<AudioFilePlayer> createWithContentsOfFile(const std::string& path);
  // The sound of an MPEG audio stream, signed 16-bit at the stream's own rate and
  // channels; nullopt when no frame decodes. The first format holds: decoding stops
  // where a stream changes its rate or channels.
  static std::optional<Decoded> decodeMpegAudio(const std::uint8_t* data, std::size_t size);

  ~AudioFilePlayer();
  AudioFilePlayer(const AudioFilePlayer&) = delete;
  AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

  // --- Playing --------------------------------------------------------------------------
  // Starts from the beginning (stopping a playback in progress); false when the
  // output cannot start.
  bool play();
  // Stops at once.
  void stop();
  // True from play() until the end of the sound or stop().
  bool isPlaying() const;

  double duration() const;
  const Decoded& sound() const { return m_sound; }

 private:
  explicit AudioFilePlayer(Decoded sound);
  void outputCallback(AudioQueueBuffer* buffer);
  // Fills the buffer from the read position; false when nothing was left.
  bool fillBuffer(AudioQueueBuffer* buffer);

  const Decoded m_sound;
  mutable std::mutex m_mutex;
  std::shared_ptr<AudioOutputQueue> m_queue;
  std::size_t m_readBytes{0};
  int m_buffersOut{0};
  bool m_playing{false};
};

}  // namespace kit::audio
