#include "kit/media/MovieComposition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "kit/image/ImageOps.h"
#include "kit/media/MovieFileOutput.h"
#include "kit/media/MovieReader.h"
#include "kit/media/Mp4Writer.h"

namespace kit::media {

namespace {

constexpr int kCompositionSampleRate = 44100;

// The centre square of a picture (the part that fills the output square).
BitmapPtr compositionCentreSquare(const Bitmap& picture) {
  const int side = std::min(picture.width(), picture.height());
  if (picture.width() == side && picture.height() == side) return nullptr;  // already square
  return image::crop(picture, (picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
}

// A clip's sound as mono at the output rate (channels averaged, rate converted
// linearly).
void compositionAppendSound(std::vector<std::int16_t>& out, const std::vector<std::int16_t>& samples, int channels,
                            int rate, double& resamplePosition) {
  if (channels <= 0 || rate <= 0) return;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  auto mono = [&](std::size_t i) {
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    return static_cast<double>(sum) / channels;
  };
  if (rate == kCompositionSampleRate) {
    for (std::size_t i = 0; i < frames; ++i) out.push_back(static_cast<std::int16_t>(mono(i)));
    return;
  }
  const double step = static_cast<double>(rate) / kCompositionSampleRate;
  while (resamplePosition < static_cast<double>(frames)) {
    const auto i = static_cast<std::size_t>(resamplePosition);
    const double frac = resamplePosition - static_cast<double>(i);
    const double a = mono(i), b = i + 1 < frames ? mono(i + 1) : a;
    out.push_back(static_cast<std::int16_t>(std::lround(a + (b - a) * frac)));
    resamplePosition += step;
  }
  resamplePosition -= static_cast<double>(frames);
}

}  // namespace

int MovieComposition::bitRateFor(int side, int fps, Quality quality) {
  const double bitsPerPixel = quality == Quality::Low ? 0.05 : quality == Quality::Medium ? 0.1 : 0.2;
  return static_cast<int>(std::max(100000.0, bitsPerPixel * side * side * fps));
}

MovieComposition::ExportResult MovieComposition::exportSquareMovie(const std::string& outputFileURL,
                                                                   const ExportSettings& settings) const {
  ExportResult result;
  const std::string outputPath = pathOfFileURL(outputFileURL);
  if (m_clips.empty()) {
    result.error = "no clips to join";
    return result;
  }
  // First the sizes: the square's side comes from the largest clip sides.
  int largestWidth = 0, largestHeight = 0;
  bool anySound = false;
  for (const auto& clip : m_clips) {
    MovieReader reader;
    std::string error;
    if (!reader.open(pathOfFileURL(clip), &error)) {
      result.error = "cannot read " + clip + ": " + error;
      return result;
    }
    // Sizes as the sensor records them, the long side across: a portrait clip is a
    // landscape picture turned upright, as the platform's tracks carried it.
    largestWidth = std::max(largestWidth, std::max(reader.width(), reader.height()));
    largestHeight = std::max(largestHeight, std::min(reader.width(), reader.height()));
    anySound = anySound || reader.audioSampleRate() > 0;
  }
  const int fps = std::clamp(settings.framesPerSecond, 1, 120);
  const int side = std::min(largestWidth, largestHeight) & ~1;
  if (side < 2) {
    result.error = "the clips have no picture";
    return result;
  }
  Mp4Writer::Settings writerSettings;
  writerSettings.width = side;
  writerSettings.height = side;
  writerSettings.framesPerSecond = fps;
  writerSettings.audioSampleRate = anySound ? kCompositionSampleRate : 0;
  writerSettings.audioChannels = 1;
  writerSettings.indexAtFront = settings.indexAtFront;
  writerSettings.videoBitRate = bitRateFor(side, fps, settings.quality);
  Mp4Writer writer;
  if (!writer.open(outputPath, writerSettings, &result.error)) return result;

  std::int64_t framesOut = 0, samplesOut = 0;
  std::vector<std::int16_t> pendingSound;
  auto soundDue = [&](std::int64_t frames) {
    return static_cast<std::int64_t>(static_cast<double>(frames) * kCompositionSampleRate / fps);
  };
  // Writes the sound that the pictures written so far cover; with `pad`, silence
  // makes up what the clip did not have.
  auto writeSound = [&](bool pad) {
    if (!anySound) return;
    const std::int64_t due = soundDue(framesOut);
    std::int64_t count = std::min<std::int64_t>(due - samplesOut, static_cast<std::int64_t>(pendingSound.size()));
    if (count > 0) {
      writer.writeAudioSamples(pendingSound.data(), static_cast<std::size_t>(count));
      pendingSound.erase(pendingSound.begin(), pendingSound.begin() + count);
      samplesOut += count;
    }
    if (pad && due > samplesOut) {
      std::vector<std::int16_t> silence(static_cast<std::size_t>(due - samplesOut), 0);
      writer.writeAudioSamples(silence.data(), silence.size());
      samplesOut = due;
    }
  };

  for (const auto& clip : m_clips) {
    MovieReader reader;
    std::string error;
    if (!reader.open(pathOfFileURL(clip), &error)) {
      result.error = "cannot read " + clip + ": " + error;
      return result;  // the unfinished writer removes its file
    }
    const double sourceFps = reader.framesPerSecond() > 0 ? reader.framesPerSecond() : fps;
    const std::int64_t clipStart = framesOut;
    BitmapPtr current;
    std::int64_t sourceFrames = 0;
    double resamplePosition = 0;
    MovieReader::VideoFrame frame;
    MovieReader::AudioChunk chunk;
    // Output frame n of the clip shows the newest source frame whose time has come.
    auto emitUntil = [&](double clipTime) {
      while (current && static_cast<double>(framesOut - clipStart) / fps < clipTime - 1e-6) {
        BitmapPtr square = compositionCentreSquare(*current);
        if (!writer.writeVideoFrame(square ? *square : *current)) return false;
        ++framesOut;
        writeSound(false);
      }
      return true;
    };
    for (;;) {
      const auto item = reader.next(frame, chunk);
      if (item == MovieReader::Item::end) break;
      if (item == MovieReader::Item::error) {
        result.error = "cannot decode " + clip;
        return result;
      }
      if (item == MovieReader::Item::audio) {
        compositionAppendSound(pendingSound, chunk.samples, reader.audioChannels(), reader.audioSampleRate(),
                               resamplePosition);
        continue;
      }
      if (!frame.picture) continue;
      if (!emitUntil(frame.time)) {
        result.error = "the video encoder failed";
        return result;
      }
      current = frame.picture;
      ++sourceFrames;
    }
    // The clip lasts as long as its pictures: its frame count at its own rate.
    const double clipDuration = static_cast<double>(sourceFrames) / sourceFps;
    if (!emitUntil(clipDuration)) {
      result.error = "the video encoder failed";
      return result;
    }
    // The clip's sound beyond its pictures is dropped; missing sound is silence.
    const std::int64_t clipSoundEnd = soundDue(framesOut);
    if (anySound) {
      writeSound(true);
      pendingSound.clear();
      samplesOut = clipSoundEnd;
    }
  }
  if (!writer.finish(&result.error)) return result;
  result.ok = true;
  result.side = side;
  result.duration = static_cast<double>(framesOut) / fps;
  return result;
}

}  // namespace kit::media
