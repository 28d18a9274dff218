#pragma once
// For the voice tests: Ogg pages read back from a file, the file audio device, and
// the sandbox's voice folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "im/DocumentPath.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/QuvAQRecorder.h"
#include "im/voice/QuvOpusWriter.h"
#include "kit/audio/AudioSession.h"
#include "kit/audio/ProximityMonitor.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

namespace hl::im::voicetest {

struct OggPage {
  std::uint8_t flags = 0;  // 2 beginning of stream, 4 end of stream
  std::int64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> lacing;
  std::string body;
};

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages of a whole Ogg file (stops at the first thing that is not a page).
inline std::vector<OggPage> readOggPages(const std::string& path) {
  std::string bytes = readFileBytes(path);
  std::vector<OggPage> pages;
  std::size_t at = 0;
  auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
    OggPage page;
    page.flags = u8(at + 5);
    for (int i = 7; i >= 0; --i) page.granule = (page.granule << 8) | u8(at + 6 + static_cast<std::size_t>(i));
    for (int i = 3; i >= 0; --i) page.serial = (page.serial << 8) | u8(at + 14 + static_cast<std::size_t>(i));
    for (int i = 3; i >= 0; --i) page.sequence = (page.sequence << 8) | u8(at + 18 + static_cast<std::size_t>(i));
    std::size_t segments = u8(at + 26);
    if (at + 27 + segments > bytes.size()) break;
    std::size_t bodyBytes = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      page.lacing.push_back(u8(at + 27 + i));
      bodyBytes += page.lacing.back();
    }
    std::size_t bodyAt = at + 27 + segments;
    if (bodyAt + bodyBytes > bytes.size()) break;
    page.body = bytes.substr(bodyAt, bodyBytes);
    pages.push_back(std::move(page));
    at = bodyAt + bodyBytes;
  }
  return pages;
}

// A tone of `n` samples at 16 kHz (loud enough for the level meter).
inline std::vector<std::int16_t> toneSamples(std::size_t n, double amplitude = 12000.0, double hz = 440.0) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / 16000.0));
  return s;
}

// Writes an Ogg Opus voice file of `samples` (16 kHz mono) with the recorder's writer;
// a last frame shorter than 960 samples ends the stream.
inline bool writeVoiceFile(const std::string& path, const std::vector<std::int16_t>& samples) {
  if (QuvOpusWriterOpen(path.c_str()) != 1) return false;
  for (std::size_t at = 0; at < samples.size(); at += 960) {
    auto bytes = static_cast<std::int32_t>(std::min<std::size_t>(960, samples.size() - at) * 2);
    if (QuvOpusWriterWrite(samples.data() + at, bytes) != 1) return false;
  }
  QuvOpusWriterClose();
  return true;
}

// Runs the recording's clock on by `seconds`, one 20 ms tick at a time, waiting (in
// real time, for the input thread) after each tick until the recorder has taken
// every 0.1 s buffer completed so far, so that no buffer is missing from the queue
// when the next tick captures; then by the remainder of a tick without capturing.
inline bool runRecordingClock(HOZVoiceMsgEngine* engine, double seconds) {
  constexpr double tick = 0.02;
  auto ticks = static_cast<std::int64_t>(seconds / tick + 1e-9);
  for (std::int64_t i = 1; i <= ticks; ++i) {
    kit::RunLoop::main().advance(tick);
    const std::int64_t frames = i * 320 / 1601 * 1601;
    if (!kit::RunLoop::main().runUntil(
            [&] { return engine->recorder() && engine->recorder()->recordedFrames() >= frames; }, 20)) {
      return false;
    }
  }
  kit::RunLoop::main().advance(seconds - static_cast<double>(ticks) * tick);
  return true;
}

// Every voice test starts from a fresh engine, session, clock and file device.
class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hozvoice_testing::reset();
    kit::RunLoop::main().reset();
    kit::Config::shared().reset();
    kit::audio::AudioSession::shared().reset();
    kit::audio::ProximityMonitor::shared().reset();
    dir = kit::paths::join(kit::paths::tmp(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    outPath = kit::paths::join(dir, "out.wav");
    useInput(toneSamples(16000 * 10));
  }
  void TearDown() override {
    hozvoice_testing::reset();
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
    kit::audio::AudioSession::shared().reset();
  }

  // The file device hears `samples` (16 kHz mono) and writes what is played to out.wav.
  void useInput(const std::vector<std::int16_t>& samples) {
    inPath = kit::paths::join(dir, "in" + std::to_string(++inputs) + ".wav");
    ASSERT_TRUE(kit::audio::writeWav(inPath, kit::audio::WavAudio{16000, 1, samples}));
    kit::Config::shared().set("audio.device", "file");
    kit::Config::shared().set("audio.fileIn", inPath);
    kit::Config::shared().set("audio.fileOut", outPath);
  }

  static bool runRecording(HOZVoiceMsgEngine* engine, double seconds) { return runRecordingClock(engine, seconds); }

  static std::string voicePath(const std::string& name) { return kit::paths::join(documentPath(), name); }

  std::string dir, inPath, outPath;
  int inputs = 0;
};

}  // namespace hl::im::voicetest
