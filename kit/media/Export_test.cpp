// The asset export at its presets and the movie still at a time: sizes, rates and
// sound of what the export writes, its statuses on the global queue, and the key
// frame the still is taken from.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/media/AssetExportSession.h"
#include "kit/media/FrameSource.h"
#include "kit/media/MovieReader.h"
#include "kit/media/MovieStill.h"
#include "kit/media/Mp4Writer.h"

namespace kit::media {
namespace {

// `seconds` of the moving test pattern at 30 frames a second, with a tone unless `sound` is off.
std::string exportTestMovie(const std::string& name, int width, int height, double seconds, bool sound = true) {
  const std::string path = paths::join(paths::tmp(), name);
  Mp4Writer writer;
  Mp4Writer::Settings settings{.width = width, .height = height, .framesPerSecond = 30};
  // Left unset for a silent movie, which the reader later reports as a sample rate of 0.
  if (sound) settings.audioSampleRate = 44100;
  std::string error;
  // EXPECT and not ASSERT throughout, because gtest's fatal assertions need a function that
  // returns void.
  EXPECT_TRUE(writer.open(path, settings, &error)) << error;
  // One video frame's worth of sound, 1470 samples, so writing it once per frame keeps sound and
  // picture equally long.
  std::vector<std::int16_t> tone(44100 / 30);
  // A sawtooth that repeats every 50 samples and runs from -7500 to 7200, well within 16 bits.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>((i % 50) * 300 - 7500);
  // Adding a half rounds to the nearest frame, so a product just below a whole number doesn't lose
  // one: 2.5 seconds give 75 frames.
  const int frames = static_cast<int>(seconds * 30 + 0.5);
  TestPatternFrameSource pattern(width, height);
  for (int i = 0; i < frames; ++i) {
    auto frame = pattern.nextFrame();
    EXPECT_TRUE(writer.writeVideoFrame(*frame));
    if (sound) {
      EXPECT_TRUE(writer.writeAudioSamples(tone.data(), tone.size()));
    }
  }
  EXPECT_TRUE(writer.finish(&error)) << error;
  return path;
}

// Runs an export to its end; the handler's thread is not the caller's.
AssetExportSession::Status exportTestRun(const std::shared_ptr<AssetExportSession>& session) {
  // Atomic because the handler writes them on another thread. It holds them by reference, so this
  // function must not return before the global queue is idle.
  std::atomic<int> calls{0};
  std::atomic<bool> offCaller{false};
  const auto caller = std::this_thread::get_id();
  session->exportAsynchronouslyWithCompletionHandler([&] {
    offCaller = std::this_thread::get_id() != caller;
    ++calls;
  });
  dispatch::waitGlobalIdle();
  // Holds for failed and cancelled exports as well, since those tests also come through here: the
  // handler is called exactly once.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(offCaller);
  return session->status();
}

TEST(AssetExportSession, PresetSizesFitTheBoxTurnedWithThePicture) {
  struct Case {
    const char* preset;
    int width, height, outWidth, outHeight;
  };
  // The scale is the smaller of the two side ratios. For 1280 by 720 the width decides: 480 / 1280
  // is 0.375, and 720 times that is 270. An upright 480 by 640 picture is measured against the box
  // on its side and gives 360 by 480.
  const Case cases[] = {
      {AssetExportSession::kPresetMediumQuality, 640, 480, 480, 360},
      {AssetExportSession::kPresetMediumQuality, 480, 640, 360, 480},
      {AssetExportSession::kPresetMediumQuality, 1280, 720, 480, 270},
      {AssetExportSession::kPresetMediumQuality, 320, 240, 320, 240},  // never scaled up
      {AssetExportSession::kPresetLowQuality, 640, 480, 192, 144},
      {AssetExportSession::kPresetHighestQuality, 1280, 720, 1280, 720},
  };
  for (const Case& c : cases) {
    const auto size = AssetExportSession::outputSize(c.preset, c.width, c.height);
    EXPECT_EQ(size.width, c.outWidth) << c.preset << " " << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.outHeight) << c.preset << " " << c.width << "x" << c.height;
  }
  // An unknown preset name gives a null session right away, before the asset's name matters.
  EXPECT_FALSE(AssetExportSession::exportSessionWithAsset("a.mp4", "AVAssetExportPresetPassthroughOfSomething"));
}

TEST(AssetExportSession, MediumQualityKeepsTheLengthAndTheSoundAtTheSmallerSize) {
  const std::string input = exportTestMovie("export-in.mp4", 640, 480, 2.0);
  const std::string output = paths::join(paths::tmp(), "export-out.mp4");
  // Asset and output are given as file URLs here and as plain paths in the next test; both forms
  // are accepted.
  auto session = AssetExportSession::exportSessionWithAsset("file://" + input,
                                                            AssetExportSession::kPresetMediumQuality);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->status(), AssetExportSession::Status::Unknown);
  session->outputURL = "file://" + output;
  session->outputFileType = AssetExportSession::kFileTypeQuickTimeMovie;
  ASSERT_EQ(exportTestRun(session), AssetExportSession::Status::Completed) << session->error();
  // Pins the number behind Completed, so reordering the enum fails here.
  EXPECT_EQ(static_cast<int>(session->status()), 3);

  MovieReader reader;
  ASSERT_TRUE(reader.open(output));
  EXPECT_EQ(reader.width(), 480);
  EXPECT_EQ(reader.height(), 360);
  EXPECT_NEAR(reader.framesPerSecond(), 30, 0.5);
  EXPECT_EQ(reader.audioSampleRate(), 44100);
  EXPECT_NEAR(reader.duration(), 2.0, 0.1);
  // Every picture came through.
  int frames = 0;
  MovieReader::VideoFrame frame;
  MovieReader::AudioChunk chunk;
  // Each call fills either the frame or the chunk, and the returned item tells which one. An error
  // has to stop the loop, as only the end item finishes it otherwise.
  for (auto item = reader.next(frame, chunk); item != MovieReader::Item::end; item = reader.next(frame, chunk)) {
    ASSERT_NE(item, MovieReader::Item::error);
    if (item == MovieReader::Item::video) ++frames;
  }
  // Two seconds at 30 frames a second.
  EXPECT_EQ(frames, 60);
}

TEST(AssetExportSession, FailuresAndCancelsLeaveNoFile) {
  const std::string junk = paths::join(paths::tmp(), "export-junk.mp4");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the export opens it.
  std::ofstream(junk, std::ios::binary) << "ftyp but not a movie at all";
  const std::string output = paths::join(paths::tmp(), "export-never.mp4");
  // Clears what an earlier run may have left, or the check for a missing file below could fail
  // without cause.
  std::filesystem::remove(output);

  auto unreadable = AssetExportSession::exportSessionWithAsset(junk, AssetExportSession::kPresetMediumQuality);
  unreadable->outputURL = output;
  EXPECT_EQ(exportTestRun(unreadable), AssetExportSession::Status::Failed);
  EXPECT_FALSE(unreadable->error().empty());

  const std::string input = exportTestMovie("export-cancel.mp4", 320, 240, 0.5, false);
  // The input is readable, so the missing output URL alone makes this export fail.
  auto noOutput = AssetExportSession::exportSessionWithAsset(input, AssetExportSession::kPresetMediumQuality);
  EXPECT_EQ(exportTestRun(noOutput), AssetExportSession::Status::Failed);

  auto cancelled = AssetExportSession::exportSessionWithAsset(input, AssetExportSession::kPresetMediumQuality);
  cancelled->outputURL = output;
  // Cancelled before it is started: the later start still calls the handler, and the status ends
  // as Cancelled.
  cancelled->cancelExport();
  EXPECT_EQ(exportTestRun(cancelled), AssetExportSession::Status::Cancelled);
  // Covers the unreadable and the cancelled export together, as both were given this path.
  EXPECT_FALSE(std::filesystem::exists(output));

  // A movie without sound exports without sound.
  auto silent = AssetExportSession::exportSessionWithAsset(input, AssetExportSession::kPresetMediumQuality);
  silent->outputURL = output;
  ASSERT_EQ(exportTestRun(silent), AssetExportSession::Status::Completed) << silent->error();
  MovieReader reader;
  ASSERT_TRUE(reader.open(output));
  EXPECT_EQ(reader.audioSampleRate(), 0);
  // 320 by 240 already fits the medium preset's box, so the width is unchanged.
  EXPECT_EQ(reader.width(), 320);
}

TEST(MovieStill, TheNearestKeyFrame) {
  // Key frames once a second (the writer's group of pictures).
  const std::string movie = exportTestMovie("still.mp4", 160, 120, 2.5, false);
  struct Case {
    double at, keyFrame;
  };
  // Key frames lie at 0, 1 and 2 seconds. The tie at 0.5 goes to the earlier one, 0.7 and 1.9 go
  // up to the nearer one, and 9.0, past the end, gets the last.
  for (const Case& c : {Case{0.1, 0.0}, Case{0.4, 0.0}, Case{0.5, 0.0}, Case{0.7, 1.0}, Case{1.9, 2.0}, Case{9.0, 2.0}}) {
    // Starts at a time no key frame has, so a call that never set it couldn't pass for the one at
    // 0.
    double actual = -1;
    auto still = movieStillAtTime("file://" + movie, c.at, &actual);
    ASSERT_TRUE(still) << c.at;
    EXPECT_EQ(still->width(), 160);
    EXPECT_NEAR(actual, c.keyFrame, 1e-6) << c.at;
  }
  std::string error;
  // The actual time may be left out with a null pointer; a failure gives a null still and a reason
  // in the error text.
  EXPECT_FALSE(movieStillAtTime(paths::join(paths::tmp(), "no-such-movie.mp4"), 0.1, nullptr, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kit::media
