/*
 * Writes each requested sound's id to the service journal and plays nothing.
 */
#include "kit/services/SystemSound.h"

#include "kit/services/ServiceJournal.h"

namespace kit::sound {

void playSystemSound(std::uint32_t soundId) {
  ServiceJournal::shared().record("sound", "playSystemSound", {{"id", soundId}});
}

}  // namespace kit::sound
