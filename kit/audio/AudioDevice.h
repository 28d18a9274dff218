#pragma once
// The devices behind the audio queues. A device opens streams in one direction for
// one format and drives them: an input stream hands the queue what it captured, an
// output stream asks the queue for sound to play.
//
// The device in use is chosen by the setting "audio.device":
//   "null"  silence in, output discarded, paced by the run-loop clock;
//   "file"  the WAV file "audio.fileIn" in, what is played written to "audio.fileOut",
//           paced by the run-loop clock;
//   "sdl"   the desktop's capture and playback (registered by the simulator window);
//   "auto"  (the default) the device registered as the default, else "null".
// Headless runs and tests therefore use the null device unless told otherwise.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/audio/AudioFormat.h"

namespace kit::audio {

// The side of a queue that a device drives. Called on the device's thread (the main
// run loop for the paced devices, the device's own thread for SDL), never after the
// stream's stop() has returned.
class AudioStreamClient {
 public:
  virtual ~AudioStreamClient() = default;
  // Input: `bytes` of captured audio in the stream's format.
  virtual void deviceCaptured(const std::uint8_t* data, std::size_t bytes) = 0;
  // Output: fills up to `bytes` of sound to play and returns how many it filled; the
  // device plays silence for the rest.
  virtual std::size_t deviceRender(std::uint8_t* data, std::size_t bytes) = 0;
};

// One open stream of a device. Destroying it stops it.
class AudioDeviceStream {
 public:
  virtual ~AudioDeviceStream() = default;
  virtual AudioStatus start() = 0;
  // Thread-safe and immediate: once it returns, the client is called no more.
  virtual void stop() = 0;
  // The format the device really carries.
  virtual StreamDescription format() const = 0;
  // Input: hands the client at once what the device has captured up to now (the
  // paced devices: up to the clock's present). Called before a stop that delivers
  // the last buffer; nothing to do for devices that hand over as they capture.
  virtual void flush() {}
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual std::string name() const = 0;
  // Opens a stream that drives `client` (which must outlive it). Null with `status`
  // set when the device cannot.
  virtual std::unique_ptr<AudioDeviceStream> openStream(AudioDirection direction, const StreamDescription& format,
                                                        AudioStreamClient& client, AudioStatus& status) = 0;

  // --- The device in use --------------------------------------------------------------
  // The device the settings choose; made again when the "audio" settings change.
  static std::shared_ptr<AudioDevice> current();
  using Factory = std::function<std::shared_ptr<AudioDevice>()>;
  // Makes a device available under `name` ("sdl" from the simulator window).
  static void registerDevice(const std::string& name, Factory factory);
  // The device "auto" stands for (the simulator window makes it "sdl").
  static void setDefaultDevice(const std::string& name);
};

}  // namespace kit::audio
