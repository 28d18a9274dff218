#pragma once
// The platform's system sounds, by their numbers (4095: the vibration; 1003: the
// received-message tone). This machine has neither a vibrator nor the platform's
// tones: a play is recorded in the service journal ("sound.playSystemSound" with
// its id) and makes no sound. Safe on any thread.
#include <cstdint>

namespace kit::sound {

inline constexpr std::uint32_t kVibrate = 4095;

void playSystemSound(std::uint32_t soundId);

}  // namespace kit::sound
