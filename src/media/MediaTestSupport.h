#pragma once
// What the recorder, player and button tests share: a sandbox voice folder, the
// file device with the speech fixture, and delegates that write down what they hear.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/audio/AudioSession.h"
#include "kit/audio/ProximityMonitor.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "media/PlayerManager.h"
#include "media/RecorderManager.h"
#include "media/VoiceNoteDownloads.h"
#include "media/VoiceTestSupport.h"
#include "store/LocalImageHelper.h"

namespace hl::mediatest {

// Back to a fresh audio stack: recorder, player, session, proximity, settings, and
// no chat voice engine (it follows the same proximity sensor).
inline void resetAudio() {
  im::hozvoice_testing::reset();
  RecorderManager::sharedManager().reset();
  PlayerManager::sharedManager().reset();
  kit::audio::AudioSession::shared().reset();
  kit::audio::ProximityMonitor::shared().reset();
  VoiceNoteDownloads::shared().reset();
  kit::Config::shared().reset();
  kit::RunLoop::main().reset();
}

// The signed-in user's voice folder, made and emptied.
inline std::string emptyVoiceFolder() {
  std::string folder = LocalImageHelper::getStoredFilePath(false);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  LocalImageHelper::createUploadFileInDocument();
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

inline std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) names.push_back(entry.path().string());
  return names;
}

// The file device: the speech fixture in, what is played to `outPath`.
inline void useFileDevice(const std::string& outPath) {
  kit::Config::shared().set("audio.device", "file");
  kit::Config::shared().set("audio.fileIn", voicetest::testData("speech-8k.wav"));
  kit::Config::shared().set("audio.fileOut", outPath);
}

struct PlayingRecord : PlayingDelegate {
  int stopped = 0;
  int cutOff = 0;
  int replaced = 0;
  void playingStoped() override { ++stopped; }
  void previousPlayingStop() override { ++cutOff; }
  void forcePriviousPlayerStop() override { ++replaced; }
};

// Moves the manual clock a block at a time until `condition` holds (or `limit`
// seconds of the clock pass), letting the background threads catch up between steps.
inline bool advanceUntil(const std::function<bool()>& condition, double limit = 60) {
  auto& loop = kit::RunLoop::main();
  for (double t = 0; t < limit; t += 0.0625) {
    if (loop.runUntil(condition, 0.002)) return true;
    loop.advance(0.0625);
  }
  return loop.runUntil(condition, 1.0);
}

}  // namespace hl::mediatest
