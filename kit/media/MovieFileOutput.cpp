/*
 * Turns the frames and microphone sound of a capture session into one movie file per recording.
 * Starting a recording notes the target and clears the counters; the writer is opened by the first
 * frame, whose size becomes the movie's, and the microphone stream right after it. Frames come in
 * through sessionDidCaptureFrame and sound through takeSound on the device's thread, with
 * m_writerMutex between the two. The number of frames written decides how much sound is due, and
 * finishFile ends a recording whether it succeeded or failed.
 */
#include "kit/media/MovieFileOutput.h"

#include <algorithm>
#include <cstdio>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/Mp4Writer.h"

namespace kit::media {

std::string fileURLWithPath(const std::string& path) { return "file://" + path; }

std::string pathOfFileURL(const std::string& url) {
  constexpr std::string_view scheme = "file://";
  return url.compare(0, scheme.size(), scheme) == 0 ? url.substr(scheme.size()) : url;
}

// Hands the microphone's sound to the output (on the device's thread).
class MovieFileOutput::SoundTap : public audio::AudioStreamClient {
 public:
  explicit SoundTap(MovieFileOutput& output) : m_output(output) {}
  void deviceCaptured(const std::uint8_t* data, std::size_t bytes) override { m_output.takeSound(data, bytes); }
  std::size_t deviceRender(std::uint8_t*, std::size_t) override { return 0; }

 private:
  MovieFileOutput& m_output;
};

MovieFileOutput::MovieFileOutput() = default;

MovieFileOutput::~MovieFileOutput() {
  // The stream goes before the members are destroyed, because its callback reaches back into this
  // object through the tap and takes m_writerMutex.
  if (m_soundStream) m_soundStream->stop();
  m_soundStream.reset();
  // An unfinished writer removes its file.
}

void MovieFileOutput::startRecordingToOutputFileURL(const std::string& fileURL,
                                                    std::weak_ptr<FileOutputRecordingDelegate> delegate) {
  // A recording still running is finished while m_url and m_delegate are still its own, so its end
  // is reported under the right URL to the right delegate.
  if (m_recording) stopRecording();
  m_url = fileURL;
  m_delegate = std::move(delegate);
  m_recording = true;
  {
    std::lock_guard lock(m_writerMutex);
    m_writer.reset();
    m_frames = 0;
    m_samplesWritten = 0;
    m_pendingSound.clear();
  }
  auto session = this->session();
  if (!session || !session->isRunning() || !session->videoDevice()) {
    // A refused start leaves through finishFile, so the delegate gets a finish with this text and
    // no start message.
    finishFile("the capture session is not running with a camera");
    return;
  }
  m_framesPerSecond = session->videoDevice()->framesPerSecond();
  m_withSound = session->audioDevice() != nullptr;
  // shared_from_this throws unless a shared_ptr owns the output. The posted task keeps copies of
  // the URL and delegate, so a later recording cannot change what it reports.
  std::weak_ptr<MovieFileOutput> weakSelf = shared_from_this();
  RunLoop::main().post([weakSelf, url = m_url, delegate = m_delegate] {
    auto self = weakSelf.lock();
    auto told = delegate.lock();
    if (self && told) told->didStartRecordingToOutputFileAtURL(*self, url);
  });
}

void MovieFileOutput::stopRecording() {
  if (!m_recording) return;
  finishFile(std::nullopt);
}

// Counts pictures rather than clock time: 45 frames at 30 a second give 1.5. The count survives
// the finish and is cleared by the next start.
double MovieFileOutput::recordedDuration() const {
  return m_framesPerSecond > 0 ? static_cast<double>(m_frames) / m_framesPerSecond : 0;
}

void MovieFileOutput::sessionWillStopRunning(CaptureSession&) { stopRecording(); }

// The capture time is ignored; a frame lasts one frame period however late it came.
void MovieFileOutput::sessionDidCaptureFrame(CaptureSession&, const BitmapPtr& frame, double) {
  if (!m_recording || !frame) return;
  std::string error;
  if (!m_writer && !openFile(*frame, error)) {
    finishFile(error);
    return;
  }
  bool written = false;
  {
    std::lock_guard lock(m_writerMutex);
    written = m_writer->writeVideoFrame(*frame);
    if (written) {
      ++m_frames;
      // A further frame makes more sound due, so samples that were waiting may go out now.
      writeDueSound();
    }
  }
  // Called after the lock is released, since finishFile takes the same non-recursive mutex.
  if (!written) finishFile(std::string("the video encoder failed"));
}

bool MovieFileOutput::openFile(const Bitmap& firstFrame, std::string& error) {
  Mp4Writer::Settings settings;
  settings.width = firstFrame.width();
  settings.height = firstFrame.height();
  // Rounded to the nearest whole rate: 29.97 becomes 30.
  settings.framesPerSecond = static_cast<int>(m_framesPerSecond + 0.5);
  settings.audioSampleRate = m_withSound ? kAudioSampleRate : 0;
  settings.audioChannels = 1;
  auto writer = std::make_unique<Mp4Writer>();
  if (!writer->open(pathOfFileURL(m_url), settings, &error)) return false;
  {
    std::lock_guard lock(m_writerMutex);
    // The writer is put in place already open, so takeSound finds either none, and drops its
    // samples, or one it can write to.
    m_writer = std::move(writer);
  }
  if (m_withSound) {
    m_tap = std::make_unique<SoundTap>(*this);
    audio::AudioStatus status = audio::AudioStatus::ok;
    auto device = audio::AudioDevice::current();
    m_soundStream = device ? device->openStream(audio::AudioDirection::input,
                                                audio::StreamDescription::signed16(kAudioSampleRate, 1), *m_tap, status)
                           : nullptr;
    if (m_soundStream) status = m_soundStream->start();
    // Without the microphone the file still gets its sound track, silent.
    if (!m_soundStream || status != audio::AudioStatus::ok) {
      log::warning("movie: the microphone is not available (", audio::describe(status), "); the sound is silent");
      m_soundStream.reset();
    }
  }
  return true;
}

void MovieFileOutput::takeSound(const std::uint8_t* data, std::size_t bytes) {
  std::lock_guard lock(m_writerMutex);
  if (!m_writer) return;
  const auto* samples = reinterpret_cast<const std::int16_t*>(data);
  // Two bytes make one mono sample.
  m_pendingSound.insert(m_pendingSound.end(), samples, samples + bytes / 2);
  writeDueSound();
}

// Sound is written only as far as the pictures reach, so that neither track runs
// ahead of the other.
void MovieFileOutput::writeDueSound() {
  if (!m_writer || !m_withSound) return;
  // The sound due is what the frames so far cover. At 30 frames a second a frame is worth 1470
  // samples, so after two frames 2940 are due; with 1470 written and 1000 waiting, 1000 go out.
  const auto due = static_cast<std::int64_t>(static_cast<double>(m_frames) * kAudioSampleRate / m_framesPerSecond);
  const std::int64_t count = std::min<std::int64_t>(due - m_samplesWritten, static_cast<std::int64_t>(m_pendingSound.size()));
  if (count <= 0) return;
  m_writer->writeAudioSamples(m_pendingSound.data(), static_cast<std::size_t>(count));
  m_pendingSound.erase(m_pendingSound.begin(), m_pendingSound.begin() + count);
  m_samplesWritten += count;
}

void MovieFileOutput::finishFile(std::optional<std::string> error) {
  m_recording = false;
  // Stopped before the lock is taken: takeSound needs that lock, so a stop that waited for a
  // running callback while holding it would never return.
  if (m_soundStream) m_soundStream->stop();
  m_soundStream.reset();
  std::unique_ptr<Mp4Writer> writer;
  {
    std::lock_guard lock(m_writerMutex);
    if (m_writer && m_withSound) {
      // What the microphone has not delivered yet comes out as silence.
      writeDueSound();
      const auto due = static_cast<std::int64_t>(static_cast<double>(m_frames) * kAudioSampleRate / m_framesPerSecond);
      if (due > m_samplesWritten) {
        // Three frames at 30 a second need 4410 samples; if 4000 were written, 410 zeros follow.
        std::vector<std::int16_t> silence(static_cast<std::size_t>(due - m_samplesWritten), 0);
        m_writer->writeAudioSamples(silence.data(), silence.size());
        m_samplesWritten = due;
      }
    }
    // Taking the writer out under the lock turns later sound away, and finish() can then run
    // without holding up the device's thread.
    writer = std::move(m_writer);
    m_pendingSound.clear();
  }
  const std::string path = pathOfFileURL(m_url);
  if (!error) {
    std::string finishError;
    if (!writer) {
      error = "no frame was recorded";
    } else if (!writer->finish(&finishError)) {
      error = finishError;
    }
  }
  writer.reset();  // an unfinished writer removes its file
  if (error) {
    // The result is ignored, as the file may already be gone with its writer.
    std::remove(path.c_str());
    log::warning("movie: recording to ", path, " failed: ", *error);
  }
  std::weak_ptr<MovieFileOutput> weakSelf = weak_from_this();
  RunLoop::main().post([weakSelf, url = m_url, delegate = m_delegate, error] {
    auto self = weakSelf.lock();
    auto told = delegate.lock();
    if (self && told) told->didFinishRecordingToOutputFileAtURL(*self, url, error);
  });
}

}  // namespace kit::media
