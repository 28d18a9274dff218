// Voice notes beside bare libspeex on the same 60 s of speech (the speech fixture
// looped): writing a voice file through SpeexCodec and the Encapsulator against a
// bare speex_encode_int / speex_bits_write loop, and reading and decoding that file
// through the reader against a bare speex_bits_read_from / speex_decode_int loop.
// Fair pairs (Pair.h); each also gives both sides' speed as seconds of speech per
// second of work ("x_realtime" for ours, "bare_x_realtime"), printed as a figure.
#include <benchmark/benchmark.h>
#include <speex/speex.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Pair.h"
#include "kit/audio/WavFile.h"
#include "kit/foundation/Paths.h"
#include "media/Decapsulator.h"
#include "media/Encapsulator.h"

namespace {

constexpr double kSpeechSeconds = 60;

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

// The pair's medians as speed: seconds of speech per second of work, as counters and
// as a figure printed with the pairs.
void speexRealTime(benchmark::State& state, const std::string& name) {
  auto ours = state.counters.find("ours_us"), bare = state.counters.find("bare_us");
  if (ours == state.counters.end() || bare == state.counters.end() || ours->second.value <= 0 ||
      bare->second.value <= 0)
    return;
  double oursSpeed = kSpeechSeconds / (ours->second.value * 1e-6);
  double bareSpeed = kSpeechSeconds / (bare->second.value * 1e-6);
  state.counters["x_realtime"] = oursSpeed;
  state.counters["bare_x_realtime"] = bareSpeed;
  char text[96];
  std::snprintf(text, sizeof text, "%.0fx real time (bare libspeex %.0fx), 60 s of speech", oursSpeed, bareSpeed);
  bench::recordFigure(name, text);
}

void BM_Pair_VoiceFileWrite(benchmark::State& state) {
  const auto& data = speexData();
  std::string path = data.root + "/write.spx";
  bench::runPair(
      state, "voice file write", "bare speex_encode_int / speex_bits_write loop, no file",
      [&] { data.writeOurs(path); }, [&] { benchmark::DoNotOptimize(data.encodeBare()); });
  speexRealTime(state, "voice file write speed");
}
BENCHMARK(BM_Pair_VoiceFileWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

void BM_Pair_VoiceFileRead(benchmark::State& state) {
  const auto& data = speexData();
  bench::runPair(
      state, "voice file read", "bare speex_bits_read_from / speex_decode_int loop over the packets in memory",
      [&] { benchmark::DoNotOptimize(data.decodeOurs()); }, [&] { benchmark::DoNotOptimize(data.decodeBare()); });
  speexRealTime(state, "voice file read speed");
}
BENCHMARK(BM_Pair_VoiceFileRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

}  // namespace
