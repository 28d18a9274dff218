// The instant-message payload beside bare msgpack-cxx on the same input: packing a
// text and a 60 KB voice message (our message classes against the same array packed
// with pack_v4raw), and unpacking their bytes (our strict reader against
// msgpack::unpack). Fair pairs (Pair.h); each side does its work a number of times
// per iteration and counts the time per message, so that a pack of a few hundred
// nanoseconds stands well above the clock's resolution. The iteration counts are
// fixed: the time per message would otherwise lead the library to run each pair for
// hundreds of times its intended length.
#include <benchmark/benchmark.h>
#include <msgpack.hpp>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "Pair.h"
#include "im/QuvMessage.h"
#include "im/QuvPayload.h"

namespace {

using hl::im::PayloadArray;
using hl::im::PayloadElement;

constexpr std::size_t kImVoiceBytes = 60 * 1024;

// A side that runs `work` `repeats` times and gives the seconds per run.
template <class F>
auto imPerMessage(int repeats, F work) {
  return [repeats, work]() mutable {
    double seconds = bench::timed([&] {
      for (int i = 0; i < repeats; ++i) work();
    });
    return seconds / repeats;
  };
}

// msgpack-cxx's packer writes to any stream with write(): here straight into the
// string that is returned, sized for the whole payload at once, as a careful program
// that knows its sizes would (an sbuffer copied out would cost a second allocation and
// copy; left to grow, it doubles from 8 KB through 128 KB).
struct ImBareStringStream {
  std::string& bytes;
  void write(const char* data, std::size_t size) { bytes.append(data, size); }
};
using ImBarePacker = msgpack::packer<ImBareStringStream>;

void imBareRaw(ImBarePacker& packer, const std::string& bytes) {
  packer.pack_v4raw(static_cast<std::uint32_t>(bytes.size()));
  packer.pack_v4raw_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The time as float 64 (msgpack-c's pack_double would write a whole number as an
// integer), as our writer does.
void imBareTime(ImBareStringStream& stream, double time) {
  std::uint64_t bits;
  std::memcpy(&bits, &time, sizeof bits);
  char bytes[9] = {static_cast<char>(0xcb)};
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  stream.write(bytes, sizeof bytes);
}

std::string imBarePack(const std::string& text, const std::string* voice) {
  std::string bytes;
  bytes.reserve(64 + text.size() + (voice ? voice->size() : 0));
  ImBareStringStream stream{bytes};
  ImBarePacker packer(stream);
  packer.pack_array(voice ? 8 : 7);
  packer.pack_uint32(1);
  packer.pack_uint32(voice ? 1 : 0);
  packer.pack_uint32(0);
  imBareRaw(packer, "1203");
  imBareRaw(packer, "3404");
  imBareRaw(packer, text);
  imBareTime(stream, 1'500'000'000.0);
  if (voice) {
    packer.pack_array(2);
    packer.pack_int32(12);
    imBareRaw(packer, *voice);
  }
  return bytes;
}

// In a folder of its own: other benchmarks move the sandbox's home and remove it.
std::string imVoicePath() {
  static const std::string path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "hl-payload-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    std::string p = folder + "/bench-voice.opus";
    std::ofstream(p, std::ios::binary) << std::string(kImVoiceBytes, '\x4f');
    return p;
  }();
  return path;
}

// The file read as a careful program reads it: its size first, then one read.
std::string imReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

hl::im::QuvMessageText imText() {
  hl::im::QuvMessageText text;
  text.fromid = "1203";
  text.toid = "3404";
  text.mTime = 1'500'000'000;
  text.messageText = "明天上午九点开家长会，请准时参加。";
  return text;
}

hl::im::QuvMessageVoice imVoice() {
  hl::im::QuvMessageVoice voice;
  voice.fromid = "1203";
  voice.toid = "3404";
  voice.mTime = 1'500'000'000;
  voice.duration = 12;
  voice.path = imVoicePath();
  return voice;
}

void BM_Pair_ImPackText(benchmark::State& state) {
  auto text = imText();
  bench::runPair(
      state, "payload pack text", "msgpack-cxx packer writing the same array",
      imPerMessage(200,
                   [&] {
                     PayloadArray array{PayloadElement::unsignedInteger(1)};
                     benchmark::DoNotOptimize(text.pickerToMutableArray(array));
                   }),
      imPerMessage(200, [&] { benchmark::DoNotOptimize(imBarePack(*text.messageText, nullptr)); }));
}
BENCHMARK(BM_Pair_ImPackText)->UseManualTime()->Iterations(5000);

void BM_Pair_ImPackVoice(benchmark::State& state) {
  auto voice = imVoice();
  bench::runPair(
      state, "payload pack voice 60 KB", "file read + msgpack-cxx packer writing the same array",
      imPerMessage(5,
                   [&] {
                     PayloadArray array{PayloadElement::unsignedInteger(1)};
                     auto payload = voice.pickerToMutableArray(array);
                     if (!payload || payload->size() < kImVoiceBytes) state.SkipWithError("the voice was not packed");
                     benchmark::DoNotOptimize(payload);
                   }),
      imPerMessage(5, [&] {
        std::string bytes = imReadFile(*voice.path);  // the file is read at packing time on both sides
        if (bytes.size() != kImVoiceBytes) state.SkipWithError("the voice file was not read");
        benchmark::DoNotOptimize(imBarePack("", &bytes));
      }));
}
BENCHMARK(BM_Pair_ImPackVoice)->UseManualTime()->Iterations(1000);

void imUnpack(benchmark::State& state, std::string name, const std::string& bytes, int repeats) {
  bench::runPair(
      state, std::move(name), "msgpack::unpack of the same bytes",
      imPerMessage(repeats, [&] { benchmark::DoNotOptimize(hl::im::unpackPayload(bytes)); }),
      imPerMessage(repeats, [&] {
        msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(handle.get());
      }));
}

void BM_Pair_ImUnpackText(benchmark::State& state) {
  auto text = imText();
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  imUnpack(state, "payload unpack text", *text.pickerToMutableArray(array), 200);
}
BENCHMARK(BM_Pair_ImUnpackText)->UseManualTime()->Iterations(5000);

void BM_Pair_ImUnpackVoice(benchmark::State& state) {
  auto voice = imVoice();
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  imUnpack(state, "payload unpack voice 60 KB", *voice.pickerToMutableArray(array), 20);
}
BENCHMARK(BM_Pair_ImUnpackVoice)->UseManualTime()->Iterations(5000);

}  // namespace
