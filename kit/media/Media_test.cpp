// The MP4 writer and the movie reader and player: what the writer makes, ffprobe
// reads and our reader plays back; the player's states follow the run loop's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/MoviePlayer.h"
#include "kit/media/MovieReader.h"
#include "kit/media/Mp4Writer.h"
#include "kit/ui/ImageView.h"

namespace kit::media {
namespace {

// A frame whose colour steps with its number: red rises, blue falls.
BitmapPtr mediaTestFrame(int number, int width = 64, int height = 48) {
  // Frame 3 has red 60 and blue 195. At frame 13 red wraps (260 becomes 4), so tests that compare
  // with count * 20 must not go past frame 12.
  return Bitmap::filled(width, height, Rgba{static_cast<std::uint8_t>(number * 20 % 256), 90,
                                            static_cast<std::uint8_t>(255 - number * 20 % 256), 255});
}

// Writes the numbered test frames, each followed by its own share of sound when the settings have
// a sample rate, and finishes the file. Failures are only recorded, so the path comes back even
// then.
std::string mediaTestWrite(const std::string& name, int frames, Mp4Writer::Settings settings = {64, 48, 10}) {
  std::string path = paths::join(paths::tmp(), name);
  Mp4Writer writer;
  std::string error;
  EXPECT_TRUE(writer.open(path, settings, &error)) << error;
  std::vector<std::int16_t> tone;
  if (settings.audioSampleRate > 0) {
    // One video frame's worth of interleaved samples. The division rounds down: 16000 Hz at 30 fps
    // gives 533 samples a channel.
    tone.resize(static_cast<std::size_t>(settings.audioSampleRate / settings.framesPerSecond) * settings.audioChannels);
    // A sawtooth that repeats every 40 samples, from -8000 up to 7600, well inside 16 bits.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>((i % 40) * 400 - 8000);
  }
  for (int i = 0; i < frames; ++i) {
    EXPECT_TRUE(writer.writeVideoFrame(*mediaTestFrame(i)));
    if (!tone.empty()) {
      // The writer counts samples per channel, hence the division.
      EXPECT_TRUE(writer.writeAudioSamples(tone.data(), tone.size() / static_cast<std::size_t>(settings.audioChannels)));
    }
  }
  EXPECT_TRUE(writer.finish(&error)) << error;
  return path;
}

// A file that cannot be opened gives an empty string, not a failure.
std::string mediaTestFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Round trip without sound: 12 frames at 10 fps should last 1.2 seconds and come back at 0.0, 0.1,
// 0.2 and so on.
TEST(Mp4Writer, WritesFramesThatTheReaderGetsBackInOrderAndOnTime) {
  const std::string path = mediaTestWrite("frames.mp4", 12);
  MovieReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(path, &error)) << error;
  EXPECT_EQ(reader.width(), 64);
  EXPECT_EQ(reader.height(), 48);
  EXPECT_NEAR(reader.framesPerSecond(), 10.0, 0.01);
  EXPECT_NEAR(reader.duration(), 1.2, 0.15);
  EXPECT_EQ(reader.audioSampleRate(), 0);

  MovieReader::VideoFrame frame;
  MovieReader::AudioChunk chunk;
  int count = 0;
  for (auto item = reader.next(frame, chunk); item != MovieReader::Item::end; item = reader.next(frame, chunk)) {
    // There is no sound track, so an audio item is as wrong here as an error.
    ASSERT_EQ(item, MovieReader::Item::video);
    EXPECT_NEAR(frame.time, count * 0.1, 0.001);
    // The centre pixel: row 24, column 32, four bytes a pixel, which is byte 6272.
    const auto* p = frame.picture->pixels().data() + (24 * 64 + 32) * 4;
    // Neighbouring frames are 20 apart, so an allowance of 12 still catches a lost or swapped
    // frame.
    EXPECT_NEAR(p[0], count * 20, 12) << "frame " << count;  // lossy, but the colour holds
    EXPECT_NEAR(p[2], 255 - count * 20, 12) << "frame " << count;
    ++count;
  }
  EXPECT_EQ(count, 12);
}

// Pictures narrower than the colour converter's vectors: each comes back whole, of its
// own size, every pixel of the frame's colour.
TEST(MovieReader, ReadsPicturesNarrowerThanTheConvertersVectors) {
  for (int width : {2, 4, 6, 8, 18}) {
    const std::string path =
        mediaTestWrite("narrow-" + std::to_string(width) + ".mp4", 3, {.width = width, .height = 16, .framesPerSecond = 10});
    MovieReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path, &error)) << width << ": " << error;
    MovieReader::VideoFrame frame;
    MovieReader::AudioChunk chunk;
    int count = 0;
    // Stops at anything but a picture, an error included; the count after the loop shows whether
    // it stopped too early.
    for (auto item = reader.next(frame, chunk); item == MovieReader::Item::video; item = reader.next(frame, chunk)) {
      ASSERT_EQ(frame.picture->width(), width);
      ASSERT_EQ(frame.picture->height(), 16);
      // The exact byte count means rows are packed with no padding: a picture 2 wide has 2 × 16 ×
      // 4 = 128 bytes.
      ASSERT_EQ(frame.picture->pixels().size(), static_cast<std::size_t>(width) * 16 * 4);
      for (std::size_t at = 0; at < frame.picture->pixels().size(); at += 4) {
        const auto* p = frame.picture->pixels().data() + at;
        ASSERT_NEAR(p[0], count * 20, 24) << width << " wide, frame " << count << ", pixel " << at / 4;
        ASSERT_NEAR(p[2], 255 - count * 20, 24) << width << " wide, frame " << count << ", pixel " << at / 4;
        ASSERT_EQ(p[3], 255);
      }
      ++count;
    }
    EXPECT_EQ(count, 3) << width;
  }
}

// Checks the file three ways: the order of its boxes in the raw bytes, our own reader, and then
// ffprobe as an independent judge.
TEST(Mp4Writer, SoundTrackAndIndexAtTheFrontAsFfprobeReadsThem) {
  Mp4Writer::Settings settings{.width = 64, .height = 64, .framesPerSecond = 30, .audioSampleRate = 16000,
                               .audioChannels = 1, .indexAtFront = true};
  const std::string path = mediaTestWrite("clip.mp4", 30, settings);
  const std::string bytes = mediaTestFileBytes(path);
  // MP4 box types are plain four-letter text in the file: moov holds the index, mdat the coded
  // media. A player can start before it has the whole file only if moov comes first.
  const auto moov = bytes.find("moov"), mdat = bytes.find("mdat");
  ASSERT_NE(moov, std::string::npos);
  EXPECT_LT(moov, mdat) << "the index comes first";

  MovieReader reader;
  // Opened by file URL here, while the other reader tests pass a bare path.
  ASSERT_TRUE(reader.open("file://" + path));
  EXPECT_EQ(reader.audioSampleRate(), 16000);
  EXPECT_EQ(reader.audioChannels(), 1);
  MovieReader::VideoFrame frame;
  MovieReader::AudioChunk chunk;
  std::size_t samples = 0;
  int frames = 0;
  for (auto item = reader.next(frame, chunk); item != MovieReader::Item::end; item = reader.next(frame, chunk)) {
    ASSERT_NE(item, MovieReader::Item::error);
    if (item == MovieReader::Item::audio) samples += chunk.samples.size();
    else ++frames;
  }
  EXPECT_EQ(frames, 30);
  // 30 frames of 533 samples make 15990 written, so the floor leaves 990 for what the codec may
  // lose.
  EXPECT_GE(samples, 15000u);

  // Only the ffprobe part is skipped; the checks above have already run and still count.
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe (Debian ffmpeg) is not installed";
  const std::string out = paths::join(paths::tmp(), "probe.txt");
  // Error output goes into the same file, so the assertion below can print why ffprobe failed.
  const int rc = std::system(("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,avg_frame_rate "
                              "-of compact '" + path + "' >'" + out + "' 2>&1").c_str());
  ASSERT_EQ(rc, 0) << mediaTestFileBytes(out);
  const std::string probe = mediaTestFileBytes(out);
  EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
  EXPECT_NE(probe.find("width=64|height=64"), std::string::npos) << probe;
  EXPECT_NE(probe.find("avg_frame_rate=30/1"), std::string::npos) << probe;
  // The compact format joins fields with a bar in ffprobe's own order, so name before type is part
  // of the expected text.
  EXPECT_NE(probe.find("codec_name=aac|codec_type=audio"), std::string::npos) << probe;
}

// A refused open must leave the writer usable: the same object goes through three bad settings and
// a write without a file before it opens properly.
TEST(Mp4Writer, RefusesBadSettingsAndLeavesNoUnfinishedFile) {
  const std::string path = paths::join(paths::tmp(), "unfinished.mp4");
  {
    // The inner scope ends the writer's life without finish(), so the check after it sees what the
    // destructor did with the file.
    Mp4Writer writer;
    EXPECT_FALSE(writer.open(path, {.width = 0, .height = 48}));
    EXPECT_FALSE(writer.open(path, {.width = 64, .height = 48, .framesPerSecond = 0}));
    EXPECT_FALSE(writer.open(path, {.width = 64, .height = 48, .audioSampleRate = 8000, .audioChannels = 3}));
    EXPECT_FALSE(writer.writeVideoFrame(*mediaTestFrame(0)));
    ASSERT_TRUE(writer.open(path, {.width = 64, .height = 48}));
    EXPECT_FALSE(writer.open(path, {.width = 64, .height = 48})) << "already open";
    EXPECT_FALSE(writer.writeAudioSamples(nullptr, 0)) << "no sound track";
    writer.writeVideoFrame(*mediaTestFrame(1, 100, 30));  // scaled to the file's size
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a writer dropped before finish() removes its file";
  std::string error;
  Mp4Writer writer;
  // The folder does not exist, so the file cannot be created, and the failure has to come with a
  // message.
  EXPECT_FALSE(writer.open(paths::join(paths::tmp(), "no/such/folder.mp4"), {}, &error));
  EXPECT_FALSE(error.empty());
}

// Tries plain text, the first third of a real movie, a missing file and an unsupported scheme.
// Each may fail at open, with a message, or open and then stop reading by itself.
TEST(MovieReader, RefusesWhatIsNotAMovieOrNotThere) {
  const std::string text = paths::join(paths::tmp(), "notes.mp4");
  std::ofstream(text) << "not a movie at all";
  const std::string cut = paths::join(paths::tmp(), "cut.mp4");
  const std::string whole = mediaTestFileBytes(mediaTestWrite("whole.mp4", 5));
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 3);
  for (const std::string& location : {text, cut, paths::join(paths::tmp(), "missing.mp4"), std::string("ftp://x/y.mp4")}) {
    MovieReader reader;
    std::string error;
    if (!reader.open(location, &error)) {
      EXPECT_FALSE(error.empty()) << location;
      continue;
    }
    // A header that opened may still hold broken media: reading ends, it does not hang.
    MovieReader::VideoFrame frame;
    MovieReader::AudioChunk chunk;
    int items = 0;
    // The whole movie has only 5 frames, so reaching 1000 items would mean that the reader never
    // ends.
    while (items < 1000) {
      auto item = reader.next(frame, chunk);
      if (item == MovieReader::Item::end || item == MovieReader::Item::error) break;
      ++items;
    }
    EXPECT_LT(items, 1000) << location;
  }
}

// Gives each test a fresh main run loop, a one-second clip and a record of the finish
// notifications. The two vectors grow together, so the same index in both belongs to the same
// notification.
class MoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    path = mediaTestWrite("play.mp4", 10);  // one second at 10 fps
    // The fixture itself is the observer key, which lets TearDown() remove the callback by that
    // pointer.
    observation = NotificationCenter::defaultCenter().addObserver(
        this, kMoviePlayerPlaybackDidFinishNotification, [this](const Notification& n) {
          finishes.push_back(n.object);
          reasons.push_back(n.userInfo.value(kMoviePlayerPlaybackDidFinishReasonKey, -1));
        });
  }
  // The centre is shared between tests and the callback writes into this fixture, so it must be
  // gone before the fixture is destroyed.
  void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

  std::string path;
  NotificationCenter::ObservationId observation = 0;
  // Senders are kept only to compare addresses and are never dereferenced.
  std::vector<const void*> finishes;
  std::vector<int> reasons;
};

// Follows one player through play, pause, resume, natural end, replay and stop. Time passes only
// where the test advances the run loop.
TEST_F(MoviePlayerTest, PlaysOnTheClockPausesAndEndsWithItsOwnNotification) {
  auto player = MoviePlayer::create("file://" + path);
  player->setControlStyle(MovieControlStyle::none);
  EXPECT_EQ(player->contentPath(), path);
  auto view = std::dynamic_pointer_cast<ImageView>(player->view());
  ASSERT_TRUE(view);
  EXPECT_EQ(view->autoresizingMask(), autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);

  player->prepareToPlay();
  EXPECT_TRUE(player->isPreparedToPlay());
  player->play();
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::playing);
  ASSERT_TRUE(view->image()) << "the first picture at once";
  // The clock has not moved yet, so play() itself must have shown this picture.
  EXPECT_EQ(player->framesShown(), 1);

  RunLoop::main().advance(0.35);
  // The allowance is just over one frame, since at 10 fps the reported time may lag by up to 0.1
  // seconds.
  EXPECT_NEAR(player->currentPlaybackTime(), 0.35, 0.11);
  const auto shown = player->framesShown();
  // By 0.35 seconds the frames for 0.0, 0.1, 0.2 and 0.3 are due; the check asks for three of
  // them.
  EXPECT_GE(shown, 3);

  player->pause();
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::paused);
  // Longer than the 0.65 seconds left, so a player that kept running would reach the end and
  // notify.
  RunLoop::main().advance(2.0);
  EXPECT_EQ(player->framesShown(), shown) << "paused: no picture moves";
  EXPECT_TRUE(finishes.empty());

  player->play();
  // Playback resumes near 0.35, so one more second carries it past the end at 1.0.
  RunLoop::main().advance(1.0);
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::stopped);
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0], player.get());
  EXPECT_EQ(reasons[0], static_cast<int>(MovieFinishReason::playbackEnded));
  // Exactly the clip's 10 frames: the pause neither lost a picture nor showed one twice.
  EXPECT_EQ(player->framesShown(), 10);

  // Played again from the start.
  player->play();
  // Half of the clip, so stop() comes while it is still playing.
  RunLoop::main().advance(0.5);
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::playing);
  player->stop();
  EXPECT_EQ(player->currentPlaybackTime(), 0);
  // Enough time for a leftover timer to reach the end; the count must stay at the one finish from
  // before.
  RunLoop::main().advance(2.0);
  EXPECT_EQ(finishes.size(), 1u) << "stopping is not an end of playback";
}

// The same one-second length with sound at 8000 Hz, 800 samples a frame, interrupted halfway.
TEST_F(MoviePlayerTest, AMovieWithSoundPlaysItThroughTheAudioOutputToTheEnd) {
  const std::string clip = mediaTestWrite("sound.mp4", 10, {.width = 32, .height = 32, .framesPerSecond = 10,
                                                            .audioSampleRate = 8000});
  auto player = MoviePlayer::create(clip);
  player->play();
  ASSERT_EQ(player->playbackState(), MoviePlaybackState::playing);
  RunLoop::main().advance(0.5);
  player->pause();  // the sound queue goes with the pause, and comes back with play
  player->play();
  RunLoop::main().advance(1.0);
  // One finish in all: the pause must not count as an end, nor may sound and picture each report
  // their own.
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(reasons[0], static_cast<int>(MovieFinishReason::playbackEnded));
  EXPECT_EQ(player->framesShown(), 10);
}

// The failure arrives during play() itself; the run loop is never advanced here.
TEST_F(MoviePlayerTest, AMovieThatCannotBeReadFinishesWithAnError) {
  const std::string broken = paths::join(paths::tmp(), "broken.mp4");
  std::ofstream(broken) << "garbage";
  auto player = MoviePlayer::create(broken);
  player->play();
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0], player.get());
  EXPECT_EQ(reasons[0], static_cast<int>(MovieFinishReason::playbackError));
  EXPECT_EQ(player->playbackState(), MoviePlaybackState::stopped);
}

TEST_F(MoviePlayerTest, PlaysARemoteMovieOpenedOnAWorker) {
  // An address nothing listens on: opening fails on the worker, the end comes on the
  // main loop.
  auto player = MoviePlayer::create("http://127.0.0.1:9/none.mp4");
  // A remote address has no local path to report.
  EXPECT_TRUE(player->contentPath().empty());
  player->play();
  // The loop has to run for the worker's result to be delivered; the limit keeps a lost
  // notification from hanging the test.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !finishes.empty(); }, 20.0));
  EXPECT_EQ(reasons[0], static_cast<int>(MovieFinishReason::playbackError));
}

}  // namespace
}  // namespace kit::media
