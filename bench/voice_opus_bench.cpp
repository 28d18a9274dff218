// Voice messages beside the Opus tools on the same 30 s of 16 kHz speech (the speech
// fixture looped): recording (the recorder's ring cutting 0.1 s input buffers into
// 60 ms frames, Opus encoding and one Ogg page per packet) against
// `opusenc --bitrate 16 --framesize 60` on the same WAV file, and decoding with the
// reader (48 kHz PCM in 16 384-byte pieces, as the player asks) against `opusdec`.
// Both tools are whole processes: their start-up is part of their side. Fair pairs
// (Pair.h); each also gives our speed as seconds of speech per second of work.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Pair.h"
#include "im/voice/QuvOpusReader.h"
#include "im/voice/QuvOpusWriter.h"
#include "im/voice/RingBuffer.h"
#include "kit/audio/WavFile.h"

namespace {

constexpr double kVoiceSeconds = 30;

struct VoiceBenchData {
  std::string root;
  std::vector<std::int16_t> pcm;  // 30 s at 16 kHz
  std::string wav;                // the same as a WAV file
  std::string file;               // our recording of it
  bool tools = false;

  VoiceBenchData() {
    root = (std::filesystem::temp_directory_path() / "hl-voice-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    auto speech = kit::audio::readWav(std::string(HL_VOICE_TESTDATA) + "/speech16k.wav");
    if (!speech || speech->samples.empty()) std::abort();
    pcm.resize(static_cast<std::size_t>(kVoiceSeconds * 16000));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = speech->samples[i % speech->samples.size()];
    wav = root + "/speech.wav";
    kit::audio::writeWav(wav, kit::audio::WavAudio{16000, 1, pcm});
    file = root + "/speech.opus";
    record(file);
    tools = std::system("command -v opusenc >/dev/null 2>&1 && command -v opusdec >/dev/null 2>&1") == 0;
  }
  ~VoiceBenchData() { std::filesystem::remove_all(root); }

  // What the recorder does with 0.1 s input buffers (3202 bytes), without the queue.
  void record(const std::string& path) const {
    hl::im::RingBuffer* ring = nullptr;
    if (hl::im::RingBufferCreate(&ring, 3 * 3202) != 0 || hl::im::QuvOpusWriterOpen(path.c_str()) != 1) std::abort();
    std::uint8_t frame[1920];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    const std::size_t total = pcm.size() * 2;
    for (std::size_t at = 0; at < total; at += 3202) {
      auto n = static_cast<std::int32_t>(std::min<std::size_t>(3202, total - at));
      hl::im::RingBufferWrite(ring, bytes + at, n);
      bool last = at + 3202 >= total;
      while (hl::im::RingBufferDataSize(ring) >= 1920 || (last && hl::im::RingBufferDataSize(ring) > 0)) {
        std::int32_t got = hl::im::RingBufferRead(ring, frame, 1920);
        hl::im::QuvOpusWriterWrite(reinterpret_cast<const std::int16_t*>(frame), got);
      }
    }
    hl::im::QuvOpusWriterClose();
    hl::im::RingBufferDestroy(ring);
  }

  void decode() const {
    if (hl::im::QuvOpusReaderOpen(file.c_str()) != 1) std::abort();
    std::vector<std::int16_t> buffer(8192);
    while (!hl::im::QuvOpusReaderAtEnd()) hl::im::QuvOpusReaderRead(buffer.data(), 16384);
    hl::im::QuvOpusReaderClose();
  }
};

VoiceBenchData& voiceBenchData() {
  static VoiceBenchData data;
  return data;
}

void BM_Pair_VoiceOpusRecord(benchmark::State& state) {
  auto& data = voiceBenchData();
  if (!data.tools) {
    state.SkipWithError("opus-tools missing");
    return;
  }
  std::vector<double> ours;
  bench::runPair(
      state, "voice recording (ring, Opus, Ogg pages; 30 s speech)", "opusenc --bitrate 16 --framesize 60",
      [&] {
        double s = bench::timed([&] { data.record(data.root + "/ours.opus"); });
        ours.push_back(s);
        return s;
      },
      [&] {
        std::string command = "opusenc --quiet --bitrate 16 --framesize 60 '" + data.wav + "' '" + data.root + "/bare.opus'";
        if (std::system(command.c_str()) != 0) std::abort();
      });
  if (!ours.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0fx real time, 30 s of 16 kHz speech", kVoiceSeconds / bench::median(ours));
    bench::recordFigure("voice recording speed", text);
  }
}
BENCHMARK(BM_Pair_VoiceOpusRecord)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

void BM_Pair_VoiceOpusDecode(benchmark::State& state) {
  auto& data = voiceBenchData();
  if (!data.tools) {
    state.SkipWithError("opus-tools missing");
    return;
  }
  std::vector<double> ours;
  bench::runPair(
      state, "voice reader decoding (48 kHz; 30 s speech)", "opusdec --rate 48000",
      [&] {
        double s = bench::timed([&] { data.decode(); });
        ours.push_back(s);
        return s;
      },
      [&] {
        std::string command = "opusdec --quiet --rate 48000 '" + data.file + "' '" + data.root + "/bare.wav' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) std::abort();
      });
  if (!ours.empty()) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0fx real time, 30 s of speech to 48 kHz", kVoiceSeconds / bench::median(ours));
    bench::recordFigure("voice decoding speed", text);
  }
}
BENCHMARK(BM_Pair_VoiceOpusDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace
