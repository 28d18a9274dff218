// The chat bridge's voice: a recording too short to send, a cancelled recording, and
// voice notes played through the instant-messaging library's player.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "chat/IMServerManager.h"
#include "im/net/QuvImKit.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "im/voice/QuvAQRecorder.h"
#include "im/voice/VoiceTestSupport.h"
#include "kit/foundation/UserDefaults.h"

namespace hl {
namespace {

// The bridge and the messaging kit are process-wide, so both are reset before and after each test;
// otherwise a login or a queued publish would carry over into the next one.
class IMBridgeVoiceTest : public im::voicetest::VoiceTest {
 protected:
  void SetUp() override {
    VoiceTest::SetUp();
    IMServerManager::sharedInstance().reset();
    im::quvimkit_testing::reset();
  }
  void TearDown() override {
    IMServerManager::sharedInstance().reset();
    im::quvimkit_testing::reset();
    VoiceTest::TearDown();
  }
  // The record has a receiver and a kind but no media path, so the path checked after a send would
  // have to come from the bridge.
  static ADTChatMessage voiceRecord() {
    ADTChatMessage m;
    m.m_chatId = "1062_8";
    m.m_contentType = ADTChatMessage::kContentVoice;
    return m;
  }
};

TEST_F(IMBridgeVoiceTest, AVoiceSentSixTenthsOfASecondAfterTheStartIsRefused) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  // The login comes first so that the later refusal is due to the short recording and not to a
  // missing login.
  bridge.didConnect(0);
  ASSERT_TRUE(bridge.StartRecord());
  auto* engine = im::HOZVoiceMsgEngine::Instance();
  ASSERT_TRUE(runRecording(engine, 0.6));
  ADTChatMessage voice = voiceRecord();
  EXPECT_FALSE(bridge.sendMessage(voice));
  // A refused voice leaves the record without an id or a path, stops the recorder and queues no
  // publish.
  EXPECT_FALSE(voice.m_idInDB.has_value());
  EXPECT_TRUE(voice.m_strMediaPath.empty());
  EXPECT_FALSE(engine->recorder()->IsRecording());
  EXPECT_EQ(im::QuvImKitInstance().pendingPublishes(), 0u);
}

TEST_F(IMBridgeVoiceTest, CancellingARecordingStopsTheInputAndDeletesTheFile) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  std::mutex mutex;
  std::vector<float> levels;
  struct LevelDelegate : IMServerManagerDelegate {
    std::mutex* mutex = nullptr;
    std::vector<float>* levels = nullptr;
    void levelMeterChanged(float level) override {
      // The lock lets the meter callback and the test body share the vector even if they run on
      // different threads.
      std::lock_guard lock(*mutex);
      levels->push_back(level);
    }
  };
  auto delegate = std::make_shared<LevelDelegate>();
  // The delegate holds bare pointers to this function's locals, so it is taken off the bridge
  // again at the end of the test.
  delegate->mutex = &mutex;
  delegate->levels = &levels;
  bridge.setIMDelegate(delegate);
  ASSERT_TRUE(bridge.StartRecord());
  auto* engine = im::HOZVoiceMsgEngine::Instance();
  ASSERT_TRUE(engine->recordTmpFile());
  // The path is copied while recording, because recordTmpFile is empty once cancelRecord has run.
  const std::string file = voicePath(*engine->recordTmpFile());
  ASSERT_TRUE(runRecording(engine, 1.5));
  EXPECT_TRUE(std::filesystem::exists(file));
  {
    std::lock_guard lock(mutex);
    EXPECT_FALSE(levels.empty());
  }

  bridge.cancelRecord();
  EXPECT_FALSE(engine->recorder()->IsRecording());
  EXPECT_FALSE(engine->recordTmpFile());
  EXPECT_FALSE(std::filesystem::exists(file));
  // Nothing is left to send.
  bridge.didConnect(0);
  ADTChatMessage voice = voiceRecord();
  EXPECT_FALSE(bridge.sendMessage(voice));
  bridge.setIMDelegate({});
}

TEST_F(IMBridgeVoiceTest, PlayAudioPlaysThroughTheLibrarysPlayerAndReportsStartAndEnd) {
  const std::string name = "upload/note.opus";
  ASSERT_TRUE(im::voicetest::writeVoiceFile(voicePath(name), im::voicetest::toneSamples(16000 / 2)));
  IMServerManager& bridge = IMServerManager::sharedInstance();
  std::mutex mutex;
  std::vector<bool> first;
  std::vector<bool> second;
  bridge.PlayAudio(name, 41, [&](bool playing) {
    std::lock_guard lock(mutex);
    first.push_back(playing);
  });
  auto* engine = im::HOZVoiceMsgEngine::Instance();
  {
    std::lock_guard lock(mutex);
    // The start is already reported when PlayAudio returns; the run loop has not been advanced
    // yet.
    EXPECT_EQ(first, std::vector<bool>{true});
  }
  EXPECT_EQ(bridge.playingAudioPath(), name);

  // Another note stops the first: each caller hears its own note's end.
  bridge.PlayAudio(name, 42, [&](bool playing) {
    std::lock_guard lock(mutex);
    second.push_back(playing);
  });
  {
    std::lock_guard lock(mutex);
    // Starting note 42 gives the first callback its false without any turn of the run loop.
    EXPECT_EQ(first, (std::vector<bool>{true, false}));
    EXPECT_EQ(second, std::vector<bool>{true});
  }
  // Played to its end.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] {
        // The loop is advanced before the lock is taken: the callback locks the same non-recursive
        // mutex and would deadlock if it ran inside the locked section.
        kit::RunLoop::main().advance(0.1);
        std::lock_guard lock(mutex);
        return second.size() == 2;
      },
      20));
  std::lock_guard lock(mutex);
  EXPECT_EQ(second, (std::vector<bool>{true, false}));
  (void)engine;
}

TEST_F(IMBridgeVoiceTest, PlayAudioOfAMissingFileReportsNothing) {
  IMServerManager& bridge = IMServerManager::sharedInstance();
  std::atomic<int> reports{0};
  bridge.PlayAudio("upload/none.opus", 43, [&](bool) { ++reports; });
  // Advancing the loop gives a delayed report the chance to arrive before the count is checked.
  kit::RunLoop::main().advance(1.0);
  EXPECT_EQ(reports.load(), 0);
}

}  // namespace
}  // namespace hl
