#include "media/RecorderManager.h"

namespace hl {

RecorderManager& RecorderManager::sharedManager() {
  static RecorderManager manager;
  return manager;
}

void RecorderManager::startRecording() {
  if (m_recording) return;
  m_recording = true;
  ++m_started;
}

void RecorderManager::stopRecording() {
  if (!m_recording) return;
  m_recording = false;
  if (auto delegate = m_delegate.lock()) delegate->recordingStopped();
}

void RecorderManager::cancelRecording() { m_recording = false; }

}  // namespace hl
