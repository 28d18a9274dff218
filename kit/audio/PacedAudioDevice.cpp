/*
 * Stands in for a sound card by working out from the run loop's clock how many frames are due and
 * moving them between a client and a device. openStream() checks the format, readies the device
 * and gives the stream a core; start() sets a repeating timer whose ticks do the moving. Input
 * goes from the device to the client, output from the client to the device. The timer shares the
 * core, so it can outlive the stream: it then finds no client and cancels itself. The devices
 * below deal in silence or WAV files.
 */
#include "kit/audio/PacedAudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {
namespace {

// A paced stream's state, shared between the stream object and its timer on the run
// loop. `mutex` is held while the client is called, so stop() waits out a tick.
struct PacedCore {
  std::mutex mutex;
  // Weak, so an open stream does not keep the device alive; a tick that finds it gone cancels the
  // timer.
  std::weak_ptr<PacedAudioDevice> device;
  AudioDirection direction = AudioDirection::input;
  StreamDescription format;
  AudioStreamClient* client = nullptr;  // null once stopped
  double startTime = 0;
  std::int64_t framesDone = 0;
  // Stays 0 until the timer is made, which flush() relies on.
  TimerId timer = 0;
  std::vector<std::uint8_t> scratch;
};

// Moves the stream on to the clock's present (core->mutex held).
void pacedCatchUp(PacedCore* core, PacedAudioDevice* device) {
  // Counts from the start and subtracts what is done, so rounding errors do not add up and a late
  // tick catches up. At 8000 Hz the tick at 0.02 s moves 160 frames; if the next comes at 0.05 s,
  // 400 are due in all and 240 are moved.
  double elapsed = RunLoop::main().now() - core->startTime;
  auto due = static_cast<std::int64_t>(std::llround(elapsed * core->format.sampleRate)) - core->framesDone;
  if (due <= 0) return;
  // The frames count as done even if the client renders fewer, so a shortfall is not made up
  // later.
  core->framesDone += due;
  std::size_t bytes = static_cast<std::size_t>(due) * core->format.bytesPerFrame;
  core->scratch.resize(bytes);
  if (core->direction == AudioDirection::input) {
    device->capture(core->scratch.data(), bytes);
    core->client->deviceCaptured(core->scratch.data(), bytes);
  } else {
    std::size_t filled = core->client->deviceRender(core->scratch.data(), bytes);
    // Only what the client filled is played, and never more than the buffer holds.
    device->play(core->scratch.data(), std::min(filled, bytes));
  }
}

// Main run loop only: the pacing timer's tick.
void pacedTick(const std::shared_ptr<PacedCore>& core) {
  std::lock_guard lock(core->mutex);
  auto device = core->device.lock();
  if (!core->client || !device) {
    RunLoop::main().cancel(core->timer);
    return;
  }
  pacedCatchUp(core.get(), device.get());
}

class PacedStream : public AudioDeviceStream {
 public:
  explicit PacedStream(std::shared_ptr<PacedCore> core) : m_core(std::move(core)) {}
  // Stopping here ensures that no tick uses the client once the stream is gone.
  ~PacedStream() override { stop(); }

  AudioStatus start() override {
    {
      std::lock_guard lock(m_core->mutex);
      if (m_started) return AudioStatus::ok;
      // Never set back to false, so a stream runs once: start() after stop() returns ok but
      // captures or plays nothing.
      m_started = true;
    }
    // Timers belong to the main run loop's thread.
    auto schedule = [core = m_core] {
      std::lock_guard lock(core->mutex);
      // The stream may have been stopped while this waited in the loop's queue.
      if (!core->client) return;
      // Taken when the timer is made and not when start() was called, so time spent in the queue
      // does not count as frames due.
      core->startTime = RunLoop::main().now();
      core->timer = RunLoop::main().every(PacedAudioDevice::kTickSeconds, [core] { pacedTick(core); });
    };
    // schedule() takes the core's mutex itself, so the lock above must be released by now.
    if (RunLoop::main().isLoopThread()) schedule();
    else RunLoop::main().post(schedule);
    return AudioStatus::ok;
  }

  void stop() override {
    // Waits for a running tick to finish. The client must not call this from its own callback,
    // which runs with the same mutex held.
    std::lock_guard lock(m_core->mutex);
    m_core->client = nullptr;  // the timer cancels itself at its next tick
  }

  // Needs no lock, since the format is set before the stream exists and does not change
  // afterwards.
  StreamDescription format() const override { return m_core->format; }

  void flush() override {
    std::lock_guard lock(m_core->mutex);
    auto device = m_core->device.lock();
    // Only a stream whose timer runs has a start time to count from.
    if (!m_core->client || !device || m_core->timer == 0) return;
    // Hands over what was captured since the last tick: 10 ms after it, at 8000 Hz, that is 80
    // frames. An output stream has nothing to hand over.
    if (m_core->direction == AudioDirection::input) pacedCatchUp(m_core.get(), device.get());
  }

 private:
  std::shared_ptr<PacedCore> m_core;
  bool m_started = false;
};

}  // namespace

std::unique_ptr<AudioDeviceStream> PacedAudioDevice::openStream(AudioDirection direction,
                                                                const StreamDescription& format,
                                                                AudioStreamClient& client, AudioStatus& status) {
  if (!format.isSigned16()) {
    status = AudioStatus::unsupportedFormat;
    return nullptr;
  }
  bool ready = direction == AudioDirection::input ? beginCapture(format) : beginPlayback(format);
  if (!ready) {
    status = AudioStatus::deviceUnavailable;
    return nullptr;
  }
  auto core = std::make_shared<PacedCore>();
  // Empty unless a shared_ptr owns the device, in which case the first tick would find no device
  // and end the stream.
  core->device = weak_from_this();
  core->direction = direction;
  core->format = format;
  // Kept as a bare pointer, so the client must live until the stream is stopped or destroyed.
  core->client = &client;
  status = AudioStatus::ok;
  return std::make_unique<PacedStream>(std::move(core));
}

void NullAudioDevice::capture(std::uint8_t* data, std::size_t bytes) { std::memset(data, 0, bytes); }

FileAudioDevice::FileAudioDevice(std::string inPath, std::string outPath)
    : m_inPath(std::move(inPath)), m_outPath(std::move(outPath)) {}

namespace {

// The file's sound in the recording's format: channels mixed down or copied out,
// then the rate changed by linear interpolation (a microphone is heard whatever
// rate the recording asks of it).
std::vector<std::int16_t> fileAudioDeviceConverted(const WavAudio& wav, std::uint32_t rate, std::uint32_t channels) {
  // An incomplete last frame is dropped. The caller has made sure that the channel count and both
  // rates are not zero.
  const std::size_t frames = wav.samples.size() / wav.channels;
  std::vector<double> mono(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (std::uint32_t c = 0; c < wav.channels; ++c) sum += wav.samples[f * wav.channels + c];
    mono[f] = sum / wav.channels;
  }
  // Input frames per output frame: from 8000 to 16000 Hz it is 0.5, so 100 frames become 200.
  const double step = static_cast<double>(wav.sampleRate) / rate;
  const auto outFrames = frames == 0 ? std::size_t{0} : static_cast<std::size_t>(static_cast<double>(frames) / step);
  std::vector<std::int16_t> out;
  out.reserve(outFrames * channels);
  for (std::size_t f = 0; f < outFrames; ++f) {
    const double at = static_cast<double>(f) * step;
    // Both indexes stop at the last frame, whose value is held to the end. With no frames the loop
    // does not run, so frames - 1 cannot wrap.
    const auto left = std::min(static_cast<std::size_t>(at), frames - 1);
    const std::size_t right = std::min(left + 1, frames - 1);
    // With a step of 0.5, output frame 1 lies at 0.5, so neighbours of 100 and 300 give 200.
    const double value = mono[left] + (mono[right] - mono[left]) * (at - static_cast<double>(left));
    const auto sample = static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
    out.insert(out.end(), channels, sample);
  }
  return out;
}

}  // namespace

bool FileAudioDevice::beginCapture(const StreamDescription& format) {
  auto wav = readWav(m_inPath);
  // Zero channels or a zero rate would be divided by in the conversion.
  if (!wav || wav->channels == 0 || wav->sampleRate == 0) {
    log::print("audio: the input file ", m_inPath, " is not a 16-bit WAV file");
    return false;
  }
  const auto rate = static_cast<std::uint32_t>(format.sampleRate);
  const std::uint32_t channels = format.channelsPerFrame;
  if (rate == 0 || channels == 0) return false;
  if (wav->sampleRate != rate || wav->channels != channels)
    wav->samples = fileAudioDeviceConverted(*wav, rate, channels);
  // Locked only now, so reading and converting the file does not hold up a playback on the same
  // device.
  std::lock_guard lock(m_deviceMutex);
  m_input = std::move(wav->samples);
  m_inputPos = 0;
  return true;
}

void FileAudioDevice::capture(std::uint8_t* data, std::size_t bytes) {
  std::lock_guard lock(m_deviceMutex);
  std::size_t samples = bytes / 2;
  // m_inputPos never passes the size, so the subtraction cannot wrap. If 320 bytes are asked for
  // with 100 samples left, 200 bytes are copied and 120 are zeroed.
  std::size_t n = std::min(samples, m_input.size() - m_inputPos);
  std::memcpy(data, m_input.data() + m_inputPos, n * 2);
  std::memset(data + n * 2, 0, bytes - n * 2);  // the file is over: silence
  m_inputPos += n;
}

bool FileAudioDevice::beginPlayback(const StreamDescription& format) {
  std::lock_guard lock(m_deviceMutex);
  if (m_output.isOpen()) {
    // The file has one header and so one format: a later playback in the same format is appended,
    // and another format is refused.
    if (format == m_outputFormat) return true;
    log::print("audio: the output file ", m_outPath, " already holds another format");
    return false;
  }
  if (!m_output.open(m_outPath, static_cast<std::uint32_t>(format.sampleRate),
                     static_cast<std::uint16_t>(format.channelsPerFrame))) {
    log::print("audio: cannot write the output file ", m_outPath);
    return false;
  }
  m_outputFormat = format;
  return true;
}

void FileAudioDevice::play(const std::uint8_t* data, std::size_t bytes) {
  std::lock_guard lock(m_deviceMutex);
  m_output.append(data, bytes);
}

}  // namespace kit::audio
