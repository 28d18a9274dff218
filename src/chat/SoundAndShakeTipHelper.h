#pragma once
// The alert of a new chat message: a vibration, then the received-message tone,
// played one after the other on a thread of their own. Nothing in the app calls it
// yet.
#include <mutex>
#include <thread>

namespace hl {

class SoundAndShakeTipHelper {
 public:
  static constexpr unsigned kMessageTone = 1003;

  SoundAndShakeTipHelper() = default;
  ~SoundAndShakeTipHelper();  // waits for the alert being played
  SoundAndShakeTipHelper(const SoundAndShakeTipHelper&) = delete;
  SoundAndShakeTipHelper& operator=(const SoundAndShakeTipHelper&) = delete;

  // Starts the alert on a new thread and returns at once (an alert still playing
  // finishes first).
  void performTheTipActions();
  // Waits until the last alert has been played.
  void waitUntilPlayed();

 private:
  std::mutex m_mutex;
  std::thread m_thread;
};

}  // namespace hl
