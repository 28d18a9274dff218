#pragma once
// Devices paced by the main run loop's clock instead of a sound card: every 20 ms
// of that clock a started stream captures or plays the frames that time has made
// due. With the tests' manual clock, time moves only when a test advances it, so a
// test of half a second of recording takes no real time at all.
//
// The streams' clients are called on the main run loop. Start and stop are safe
// from any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/audio/AudioDevice.h"
#include "kit/audio/WavFile.h"

namespace kit::audio {

class PacedAudioDevice : public AudioDevice, public std::enable_shared_from_this<PacedAudioDevice> {
 public:
  // The period of the pacing timer (one speech frame).
  static constexpr double kTickSeconds = 0.02;

  std::unique_ptr<AudioDeviceStream> openStream(AudioDirection direction, const StreamDescription& format,
                                                AudioStreamClient& client, AudioStatus& status) override;

  // --- What the device hears and does with what it plays (any thread) ----------------
  // Prepares a new input stream; false when the device has nothing to capture from.
  virtual bool beginCapture(const StreamDescription& format) = 0;
  // Fills `bytes` of captured sound for the stream begun last.
  virtual void capture(std::uint8_t* data, std::size_t bytes) = 0;
  // Prepares a new output stream; false when the played sound cannot be kept.
  virtual bool beginPlayback(const StreamDescription& format) = 0;
  // Takes `bytes` of played sound.
  virtual void play(const std::uint8_t* data, std::size_t bytes) = 0;

 protected:
  std::mutex m_deviceMutex;  // guards the subclass's state between streams
};

// Silence in; what is played is dropped.
class NullAudioDevice : public PacedAudioDevice {
 public:
  std::string name() const override { return "null"; }
  bool beginCapture(const StreamDescription&) override { return true; }
  void capture(std::uint8_t* data, std::size_t bytes) override;
  bool beginPlayback(const StreamDescription&) override { return true; }
  void play(const std::uint8_t*, std::size_t) override {}
};

// A WAV file in (each recording hears it from its start, in the recording's rate and
// channels, then silence) and what is played written to a WAV file out: every
// playback of the device's life is appended to it, without the gaps where nothing
// was queued.
class FileAudioDevice : public PacedAudioDevice {
 public:
  FileAudioDevice(std::string inPath, std::string outPath);
  std::string name() const override { return "file"; }
  bool beginCapture(const StreamDescription& format) override;
  void capture(std::uint8_t* data, std::size_t bytes) override;
  bool beginPlayback(const StreamDescription& format) override;
  void play(const std::uint8_t* data, std::size_t bytes) override;

 private:
  std::string m_inPath;
  std::string m_outPath;
  std::vector<std::int16_t> m_input;
  std::size_t m_inputPos = 0;  // in samples
  WavWriter m_output;
  StreamDescription m_outputFormat;
};

}  // namespace kit::audio
