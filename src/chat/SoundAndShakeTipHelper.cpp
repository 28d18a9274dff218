/*
 * Plays the alert on a worker thread; the mutex guards the thread handle, and a new alert first
 * joins the previous one, so the caller waits while that one is still playing.
 */
#include "chat/SoundAndShakeTipHelper.h"

#include "kit/services/SystemSound.h"

namespace hl {

SoundAndShakeTipHelper::~SoundAndShakeTipHelper() { waitUntilPlayed(); }

void SoundAndShakeTipHelper::performTheTipActions() {
  std::lock_guard lock(m_mutex);
  // Assigning to a std::thread that is still joinable would terminate the program.
  if (m_thread.joinable()) m_thread.join();
  m_thread = std::thread([] {
    kit::sound::playSystemSound(kit::sound::kVibrate);
    kit::sound::playSystemSound(kMessageTone);
  });
}

void SoundAndShakeTipHelper::waitUntilPlayed() {
  std::lock_guard lock(m_mutex);
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace hl
