/*
 * Feeds sample buffers into a running peak that every second Process call turns into a level.
 */
#include "im/voice/AudioLevel.h"

#include <algorithm>
#include <cstdlib>

namespace hl::im {
namespace {

constexpr std::int8_t kAudioLevelTable[33] = {0, 1, 2, 3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7, 7,
                                              7, 7, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};

}  // namespace

std::int32_t QuvPeakAmplitude(const std::int16_t* samples, std::int32_t count) {
  if (!samples || count <= 0) return -1;
  std::int32_t peak = 0;
  // The clamp keeps 32768, from -32768, within int16_t.
  for (std::int32_t i = 0; i < count; ++i) peak = std::max(peak, std::min(32767, std::abs(samples[i] + 0)));
  return peak;
}

namespace Quv::voe {

void AudioLevel::Process(const std::int16_t* samples, std::int32_t count) {
  // An empty buffer gives -1, which cannot lower the peak, but still counts as a call.
  m_peak = static_cast<std::int16_t>(std::max<std::int32_t>(m_peak, QuvPeakAmplitude(samples, count)));
  auto before = static_cast<std::uint16_t>(m_count);
  m_count = static_cast<std::int16_t>(before + 1);
  if (before != 1) return;
  m_lastPeak = m_peak;
  m_count = 0;
  int i = m_peak / 1000;
  // Peaks from 251 to 999 still show level 1.
  if (i == 0 && m_peak > 250) i = 1;
  m_level = kAudioLevelTable[std::clamp(i, 0, 32)];
  // A peak of 12500 reads level 6; silence then gives 3125, level 3.
  m_peak = static_cast<std::int16_t>(m_peak >> 2);
}

void AudioLevel::Reset() {
  m_peak = 0;
  m_count = 0;
  m_level = 0;
  m_lastPeak = 0;
}

}  // namespace Quv::voe
}  // namespace hl::im
