#pragma once
// RIFF WAVE files of 16-bit linear PCM: the file device's input and output, and the
// tests' fixtures.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kit::audio {

struct WavAudio {
  std::uint32_t sampleRate = 0;
  std::uint16_t channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

// Reads a 16-bit PCM WAV file; nullopt when it is missing, unreadable or of another
// kind. Chunk sizes are checked against the file, so any bytes are safe to read.
std::optional<WavAudio> readWav(const std::string& path);
std::optional<WavAudio> parseWav(const std::vector<std::uint8_t>& bytes);
// Writes a whole WAV file; false when it cannot be written.
bool writeWav(const std::string& path, const WavAudio& audio);

// A WAV file written as it goes: the header always gives the length written so far,
// so the file is complete after every append. Not thread-safe.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or empties) `path`; false when it cannot.
  bool open(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels);
  bool isOpen() const { return m_file != nullptr; }
  // Appends whole 16-bit samples (a trailing odd byte is kept for the next call).
  void append(const std::uint8_t* data, std::size_t bytes);
  void close();
  std::uint32_t dataBytes() const { return m_dataBytes; }

 private:
  void updateSizes();

  std::FILE* m_file = nullptr;
  std::uint32_t m_dataBytes = 0;
  std::optional<std::uint8_t> m_oddByte;
};

}  // namespace kit::audio
