#pragma once
// What the audio layer's streams carry and how its calls fail: the stream
// description of linear PCM, the status of a call, and one channel's level.
#include <cstdint>

namespace kit::audio {

// The result of an audio call. `ok` is 0, as the platform's status codes were.
enum class AudioStatus : std::int32_t {
  ok = 0,
  unsupportedFormat,  // the device cannot carry the requested stream
  deviceUnavailable,  // no device, or its file cannot be read or written
  startFailed,        // the device would not start (or a setting made it fail)
  invalidState,       // a call out of order: enqueue on a disposed queue, a foreign buffer
  permissionDenied,   // recording without the user's permission
};

const char* describe(AudioStatus status);

enum class AudioDirection { input, output };

// One stream's layout: interleaved linear PCM only (the format id is always 'lpcm').
struct StreamDescription {
  static constexpr std::uint32_t kLinearPCM = 0x6c70636d;  // 'lpcm'
  static constexpr std::uint32_t kFlagSignedInteger = 1u << 2;
  static constexpr std::uint32_t kFlagPacked = 1u << 3;

  double sampleRate = 0;
  std::uint32_t formatID = kLinearPCM;
  std::uint32_t formatFlags = 0;
  std::uint32_t bytesPerPacket = 0;
  std::uint32_t framesPerPacket = 0;
  std::uint32_t bytesPerFrame = 0;
  std::uint32_t channelsPerFrame = 0;
  std::uint32_t bitsPerChannel = 0;

  // Signed 16-bit, packed, host order: the only sample layout the devices carry.
  static StreamDescription signed16(double sampleRate, std::uint32_t channels);
  // 8000 Hz, signed 16-bit, mono: the voice notes' format.
  static StreamDescription voice() { return signed16(8000.0, 1); }

  bool isSigned16() const;
  friend bool operator==(const StreamDescription&, const StreamDescription&) = default;
};

// One channel's input level, linear: 0.0 is silence, 1.0 full scale.
struct LevelMeterState {
  float averagePower = 0;
  float peakPower = 0;
};

}  // namespace kit::audio
