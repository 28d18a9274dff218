#pragma once
// The recording level meter: the peak of the captured samples, read every second
// buffer (every 0.2 s) into a level from 0 to 9 through a 33-step table, then let
// fall to a quarter so that a loud moment fades over the next readings.
#include <cstdint>

namespace hl::im {

// The largest absolute sample value (-32768 counts as 32767), or -1 when there are no
// samples.
std::int32_t QuvPeakAmplitude(const std::int16_t* samples, std::int32_t count);

namespace Quv::voe {

class AudioLevel {
 public:
  virtual ~AudioLevel() = default;
  void Process(const std::int16_t* samples, std::int32_t count);
  std::int8_t Level() const { return m_level; }
  void Reset();

 private:
  std::int16_t m_peak = 0;
  std::int16_t m_count = 0;
  std::int8_t m_level = 0;
  std::int16_t m_lastPeak = 0;
};

}  // namespace Quv::voe
}  // namespace hl::im
