/*
 * Turns 16-bit PCM WAV bytes into samples and back. Reading loads the whole file and walks its
 * chunks in memory until it meets the data chunk. Writing starts with a 44-byte header that gives
 * a length of zero, and each append then rewrites the two size fields in place. writeWav() is one
 * open, append and close of a WavWriter; append() does nothing while no file is open.
 */
#include "kit/audio/WavFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace kit::audio {
namespace {

// Little-endian. The top byte is made unsigned before the shift, because a promoted int shifted by
// 24 could run into the sign bit.
std::uint32_t wavRead32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t wavRead16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void wavPut32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void wavPut16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The 44-byte header of a PCM file holding `dataBytes` of samples.
std::vector<std::uint8_t> wavHeader(std::uint32_t sampleRate, std::uint16_t channels, std::uint32_t dataBytes) {
  std::vector<std::uint8_t> h;
  h.reserve(44);
  for (char c : std::string("RIFF")) h.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out its own tag and size field: 44 - 8 = 36, plus the samples.
  wavPut32(h, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) h.push_back(static_cast<std::uint8_t>(c));
  wavPut32(h, 16);
  wavPut16(h, 1);  // PCM
  wavPut16(h, channels);
  wavPut32(h, sampleRate);
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  wavPut32(h, sampleRate * channels * 2);
  wavPut16(h, static_cast<std::uint16_t>(channels * 2));
  wavPut16(h, 16);
  for (char c : std::string("data")) h.push_back(static_cast<std::uint8_t>(c));
  wavPut32(h, dataBytes);
  return h;
}

}  // namespace

std::optional<WavAudio> parseWav(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  WavAudio audio;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (bytes.size() - pos >= 8) {
    const std::uint8_t* chunk = bytes.data() + pos;
    std::size_t size = wavRead32(chunk + 4);
    std::size_t room = bytes.size() - pos - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end 16 bytes into the chunk's body, so a shorter body is refused
      // before they are touched.
      if (size < 16 || size > room) return std::nullopt;
      std::uint16_t tag = wavRead16(chunk + 8);
      audio.channels = wavRead16(chunk + 10);
      audio.sampleRate = wavRead32(chunk + 12);
      std::uint16_t bits = wavRead16(chunk + 22);
      if (tag != 1 || bits != 16 || audio.channels == 0 || audio.sampleRate == 0) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Samples mean nothing without a format, so "fmt " has to come before "data".
      if (!haveFormat) return std::nullopt;
      // Streams written without a final length say more than they hold: take what is there.
      std::size_t n = std::min(size, room) / 2;
      // Halving drops an odd last byte: 7 bytes give 3 samples.
      audio.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i)
        audio.samples[i] = static_cast<std::int16_t>(wavRead16(chunk + 8 + 2 * i));
      return audio;
    }
    if (size > room) return std::nullopt;
    pos += 8 + size + (size & 1);
  }
  return std::nullopt;
}

std::optional<WavAudio> readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseWav(bytes);
}

bool writeWav(const std::string& path, const WavAudio& audio) {
  WavWriter writer;
  if (!writer.open(path, audio.sampleRate, audio.channels)) return false;
  writer.append(reinterpret_cast<const std::uint8_t*>(audio.samples.data()), audio.samples.size() * 2);
  writer.close();
  return true;
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels) {
  // Finishes a file left open by an earlier call, so one writer can serve several files in turn.
  close();
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) return false;
  m_dataBytes = 0;
  m_oddByte.reset();
  auto header = wavHeader(sampleRate, channels, 0);
  std::fwrite(header.data(), 1, header.size(), m_file);
  std::fflush(m_file);
  return true;
}

void WavWriter::append(const std::uint8_t* data, std::size_t bytes) {
  if (!m_file || bytes == 0) return;
  // The byte held from the last call is the low half of a sample, completed by the first new byte.
  // Appending 3 bytes and then 5 writes 2, then 2 + 4, and holds nothing at the end.
  if (m_oddByte) {
    std::uint8_t pair[2] = {*m_oddByte, data[0]};
    std::fwrite(pair, 1, 2, m_file);
    m_dataBytes += 2;
    m_oddByte.reset();
    ++data;
    --bytes;
  }
  std::size_t whole = bytes & ~std::size_t(1);
  std::fwrite(data, 1, whole, m_file);
  m_dataBytes += static_cast<std::uint32_t>(whole);
  if (bytes & 1) m_oddByte = data[whole];
  updateSizes();
}

void WavWriter::updateSizes() {
  std::uint8_t size[4];
  auto put = [&](long offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) size[i] = static_cast<std::uint8_t>(v >> (8 * i));
    std::fseek(m_file, offset, SEEK_SET);
    std::fwrite(size, 1, 4, m_file);
  };
  // These offsets follow the layout of wavHeader(): the RIFF size at 4, the data size at 40.
  // Change them together.
  put(4, 36 + m_dataBytes);
  put(40, m_dataBytes);
  // The last write ended at offset 44; without this seek the next append() would overwrite the
  // first samples.
  std::fseek(m_file, 0, SEEK_END);
  std::fflush(m_file);
}

void WavWriter::close() {
  // open(), writeWav() and the destructor all close, so a second call must do nothing. dataBytes()
  // keeps its last value until the next open().
  if (!m_file) return;
  std::fclose(m_file);
  m_file = nullptr;
}

}  // namespace kit::audio
