// The SDL2 device on SDL's dummy driver (no sound card needed): playback returns its
// buffers and capture fills them, in SDL's real time.
#if defined(HL_HAVE_SDL)
#include "kit/sim/SdlAudioDevice.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>

#include "kit/audio/AudioQueue.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"

namespace kit::sim {
namespace {

class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    useSdlAudio();
  }
  void TearDown() override {
    audio::AudioDevice::setDefaultDevice("null");
    Config::shared().reset();
  }
};

TEST_F(SdlAudioDeviceTest, TheWindowsDefaultDeviceIsSdl) {
  EXPECT_EQ(audio::AudioDevice::current()->name(), "sdl");
  Config::shared().set("audio.device", "null");
  EXPECT_EQ(audio::AudioDevice::current()->name(), "null") << "an explicit setting wins";
}

TEST_F(SdlAudioDeviceTest, PlaybackAndCaptureRunThroughSdl) {
  std::atomic<int> played{0}, captured{0};
  auto output = audio::AudioOutputQueue::create(audio::StreamDescription::voice(),
                                                [&](audio::AudioQueue&, audio::AudioQueueBuffer*) { ++played; });
  ASSERT_TRUE(output);
  for (int i = 0; i < 2; ++i) {
    auto* b = output->allocateBuffer(1000);
    b->audioDataByteSize = 1000;
    output->enqueueBuffer(b);
  }
  ASSERT_EQ(output->start(), audio::AudioStatus::ok);

  auto input = audio::AudioInputQueue::create(audio::StreamDescription::voice(),
                                              [&](audio::AudioQueue& q, audio::AudioQueueBuffer* b) {
                                                ++captured;
                                                q.enqueueBuffer(b);
                                              });
  ASSERT_TRUE(input);
  input->enqueueBuffer(input->allocateBuffer(800));
  ASSERT_EQ(input->start(), audio::AudioStatus::ok);

  EXPECT_TRUE(RunLoop::main().runUntil([&] { return played == 2 && captured >= 2; }, 10));
  output->dispose();
  input->dispose();
}

}  // namespace
}  // namespace kit::sim
#endif
