/*
 * Plays and captures signed 16-bit sound through SDL2, one SDL device per stream. openStream
 * checks the format, takes a reference on SDL's audio subsystem, then builds a stream that gives
 * that reference back when destroyed. SDL opens a device paused, so the client hears nothing until
 * start unpauses it. From then on SDL's thread calls the static callback, which passes captured
 * bytes to the client or asks it for bytes to play. The client pointer is the state shared between
 * threads, and stop clears it under SDL's device lock.
 */
#include "kit/sim/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "kit/foundation/Log.h"

namespace kit::sim {
namespace {

class SdlAudioStream : public audio::AudioDeviceStream {
 public:
  SdlAudioStream(audio::AudioDirection direction, const audio::StreamDescription& format,
                 audio::AudioStreamClient& client)
      : m_direction(direction), m_format(format), m_client(&client) {}

  ~SdlAudioStream() override {
    stop();
    // Closing follows stop and comes before the subsystem reference is released; m_device is still
    // 0 if open failed, so there is then nothing to close.
    if (m_device) SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // False (with SDL's reason logged) when no device opens.
  bool open() {
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(m_format.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m_format.channelsPerFrame);
    want.samples = 256;  // 32 ms at 8000 Hz
    want.callback = &SdlAudioStream::callback;
    want.userdata = this;
    bool capture = m_direction == audio::AudioDirection::input;
    // No changes allowed: SDL converts between our format and the hardware's.
    m_device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (m_device == 0) log::print("audio: SDL2 cannot open ", capture ? "capture" : "playback", ": ", SDL_GetError());
    return m_device != 0;
  }

  audio::AudioStatus start() override {
    SDL_PauseAudioDevice(m_device, 0);
    return audio::AudioStatus::ok;
  }

  void stop() override {
    if (!m_device) return;
    // The callback runs under the device's lock: once it is released, none is running.
    SDL_LockAudioDevice(m_device);
    m_client = nullptr;
    SDL_UnlockAudioDevice(m_device);
    SDL_PauseAudioDevice(m_device, 1);
  }

  audio::StreamDescription format() const override { return m_format; }

 private:
  static void callback(void* userData, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioStream*>(userData);
    auto bytes = static_cast<std::size_t>(length);
    if (self->m_direction == audio::AudioDirection::input) {
      if (self->m_client) self->m_client->deviceCaptured(stream, bytes);
      return;
    }
    std::size_t filled = self->m_client ? self->m_client->deviceRender(stream, bytes) : 0;
    // SDL2 does not clear the playback buffer beforehand, so whatever the client left unfilled
    // must become silence, which is zero for signed samples. If 512 bytes are wanted and 200 are
    // rendered, the last 312 are zeroed; with no client, all 512 are.
    std::memset(stream + filled, 0, bytes - filled);
  }

  audio::AudioDirection m_direction;
  audio::StreamDescription m_format;
  audio::AudioStreamClient* m_client;  // null once stopped; read under SDL's device lock
  SDL_AudioDeviceID m_device = 0;
};

}  // namespace

std::unique_ptr<audio::AudioDeviceStream> SdlAudioDevice::openStream(audio::AudioDirection direction,
                                                                     const audio::StreamDescription& format,
                                                                     audio::AudioStreamClient& client,
                                                                     audio::AudioStatus& status) {
  if (!format.isSigned16()) {
    status = audio::AudioStatus::unsupportedFormat;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::print("audio: SDL2 has no sound: ", SDL_GetError());
    status = audio::AudioStatus::deviceUnavailable;
    return nullptr;
  }
  // The stream owns one reference to the audio subsystem from here on.
  auto stream = std::make_unique<SdlAudioStream>(direction, format, client);
  // On failure the returning unique_ptr destroys the stream, whose destructor releases the
  // subsystem reference taken above.
  if (!stream->open()) {
    status = audio::AudioStatus::deviceUnavailable;
    return nullptr;
  }
  status = audio::AudioStatus::ok;
  return stream;
}

void useSdlAudio() {
  audio::AudioDevice::registerDevice("sdl", [] { return std::make_shared<SdlAudioDevice>(); });
  audio::AudioDevice::setDefaultDevice("sdl");
}

}  // namespace kit::sim
