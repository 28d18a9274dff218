#pragma once
// The desktop's sound through SDL2: capture from the default microphone and playback
// to the default speakers, with SDL converting the voice format to what the hardware
// takes. The simulator window makes it the audio layer's default device; SDL calls
// the streams' clients on its own audio thread.
#include <memory>

#include "kit/audio/AudioDevice.h"

namespace kit::sim {

class SdlAudioDevice : public audio::AudioDevice {
 public:
  std::string name() const override { return "sdl"; }
  // deviceUnavailable (and a log line with SDL's reason) when SDL has no such device.
  std::unique_ptr<audio::AudioDeviceStream> openStream(audio::AudioDirection direction,
                                                       const audio::StreamDescription& format,
                                                       audio::AudioStreamClient& client,
                                                       audio::AudioStatus& status) override;
};

// Registers the device as "sdl" and makes it what "audio.device" "auto" stands for.
void useSdlAudio();

}  // namespace kit::sim
