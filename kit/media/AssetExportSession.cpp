/*
 * Re-encodes one movie at a preset's size and bit rate. The session holds the settings, flags and
 * status, and the export call queues a single task that runs run() and then the handler. run()
 * pulls pictures and sound from a MovieReader, evens the pictures out to a constant rate and
 * pushes both into an Mp4Writer. Cancelling is cooperative: a flag is looked at before the run,
 * before each item is read and before the file is finished. The output properties are plain
 * members read by that task, so set them before starting and leave them alone until the handler is
 * called.
 */
#include "kit/media/AssetExportSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "kit/foundation/Dispatch.h"
#include "kit/media/MovieFileOutput.h"
#include "kit/media/MovieReader.h"
#include "kit/media/Mp4Writer.h"

namespace kit::media {

namespace {

// Also the rate used when the source does not state one.
constexpr int kExportMaxFramesPerSecond = 30;
// Longer movies are refused: a damaged file's time stamps must not make the export
// write hours of repeated pictures.
constexpr double kExportMaxSeconds = 600;

// The box is stored by long and short side so that outputSize() can turn it to match the picture.
struct ExportPreset {
  const char* name;
  int boxLong;  // 0: the source size
  int boxShort;
  double bitsPerPixel;
};

constexpr ExportPreset kExportPresets[] = {
    {AssetExportSession::kPresetLowQuality, 192, 144, 0.05},
    {AssetExportSession::kPresetMediumQuality, 480, 360, 0.1},
    {AssetExportSession::kPresetHighestQuality, 0, 0, 0.2},
};

const ExportPreset* exportPresetNamed(const std::string& name) {
  for (const ExportPreset& preset : kExportPresets) {
    if (name == preset.name) return &preset;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<AssetExportSession> AssetExportSession::exportSessionWithAsset(const std::string& inputURL,
                                                                               const std::string& presetName) {
  // The constructor does not check the name. With an unknown one, outputSize() would keep the
  // source size and bitRate() would use 0.1.
  if (!exportPresetNamed(presetName)) return nullptr;
  return std::make_shared<AssetExportSession>(inputURL, presetName);
}

AssetExportSession::AssetExportSession(std::string inputURL, std::string presetName)
    : m_input(std::move(inputURL)), m_preset(std::move(presetName)) {}

AssetExportSession::PixelSize AssetExportSession::outputSize(const std::string& presetName, int width, int height) {
  PixelSize size{std::max(width, 0), std::max(height, 0)};
  const ExportPreset* preset = exportPresetNamed(presetName);
  if (preset && preset->boxLong > 0 && width > 0 && height > 0) {
    const bool portrait = height > width;
    const double boxWidth = portrait ? preset->boxShort : preset->boxLong;
    const double boxHeight = portrait ? preset->boxLong : preset->boxShort;
    // The 1.0 prevents enlarging, and the tighter side decides. 1920 × 1080 at medium quality
    // gives min(1, 0.25, 0.333), so 480 × 270.
    const double factor = std::min({1.0, boxWidth / width, boxHeight / height});
    size.width = static_cast<int>(std::lround(width * factor));
    size.height = static_cast<int>(std::lround(height * factor));
  }
  // Clearing the lowest bit rounds down to an even side, 641 to 640, as video with halved colour
  // planes needs. A side of 1 becomes 0, which run() refuses.
  size.width &= ~1;
  size.height &= ~1;
  return size;
}

int AssetExportSession::bitRate(const std::string& presetName, PixelSize size, int framesPerSecond) {
  const ExportPreset* preset = exportPresetNamed(presetName);
  const double bitsPerPixel = preset ? preset->bitsPerPixel : 0.1;
  // 480 × 270 at medium quality and 30 frames a second gives 388800. 192 × 108 at low quality
  // would give 31104 and is raised to the floor of 100000.
  return static_cast<int>(
      std::max(100000.0, bitsPerPixel * size.width * size.height * std::max(framesPerSecond, 1)));
}

std::string AssetExportSession::error() const {
  std::lock_guard lock(m_errorMutex);
  return m_error;
}

void AssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler) {
  // The exchange lets exactly one call through; the handler of a later call is dropped without
  // being called.
  if (m_started.exchange(true)) return;
  if (!m_cancelled) m_status = Status::Waiting;
  // The task holds the session, so the caller may let go of it during the export. This needs a
  // session owned by a shared_ptr.
  auto self = shared_from_this();
  dispatch::global([self, handler = std::move(handler)] {
    if (self->m_cancelled) {
      self->m_status = Status::Cancelled;
    } else {
      self->m_status = Status::Exporting;
      const bool ok = self->run();
      // run() returns false for a cancel as well as for a failure, so the flag is what tells them
      // apart.
      self->m_status = self->m_cancelled ? Status::Cancelled : ok ? Status::Completed : Status::Failed;
    }
    if (handler) handler();
  });
}

void AssetExportSession::cancelExport() {
  m_cancelled = true;
  // Once started, the queued task sets the final status itself.
  if (!m_started) m_status = Status::Cancelled;
}

bool AssetExportSession::run() {
  auto fail = [this](const std::string& why) {
    std::lock_guard lock(m_errorMutex);
    m_error = why;
    return false;
  };
  if (outputURL.empty()) return fail("no output file");
  if (outputFileType != kFileTypeQuickTimeMovie && outputFileType != kFileTypeMPEG4)
    return fail("unsupported output type " + outputFileType);
  const std::string outputPath = pathOfFileURL(outputURL);
  if (outputPath == pathOfFileURL(m_input)) return fail("the output would replace the input");

  MovieReader reader;
  std::string error;
  if (!reader.open(pathOfFileURL(m_input), &error)) return fail("cannot read the movie: " + error);
  // 23.976 becomes 24, 60 becomes 30, and 0.3 rounds to 0 and is raised to 1, so the divisions by
  // fps below are defined.
  const int fps = std::clamp(
      reader.framesPerSecond() > 0 ? static_cast<int>(std::lround(reader.framesPerSecond())) : kExportMaxFramesPerSecond,
      1, kExportMaxFramesPerSecond);
  const PixelSize size = outputSize(m_preset, reader.width(), reader.height());
  // Besides a movie without pictures, this catches extreme shapes: 4000 × 4 at medium quality
  // scales to 480 × 0.
  if (size.width < 2 || size.height < 2) return fail("the movie has no picture");

  Mp4Writer::Settings settings;
  settings.width = size.width;
  settings.height = size.height;
  settings.framesPerSecond = fps;
  settings.audioSampleRate = reader.audioSampleRate();
  settings.audioChannels = reader.audioChannels();
  settings.indexAtFront = shouldOptimizeForNetworkUse;
  settings.videoBitRate = bitRate(m_preset, size, fps);
  Mp4Writer writer;  // removes its file unless finished
  if (!writer.open(outputPath, settings, &error)) return fail(error);

  // Output frame n shows the newest source frame whose time has come, so a source at
  // another or an uneven rate keeps its length.
  BitmapPtr current;
  std::int64_t framesOut = 0;
  double firstTime = -1;
  double lastTime = 0;
  // Repeats the current picture until output time reaches `time`. A 60 fps source at 30 fps output
  // keeps pictures 0, 2, 4 and so on, while a gap of 0.1 s writes one picture three times. The
  // small slack stops rounding from adding a repeat when both times coincide.
  auto emitUntil = [&](double time) {
    while (current && static_cast<double>(framesOut) / fps < time - 1e-6) {
      if (!writer.writeVideoFrame(*current)) return false;
      ++framesOut;
    }
    return true;
  };
  MovieReader::VideoFrame frame;
  MovieReader::AudioChunk chunk;
  std::int64_t sourceFrames = 0;
  for (;;) {
    if (m_cancelled) return fail("cancelled");
    const auto item = reader.next(frame, chunk);
    if (item == MovieReader::Item::end) break;
    if (item == MovieReader::Item::error) return fail("cannot decode the movie");
    if (item == MovieReader::Item::audio) {
      // The samples are interleaved and the writer is given the count per channel: 2048 stereo
      // values are 1024. The minimum of 1 avoids dividing by zero.
      const std::size_t channels = static_cast<std::size_t>(std::max(settings.audioChannels, 1));
      if (settings.audioSampleRate > 0 && !chunk.samples.empty())
        writer.writeAudioSamples(chunk.samples.data(), chunk.samples.size() / channels);
      continue;
    }
    if (!frame.picture) continue;
    // Times count from the first picture; otherwise a movie starting at 5 s would repeat that
    // picture for five seconds.
    if (firstTime < 0) firstTime = frame.time;
    const double time = frame.time - firstTime;
    // Written as a negation so that a time that is not a number is refused too.
    if (!(time <= kExportMaxSeconds)) return fail("the movie is too long to export");
    // The previous picture must fill the time up to this one before it is replaced.
    if (!emitUntil(time)) return fail("the video encoder failed");
    current = frame.picture;
    lastTime = time;
    ++sourceFrames;
  }
  if (sourceFrames == 0) return fail("the movie has no picture");
  // The last picture lasts one frame of the source.
  const double sourceStep = reader.framesPerSecond() > 0 ? 1.0 / reader.framesPerSecond() : 1.0 / fps;
  if (!emitUntil(lastTime + sourceStep)) return fail("the video encoder failed");
  if (m_cancelled) return fail("cancelled");
  if (!writer.finish(&error)) return fail(error);
  return true;
}

}  // namespace kit::media
