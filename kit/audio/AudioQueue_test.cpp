// The queues on the clock-paced devices: blocks come and go by the run loop's
// manual clock, buffers return in order on the queue's thread, levels are measured,
// and failures are reported by status.
#include "kit/audio/AudioQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

namespace kit::audio {
namespace {

// What a queue's callback saw, gathered from the queue's thread.
struct Returns {
  // Guards the two vectors. `count` is atomic so that a test can poll it without the lock.
  std::mutex mutex;
  std::vector<AudioQueueBuffer*> buffers;
  std::vector<std::vector<std::uint8_t>> contents;
  std::atomic<int> count{0};

  void add(AudioQueueBuffer* buffer) {
    std::lock_guard lock(mutex);
    buffers.push_back(buffer);
    // Copies the bytes, because a callback that enqueues the buffer again has it emptied and
    // refilled.
    contents.emplace_back(buffer->audioData, buffer->audioData + buffer->audioDataByteSize);
    // Raised last, so whoever sees the new count finds the entry already stored.
    ++count;
  }
};

class AudioQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run loop and the settings are shared by the whole process. They are reset before and
    // after each test so that no clock position, timer or setting carries over.
    RunLoop::main().reset();
    Config::shared().reset();
    // One directory per test name keeps the wav files of different tests apart.
    dir = paths::join(paths::tmp(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    Config::shared().reset();
    RunLoop::main().reset();
  }

  // Makes the file device read `samples` (8 kHz mono) and write to out.wav.
  void useFileDevice(const std::vector<std::int16_t>& samples) {
    inPath = paths::join(dir, "in.wav");
    outPath = paths::join(dir, "out.wav");
    // A failed ASSERT returns from this helper only, not from the test that called it. Call the
    // helper before create(), which already opens the device.
    ASSERT_TRUE(writeWav(inPath, WavAudio{8000, 1, samples}));
    Config::shared().set("audio.device", "file");
    Config::shared().set("audio.fileIn", inPath);
    Config::shared().set("audio.fileOut", outPath);
  }

  // Callbacks usually run on the queue's thread, so advancing the clock does not mean they have
  // finished; the count has to be waited for.
  static bool waitFor(const std::atomic<int>& count, int n) {
    return RunLoop::main().runUntil([&] { return count.load() >= n; }, 10);
  }

  std::string dir, inPath, outPath;
};

std::vector<std::int16_t> rampSamples(std::size_t n) {
  std::vector<std::int16_t> s(n);
  // Values stay between -15000 and 15010. 7 and 30011 share no factor, so no value comes twice
  // within 30011 samples, and a shifted or swapped block cannot compare equal.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(i * 7 % 30011 - 15000);
  return s;
}

TEST_F(AudioQueueTest, FileInputDeliversEightThousandByteBlocksEveryHalfSecondOfTheClock) {
  // 8000 bytes are 4000 16-bit samples, or 0.5 s at 8 kHz, so the recording fills exactly three
  // blocks.
  auto speech = rampSamples(12000);  // 1.5 s
  useFileDevice(speech);
  // Declared before the queue and so destroyed after it: the callback writes here until the queue
  // is gone.
  Returns returns;
  AudioStatus status;
  auto queue = AudioInputQueue::create(
      StreamDescription::voice(),
      [&](AudioQueue& q, AudioQueueBuffer* buffer) {
        returns.add(buffer);
        // Allowed inside the callback because deliver() calls it with no lock held.
        q.enqueueBuffer(buffer);
      },
      &status);
  ASSERT_TRUE(queue) << describe(status);
  EXPECT_EQ(queue->streamDescription(), StreamDescription::voice());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(queue->enqueueBuffer(queue->allocateBuffer(8000)), AudioStatus::ok);
  ASSERT_EQ(queue->start(), AudioStatus::ok);

  RunLoop::main().advance(0.5);
  ASSERT_TRUE(waitFor(returns.count, 1));
  // The second block is complete at 1.0 s; 20 ms are still missing here.
  RunLoop::main().advance(0.48);  // 0.98 s: the second block is not full yet
  RunLoop::main().drain();
  EXPECT_EQ(returns.count.load(), 1);
  RunLoop::main().advance(0.02);
  ASSERT_TRUE(waitFor(returns.count, 2));
  RunLoop::main().advance(0.5);
  ASSERT_TRUE(waitFor(returns.count, 3));
  // Once this returns no callback is running, so the contents are final.
  queue->stop();

  std::lock_guard lock(returns.mutex);
  ASSERT_EQ(returns.contents.size(), 3u);
  for (std::size_t block = 0; block < 3; ++block) {
    ASSERT_EQ(returns.contents[block].size(), 8000u);
    // `speech` is indexed in samples and the block in bytes: block 1 starts at sample 4000, which
    // is byte 8000.
    EXPECT_EQ(0, std::memcmp(returns.contents[block].data(), speech.data() + block * 4000, 8000)) << block;
  }
}

TEST_F(AudioQueueTest, FileInputOfAnotherRateAndLayoutIsHeardInTheRecordingsFormat) {
  // A 16 kHz stereo speech file recorded by an 8 kHz mono queue (the video
  // recorder's and the voice notes' formats differ from the file's).
  const auto ramp = rampSamples(16000);
  std::vector<std::int16_t> stereo;
  // Both channels carry the same value, so the expected mono sample is that value whether the
  // channels are averaged or one is picked.
  for (std::int16_t s : ramp) stereo.insert(stereo.end(), {s, s});
  useFileDevice({});
  // Writes over the empty in.wav that the helper just made; the settings already point to it.
  ASSERT_TRUE(writeWav(inPath, WavAudio{16000, 2, stereo}));
  Returns returns;
  AudioStatus status;
  auto queue = AudioInputQueue::create(
      StreamDescription::voice(), [&](AudioQueue&, AudioQueueBuffer* buffer) { returns.add(buffer); }, &status);
  ASSERT_TRUE(queue) << describe(status);
  ASSERT_EQ(queue->enqueueBuffer(queue->allocateBuffer(8000)), AudioStatus::ok);
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  RunLoop::main().advance(0.5);
  ASSERT_TRUE(waitFor(returns.count, 1));
  queue->stop();

  std::lock_guard lock(returns.mutex);
  ASSERT_EQ(returns.contents[0].size(), 8000u);
  std::vector<std::int16_t> heard(4000);
  std::memcpy(heard.data(), returns.contents[0].data(), 8000);
  // Going from 16 kHz to 8 kHz keeps every second frame, so sample 1 heard is ramp[2] and the
  // last, 3999, is ramp[7998].
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], ramp[2 * i]) << i;
}

TEST_F(AudioQueueTest, LevelMeterReadsFullScaleAndSilence) {
  // A square wave has the same magnitude at each sample, so its root mean square equals its peak
  // and both levels can be given exactly.
  struct Case {
    const char* name;
    std::int16_t high, low;
    float peak, average;
  };
  for (const Case& c : {Case{"full-scale square", 32767, -32768, 1.0f, 1.0f}, Case{"silence", 0, 0, 0.0f, 0.0f},
                        Case{"half-scale square", 16384, -16384, 0.5f, 0.5f}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::int16_t> wave(8000);
    // Twenty samples high, then twenty low: a cycle of 40 samples, 200 Hz at 8 kHz.
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = (i / 20) % 2 ? c.low : c.high;
    useFileDevice(wave);
    std::atomic<int> count{0};
    auto queue = AudioInputQueue::create(StreamDescription::voice(), [&](AudioQueue&, AudioQueueBuffer*) { ++count; });
    ASSERT_TRUE(queue);
    queue->setLevelMeteringEnabled(true);
    queue->enqueueBuffer(queue->allocateBuffer(8000));
    ASSERT_EQ(queue->start(), AudioStatus::ok);
    // The clock has not moved since the start, so nothing is captured yet; the single entry comes
    // from the format's channel count.
    auto idle = queue->currentLevelMeter();
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].peakPower, 0.0f);
    RunLoop::main().advance(0.2);
    // Read without waiting for a callback: the levels are set inside the device's call, and the
    // buffer, which takes 0.5 s to fill, is not back yet at 0.2 s.
    auto levels = queue->currentLevelMeter();
    ASSERT_EQ(levels.size(), 1u);
    // The tolerance is needed at full scale, where 32767 / 32768 is about 0.99997 and pulls the
    // average just under 1.0.
    EXPECT_NEAR(levels[0].peakPower, c.peak, 0.001);
    EXPECT_NEAR(levels[0].averagePower, c.average, 0.001);
    // Ends this case's stream before the next case writes in.wav again and opens the device anew.
    queue->dispose();
  }
}

TEST_F(AudioQueueTest, NullDeviceRecordsSilence) {
  Returns returns;
  auto queue = AudioInputQueue::create(StreamDescription::voice(),
                                       [&](AudioQueue&, AudioQueueBuffer* buffer) { returns.add(buffer); });
  ASSERT_TRUE(queue);
  queue->setLevelMeteringEnabled(true);
  queue->enqueueBuffer(queue->allocateBuffer(8000));
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  RunLoop::main().advance(0.5);
  ASSERT_TRUE(waitFor(returns.count, 1));
  // The only buffer was not enqueued again, so no further callback can be waiting for this lock
  // while the queue still runs.
  std::lock_guard lock(returns.mutex);
  EXPECT_EQ(returns.contents[0], std::vector<std::uint8_t>(8000, 0));
  EXPECT_EQ(queue->currentLevelMeter()[0].peakPower, 0.0f);
}

TEST_F(AudioQueueTest, OutputReturnsEachBufferInOrderOncePlayedAndTheFileDeviceKeepsTheSound) {
  useFileDevice({});
  Returns returns;
  auto queue = AudioOutputQueue::create(StreamDescription::voice(),
                                        [&](AudioQueue&, AudioQueueBuffer* buffer) { returns.add(buffer); });
  ASSERT_TRUE(queue);
  std::vector<AudioQueueBuffer*> buffers;
  std::vector<std::uint8_t> sound;
  for (int i = 0; i < 3; ++i) {
    auto* b = queue->allocateBuffer(2000);
    // Half the capacity: the comparison at the end also shows that just the bytes counted here are
    // played.
    b->audioDataByteSize = 1000;  // 62.5 ms each
    // The bytes wrap at 256 and start at 0, 50 and 100, so a wrong buffer order changes the
    // recorded sound.
    for (int k = 0; k < 1000; ++k) b->audioData[k] = static_cast<std::uint8_t>(i * 50 + k);
    sound.insert(sound.end(), b->audioData, b->audioData + 1000);
    ASSERT_EQ(queue->enqueueBuffer(b), AudioStatus::ok);
    buffers.push_back(b);
  }
  EXPECT_EQ(queue->enqueueBuffer(buffers[0]), AudioStatus::invalidState) << "already enqueued";
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  // 60 ms is just short of the first buffer's 62.5 ms, so none may be back yet.
  RunLoop::main().advance(0.06);
  RunLoop::main().drain();
  EXPECT_EQ(returns.count.load(), 0);
  // 260 ms in all, past the 187.5 ms that the three buffers last.
  RunLoop::main().advance(0.2);
  ASSERT_TRUE(waitFor(returns.count, 3));
  {
    std::lock_guard lock(returns.mutex);
    EXPECT_EQ(returns.buffers, buffers);
  }
  // Ends the stream before the written file is read.
  queue->dispose();
  auto played = readWav(outPath);
  ASSERT_TRUE(played);
  EXPECT_EQ(played->sampleRate, 8000u);
  // The clock ran on after the last buffer, yet the file must hold the supplied sound and nothing
  // more.
  ASSERT_EQ(played->samples.size() * 2, sound.size());
  EXPECT_EQ(0, std::memcmp(played->samples.data(), sound.data(), sound.size()));
}

TEST_F(AudioQueueTest, StopIsImmediateAndADisposedQueueTakesNothing) {
  Returns returns;
  auto queue = AudioOutputQueue::create(StreamDescription::voice(),
                                        [&](AudioQueue&, AudioQueueBuffer* buffer) { returns.add(buffer); });
  ASSERT_TRUE(queue);
  auto* b = queue->allocateBuffer(1000);
  b->audioDataByteSize = 1000;
  queue->enqueueBuffer(b);
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  // The buffer lasts 62.5 ms, so the stop comes while it is being played.
  RunLoop::main().advance(0.04);
  queue->stop();
  EXPECT_FALSE(queue->isRunning());
  // Time enough for the rest of the buffer, had the stop left it playing.
  RunLoop::main().advance(1.0);
  RunLoop::main().drain();
  EXPECT_EQ(returns.count.load(), 0);
  EXPECT_EQ(RunLoop::main().pendingTimers(), 0u) << "the device's timer ends with its stream";
  queue->dispose();
  // The buffer's memory is gone by now. The call is refused on the disposed flag before the
  // pointer is used.
  EXPECT_EQ(queue->enqueueBuffer(b), AudioStatus::invalidState);
  EXPECT_EQ(queue->allocateBuffer(100), nullptr);
  EXPECT_EQ(queue->start(), AudioStatus::invalidState);
}

TEST_F(AudioQueueTest, FailuresAreReportedByStatus) {
  Config::shared().set("audio.failOutputStart", true);
  // An empty callback is allowed: deliver() tests it before the call.
  auto output = AudioOutputQueue::create(StreamDescription::voice(), {});
  // The queue is still made, because the setting is read by start() and not by create().
  ASSERT_TRUE(output);
  EXPECT_EQ(output->start(), AudioStatus::startFailed);
  EXPECT_FALSE(output->isRunning());

  Config::shared().set("audio.failInputStart", true);
  auto input = AudioInputQueue::create(StreamDescription::voice(), {});
  ASSERT_TRUE(input);
  EXPECT_EQ(input->start(), AudioStatus::startFailed);

  AudioStatus status = AudioStatus::ok;
  Config::shared().set("audio.device", "file");
  Config::shared().set("audio.fileIn", paths::join(dir, "missing.wav"));
  // Here the failure comes from opening the stream, so create() itself returns null and passes the
  // status out.
  EXPECT_FALSE(AudioInputQueue::create(StreamDescription::voice(), {}, &status));
  EXPECT_EQ(status, AudioStatus::deviceUnavailable);

  StreamDescription eightBit = StreamDescription::voice();
  eightBit.bitsPerChannel = 8;
  Config::shared().set("audio.device", "null");
  EXPECT_FALSE(AudioOutputQueue::create(eightBit, {}, &status));
  EXPECT_EQ(status, AudioStatus::unsupportedFormat);
}

TEST_F(AudioQueueTest, AQueueDisposedFromItsOwnCallbackEndsCleanly) {
  std::atomic<int> count{0};
  std::shared_ptr<AudioOutputQueue> queue;
  queue = AudioOutputQueue::create(StreamDescription::voice(), [&](AudioQueue& q, AudioQueueBuffer*) {
    // Stops the queue from the thread that stop() would otherwise wait for. The queue outlives the
    // callback, since deliver() holds a shared_ptr to it during the call.
    q.dispose();
    ++count;
  });
  auto* b = queue->allocateBuffer(320);
  b->audioDataByteSize = 320;
  queue->enqueueBuffer(b);
  queue->start();
  // 320 bytes last 20 ms, so the buffer has been played well before this ends.
  RunLoop::main().advance(0.1);
  ASSERT_TRUE(waitFor(count, 1));
  EXPECT_FALSE(queue->isRunning());
  // Releases the test's reference. The destructor disposes once more, which finds the queue
  // already disposed and returns early.
  queue.reset();
}

}  // namespace
}  // namespace kit::audio

namespace kit::audio {
namespace {

TEST_F(AudioQueueTest, StopDeliveringHandsTheCapturedAndThePartBufferToTheCallbackInsideTheStop) {
  auto speech = rampSamples(8000);
  useFileDevice(speech);
  Returns returns;
  // Set on the test's thread and read on the queue's, hence atomic.
  std::atomic<bool> insideStop{false};
  std::atomic<int> seenInsideStop{0};
  auto queue = AudioInputQueue::create(StreamDescription::voice(), [&](AudioQueue&, AudioQueueBuffer* buffer) {
    returns.add(buffer);
    if (insideStop) ++seenInsideStop;
  });
  ASSERT_TRUE(queue);
  for (int i = 0; i < 2; ++i) queue->enqueueBuffer(queue->allocateBuffer(1600));  // 0.1 s each
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  RunLoop::main().advance(0.1);
  // The first buffer must be counted before `insideStop` is set, or it could be taken for one
  // delivered by the stop.
  ASSERT_TRUE(waitFor(returns.count, 1));
  // 0.1 s and 45 ms: the tick at 0.14 s captured 40 ms, the stop takes the 5 ms due since.
  RunLoop::main().advance(0.045);
  insideStop = true;
  queue->stopDelivering();
  insideStop = false;
  EXPECT_FALSE(queue->isRunning());
  // Not waited for: stopDelivering() returns only after the last callback has run.
  ASSERT_EQ(returns.count.load(), 2);
  EXPECT_EQ(seenInsideStop.load(), 1);
  std::lock_guard lock(returns.mutex);
  // 0.145 s at 8 kHz is 1160 samples; the first buffer took 800, which leaves 360 for the second.
  ASSERT_EQ(returns.contents[1].size(), 360u * 2);
  EXPECT_EQ(0, std::memcmp(returns.contents[1].data(), speech.data() + 800, 720));
}

TEST_F(AudioQueueTest, StopAsyncPlaysWhatIsQueuedThenTellsTheRunningListenerOnTheMainRunLoop) {
  useFileDevice({});
  std::atomic<int> callbacks{0};
  auto queue = AudioOutputQueue::create(
      StreamDescription::voice(), [&](AudioQueue&, AudioQueueBuffer*) { ++callbacks; }, nullptr,
      AudioOutputQueue::CallbackThread::mainRunLoop);
  ASSERT_TRUE(queue);
  // Needs no lock, as the listener runs on the main run loop, the thread this test drives.
  std::vector<bool> running;
  queue->addIsRunningListener([&](AudioQueue& q) {
    EXPECT_TRUE(RunLoop::main().isLoopThread());
    running.push_back(q.isRunning());
  });
  ASSERT_EQ(queue->setVolume(0.5f), AudioStatus::ok);
  for (int i = 0; i < 2; ++i) {
    auto* b = queue->allocateBuffer(800);
    b->audioDataByteSize = 800;
    for (int k = 0; k < 400; ++k) reinterpret_cast<std::int16_t*>(b->audioData)[k] = 1000;
    queue->enqueueBuffer(b);
  }
  // Must not notify the listener either; the check on `running` below would find a second entry.
  EXPECT_EQ(queue->stopAsync(), AudioStatus::ok) << "not running: nothing to do";
  ASSERT_EQ(queue->start(), AudioStatus::ok);
  ASSERT_EQ(queue->stopAsync(), AudioStatus::ok);
  // Two buffers are still enqueued, so the request only marks the queue to stop later.
  EXPECT_TRUE(queue->isRunning());
  // Each buffer holds 400 samples, or 50 ms, so both have been played after 100 ms.
  RunLoop::main().advance(0.2);
  RunLoop::main().drain();
  EXPECT_FALSE(queue->isRunning());
  // One entry, and false: the listener is told once, after the state has changed.
  EXPECT_EQ(running, std::vector<bool>{false});
  queue->dispose();
  auto played = readWav(outPath);
  ASSERT_TRUE(played);
  ASSERT_EQ(played->samples.size(), 800u);
  // 1000 at volume 0.5.
  EXPECT_EQ(played->samples.front(), 500);
}

}  // namespace
}  // namespace kit::audio
