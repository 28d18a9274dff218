// Playback through the engine into the file device, the Ogg Opus reader's reads and
// seeks, the engine's life cycle, routes, proximity and auto-lock on the manual clock.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

#include "im/voice/QuvOpusReader.h"
#include "im/voice/VoiceNotifications.h"
#include "im/voice/VoicePlaybackQueue.h"
#include "im/voice/VoiceTestSupport.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"

namespace hl::im {
namespace {

using kit::audio::AudioSession;
using voicetest::VoiceTest;

// What the blocks and notifications of one playback saw.
struct PlaybackLog {
  // The fractions given to the progress block, in order of arrival.
  std::vector<float> progress;
  // True when the playback starts, false when it stops.
  std::vector<bool> status;
  // The userInfo of each voice status notification.
  std::vector<kit::Json> voiceStatus;
};

// Sets up a log of the engine's status notifications around the shared voice fixture. Observers
// are registered under the fixture's own address, so the one removal in TearDown also takes off
// those a test adds for itself.
class VoicePlaybackTest : public VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    kit::NotificationCenter::defaultCenter().addObserver(this, HOZNotifyVoiceStatus, [this](const kit::Notification& n) {
      log.voiceStatus.push_back(n.userInfo);
    });
  }
  void TearDown() override {
    // Removed before the base class tears down, so that nothing posted from there is logged.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    VoiceTest::TearDown();
  }

  // A voice file of `samples` in the upload folder; its name relative to Documents.
  std::string voiceFile(const std::string& name, const std::vector<std::int16_t>& samples) {
    std::string relative = "upload/" + name;
    EXPECT_TRUE(voicetest::writeVoiceFile(voicePath(relative), samples));
    return relative;
  }

  bool play(const std::string& file, std::uint64_t tag, PlaybackLog& into) {
    // The blocks keep a reference to the log, which therefore has to outlive the playback and any
    // later call from the engine.
    return HOZVoiceMsgEngine::Instance()->StartPlay(
        file, tag, [&into](float p) { into.progress.push_back(p); }, [&into](bool s) { into.status.push_back(s); });
  }

  // Runs the clock a tick at a time until `done` holds (at most `seconds`).
  static bool runClockUntil(const std::function<bool()>& done, double seconds) {
    // A tick of 20 ms is far shorter than a buffer of about 170 ms. The drain after each step runs
    // the work that the step posted before the condition is looked at.
    for (double t = 0; t < seconds; t += 0.02) {
      kit::RunLoop::main().advance(0.02);
      kit::RunLoop::main().drain();
      if (done()) return true;
    }
    // Looks once more, which also covers a limit of 0 seconds.
    return done();
  }

  static std::size_t playedSamples(const std::string& path) {
    // Reads back what the file device wrote; a file that cannot be read counts as 0 samples.
    auto wav = kit::audio::readWav(path);
    return wav ? wav->samples.size() : 0;
  }

  // The default log, and the one that receives the status notifications whichever log the blocks
  // use.
  PlaybackLog log;
  // Logs whose blocks the engine may still call when it is torn down after the test.
  std::array<PlaybackLog, 4> more;
};

TEST_F(VoicePlaybackTest, AFilePlaysThreeTimesItsSamplesWithProgressInBufferSteps) {
  // Not a multiple of the 960-sample frame, so the last packet is padded: 16500 samples make 17
  // full frames and 180 samples over.
  const std::size_t S = 16000 + 500;
  std::string file = voiceFile("a.opus", voicetest::toneSamples(S));
  ASSERT_TRUE(play(file, 42, log));
  ASSERT_EQ(log.status, std::vector<bool>{true});
  // The clock has not moved yet; these posts come from the filling done before the queue starts.
  EXPECT_EQ(log.progress.size(), 3u) << "three buffers primed at once";
  ASSERT_TRUE(runClockUntil([&] { return log.status.size() == 2; }, 5));
  EXPECT_EQ(log.status.back(), false);
  // Exactly three output samples for each input sample, since decoding is at 48 kHz. A preskip or
  // frame padding left in the output would make the count larger.
  EXPECT_EQ(playedSamples(outPath), 3 * S);

  const double total = 3.0 * S * 2;
  // 99000 bytes over 16384 is a little above 6, so seven posts are expected.
  ASSERT_EQ(log.progress.size(), static_cast<std::size_t>(std::ceil(total / 16384)));
  // Leaves out the last step, which is only 696 bytes long and is checked below to end at 1.
  for (std::size_t i = 0; i + 1 < log.progress.size(); ++i) {
    EXPECT_NEAR(log.progress[i], (i + 1) * 16384 / total, 1e-6) << i;
  }
  EXPECT_FLOAT_EQ(log.progress.back(), 1.0f);
  auto* engine = HOZVoiceMsgEngine::Instance();
  // The stop has put the engine back to tag 0 with no file.
  EXPECT_EQ(engine->tag(), 0u);
  EXPECT_FALSE(engine->playingFile());
  ASSERT_EQ(log.voiceStatus.size(), 2u);
  EXPECT_EQ(log.voiceStatus[0], (kit::Json{{"start", true}, {"tag", 42}, {"file", file}}));
  // The stop still names the tag that was playing, but has no file entry.
  EXPECT_EQ(log.voiceStatus[1], (kit::Json{{"start", false}, {"tag", 42}}));
}

// Covers both ways to reach the end. 3000 samples decode to 18000 bytes and run out while the
// buffers are first filled; 8192 decode to 49152 bytes, exactly three buffers, so the end is only
// noticed when the running queue asks for more.
TEST_F(VoicePlaybackTest, FilesOfThreeBuffersOrLessPlayToTheirEnd) {
  struct Case {
    std::size_t samples;
    std::size_t progressSteps;
  };
  // 18 000 bytes at 48 kHz: one full buffer and 1616 bytes; exactly three buffers.
  for (const Case& c : {Case{3000, 2}, Case{8192, 3}}) {
    SCOPED_TRACE(c.samples);
    // The count below is read from this file, so the output of the case before must be gone.
    std::filesystem::remove(outPath);
    useInput({});  // a new device, so out.wav holds this playback only
    PlaybackLog& one = more[0];
    // The slot is reused, and the case before has had its stop by now.
    one = PlaybackLog{};
    std::string file = voiceFile("short" + std::to_string(c.samples) + ".opus", voicetest::toneSamples(c.samples));
    ASSERT_TRUE(play(file, 1, one));
    EXPECT_EQ(one.progress.size(), c.progressSteps) << "primed at once";
    EXPECT_FLOAT_EQ(one.progress.back(), 1.0f);
    ASSERT_TRUE(runClockUntil([&] { return one.status.size() == 2; }, 2));
    EXPECT_EQ(playedSamples(outPath), 3 * c.samples);
    // Playing to the end adds no progress post, as all the data was queued at the start.
    EXPECT_EQ(one.progress.size(), c.progressSteps);
  }
}

// The three buffers filled at the start are 49152 bytes or 24576 samples, about half a second. A
// step back of 48000 samples would pass the start, so the byte count and the reader have to stop
// at 0 together.
TEST_F(VoicePlaybackTest, RewindWithUnderOneSecondPlayedGoesToTheStart) {
  std::string file = voiceFile("r.opus", voicetest::toneSamples(16000 * 3));
  ASSERT_TRUE(play(file, 1, log));
  auto* player = HOZVoiceMsgEngine::Instance()->player();
  EXPECT_EQ(player->playedBytes(), 3 * 16384);
  player->rewindOneSecond();
  EXPECT_EQ(player->playedBytes(), 0);
  EXPECT_EQ(QuvOpusReaderPosition(), 0);
}

// Starting the tag that is already playing stops it and answers false; starting another tag stops
// the first, whose own block hears of it, and then plays.
TEST_F(VoicePlaybackTest, TheSameTagTogglesOffAndAnotherTagTakesOver) {
  std::string file = voiceFile("t.opus", voicetest::toneSamples(16000 * 3));
  PlaybackLog& seven = more[0];
  PlaybackLog& eight = more[1];
  ASSERT_TRUE(play(file, 7, seven));
  EXPECT_FALSE(play(file, 7, seven));
  EXPECT_EQ(seven.status, (std::vector<bool>{true, false}));
  EXPECT_FALSE(HOZVoiceMsgEngine::Instance()->player()->playing());

  ASSERT_TRUE(play(file, 7, seven));
  EXPECT_TRUE(play(file, 8, eight));
  // The last false was caused by the start of tag 8 and went to the block of tag 7.
  EXPECT_EQ(seven.status, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(eight.status, std::vector<bool>{true});
  EXPECT_EQ(HOZVoiceMsgEngine::Instance()->tag(), 8u);
}

TEST_F(VoicePlaybackTest, PlaybackWhileRecordingCancelsAndDeletesTheRecording) {
  std::string file = voiceFile("p.opus", voicetest::toneSamples(16000));
  auto* engine = HOZVoiceMsgEngine::Instance();
  // The recording runs for half a second first, so that there is a file on disk to delete.
  ASSERT_TRUE(engine->StartRecording(nullptr));
  ASSERT_TRUE(runRecording(engine, 0.5));
  // Copied before the playback starts, because the engine forgets the name when it cancels the
  // recording.
  std::string recording = *engine->recordTmpFile();
  ASSERT_TRUE(std::filesystem::exists(voicePath(recording)));
  ASSERT_TRUE(play(file, 3, log));
  EXPECT_FALSE(engine->recorder()->IsRecording());
  EXPECT_FALSE(engine->recordTmpFile());
  EXPECT_FALSE(std::filesystem::exists(voicePath(recording)));
}

TEST_F(VoicePlaybackTest, QueueStoppedWhileIdleReportsAStopWithTagZero) {
  // The engine has to exist to hear the notification posted next.
  HOZVoiceMsgEngine::Instance();
  kit::NotificationCenter::defaultCenter().post(playbackQueueStopped);
  kit::RunLoop::main().drain();
  ASSERT_EQ(log.voiceStatus.size(), 1u);
  EXPECT_EQ(log.voiceStatus[0], (kit::Json{{"start", false}, {"tag", 0}}));
}

// Feeds the player four kinds of broken file. Each may either be refused or start and stop by
// itself, but the player must not be left playing, and a good file has to play afterwards.
TEST_F(VoicePlaybackTest, DamagedFilesFailCleanly) {
  std::string good = voiceFile("good.opus", voicetest::toneSamples(16000));
  std::string bytes = voicetest::readFileBytes(voicePath(good));
  // A fixed seed gives the same noise on each run.
  std::mt19937 random(7);
  std::string noise(4000, '\0');
  for (auto& c : noise) c = static_cast<char>(random());
  auto pages = voicetest::readOggPages(voicePath(good));
  std::size_t headerBytes = 0;  // the two header pages
  // An Ogg page is 27 fixed bytes, its lacing table and its body. Cutting after two pages leaves
  // both Opus headers whole and no audio.
  for (int i = 0; i < 2; ++i) headerBytes += 27 + pages[static_cast<std::size_t>(i)].lacing.size() + pages[static_cast<std::size_t>(i)].body.size();
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The OpusHead page takes 27 + 1 + 19 = 47 bytes, so the cut at 100 falls inside the page of the
  // tags.
  for (const Case& c : {Case{"random", noise}, Case{"truncated", bytes.substr(0, 100)},
                        Case{"header-only", bytes.substr(0, headerBytes)}, Case{"empty", ""}}) {
    SCOPED_TRACE(c.name);
    std::string relative = std::string("upload/bad-") + c.name + ".opus";
    std::ofstream(voicePath(relative), std::ios::binary) << c.bytes;
    PlaybackLog& bad = more[2];
    bad = PlaybackLog{};
    bool started = play(relative, 9, bad);
    // Once started, a playback owes both status calls; one that was refused must make none.
    if (started) {
      // A file that opens yet holds no audio ends at once.
      ASSERT_TRUE(runClockUntil([&] { return bad.status.size() == 2; }, 1));
    } else {
      EXPECT_TRUE(bad.status.empty());
    }
    EXPECT_FALSE(HOZVoiceMsgEngine::Instance()->player()->playing());
  }
  // The engine still plays a good file afterwards.
  EXPECT_TRUE(play(good, 10, more[3]));
}

// Works on the reader alone, without the engine. 32000 samples recorded at 16 kHz are 96000 at 48
// kHz, and the two seeks aim well outside that range on either side.
TEST_F(VoicePlaybackTest, ReaderSeeksClampToTheFileAndReadsSilenceWithNothingOpen) {
  std::string file = voiceFile("s.opus", voicetest::toneSamples(32000));
  ASSERT_EQ(QuvOpusReaderOpen(voicePath(file).c_str()), 1);
  EXPECT_EQ(QuvOpusReaderTotal(), 3 * 32000);
  std::vector<std::int16_t> pcm(24000);
  // The size is in bytes, so 48000 of them move the position by 24000 samples.
  QuvOpusReaderRead(pcm.data(), 48000);  // 0.5 s
  EXPECT_EQ(QuvOpusReaderPosition(), 24000);
  // 24000 - 48000 is below the start and becomes 0; the call still counts as a success.
  EXPECT_EQ(QuvOpusReaderSeek(-48000), 1);
  EXPECT_EQ(QuvOpusReaderPosition(), 0);
  EXPECT_EQ(QuvOpusReaderSeek(1000000), 1);
  // Past the end the reader goes to the last sample, 95999, not to the total.
  EXPECT_EQ(QuvOpusReaderPosition(), 3 * 32000 - 1);
  QuvOpusReaderClose();
  std::vector<std::int16_t> noise(100, 5);
  // The value 5 is a marker: it shows that the closed reader really clears the buffer and does not
  // just leave it.
  QuvOpusReaderRead(noise.data(), 200);
  EXPECT_EQ(noise, std::vector<std::int16_t>(100, 0));
  EXPECT_EQ(QuvOpusReaderSeek(-1), 0);
}

// A read past the end of the data leaves no audio of the buffer's earlier use: the
// queue reuses its buffers, so old samples would play again.
TEST_F(VoicePlaybackTest, AShortReadFillsTheRestWithSilence) {
  const std::size_t samples = 1000;
  std::string file = voiceFile("short.opus", voicetest::toneSamples(samples));
  ASSERT_EQ(QuvOpusReaderOpen(voicePath(file).c_str()), 1);
  const auto total = static_cast<std::size_t>(QuvOpusReaderTotal());
  ASSERT_GT(total, 0u);
  // 1000 samples decode to 3000, so the buffer holds 7000 and its last 4000 must turn from 777
  // into zeros.
  std::vector<std::int16_t> pcm(total + 4000, 777);  // a buffer still holding old audio
  QuvOpusReaderRead(pcm.data(), static_cast<std::int32_t>(pcm.size() * 2));
  EXPECT_TRUE(QuvOpusReaderAtEnd());
  EXPECT_TRUE(std::all_of(pcm.begin() + static_cast<long>(total), pcm.end(), [](std::int16_t v) { return v == 0; }))
      << "the part the file did not fill is silence";
  std::vector<std::int16_t> after(500, 777);
  // The end mark is set by now, so this read clears the buffer without asking the decoder.
  QuvOpusReaderRead(after.data(), 1000);
  EXPECT_EQ(after, std::vector<std::int16_t>(500, 0)) << "a read after the end is silence too";
  QuvOpusReaderClose();
}

// --- The engine's life and its rules -------------------------------------------------------

TEST_F(VoicePlaybackTest, StopAllBeforeAnyInstanceCreatesNothing) {
  // Has to come before the first Instance call of the test, which would create the engine.
  HOZVoiceMsgEngine::StopAll();
  EXPECT_FALSE(hozvoice_testing::engineExists());
  auto* a = HOZVoiceMsgEngine::Instance();
  auto* b = HOZVoiceMsgEngine::Instance();
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->ok());
}

// The idle timer ticks once a minute and the fifth tick without use tears the engine down. Asking
// for the instance counts as use: after four ticks it sets the count back to 0, so another four
// pass before the fifth ends it.
TEST_F(VoicePlaybackTest, FiveIdleTicksTearDownAndTheNextInstanceSetsUpAgain) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  // Kept to show later that the new setup made new timers: first the auto-lock timer, then the
  // idle timer.
  auto timers = std::make_pair(engine->disableAutoLockTimer(), engine->idleTimer());
  kit::RunLoop::main().advance(4 * 60.0);
  EXPECT_EQ(engine->idleCount(), 4);
  HOZVoiceMsgEngine::Instance();  // resets the count
  EXPECT_EQ(engine->idleCount(), 0);
  kit::RunLoop::main().advance(4 * 60.0);
  EXPECT_TRUE(engine->ok());
  kit::RunLoop::main().advance(60.0);
  EXPECT_FALSE(engine->ok());
  EXPECT_EQ(engine->recorder(), nullptr);
  EXPECT_EQ(engine->player(), nullptr);
  EXPECT_EQ(engine->idleTimer(), 0u);
  // Checks that the teardown also took off the engine's own observers.
  EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount(HOZNotifyRecordLevel), 0u);
  // The object itself survives the teardown; only its parts are built again.
  EXPECT_EQ(HOZVoiceMsgEngine::Instance(), engine);
  EXPECT_TRUE(engine->ok());
  EXPECT_NE(engine->idleTimer(), 0u);
  EXPECT_NE(engine->idleTimer(), timers.second);
  EXPECT_NE(engine->disableAutoLockTimer(), timers.first);
}

TEST_F(VoicePlaybackTest, SpeakerModeWithAHeadsetThenPulledOut) {
  auto& session = AudioSession::shared();
  session.plugHeadset(true);
  kit::RunLoop::main().drain();
  auto* engine = HOZVoiceMsgEngine::Instance();
  engine->setAutoLoudSpeakerMode(true);
  // Takes the engine down so that the next instance call sets it up with the headset in and
  // speaker mode already chosen.
  engine->rawUninit();
  HOZVoiceMsgEngine::Instance();
  EXPECT_FALSE(engine->currLoud());
  // The wish for the speaker is kept apart from the route in use, so that it can be met once the
  // headset is gone.
  EXPECT_TRUE(engine->currWantedLoud());
  EXPECT_EQ(session.routeOverride(), AudioSession::RouteOverride::none);

  session.plugHeadset(false);  // reason 2
  kit::RunLoop::main().drain();
  EXPECT_TRUE(engine->currLoud());
  EXPECT_EQ(session.routeOverride(), AudioSession::RouteOverride::speaker);

  // Reason 8 applies the current route again, whatever was set meanwhile.
  session.overrideOutputAudioRoute(AudioSession::RouteOverride::none);
  kit::RunLoop::main().drain();
  session.changeRoute(kit::audio::kRouteChangeReasonRouteConfigurationChange);
  kit::RunLoop::main().drain();
  EXPECT_EQ(session.routeOverride(), AudioSession::RouteOverride::speaker);
}

TEST_F(VoicePlaybackTest, RouteChangesPostOnlyForHeadphonesFirst) {
  int posts = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, HOZNotifyRouteChange, [&](const kit::Notification& n) {
    EXPECT_EQ(n.userInfo, (kit::Json{{"portType", "Headphones"}}));
    ++posts;
  });
  HOZVoiceMsgEngine::Instance();
  auto& session = AudioSession::shared();
  // With the speaker as output, even a new-device change must not post.
  session.setRoute({}, "Speaker");
  session.changeRoute(kit::audio::kRouteChangeReasonNewDeviceAvailable);
  kit::RunLoop::main().drain();
  EXPECT_EQ(posts, 0);
  session.plugHeadset(true);
  kit::RunLoop::main().drain();
  EXPECT_EQ(posts, 1);
}

// Moving the phone to the ear drops the speaker override and moving it away restores it; either
// way the last second is played again.
TEST_F(VoicePlaybackTest, ProximityNearAndFarWhilePlayingSwitchAndStepBackOneSecond) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  engine->setAutoLoudSpeakerMode(true);
  std::string file = voiceFile("x.opus", voicetest::toneSamples(16000 * 4));
  ASSERT_TRUE(play(file, 5, log));
  ASSERT_TRUE(kit::audio::ProximityMonitor::shared().isMonitoringEnabled());
  // 13 buffers are 212992 bytes, more than the 192000 of two steps back, so neither step is cut
  // off at the start.
  ASSERT_TRUE(runClockUntil([&] { return engine->player()->playedBytes() >= 13 * 16384; }, 3));
  struct Case {
    bool near;
    AudioSession::RouteOverride route;
  };
  for (const Case& c : {Case{true, AudioSession::RouteOverride::none}, Case{false, AudioSession::RouteOverride::speaker}}) {
    // Read anew for each case, as the first step has already moved both positions. The clock
    // stands still meanwhile, so no playback time mixes into the difference.
    std::int32_t before = engine->player()->playedBytes();
    std::int64_t position = QuvOpusReaderPosition();
    kit::audio::ProximityMonitor::shared().setSensorNear(c.near);
    kit::RunLoop::main().drain();
    EXPECT_EQ(AudioSession::shared().routeOverride(), c.route);
    EXPECT_EQ(engine->currLoud(), !c.near);
    EXPECT_EQ(engine->player()->playedBytes(), before - 96000);
    // One second is 48000 samples for the reader and 96000 bytes for the player.
    EXPECT_EQ(QuvOpusReaderPosition(), position - 48000);
  }
}

// The engine looks at the auto-lock once a second. It is switched off while a file plays, and
// comes back on the second tick after the stop, not the first.
TEST_F(VoicePlaybackTest, AutoLockComesBackOnTheSecondTickAfterPlaybackUnlessForced) {
  auto& app = kit::Application::shared();
  app.setIdleTimerDisabled(false);
  auto* engine = HOZVoiceMsgEngine::Instance();
  std::string file = voiceFile("l.opus", voicetest::toneSamples(16000 * 3));
  ASSERT_TRUE(play(file, 5, log));
  kit::RunLoop::main().advance(1.0);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  engine->StopPlay();
  kit::RunLoop::main().advance(1.0);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  kit::RunLoop::main().advance(1.0);
  EXPECT_FALSE(app.isIdleTimerDisabled());

  // A disabling made elsewhere is undone within two ticks.
  app.setIdleTimerDisabled(true);
  // No playback is needed for this: the engine's timer runs while it is idle too.
  kit::RunLoop::main().advance(2.0);
  EXPECT_FALSE(app.isIdleTimerDisabled());

  engine->setForceDisableAutoLock(true);
  kit::RunLoop::main().advance(1.0);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  // Ten more ticks with nothing playing would have brought the lock back without the forced
  // setting.
  kit::RunLoop::main().advance(10.0);
  EXPECT_TRUE(app.isIdleTimerDisabled());
  engine->setForceDisableAutoLock(false);
  // The application object is shared by the whole process, so the flag is put back by hand.
  app.setIdleTimerDisabled(false);
}

TEST_F(VoicePlaybackTest, OlderSessionPathStopsPlaybackWhenTheHeadsetIsPulledOut) {
  // Set before the engine is first used in this test, so that its setup already sees the older
  // system.
  kit::Config::shared().set("device.systemVersion", "6.1");
  auto& session = AudioSession::shared();
  session.plugHeadset(true);
  kit::RunLoop::main().drain();
  std::string file = voiceFile("o.opus", voicetest::toneSamples(16000 * 3));
  ASSERT_TRUE(play(file, 5, log));
  session.plugHeadset(false);
  kit::RunLoop::main().drain();
  // The clock is never advanced here, so the stop comes from the route change and not from the end
  // of the file.
  EXPECT_EQ(log.status, (std::vector<bool>{true, false}));
}

// When the platform's media services restart, the engine drops its setup, and the next instance
// call builds it again.
TEST_F(VoicePlaybackTest, MediaServicesResetTearsDown) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  AudioSession::shared().resetMediaServices();
  kit::RunLoop::main().drain();
  EXPECT_FALSE(engine->ok());
  EXPECT_TRUE(HOZVoiceMsgEngine::Instance()->ok());
}

TEST(VoiceEngineStatusTest, PrintOSStatusGivesTheBytesLeastSignificantFirst) {
  // The low byte 0x3f is the question mark and comes first; the high byte 0x66 is the f and comes
  // last.
  EXPECT_EQ(HOZVoiceMsgEngine::printOSStatus(0x666d743f), "?tmf");  // 'fmt?'
}

}  // namespace
}  // namespace hl::im
