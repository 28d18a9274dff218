// Voice notes beside bare libspeex on the same 60 s of speech (the speech fixture
// looped): writing a voice file through SpeexCodec and the Encapsulator against a
// bare speex_encode_int / speex_bits_write loop, and reading and decoding that file
// through the reader against a bare speex_bits_read_from / speex_decode_int loop.
// Each pair reports seconds of speech per second of work ("x_realtime"); the *Ratio
// benchmarks run ours and bare alternately, one after the other in turn, and report
// the median of the per-iteration ratios (ours / bare).
#include <benchmark/benchmark.h>
#include <speex/speex.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Paths.h"
#include "media/Decapsulator.h"
#include "media/Encapsulator.h"

namespace {

constexpr double kSpeechSeconds = 60;
using SpeexClock = std::chrono::steady_clock;

struct SpeexBenchData {
  std::string root;
  std::vector<std::int16_t> pcm;                // 60 s at 8000 Hz
  std::vector<std::vector<char>> packets;       // its frames, encoded once
  std::string file;                             // the voice file written from it

  SpeexBenchData() {
    root = (std::filesystem::temp_directory_path() / "hl-speex-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    auto wav = kit::audio::readWav(std::string(HL_MEDIA_TESTDATA) + "/speech-8k.wav");
    if (!wav || wav->samples.empty()) std::abort();
    pcm.resize(static_cast<std::size_t>(kSpeechSeconds * 8000));
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = wav->samples[i % wav->samples.size()];
    file = root + "/speech.spx";
    writeOurs(file);
    auto bytes = readAll(file);
    hl::Decapsulator::decodeVoiceData(bytes, [](const std::uint8_t*, std::size_t) {});
    encodeBare(&packets);
  }
  ~SpeexBenchData() { std::filesystem::remove_all(root); }

  static std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void writeOurs(const std::string& path) const {
    auto writer = hl::Encapsulator::initWithFileName(path);
    writer->prepareForEncapsulating();
    auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    for (std::size_t at = 0; at < pcm.size() * 2; at += 8000)
      writer->inputPCMDataFromBuffer(bytes + at, std::min<std::size_t>(8000, pcm.size() * 2 - at));
    writer->stopEncapsulating(false);
    writer->waitUntilFinished();
  }

  // The bare encoder loop; keeps the packets when asked.
  std::size_t encodeBare(std::vector<std::vector<char>>* keep = nullptr) const {
    void* state = speex_encoder_init(&speex_nb_mode);
    int quality = 4;
    speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    SpeexBits bits;
    speex_bits_init(&bits);
    char out[200];
    std::int16_t frame[160];
    std::size_t total = 0;
    for (std::size_t at = 0; at + 160 <= pcm.size(); at += 160) {
      std::copy_n(pcm.data() + at, 160, frame);
      speex_bits_reset(&bits);
      speex_encode_int(state, frame, &bits);
      int n = speex_bits_write(&bits, out, 160);
      total += static_cast<std::size_t>(n);
      if (keep) keep->emplace_back(out, out + n);
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    return total;
  }

  std::size_t decodeOurs() const {
    std::size_t total = 0;
    auto bytes = hl::Decapsulator::readVoiceFile(file);
    hl::Decapsulator::decodeVoiceData(bytes, [&total](const std::uint8_t*, std::size_t n) { total += n; });
    return total;
  }

  std::size_t decodeBare() const {
    void* state = speex_decoder_init(&speex_nb_mode);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::int16_t out[160];
    std::size_t total = 0;
    for (const auto& packet : packets) {
      speex_bits_read_from(&bits, packet.data(), static_cast<int>(packet.size()));
      speex_decode_int(state, &bits, out);
      total += sizeof out;
    }
    speex_bits_destroy(&bits);
    speex_decoder_destroy(state);
    return total;
  }
};

const SpeexBenchData& speexData() {
  static SpeexBenchData data;
  return data;
}

template <typename Fn>
double speexSecondsOf(Fn&& fn) {
  auto start = SpeexClock::now();
  fn();
  return std::chrono::duration<double>(SpeexClock::now() - start).count();
}

void reportRealTime(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSpeechSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_VoiceFileWrite(benchmark::State& state) {
  const auto& data = speexData();
  std::string path = data.root + "/write.spx";
  for (auto _ : state) data.writeOurs(path);
  reportRealTime(state);
}
BENCHMARK(BM_VoiceFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSpeexEncode(benchmark::State& state) {
  const auto& data = speexData();
  for (auto _ : state) benchmark::DoNotOptimize(data.encodeBare());
  reportRealTime(state);
}
BENCHMARK(BM_BareSpeexEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VoiceFileRead(benchmark::State& state) {
  const auto& data = speexData();
  for (auto _ : state) benchmark::DoNotOptimize(data.decodeOurs());
  reportRealTime(state);
}
BENCHMARK(BM_VoiceFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareSpeexDecode(benchmark::State& state) {
  const auto& data = speexData();
  for (auto _ : state) benchmark::DoNotOptimize(data.decodeBare());
  reportRealTime(state);
}
BENCHMARK(BM_BareSpeexDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours and bare in turn, the order alternating, so that drift on a busy machine falls
// on both; the median of the per-iteration ratios.
template <typename Ours, typename Bare>
void speexRatio(benchmark::State& state, Ours&& ours, Bare&& bare) {
  std::vector<double> ratios;
  bool oursFirst = true;
  for (auto _ : state) {
    double a, b;
    if (oursFirst) {
      a = speexSecondsOf(ours);
      b = speexSecondsOf(bare);
    } else {
      b = speexSecondsOf(bare);
      a = speexSecondsOf(ours);
    }
    oursFirst = !oursFirst;
    ratios.push_back(a / b);
  }
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2), ratios.end());
  state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}

void BM_VoiceFileWriteRatio(benchmark::State& state) {
  const auto& data = speexData();
  std::string path = data.root + "/ratio.spx";
  speexRatio(state, [&] { data.writeOurs(path); }, [&] { benchmark::DoNotOptimize(data.encodeBare()); });
}
BENCHMARK(BM_VoiceFileWriteRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

void BM_VoiceFileReadRatio(benchmark::State& state) {
  const auto& data = speexData();
  speexRatio(state, [&] { benchmark::DoNotOptimize(data.decodeOurs()); },
             [&] { benchmark::DoNotOptimize(data.decodeBare()); });
}
BENCHMARK(BM_VoiceFileReadRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);

}  // namespace
