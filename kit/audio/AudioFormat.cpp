/*
 * Names audio statuses for messages, and builds and checks the one PCM layout in use; what
 * signed16() builds passes isSigned16() if its rate and channel count are in range.
 */
#include "kit/audio/AudioFormat.h"

namespace kit::audio {

const char* describe(AudioStatus status) {
  switch (status) {
    case AudioStatus::ok: return "ok";
    case AudioStatus::unsupportedFormat: return "unsupported format";
    case AudioStatus::deviceUnavailable: return "device unavailable";
    case AudioStatus::startFailed: return "start failed";
    case AudioStatus::invalidState: return "invalid state";
    case AudioStatus::permissionDenied: return "permission denied";
  }
  // Reached only by a value that is no enumerator, such as a cast integer.
  return "unknown status";
}

// Checks nothing itself: stereo gives 4 bytes a frame, and 0 channels gives a description that
// isSigned16() refuses.
StreamDescription StreamDescription::signed16(double sampleRate, std::uint32_t channels) {
  StreamDescription d;
  d.sampleRate = sampleRate;
  d.formatFlags = kFlagSignedInteger | kFlagPacked;
  d.bytesPerFrame = 2 * channels;
  d.bytesPerPacket = d.bytesPerFrame;
  d.framesPerPacket = 1;
  d.channelsPerFrame = channels;
  d.bitsPerChannel = 16;
  return d;
}

bool StreamDescription::isSigned16() const {
  return formatID == kLinearPCM && (formatFlags & kFlagSignedInteger) && bitsPerChannel == 16 &&
         channelsPerFrame >= 1 && channelsPerFrame <= 8 && bytesPerFrame == 2 * channelsPerFrame &&
         framesPerPacket == 1 && bytesPerPacket == bytesPerFrame && sampleRate >= 1000 && sampleRate <= 192000;
}

}  // namespace kit::audio
