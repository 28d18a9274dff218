// The voice player manager on the file device with the manual clock: who hears
// what when one playback cuts off another, a missing file, a stop with nothing
// playing, the .mp3 road with its proximity switching, and the sound that reaches
// the output device.
#include "media/PlayerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "kit/audio/AudioFilePlayer.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/NotificationCenter.h"
#include "media/MediaTestSupport.h"
#include "media/RawAudioDataPlayer.h"

namespace hl {
namespace {

using mediatest::PlayingRecord;
using Category = kit::audio::AudioSession::Category;

// `frames` MPEG-1 layer III frames of silence (mono, 44.1 kHz, 128 kbit/s): a
// header and side information of zeros decode to 1152 silent samples each.
std::vector<std::uint8_t> playerSilentMp3(int frames) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    std::vector<std::uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0xC0;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

class PlayerManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mediatest::resetAudio();
    dir = kit::paths::join(kit::paths::tmp(), "player");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A file of its own: the file device keeps its output open while its settings stay.
    outPath = kit::paths::join(dir, std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".wav");
    mediatest::useFileDevice(outPath);
  }
  void TearDown() override { mediatest::resetAudio(); }

  std::string toneFile(const std::string& name, double seconds) {
    std::string path = kit::paths::join(dir, name);
    voicetest::writeVoiceFile(path, voicetest::toneSamples(seconds));
    return path;
  }
  std::string mp3File(const std::string& name, int frames) {
    std::string path = kit::paths::join(dir, name);
    voicetest::writeBytes(path, playerSilentMp3(frames));
    return path;
  }

  PlayerManager& player = PlayerManager::sharedManager();
  std::string dir, outPath;
};

TEST_F(PlayerManagerTest, ANewNoteCutsOffThePreviousOneAndOnlyItsOwnerHearsTheEnd) {
  const std::string a = toneFile("a.spx", 2.0), b = toneFile("b.spx", 0.5);
  auto first = std::make_shared<PlayingRecord>(), second = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(a, first);
  kit::RunLoop::main().advance(0.2);
  player.playAudioWithFileName(b, second);
  EXPECT_EQ(first->cutOff, 1);
  EXPECT_EQ(first->stopped, 0);
  EXPECT_EQ(first->replaced, 0) << "the delegate was cleared before the new one came";
  EXPECT_EQ(player.delegate(), second);
  EXPECT_FALSE(player.isPlaying()) << "NO for .spx";
  ASSERT_TRUE(mediatest::advanceUntil([&] { return second->stopped > 0; }));
  kit::RunLoop::main().advance(3.0);
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(second->stopped, 1);
  EXPECT_EQ(first->stopped, 0);
  EXPECT_EQ(first->cutOff, 1);
  // The reader and the delegate stay until the next stop or play.
  EXPECT_NE(player.decapsulator(), nullptr);
  EXPECT_EQ(player.delegate(), second);
}

TEST_F(PlayerManagerTest, AMissingVoiceFileEndsAtOnce) {
  auto listener = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(kit::paths::join(dir, "gone.spx"), listener);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return listener->stopped > 0; }));
  EXPECT_EQ(listener->stopped, 1);
}

TEST_F(PlayerManagerTest, StoppingWithNothingPlayingTellsNobodyAndLeavesPlayAndRecord) {
  auto listener = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(toneFile("a.spx", 0.5), listener);
  ASSERT_TRUE(mediatest::advanceUntil([&] { return listener->stopped > 0; }));
  player.stopPlaying();  // the over playback: its delegate hears the stop
  EXPECT_EQ(listener->stopped, 2);
  player.stopPlaying();  // nothing at all
  EXPECT_EQ(listener->stopped, 2);
  EXPECT_EQ(player.delegate(), nullptr);
  EXPECT_EQ(kit::audio::AudioSession::shared().category(), Category::playAndRecord);
  EXPECT_FALSE(kit::audio::ProximityMonitor::shared().isMonitoringEnabled());
}

TEST_F(PlayerManagerTest, OtherPathsPlayNothingAndOnlyStopTheCurrentDelegate) {
  auto current = std::make_shared<PlayingRecord>(), asker = std::make_shared<PlayingRecord>();
  player.setDelegate(current);
  player.playAudioWithFileName(kit::paths::join(dir, "note.wav"), asker);
  EXPECT_EQ(current->stopped, 1);
  EXPECT_EQ(asker->stopped, 0);
  player.playAudioWithFileName("", asker);
  EXPECT_EQ(current->stopped, 1);
}

// The .mp3 road: the previous delegate hears the stop first; a missing file is told
// to the new delegate at once; a file that plays turns the proximity sensor on.
TEST_F(PlayerManagerTest, TheMp3RoadTable) {
  const struct {
    const char* name;
    int frames;  // -1: no file
    int newStopped;
    bool plays;
  } cases[] = {{"missing.mp3", -1, 1, false}, {"broken.mp3", 0, 1, false}, {"present.mp3", 40, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    player.reset();
    auto previous = std::make_shared<PlayingRecord>(), asker = std::make_shared<PlayingRecord>();
    player.setDelegate(previous);
    std::string path = kit::paths::join(dir, c.name);
    if (c.frames == 0) voicetest::writeBytes(path, {'n', 'o', 't', ' ', 'm', 'p', '3'});
    if (c.frames > 0) path = mp3File(c.name, c.frames);
    player.playAudioWithFileName(path, asker);
    EXPECT_EQ(previous->stopped, 1);
    EXPECT_EQ(asker->stopped, c.newStopped);
    EXPECT_EQ(player.isPlaying(), c.plays);
    EXPECT_EQ(kit::audio::ProximityMonitor::shared().isMonitoringEnabled(), c.plays);
    if (!c.plays) continue;
    EXPECT_EQ(player.delegate(), asker);
    // Near the ear: the earpiece; away: the loudspeaker.
    kit::audio::ProximityMonitor::shared().setSensorNear(true);
    kit::RunLoop::main().drain();
    EXPECT_EQ(kit::audio::AudioSession::shared().category(), Category::playAndRecord);
    kit::audio::ProximityMonitor::shared().setSensorNear(false);
    kit::RunLoop::main().drain();
    EXPECT_EQ(kit::audio::AudioSession::shared().category(), Category::playback);
    player.stopPlaying();
    EXPECT_EQ(asker->stopped, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(kit::audio::ProximityMonitor::shared().isMonitoringEnabled());
  }
}

// Two sounds never play at once: an .mp3 started while a note plays ends the note,
// whose delegate hears the stop once, and the note's late end is not reported.
TEST_F(PlayerManagerTest, AnMp3CutsOffANotePlayingThroughTheSpxRoad) {
  auto first = std::make_shared<PlayingRecord>(), second = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(toneFile("long.spx", 2.0), first);
  kit::RunLoop::main().advance(0.2);
  const std::shared_ptr<Decapsulator> note = player.decapsulator();
  ASSERT_TRUE(note);
  ASSERT_TRUE(note->isPlaying());
  player.playAudioWithFileName(mp3File("a.mp3", 40), second);
  EXPECT_FALSE(note->isPlaying());
  EXPECT_EQ(player.decapsulator(), nullptr);
  EXPECT_NE(player.avAudioPlayer(), nullptr);
  EXPECT_EQ(player.delegate(), second);
  kit::RunLoop::main().advance(3.0);
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(first->stopped, 1);
  EXPECT_EQ(first->cutOff, 0);
  EXPECT_EQ(second->stopped, 0);
}

// The plain setters tell nobody; a reader set over the playing one takes its place,
// and the replaced reader's end is not the current playback's.
TEST_F(PlayerManagerTest, ThePlainSettersStopNothingAndTellNobody) {
  auto listener = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(toneFile("a.spx", 0.5), listener);
  const std::shared_ptr<Decapsulator> replaced = player.decapsulator();
  ASSERT_TRUE(replaced);
  // Heard after the reader's own observer, which hands the end to the main run loop.
  std::atomic<bool> replacedEnded{false};
  int observer = 0;
  kit::NotificationCenter::defaultCenter().addObserver(&observer, kPlayingOverNotification,
                                                       [&](const kit::Notification& n) {
                                                         if (n.object == replaced->player().get()) replacedEnded = true;
                                                       });
  auto replacement = Decapsulator::initWithFileName(toneFile("b.spx", 0.5));
  player.setDecapsulator(replacement);
  EXPECT_EQ(player.decapsulator(), replacement);
  EXPECT_TRUE(replaced->isPlaying()) << "the setter stops nothing";
  ASSERT_TRUE(mediatest::advanceUntil([&] { return replacedEnded.load(); }));
  kit::NotificationCenter::defaultCenter().removeObserver(&observer);
  kit::RunLoop::main().runUntil([] { return false; }, 0.05);
  EXPECT_EQ(listener->stopped, 0) << "the replaced reader's end is not the current playback's";
  EXPECT_EQ(listener->cutOff, 0);
  EXPECT_EQ(player.delegate(), listener);

  auto mp3 = kit::audio::AudioFilePlayer::createWithContentsOfFile(mp3File("a.mp3", 10));
  ASSERT_TRUE(mp3);
  player.setAvAudioPlayer(mp3);
  EXPECT_EQ(player.avAudioPlayer(), mp3);
  EXPECT_FALSE(player.isPlaying()) << "set, not started";
  player.stopPlaying();
  EXPECT_EQ(player.avAudioPlayer(), nullptr);
  EXPECT_EQ(player.decapsulator(), nullptr);
  EXPECT_EQ(listener->stopped, 1);
}

TEST_F(PlayerManagerTest, AnMp3PlaysItsWholeSoundAndEndsUnreported) {
  auto asker = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(mp3File("a.mp3", 20), asker);
  ASSERT_TRUE(player.isPlaying());
  const auto sound = player.avAudioPlayer()->sound();
  EXPECT_EQ(sound.sampleRate, 44100u);
  EXPECT_EQ(sound.channels, 1);
  ASSERT_TRUE(mediatest::advanceUntil([&] { return !player.isPlaying(); }));
  EXPECT_EQ(asker->stopped, 0) << "the end of an .mp3 is not reported";
  auto played = kit::audio::readWav(outPath);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->sampleRate, 44100u);
  EXPECT_EQ(played->samples.size(), sound.samples.size());
}

// What the output device receives of a played note: every decoded frame.
TEST_F(PlayerManagerTest, TheOutputOfAPlayedNoteHasTheDecodedLength) {
  const std::string note = toneFile("note.spx", 1.3);
  std::size_t decoded = 0;
  Decapsulator::decodeVoiceData(voicetest::readBytes(note),
                                [&](const std::uint8_t*, std::size_t bytes) { decoded += bytes / 2; });
  ASSERT_GT(decoded, 0u);
  auto listener = std::make_shared<PlayingRecord>();
  player.playAudioWithFileName(note, listener);
  ASSERT_TRUE(mediatest::advanceUntil([&] { return listener->stopped > 0; }));
  player.stopPlaying();
  auto played = kit::audio::readWav(outPath);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->samples.size(), decoded);
}

}  // namespace
}  // namespace hl
