// The compressed-audio file player: what decodes, what is refused, and the sound the
// output device receives.
#include "kit/audio/AudioFilePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {
namespace {

// `frames` MPEG-1 layer III frames of silence at 44.1 kHz, 128 kbit/s; `mode` 0xC0
// is mono, 0x00 stereo.
std::vector<std::uint8_t> filePlayerSilence(int frames, std::uint8_t mode = 0xC0) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    // 417 is the whole part of 144 * 128000 / 44100, the length of an unpadded frame at this bit
    // rate and sample rate. The zeros after the four header bytes decode as silence.
    std::vector<std::uint8_t> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = mode;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

void filePlayerWrite(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TEST(AudioFilePlayerTest, DecodesMpegFramesAndRefusesOtherBytes) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool decodes;
    std::uint16_t channels;
  } cases[] = {
      {"mono frames", filePlayerSilence(10), true, 1},
      {"stereo frames", filePlayerSilence(10, 0x00), true, 2},
      {"nothing", {}, false, 0},
      {"text", {'h', 'e', 'l', 'l', 'o'}, false, 0},
      {"a header alone", {0xFF, 0xFB, 0x90, 0xC0}, false, 0},
      {"zeros", std::vector<std::uint8_t>(5000, 0), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sound = AudioFilePlayer::decodeMpegAudio(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(sound.has_value(), c.decodes);
    // The refused cases end here, so their channel count of 0 never reaches the modulo below.
    if (!sound) continue;
    EXPECT_EQ(sound->sampleRate, 44100u);
    EXPECT_EQ(sound->channels, c.channels);
    EXPECT_GT(sound->samples.size(), 0u);
    EXPECT_EQ(sound->samples.size() % c.channels, 0u);
  }
  // A stream that breaks off plays what came before the break.
  auto whole = filePlayerSilence(10);
  // Six whole frames and the first 100 bytes of the seventh, 2602 bytes in all.
  auto cut = std::vector<std::uint8_t>(whole.begin(), whole.begin() + 417 * 6 + 100);
  auto sound = AudioFilePlayer::decodeMpegAudio(cut.data(), cut.size());
  ASSERT_TRUE(sound);
  // A mono frame holds 1152 samples. This is only an upper bound, so the decoder may give fewer,
  // but the broken seventh frame must add nothing beyond it.
  EXPECT_LE(sound->samples.size(), 6u * 1152);
}

TEST(AudioFilePlayerTest, PlaysIntoTheFileDeviceAndStopsAtTheEnd) {
  // The file device is paced by the run loop's clock, so the test starts from a reset loop and
  // moves the time itself.
  RunLoop::main().reset();
  const std::string dir = paths::join(paths::tmp(), "file-player");
  std::filesystem::create_directories(dir);
  const std::string in = paths::join(dir, "a.mp3"), out = paths::join(dir, "out.wav");
  filePlayerWrite(in, filePlayerSilence(20));
  Config::shared().set("audio.device", "file");
  Config::shared().set("audio.fileOut", out);

  EXPECT_EQ(AudioFilePlayer::createWithContentsOfFile(paths::join(dir, "missing.mp3")), nullptr);
  // The file is 20 * 417 = 8340 bytes, well over this cap.
  Config::shared().set("audio.maxFileBytes", 1000);
  EXPECT_EQ(AudioFilePlayer::createWithContentsOfFile(in), nullptr) << "over the cap";
  Config::shared().set("audio.maxFileBytes", AudioFilePlayer::kDefaultMaxFileBytes);

  auto player = AudioFilePlayer::createWithContentsOfFile(in);
  ASSERT_TRUE(player);
  // The sound is mono, so samples divided by the rate are seconds.
  EXPECT_NEAR(player->duration(), player->sound().samples.size() / 44100.0, 1e-9);
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  // Twenty frames last at most 20 * 1152 / 44100, about 0.52 seconds, so the 5 second limit only
  // keeps a playback that never ends from hanging the test. A sound this short fits in the buffers
  // play() primes; the callbacks just count them back.
  for (double t = 0; t < 5 && player->isPlaying(); t += 0.05) {
    RunLoop::main().advance(0.05);
    RunLoop::main().runUntil([&] { return !player->isPlaying(); }, 0.002);
  }
  RunLoop::main().runUntil([&] { return !player->isPlaying(); });
  EXPECT_FALSE(player->isPlaying());
  auto played = readWav(out);
  ASSERT_TRUE(played);
  // Equal counts show that neither the seams between buffers nor the short last one lost samples
  // or added padding.
  EXPECT_EQ(played->samples.size(), player->sound().samples.size());

  // The same player is used again after its end: a failed start must return false and leave it not
  // playing.
  Config::shared().set("audio.failOutputStart", true);
  EXPECT_FALSE(player->play());
  EXPECT_FALSE(player->isPlaying());
  // Clears the device, output path and forced failure, which later tests in the process would
  // otherwise inherit.
  Config::shared().reset();
  RunLoop::main().reset();
}

}  // namespace
}  // namespace kit::audio
