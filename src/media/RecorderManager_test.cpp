// The voice recorder on the file device (the speech fixture as the microphone) with
// the manual clock: what the delegate hears and in which order, the file it gets,
// the session events that end a recording, and the ways a recording fails.
#include "media/RecorderManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "kit/audio/WavFile.h"
#include "media/MediaTestSupport.h"

namespace hl {
namespace {

// The private constructor and the deleted copy make both traits false, so a change that opened
// either would stop the build here, before a test runs.
static_assert(!std::is_default_constructible_v<RecorderManager> && !std::is_copy_constructible_v<RecorderManager>,
              "sharedManager is the only way to a recorder");

// Logs the reports in the order they come, so a test can compare the whole sequence. Level reports
// are counted apart from `events`: they come every 0.1 s and would swamp the exact comparisons.
struct RecordingRecord : RecordingDelegate {
  std::vector<std::string> events;
  std::string finishedPath;
  // No recorded length is negative on a clock that runs forward, so -1 means that no finished
  // report has come yet.
  double finishedTime = -1;
  std::string timeoutPath;
  std::vector<std::string> failures;
  int levels = 0;
  float loudest = 0;

  void recordingFinishedWithFileName(const std::string& fileName, double time) override {
    events.push_back("finished");
    finishedPath = fileName;
    finishedTime = time;
  }
  void recordingTimeout(const std::string& fileName) override {
    events.push_back("timeout");
    timeoutPath = fileName;
  }
  void recordingStopped() override { events.push_back("stopped"); }
  void recordingFailed(const std::string& text) override {
    events.push_back("failed");
    failures.push_back(text);
  }
  void levelMeterChanged(float level) override {
    ++levels;
    loudest = std::max(loudest, level);
  }
};

// The shell's `command -v` exits with 0 when it finds the tool; both output streams are discarded,
// and only the exit status counts.
bool recorderToolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The recorder is the one instance of the process, so its packet count and writer can outlive a
// test. Tests therefore compare against values read during the test and do not assume a fresh
// recorder.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mediatest::resetAudio();
    folder = mediatest::emptyVoiceFolder();
    scratch = kit::paths::join(kit::paths::tmp(), "recorder");
    std::filesystem::create_directories(scratch);
    mediatest::useFileDevice(kit::paths::join(scratch, "out.wav"));
    // Comes after the reset, because RecorderManager::reset() drops the delegate.
    recorder.setDelegate(delegate);
  }
  void TearDown() override { mediatest::resetAudio(); }

  // Captures until the recorder has handed `seconds` of audio to the writer (whole
  // half-second buffers).
  void capture(double seconds) {
    // The count runs over the recorder's whole life.
    const std::int64_t packets = recorder.recorder()->currentPacket() + static_cast<std::int64_t>(seconds / 0.5) * 4000;
    // The target was read before the clock moves, so audio captured during the advance counts
    // towards it. A packet is one 2-byte sample, so an 8000-byte buffer adds 4000: capture(1.5)
    // waits for 12000 more. The wait is needed because the buffers are handed over on the queue's
    // thread.
    kit::RunLoop::main().advance(seconds);
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return recorder.recorder()->currentPacket() >= packets; }));
  }
  // Waits until the delegate has heard `event`.
  bool heard(const std::string& event) {
    // Searches the whole list, so an event from an earlier recording satisfies it at once. A test
    // that records several times must clear `events` first or wait for something else.
    return kit::RunLoop::main().runUntil(
        [&] { return std::find(delegate->events.begin(), delegate->events.end(), event) != delegate->events.end(); });
  }
  // The order matters: the writer posts its last report to the main loop from its own thread, so
  // draining before it has finished could miss that report.
  void settleWriter() {
    if (auto writer = recorder.encapsulator()) writer->waitUntilFinished();
    kit::RunLoop::main().drain();
  }

  RecorderManager& recorder = RecorderManager::sharedManager();
  // The recorder holds its delegate weakly; this pointer is what keeps it alive through the test.
  std::shared_ptr<RecordingRecord> delegate = std::make_shared<RecordingRecord>();
  std::string folder, scratch;
};

TEST_F(RecorderTest, AStopAfterHalfASecondGivesAFinishedFileOfHalfASecond) {
  recorder.startRecording();
  ASSERT_TRUE(recorder.isRecording());
  EXPECT_EQ(std::filesystem::path(recorder.filename()).parent_path(), folder);
  capture(0.5);
  recorder.stopRecording();
  // The finished report is posted to the main loop, which has not run since the stop, so it cannot
  // be here yet even if the writer is already done.
  EXPECT_EQ(delegate->events, std::vector<std::string>{"stopped"}) << "stopped at once, the file later";
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_FALSE(recorder.hasTimers());
  ASSERT_TRUE(heard("finished"));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"stopped", "finished"}));
  EXPECT_EQ(delegate->finishedPath, recorder.filename());
  // The length is the stop time minus the start time on the run loop's manual clock, not a count
  // of samples, hence the tight tolerance.
  EXPECT_NEAR(delegate->finishedTime, 0.5, 1e-9);
  EXPECT_NEAR(recorder.recordedTimeInterval(), 0.5, 1e-9);
  EXPECT_GT(delegate->levels, 0);
  EXPECT_GT(delegate->loudest, 0.0f) << "the speech is not silence";

  if (!recorderToolInstalled("speexdec")) GTEST_SKIP() << "speexdec (Debian speex) is not installed";
  const std::string wav = kit::paths::join(scratch, "decoded.wav");
  ASSERT_EQ(std::system(("speexdec '" + delegate->finishedPath + "' '" + wav + "' >/dev/null 2>&1").c_str()), 0);
  auto decoded = kit::audio::readWav(wav);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->samples.size(), 4000u);  // 25 frames of 160 samples
}

// The file holds the whole hold, not only the whole half-second buffers: every whole
// 20 ms frame captured before the stop is in it.
TEST_F(RecorderTest, HoldsOfAnyLengthKeepTheirLastPartBuffer) {
  // 0.25 s never fills a buffer, so all its audio comes from the part buffer that stop() has the
  // queue deliver. 0.7 s is one full buffer of 4000 samples and 1600 more; 1.3 s is two and 2400
  // more.
  for (double hold : {0.25, 0.7, 1.3}) {
    SCOPED_TRACE(hold);
    // Without this, heard("finished") would match the previous hold's report and the checks would
    // read the old file.
    delegate->events.clear();
    recorder.startRecording();
    kit::RunLoop::main().advance(hold);
    const auto whole = static_cast<std::int64_t>(hold / 0.5) * 4000;
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return recorder.recorder()->currentPacket() >= whole; }));
    recorder.stopRecording();
    ASSERT_TRUE(heard("finished"));
    std::size_t pcmBytes = 0;
    Decapsulator::decodeVoiceData(voicetest::readBytes(delegate->finishedPath),
                                  [&](const std::uint8_t*, std::size_t bytes) { pcmBytes += bytes; });
    // Rounds before dividing, since a product such as 0.7 × 8000 may fall just under the whole
    // number and lose a frame. 0.25 s gives 2000 samples, so 12 frames with 80 samples left over;
    // 0.7 s gives 35 frames and 1.3 s gives 65.
    const auto frames = static_cast<std::size_t>(std::llround(hold * 8000)) / 160;
    EXPECT_EQ(pcmBytes, frames * 160 * 2);
    EXPECT_NEAR(delegate->finishedTime, hold, 1e-9);
  }
}

TEST_F(RecorderTest, ACancelledRecordingIsOnlyStoppedAndItsFileIsGone) {
  recorder.startRecording();
  capture(0.5);
  const std::string file = recorder.filename();
  EXPECT_TRUE(std::filesystem::exists(file));
  recorder.cancelRecording();
  // Holds without running the loop: a cancel waits for the writer and deletes the file before it
  // returns.
  EXPECT_FALSE(std::filesystem::exists(file));
  settleWriter();
  kit::RunLoop::main().advance(1.0);
  // The condition is never true, so the loop keeps running up to its limit and a late report would
  // still be heard. None is expected, as a cancel adds no pending file.
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"stopped"});
  EXPECT_TRUE(mediatest::filesIn(folder).empty());
}

TEST_F(RecorderTest, ThirtySecondsAreReportedAndTheLevelsGoOnUntilTheStop) {
  recorder.startRecording();
  kit::RunLoop::main().advance(29.9);
  EXPECT_TRUE(delegate->timeoutPath.empty());
  kit::RunLoop::main().advance(0.1);
  EXPECT_EQ(delegate->timeoutPath, recorder.filename());
  EXPECT_TRUE(recorder.isRecording()) << "reported, not acted upon";
  const int levelsAtTimeout = delegate->levels;
  // 30 s at one report each 0.1 s; the margin of one allows for a tick that falls on either side
  // of the boundary.
  EXPECT_NEAR(levelsAtTimeout, 300, 1);
  kit::RunLoop::main().advance(1.0);
  EXPECT_NEAR(delegate->levels - levelsAtTimeout, 10, 1);
  recorder.stopRecording();
  ASSERT_TRUE(heard("finished"));
  EXPECT_NEAR(delegate->finishedTime, 31.0, 1e-6);
  kit::RunLoop::main().advance(1.0);
  // The time-out is a one-shot timer, so going on past 30 s does not report it again.
  EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "timeout"), 1);
}

TEST_F(RecorderTest, WithoutADelegateTheFileIsStillWritten) {
  recorder.setDelegate({});
  recorder.startRecording();
  capture(1.0);
  recorder.stopRecording();
  // With no delegate there is no event to wait for, so the test waits for the writer itself.
  settleWriter();
  std::size_t pcmBytes = 0;
  Decapsulator::decodeVoiceData(voicetest::readBytes(recorder.filename()),
                                [&](const std::uint8_t*, std::size_t bytes) { pcmBytes += bytes; });
  EXPECT_EQ(pcmBytes, 16000u) << "one second: 50 packets of 160 samples";
  EXPECT_TRUE(delegate->events.empty());
}

// A headset plugged in or pulled out ends the recording normally; a change of
// category does not; neither does an event that came before the recording.
TEST_F(RecorderTest, RouteChangesStopNormallyExceptForACategoryChange) {
  const struct {
    std::int32_t reason;
    bool stops;
  } cases[] = {{kit::audio::kRouteChangeReasonNewDeviceAvailable, true},
               {kit::audio::kRouteChangeReasonOldDeviceUnavailable, true},
               {kit::audio::kRouteChangeReasonCategoryChange, false},
               {kit::audio::kRouteChangeReasonOverride, true}};
  // The listeners are added by the first start and kept for the later passes, so each case also
  // checks that they still work for a new recording.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    delegate->events.clear();
    recorder.startRecording();
    ASSERT_TRUE(recorder.isRecording());
    kit::RunLoop::main().drain();  // the session set-up's own events
    ASSERT_TRUE(recorder.isRecording());
    capture(0.5);
    kit::audio::AudioSession::shared().changeRoute(c.reason);
    kit::RunLoop::main().drain();
    EXPECT_EQ(recorder.isRecording(), !c.stops);
    // The category change leaves the recording running, so it is ended by hand; every case then
    // finishes with a completed file.
    if (!c.stops) recorder.stopRecording();
    ASSERT_TRUE(heard("finished"));
  }
}

TEST_F(RecorderTest, AnInterruptionStopsNormally) {
  recorder.startRecording();
  capture(0.5);
  kit::audio::AudioSession::shared().beginInterruption();
  kit::RunLoop::main().drain();
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_TRUE(heard("finished"));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"stopped", "finished"}));
}

TEST_F(RecorderTest, AQueueThatCannotStartFailsWithoutTimers) {
  kit::Config::shared().set("audio.failInputStart", true);
  recorder.startRecording();
  // The text is spelled out here, so a change to kStartFailedText fails this test.
  EXPECT_EQ(delegate->failures, std::vector<std::string>{"程序错误，无法继续录音，请重启程序试试"});
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_FALSE(recorder.hasTimers());
  // Goes past the 30 s time-out and some 300 level ticks, so a timer left behind by the failed
  // start would show.
  kit::RunLoop::main().advance(31);
  EXPECT_EQ(delegate->levels, 0);
  EXPECT_TRUE(delegate->timeoutPath.empty());
}

TEST_F(RecorderTest, AMissingVoiceFolderFails) {
  std::filesystem::remove_all(folder);
  recorder.startRecording();
  // No "stopped" comes: the folder is checked before the queue starts, and a start that fails
  // reports just the failure.
  EXPECT_EQ(delegate->events, std::vector<std::string>{"failed"});
  EXPECT_EQ(delegate->failures.front(), RecorderManager::kStartFailedText);
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_FALSE(recorder.hasTimers());
}

// A file the writer could not write is no recording: the delegate hears a failure,
// never a finished file.
TEST_F(RecorderTest, AWriteFailureIsReportedAsAFailureNotAFile) {
  recorder.startRecording();
  capture(0.5);
  // The pages after the headers cannot be written: the path is a folder now.
  std::filesystem::remove(recorder.filename());
  // The file is swapped before the stop, so the writer meets the folder when it writes the
  // remaining pages.
  std::filesystem::create_directory(recorder.filename());
  recorder.stopRecording();
  ASSERT_TRUE(heard("failed"));
  settleWriter();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"stopped", "failed"}));
  EXPECT_EQ(delegate->failures.front(), RecorderManager::kStartFailedText);
  EXPECT_TRUE(mediatest::filesIn(folder).empty()) << "what was written of it is deleted";
}

// A start while a recording runs (one whose finger lifted before it started) cancels
// that one: each later recording is reported with its own path, and the discarded
// one leaves no file.
TEST_F(RecorderTest, AStartWhileRecordingDiscardsTheRunningOneAndEachFileIsReportedAsItsOwn) {
  recorder.startRecording();
  capture(0.5);
  const std::string orphan = recorder.filename();
  // File names are made from the current time; the small step keeps the second recording from
  // taking the first one's path.
  kit::RunLoop::main().advance(0.01);
  recorder.startRecording();
  ASSERT_TRUE(recorder.isRecording());
  EXPECT_FALSE(std::filesystem::exists(orphan));
  std::vector<std::string> made;
  // The first pass uses the recording already running, the second starts its own.
  for (double seconds : {1.0, 1.5}) {
    if (!made.empty()) {
      kit::RunLoop::main().advance(0.01);
      recorder.startRecording();
    }
    made.push_back(recorder.filename());
    capture(seconds);
    recorder.stopRecording();
    // Waits for the path, because a "finished" event from the first pass would already be in the
    // list.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return delegate->finishedPath == made.back(); }))
        << "reported: " << delegate->finishedPath;
    EXPECT_NEAR(delegate->finishedTime, seconds, 1e-9);
    std::size_t pcmBytes = 0;
    Decapsulator::decodeVoiceData(voicetest::readBytes(made.back()),
                                  [&](const std::uint8_t*, std::size_t bytes) { pcmBytes += bytes; });
    // 8000 samples of 2 bytes a second: 1.5 s gives 24000 bytes, exactly 75 frames, so nothing is
    // lost to a part frame.
    EXPECT_EQ(pcmBytes, static_cast<std::size_t>(seconds * 16000));
  }
  settleWriter();
  EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finished"), 2);
  auto files = mediatest::filesIn(folder);
  // A folder listing has no promised order, so both lists are sorted before they are compared.
  std::sort(files.begin(), files.end());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(files, made);
}

// The time-out stops a recording nobody can stop any more. A recording whose screen
// is gone loses its file (nobody will take it); one started without a delegate (the
// frame's microphone probe) keeps it.
TEST_F(RecorderTest, AtTheTimeOutARecordingWithNobodyToAnswerStops) {
  for (bool screenGone : {true, false}) {
    SCOPED_TRACE(screenGone ? "its screen is gone" : "never had a delegate");
    mediatest::emptyVoiceFolder();
    auto screen = std::make_shared<RecordingRecord>();
    recorder.setDelegate(screenGone ? std::weak_ptr<RecordingDelegate>(screen) : std::weak_ptr<RecordingDelegate>());
    recorder.startRecording();
    capture(0.5);
    // Drops the last owner, so the recorder's weak pointer expires during the recording. In the
    // second pass `screen` was never the delegate and this changes nothing.
    screen.reset();
    // 0.5 s has already passed in capture(), so this reaches 29.9 s and the next step the 30 s
    // time-out.
    kit::RunLoop::main().advance(29.4);
    EXPECT_TRUE(recorder.isRecording());
    kit::RunLoop::main().advance(0.1);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasTimers());
    settleWriter();
    // Whether a delegate was set is noted at the start: with one that is gone by the report the
    // file is deleted, with none it stays.
    EXPECT_EQ(std::filesystem::exists(recorder.filename()), !screenGone);
  }
}

// Each recording gets its own file; a new writer waits for the previous one.
TEST_F(RecorderTest, TwoRecordingsInARowGiveTwoFiles) {
  recorder.startRecording();
  capture(0.5);
  recorder.stopRecording();
  const std::string first = recorder.filename();
  kit::RunLoop::main().advance(0.01);
  recorder.startRecording();
  capture(1.0);
  recorder.stopRecording();
  // The second start does not wait for the first file's report, so both may still be due here; the
  // count shows that neither was lost.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return std::count(delegate->events.begin(), delegate->events.end(), "finished") == 2; }));
  EXPECT_NE(first, recorder.filename());
  EXPECT_EQ(delegate->finishedPath, recorder.filename());
  EXPECT_NEAR(delegate->finishedTime, 1.0, 1e-9);
  EXPECT_TRUE(std::filesystem::exists(first));
}

TEST_F(RecorderTest, RecordingStopsAnyPlaybackAndLeavesTheSessionInPlayAndRecord) {
  auto listener = std::make_shared<mediatest::PlayingRecord>();
  voicetest::writeVoiceFile(kit::paths::join(scratch, "note.spx"), voicetest::toneSamples(2));
  PlayerManager::sharedManager().playAudioWithFileName(kit::paths::join(scratch, "note.spx"), listener);
  recorder.startRecording();
  // Playback is stopped inside startRecording, so the listener has heard it without the loop
  // running.
  EXPECT_EQ(listener->stopped, 1);
  EXPECT_EQ(kit::audio::AudioSession::shared().category(), kit::audio::AudioSession::Category::playAndRecord);
  recorder.cancelRecording();
}

}  // namespace
}  // namespace hl
