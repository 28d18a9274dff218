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

// Points SDL at its dummy driver before a test opens a stream, because SDL reads the variable when
// its audio subsystem starts. The default device and the Config are shared by the whole process,
// so TearDown puts both back for whichever test runs next.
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
  // Atomic because the queue callbacks may run on another thread while the run loop's condition
  // reads the counts here.
  std::atomic<int> played{0}, captured{0};
  auto output = audio::AudioOutputQueue::create(audio::StreamDescription::voice(),
                                                [&](audio::AudioQueue&, audio::AudioQueueBuffer*) { ++played; });
  ASSERT_TRUE(output);
  // Playback buffers are not enqueued again by their callback, so the count ends at exactly 2, one
  // for each buffer.
  for (int i = 0; i < 2; ++i) {
    auto* b = output->allocateBuffer(1000);
    b->audioDataByteSize = 1000;
    output->enqueueBuffer(b);
  }
  ASSERT_EQ(output->start(), audio::AudioStatus::ok);

  auto input = audio::AudioInputQueue::create(audio::StreamDescription::voice(),
                                              [&](audio::AudioQueue& q, audio::AudioQueueBuffer* b) {
                                                ++captured;
                                                // Only one capture buffer exists, so a count of 2
                                                // can be reached only if this hands it back to be
                                                // filled again.
                                                q.enqueueBuffer(b);
                                              });
  ASSERT_TRUE(input);
  input->enqueueBuffer(input->allocateBuffer(800));
  ASSERT_EQ(input->start(), audio::AudioStatus::ok);

  EXPECT_TRUE(RunLoop::main().runUntil([&] { return played == 2 && captured >= 2; }, 10));
  output->dispose();
  input->dispose();
}

TEST_F(SdlAudioDeviceTest, VoiceMessageFormatsRecordWithADeliveringStopAndPlayOutWithAnAsynchronousOne) {
  // 16 kHz in with 0.1 s buffers, as the voice recorder takes it.
  std::atomic<int> captured{0};
  std::atomic<bool> stopping{false};
  std::atomic<int> duringStop{0};
  auto input = audio::AudioInputQueue::create(audio::StreamDescription::signed16(16000, 1),
                                              [&](audio::AudioQueue& q, audio::AudioQueueBuffer* b) {
                                                ++captured;
                                                // Once stopping is set, a returned buffer is counted
                                                // but kept out of the queue, so the stop is not fed
                                                // new work.
                                                if (stopping) ++duringStop;
                                                else q.enqueueBuffer(b);
                                              });
  ASSERT_TRUE(input);
  // 3202 bytes are 1601 mono samples, just over 0.1 s at 16000 Hz.
  for (int i = 0; i < 3; ++i) input->enqueueBuffer(input->allocateBuffer(3202));
  ASSERT_EQ(input->start(), audio::AudioStatus::ok);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return captured >= 2; }, 10));
  // Set before the stop, so that callbacks made while it delivers already see the flag and do not
  // enqueue.
  stopping = true;
  input->stopDelivering();
  int afterStop = captured;
  EXPECT_FALSE(input->isRunning());
  // The condition is never true, so this simply runs the loop for 0.2 s, giving a late callback
  // time to show up as a changed count.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(captured.load(), afterStop) << "nothing reaches the callback after the stop";

  // 48 kHz out in 16 384-byte buffers on the main run loop, as the voice player plays.
  std::atomic<int> played{0};
  bool stopped = false;
  auto output = audio::AudioOutputQueue::create(
      audio::StreamDescription::signed16(48000, 1), [&](audio::AudioQueue&, audio::AudioQueueBuffer*) { ++played; },
      nullptr, audio::AudioOutputQueue::CallbackThread::mainRunLoop);
  ASSERT_TRUE(output);
  output->addIsRunningListener([&](audio::AudioQueue& q) { stopped = !q.isRunning(); });
  // Each buffer holds 8192 samples, about 171 ms at 48000 Hz, so the two together last roughly a
  // third of a second.
  for (int i = 0; i < 2; ++i) {
    auto* b = output->allocateBuffer(16384);
    b->audioDataByteSize = 16384;
    output->enqueueBuffer(b);
  }
  ASSERT_EQ(output->start(), audio::AudioStatus::ok);
  // An ok here says only that the stop was accepted. Its completion is seen through the listener,
  // which sets stopped when the queue reports it is no longer running, so the loop has to be run
  // until then.
  ASSERT_EQ(output->stopAsync(), audio::AudioStatus::ok);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return stopped; }, 10));
  input->dispose();
  output->dispose();
}

}  // namespace
}  // namespace kit::sim
#endif
