#pragma once
// What the voice file tests share: the fixtures, a writer run from PCM to a finished
// file, a plain reading of Ogg pages (independent of libogg), and a playback run on
// the null device with the manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/WavFile.h"
#include "kit/foundation/RunLoop.h"
#include "media/Decapsulator.h"
#include "media/EncapsulatingOperation.h"
#include "media/Encapsulator.h"
#include "media/RawAudioDataPlayer.h"

namespace hl::voicetest {

inline std::string testData(const std::string& name) { return std::string(HL_MEDIA_TESTDATA) + "/" + name; }

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The speech fixture's samples (8000 Hz mono).
inline std::vector<std::int16_t> speechSamples() {
  auto wav = kit::audio::readWav(testData("speech-8k.wav"));
  EXPECT_TRUE(wav && wav->sampleRate == 8000 && wav->channels == 1);
  return wav ? wav->samples : std::vector<std::int16_t>{};
}

// `seconds` of a voice-like tone (two partials, 8000 Hz).
inline std::vector<std::int16_t> toneSamples(double seconds) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(6000 * std::sin(i * 0.1) + 3000 * std::sin(i * 0.37));
  return s;
}

struct WriterDelegate : EncapsulatingDelegate {
  std::atomic<int> over{0};
  std::atomic<int> failed{0};
  void encapsulatingOver(const std::string&) override { ++over; }
  void encapsulatingFailed(const std::string&) override { ++failed; }
};

// Records `pcm` into `path` as the recorder would (8000-byte blocks), stops normally
// and waits for the file.
inline void writeVoiceFile(const std::string& path, const std::vector<std::int16_t>& pcm,
                           std::shared_ptr<WriterDelegate> delegate = nullptr) {
  auto writer = Encapsulator::initWithFileName(path);
  if (!delegate) delegate = std::make_shared<WriterDelegate>();
  writer->setDelegete(delegate);
  writer->prepareForEncapsulating();
  auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
  std::size_t total = pcm.size() * 2;
  for (std::size_t at = 0; at < total; at += 8000) writer->inputPCMDataFromBuffer(bytes + at, std::min<std::size_t>(8000, total - at));
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
}

// One Ogg page as the format lays it out.
struct OggPageView {
  std::uint8_t flags = 0;
  std::int64_t granule = 0;
  std::uint32_t serial = 0;
  std::uint32_t sequence = 0;
  std::size_t size = 0;     // header, lacing and body
  std::size_t packets = 0;  // packets completed on the page
  std::vector<std::uint8_t> body;
};

inline std::vector<OggPageView> readPages(const std::vector<std::uint8_t>& file) {
  std::vector<OggPageView> pages;
  std::size_t at = 0;
  while (at + 27 <= file.size()) {
    EXPECT_EQ(0, std::memcmp(file.data() + at, "OggS", 4)) << "page at " << at;
    if (std::memcmp(file.data() + at, "OggS", 4) != 0) break;
    OggPageView page;
    page.flags = file[at + 5];
    std::memcpy(&page.granule, file.data() + at + 6, 8);
    std::memcpy(&page.serial, file.data() + at + 14, 4);
    std::memcpy(&page.sequence, file.data() + at + 18, 4);
    std::size_t segments = file[at + 26];
    std::size_t bodyBytes = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      std::uint8_t lace = file[at + 27 + i];
      bodyBytes += lace;
      if (lace < 255) ++page.packets;
    }
    page.size = 27 + segments + bodyBytes;
    page.body.assign(file.begin() + static_cast<long>(at + 27 + segments), file.begin() + static_cast<long>(at + page.size));
    pages.push_back(std::move(page));
    at += pages.back().size;
  }
  EXPECT_EQ(at, file.size()) << "trailing bytes";
  return pages;
}

struct PlaybackDelegate : DecapsulatingDelegate {
  std::atomic<int> over{0};
  void decapsulatingAndPlayingOver() override { ++over; }
};

// Plays on the manual clock until `delegate` hears the end (or 120 s of the clock
// pass): the clock moves a block at a time while the decoder and the output thread
// catch up.
inline bool playUntilOver(const std::shared_ptr<PlaybackDelegate>& delegate, double clockLimit = 120) {
  auto& loop = kit::RunLoop::main();
  for (double t = 0; t < clockLimit && delegate->over == 0; t += 0.0625) {
    loop.advance(0.0625);
    loop.runUntil([&] { return delegate->over > 0; }, 0.002);
  }
  return delegate->over > 0;
}

}  // namespace hl::voicetest
