// The ring buffer, the level meter, the Ogg Opus writer and recordings made through
// the engine on the file device, read back page by page and by the Opus tools.
#include <gtest/gtest.h>
#include <opus/opus.h>

#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "im/voice/AudioLevel.h"
#include "im/voice/QuvOpusWriter.h"
#include "im/voice/RingBuffer.h"
#include "im/voice/VoiceNotifications.h"
#include "im/voice/VoiceTestSupport.h"
#include "kit/foundation/Paths.h"
#include "kit/testing/LogLines.h"

namespace hl::im {
namespace {

using voicetest::OggPage;
using voicetest::readOggPages;
using voicetest::VoiceTest;

// At the 16 000 frames a second these tests record at, a buffer is just over a tenth of a second,
// so ten of them take 16 010 frames. That is why the run times below are odd fractions: 20 buffers
// are 32 020 frames, complete at 2.00125 s and not at 2.00 s.
constexpr std::int64_t kFramesPerBuffer = 1601;

TEST(RingBufferTest, CreateRefusesBelow1024AndRoundsUpToAPowerOfTwo) {
  struct Case {
    std::int32_t size;
    int result;
    std::uint32_t capacity;
  };
  for (const Case& c : {Case{1023, -1, 0}, Case{1024, 0, 1024}, Case{1025, 0, 2048}, Case{9600, 0, 16384}}) {
    RingBuffer* ring = nullptr;
    EXPECT_EQ(RingBufferCreate(&ring, c.size), c.result) << c.size;
    if (c.result == 0) {
      ASSERT_NE(ring, nullptr);
      EXPECT_EQ(ring->capacity, c.capacity);
      EXPECT_EQ(RingBufferFreeSize(ring), static_cast<std::int32_t>(c.capacity));
    }
    // Runs for the refused size too, where ring may still be null, so destroying has to accept
    // that.
    RingBufferDestroy(ring);
  }
  // The size is a valid one here, so the refusal comes from the missing out pointer alone.
  EXPECT_EQ(RingBufferCreate(nullptr, 4096), -1);
}

TEST(RingBufferTest, WriteStopsAtTheFreeSpaceAndReadAtTheQueuedBytes) {
  RingBuffer* ring = nullptr;
  ASSERT_EQ(RingBufferCreate(&ring, 2048), 0);
  std::vector<std::uint8_t> source(3000);
  std::iota(source.begin(), source.end(), 0);
  // A write that does not fit is cut short, not refused, and answers the count taken. All 2048
  // bytes of the capacity are usable: no slot is kept empty to tell full from empty.
  EXPECT_EQ(RingBufferWrite(ring, source.data(), 3000), 2048);
  EXPECT_EQ(RingBufferWrite(ring, source.data(), 10), 0);
  std::vector<std::uint8_t> out(4096);
  // Asking for more than is queued answers what there was, and an empty ring answers 0 rather than
  // an error.
  EXPECT_EQ(RingBufferRead(ring, out.data(), 4096), 2048);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2048, source.begin()));
  EXPECT_EQ(RingBufferRead(ring, out.data(), 10), 0);
  RingBufferDestroy(ring);
}

TEST(RingBufferTest, AWriteAtIndex2000SplitsIntoTheEndAndTheStart) {
  RingBuffer* ring = nullptr;
  ASSERT_EQ(RingBufferCreate(&ring, 2048), 0);
  std::vector<std::uint8_t> filler(2000, 0xee);
  ASSERT_EQ(RingBufferWrite(ring, filler.data(), 2000), 2000);
  std::vector<std::uint8_t> sink(2000);
  // Needed before the second write: it raises the free space from 48 bytes to 1948, while the
  // write index stays at 2000.
  ASSERT_EQ(RingBufferRead(ring, sink.data(), 1900), 1900);  // 100 bytes stay queued
  std::vector<std::uint8_t> source(100);
  // Bytes 1 to 100 never equal the filler's 0xee (238), so a split at the wrong place shows up in
  // the comparisons.
  std::iota(source.begin(), source.end(), 1);
  EXPECT_EQ(RingBufferWrite(ring, source.data(), 100), 100);
  // 2048 - 2000 = 48 bytes fit before the end and the other 52 go to the start, which leaves the
  // index at 52.
  EXPECT_EQ(ring->writeIndex, 52u);
  EXPECT_EQ(0, std::memcmp(ring->storage + 2000, source.data(), 48));
  EXPECT_EQ(0, std::memcmp(ring->storage, source.data() + 48, 52));
  EXPECT_EQ(RingBufferDataSize(ring), 200);
  // Reading across the end gives the bytes back in order.
  ASSERT_EQ(RingBufferRead(ring, sink.data(), 100), 100);
  // The read before this one took the last 100 filler bytes and brought the read side to 2000, so
  // this one has to join the 48 bytes at the end to the 52 at the start.
  ASSERT_EQ(RingBufferRead(ring, sink.data(), 100), 100);
  EXPECT_EQ(0, std::memcmp(sink.data(), source.data(), 100));
  RingBufferDestroy(ring);
}

TEST(RingBufferTest, AnIndexEndingAtTheCapacityWrapsOnTheNextCopy) {
  RingBuffer* ring = nullptr;
  ASSERT_EQ(RingBufferCreate(&ring, 1024), 0);
  std::vector<std::uint8_t> a(1024, 1), b(10, 2), out(1024);
  ASSERT_EQ(RingBufferWrite(ring, a.data(), 1024), 1024);
  // The index rests on the capacity itself instead of going back to 0, so code that uses it as an
  // offset into the storage must wrap it first. The next write does that and ends at 10.
  EXPECT_EQ(ring->writeIndex, 1024u);
  ASSERT_EQ(RingBufferRead(ring, out.data(), 1024), 1024);
  ASSERT_EQ(RingBufferWrite(ring, b.data(), 10), 10);
  EXPECT_EQ(ring->writeIndex, 10u);
  ASSERT_EQ(RingBufferRead(ring, out.data(), 10), 10);
  EXPECT_EQ(out[0], 2);
  RingBufferDestroy(ring);
}

TEST(AudioLevelTest, PeaksAroundTheTableStepsAndTheQuarterDecay) {
  struct Case {
    std::int16_t peak;
    std::int8_t level;
  };
  // The cases sit on both sides of the steps: 250 still reads 0 and 251 reads 1, 21999 reads 8 and
  // 22000 reads 9.
  for (const Case& c : {Case{0, 0}, Case{250, 0}, Case{251, 1}, Case{999, 1}, Case{1000, 1}, Case{2000, 2},
                        Case{4999, 4}, Case{5000, 4}, Case{6000, 5}, Case{10000, 6}, Case{19000, 8}, Case{21999, 8},
                        Case{22000, 9}, Case{32767, 9}}) {
    Quv::voe::AudioLevel level;
    std::vector<std::int16_t> samples(100, 0);
    // The single peak is negative, so a meter that looked only for the largest positive sample
    // would read 0 for every case.
    samples[10] = static_cast<std::int16_t>(-c.peak);
    level.Process(samples.data(), 100);
    EXPECT_EQ(level.Level(), 0) << "the first buffer sets no level";
    // A level is worked out on every second call, from the largest peak since the last reading, so
    // the same samples have to go in twice.
    level.Process(samples.data(), 100);
    EXPECT_EQ(level.Level(), c.level) << c.peak;
  }
  // After a loud reading the peak falls to a quarter: two silent buffers read 20000/4.
  Quv::voe::AudioLevel level;
  std::vector<std::int16_t> loud(50, 20000), quiet(50, 0);
  level.Process(loud.data(), 50);
  level.Process(loud.data(), 50);
  EXPECT_EQ(level.Level(), 8);
  level.Process(quiet.data(), 50);
  level.Process(quiet.data(), 50);
  EXPECT_EQ(level.Level(), 4);  // 5000
  // The decay compounds: silence adds no peak of its own, so the reading is the quarter carried
  // over from the one before, 5000 / 4 = 1250.
  level.Process(quiet.data(), 50);
  level.Process(quiet.data(), 50);
  EXPECT_EQ(level.Level(), 1);  // 1250
  EXPECT_EQ(QuvPeakAmplitude(nullptr, 3), -1);
  // The absolute value of -32768 is 32768, one more than an int16 holds, so the peak is clamped to
  // 32767.
  std::int16_t minimum = -32768;
  EXPECT_EQ(QuvPeakAmplitude(&minimum, 1), 32767);
}

TEST(OpusWriterTest, OpusHeadBytesAndTheOpusTagsPadding) {
  QuvOpusHeader header;
  // Stored low byte first: 312 is 0x0138, hence 0x38, 0x01 in the expected packet. The other
  // fields keep the header's defaults, so changing a default changes these bytes.
  header.preskip = 312;
  std::uint8_t packet[19];
  ASSERT_EQ(QuvOpusHeadPacket(header, packet, 19), 19);
  const std::uint8_t expected[19] = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1, 0x38, 0x01, 0x80, 0x3e, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(packet, expected, 19));
  // One byte of room too few answers 0, where success answers the packet's size.
  EXPECT_EQ(QuvOpusHeadPacket(header, packet, 18), 0);

  struct Case {
    std::size_t vendor;
    std::size_t padded;
  };
  // The size becomes ((16 + vendor + 512 + 255) / 255) * 255 - 1 in whole-number division. A
  // vendor of 236 gives 1019 / 255 = 3 and 764; one byte more gives 1020 / 255 = 4 and 1019.
  for (const Case& c : {Case{0, 764}, Case{21, 764}, Case{236, 764}, Case{237, 1019}, Case{491, 1019}, Case{492, 1274}}) {
    std::string tags = QuvOpusTagsInit(std::string(c.vendor, 'v'));
    // The 16 bytes are the 8 of "OpusTags", a 4-byte vendor length and a 4-byte comment count.
    EXPECT_EQ(tags.size(), 16 + c.vendor);
    QuvOpusTagsPad(tags, 512);
    EXPECT_EQ(tags.size(), c.padded) << c.vendor;
    // Ogg cuts packets into segments of up to 255 bytes, and a remainder of 254 fills the last one
    // as far as it goes without needing an empty segment after it.
    EXPECT_EQ(tags.size() % 255, 254u);
    QuvOpusTagsPad(tags, 0);
    EXPECT_EQ(tags.size(), c.padded);
  }
}

TEST(OpusWriterTest, NothingFollowsTheEndOfStream) {
  // In the run's own sandbox: another copy of the suite writes the same name in its own.
  const std::string path = kit::paths::tmp() + "/opus-writer-eos.opus";
  ASSERT_EQ(QuvOpusWriterOpen(path.c_str()), 1);
  // One Opus frame: 960 samples are 60 ms at 16 kHz. The writer counts bytes, so a whole frame is
  // 1920 and anything less ends the stream.
  std::vector<std::int16_t> frame(960, 100);
  EXPECT_EQ(QuvOpusWriterWrite(frame.data(), 1920), 1);
  EXPECT_EQ(QuvOpusWriterWrite(frame.data(), 200), 1);  // short: the end of the stream
  // A buffer the recorder hands over after its last one.
  EXPECT_EQ(QuvOpusWriterWrite(frame.data(), 1920), 0);
  EXPECT_EQ(QuvOpusWriterWrite(frame.data(), 100), 0);
  QuvOpusWriterClose();
  auto pages = readOggPages(path);
  ASSERT_FALSE(pages.empty());
  // Bit 4 of an Ogg page's flags marks the end of the stream. Only the last page may carry it,
  // even though two more writes were tried after the short one.
  for (std::size_t i = 0; i + 1 < pages.size(); ++i) EXPECT_EQ(pages[i].flags & 4, 0) << i;
  EXPECT_EQ(pages.back().flags & 4, 4);
  std::filesystem::remove(path);
}

// --- Recordings through the engine on the file device --------------------------------------

class VoiceRecordingTest : public VoiceTest {
 protected:
  // Records until the clock has run `seconds` (waiting for `buffers` full buffers to be
  // taken first) and stops; answers the name and sets `length`.
  std::optional<std::string> record(double seconds, std::int64_t buffers, std::int32_t* length) {
    auto* engine = HOZVoiceMsgEngine::Instance();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this method
    // has one to return.
    EXPECT_TRUE(engine->StartRecording(nullptr));
    EXPECT_TRUE(runRecording(engine, seconds));
    // Checked before the stop, so a buffer that fills only during the stop is not in `buffers`,
    // though it does count in the length.
    EXPECT_EQ(engine->recorder()->recordedFrames(), buffers * kFramesPerBuffer);
    return engine->StopRecording(false, length);
  }
};

TEST_F(VoiceRecordingTest, LengthIsTheBuffersOverTenWithTheDroppedFirstCounted) {
  struct Case {
    double seconds;
    std::int64_t buffers;
    std::int32_t length;
  };
  // The length is the buffer count divided by ten and rounded down: 9 gives 0 and 19 gives 1. In
  // the last case the stop completes the 20th buffer, which gives 2, although only 19 of the 20
  // reach the file.
  for (const Case& c : {Case{0.92, 9, 0}, Case{1.92, 19, 1}, Case{2.00125, 19, 2}}) {
    std::int32_t length = -1;
    auto name = record(c.seconds, c.buffers, &length);
    ASSERT_TRUE(name);
    EXPECT_EQ(length, c.length) << c.seconds;
    EXPECT_TRUE(std::filesystem::exists(voicePath(*name)));
  }
}

TEST_F(VoiceRecordingTest, TwentyBuffersWithTheLastDeliveredDuringTheStop) {
  // 32 000 frames by the 2.00 s tick: 19 buffers and 1581 frames of the 20th; the stop
  // takes the 20 frames due at 2.00125 s, so the 20th is full and delivered inside it.
  std::int32_t length = -1;
  auto name = record(2.00125, 19, &length);
  ASSERT_TRUE(name);
  EXPECT_EQ(length, 2);
  auto pages = readOggPages(voicePath(*name));
  // Two header pages, then one page per frame. The 19 buffers written hold 19 * 1601 = 30 419
  // samples: 31 whole frames of 960 and a rest of 659, which goes out as the 32nd page with the
  // end flag.
  ASSERT_EQ(pages.size(), 2u + 32u);
  EXPECT_EQ(pages[0].flags, 2);
  EXPECT_EQ(pages[0].granule, 0);
  ASSERT_EQ(pages[0].body.size(), 19u);
  EXPECT_EQ(pages[0].body.substr(0, 8), "OpusHead");
  EXPECT_EQ(static_cast<std::uint8_t>(pages[0].body[10]) | static_cast<std::uint8_t>(pages[0].body[11]) << 8, 312);
  EXPECT_EQ(pages[1].granule, 0);
  EXPECT_EQ(pages[1].body.substr(0, 8), "OpusTags");
  std::string vendor = opus_get_version_string();
  std::size_t unpadded = 16 + vendor.size();
  // The same padding rule as in the writer's own test, worked out from the length of the linked
  // library's version string so that another libopus does not break it.
  EXPECT_EQ(pages[1].body.size(), ((unpadded + 512 + 255) / 255) * 255 - 1);
  EXPECT_EQ(pages[1].body.substr(12, vendor.size()), vendor);
  for (std::size_t n = 1; n <= 31; ++n) {
    const OggPage& page = pages[1 + n];
    // Granules count at 48 kHz whatever the input rate, so a frame of 960 samples at 16 kHz adds
    // 2880.
    EXPECT_EQ(page.granule, static_cast<std::int64_t>(2880 * n)) << n;
    EXPECT_EQ(page.flags & 4, 0);
    EXPECT_LE(page.body.size(), 383u);
    EXPECT_EQ(page.serial, pages[0].serial);
  }
  EXPECT_EQ(pages.back().flags & 4, 4);
  // The last page gives the exact end instead of another multiple of 2880: 30 419 * 3 + 312 of
  // pre-skip = 91 569. A decoder uses it to cut the padding off the last frame.
  EXPECT_EQ(pages.back().granule, 91569);
}

TEST_F(VoiceRecordingTest, AWholeFrameLeftAtTheStopGivesNoEndOfStreamPage) {
  // 18 buffers written (28 818 samples) and 942 frames of the next delivered by the
  // stop: 29 760 samples, 31 whole frames.
  std::int32_t length = -1;
  auto name = record(1.9600625, 19, &length);
  ASSERT_TRUE(name);
  auto pages = readOggPages(voicePath(*name));
  // The first of the 19 buffers is dropped, which leaves 18 * 1601 = 28 818 samples, and the 942
  // from the stop make 29 760 = 31 * 960. No short rest is left, and it is a short write that ends
  // the stream.
  ASSERT_EQ(pages.size(), 2u + 31u);
  for (const auto& page : pages) EXPECT_EQ(page.flags & 4, 0);
  EXPECT_EQ(pages.back().granule, 31 * 2880);
}

TEST_F(VoiceRecordingTest, NamesCountThroughASignedByte) {
  // The counter is a signed byte: after 127 comes -128, and the minus sign becomes part of the
  // file name.
  hozvoice_testing::setNameCounter(127);
  auto* engine = HOZVoiceMsgEngine::Instance();
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(engine->StartRecording(nullptr));
    names.push_back(*engine->recordTmpFile());
    ASSERT_TRUE(engine->StopRecording(true, nullptr) == std::nullopt);
  }
  EXPECT_TRUE(names[0].starts_with("upload/"));
  EXPECT_TRUE(names[0].ends_with("127.opus")) << names[0];
  EXPECT_TRUE(names[1].ends_with("-128.opus")) << names[1];
  // The search starts at 7, past "upload/", and the first character that is no digit must be the
  // minus sign of "-128.opus", nine characters from the end. Time and counter are joined without a
  // separator.
  EXPECT_EQ(names[1].find_first_not_of("0123456789", 7), names[1].size() - 9);
}

// Received voice files share the recordings' name space: a recording whose name is
// taken moves on to the next one, and the file already there keeps its bytes whether
// the recording is kept or cancelled.
TEST_F(VoiceRecordingTest, ARecordingNeverOverwritesAFileOfItsName) {
  // With the time fixed, the names share the prefix 800000000000 and differ only in the counter
  // behind it, so the two taken names are those of counters 0 and 1.
  hozvoice_testing::setNameTime(800000000.0);
  const std::string taken[] = {"upload/8000000000000.opus", "upload/8000000000001.opus"};
  HOZVoiceMsgEngine::documentPath();  // makes the upload folder
  for (const auto& name : taken) std::ofstream(voicePath(name), std::ios::binary) << "received " << name;
  auto* engine = HOZVoiceMsgEngine::Instance();
  // Cancelling matters as much as keeping: it deletes the recording's file, and under a shared
  // name it would delete the received one.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "kept");
    ASSERT_TRUE(engine->StartRecording(nullptr));
    const std::string name = *engine->recordTmpFile();
    EXPECT_TRUE(std::find(std::begin(taken), std::end(taken), name) == std::end(taken)) << name;
    EXPECT_TRUE(name.starts_with("upload/800000000000")) << name;
    ASSERT_TRUE(runRecording(engine, 0.5));
    auto kept = engine->StopRecording(cancel, nullptr);
    EXPECT_EQ(kept.has_value(), !cancel);
    for (const auto& other : taken) EXPECT_EQ(voicetest::readFileBytes(voicePath(other)), "received " + other);
  }
}

TEST_F(VoiceRecordingTest, StartTwiceStopWithNothingAndCancel) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  std::int32_t length = 77;
  EXPECT_EQ(engine->StopRecording(false, &length), std::nullopt);
  EXPECT_EQ(length, 77) << "nothing recording: the length is left alone";

  ASSERT_TRUE(engine->StartRecording(nullptr));
  std::string first = *engine->recordTmpFile();
  // The refused start must leave the running recording alone: its name stays and the recorder goes
  // on.
  EXPECT_FALSE(engine->StartRecording(nullptr));
  EXPECT_EQ(*engine->recordTmpFile(), first);
  EXPECT_TRUE(engine->recorder()->IsRecording());

  ASSERT_TRUE(runRecording(engine, 1.0));
  EXPECT_TRUE(std::filesystem::exists(voicePath(first)));
  // Unlike a stop with nothing recording, a cancel does write the length, replacing the 77.
  EXPECT_EQ(engine->StopRecording(true, &length), std::nullopt);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(std::filesystem::exists(voicePath(first)));
  EXPECT_FALSE(engine->recordTmpFile());
}

// The idle teardown counts minutes without use; a recording is use however long it
// runs, so a long one is not cut off, and the count starts again after it.
TEST_F(VoiceRecordingTest, ALongRecordingOutlivesTheIdleTeardown) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  ASSERT_TRUE(engine->StartRecording(nullptr));
  ASSERT_TRUE(runRecording(engine, 0.2));
  // Six minutes, one more than the five idle ones that bring the engine down at the end of this
  // test. The clock moves a minute at a time so the engine is checked after each.
  for (int minute = 1; minute <= 6; ++minute) {
    kit::RunLoop::main().advance(60.0);
    kit::RunLoop::main().drain();
    ASSERT_TRUE(engine->ok()) << "minute " << minute;
    ASSERT_TRUE(engine->recorder() && engine->recorder()->IsRecording()) << "minute " << minute;
  }
  std::int32_t length = -1;
  auto name = engine->StopRecording(false, &length);
  ASSERT_TRUE(name);
  EXPECT_TRUE(std::filesystem::exists(voicePath(*name)));
  EXPECT_EQ(engine->idleCount(), 0);
  kit::RunLoop::main().advance(5 * 60.0);
  EXPECT_FALSE(engine->ok()) << "idle again after the recording: torn down as before";
}

TEST_F(VoiceRecordingTest, LevelsArriveEverySecondBufferOnTheAudioThread) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  // The callback runs on the audio thread and holds references to these two locals, so the
  // recording has to be stopped before they go out of scope.
  std::mutex mutex;
  std::vector<std::int32_t> levels;
  ASSERT_TRUE(engine->StartRecording([&](std::int32_t level) {
    std::lock_guard lock(mutex);
    levels.push_back(level);
  }));
  ASSERT_TRUE(runRecording(engine, 1.12));  // 17 920 frames: 11 buffers, 10 of them metered
  engine->StopRecording(true, nullptr);
  // Taken only after the stop: holding it across the stop would block a callback that is about to
  // add its level.
  std::lock_guard lock(mutex);
  // Every metered buffer posts; the level changes on every second one.
  ASSERT_GE(levels.size(), 10u);
  // The first metered buffer posts the level before any reading is made, the second sets it to 6,
  // and the third repeats that 6 because the next reading falls on the fourth.
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[1], 6);  // the tone's peak of 12 000
  EXPECT_EQ(levels[2], 6);
}

// --- The Opus tools read our recordings ----------------------------------------------------

bool voiceToolAvailable(const char* tool) {
  // The shell's "command -v" exits with 0 only if it finds the tool, so a machine without
  // opus-tools skips these tests instead of failing them.
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(VoiceRecordingTest, OpusinfoAndOpusdecAcceptARecordingOfSpeech) {
  if (!voiceToolAvailable("opusinfo") || !voiceToolAvailable("opusdec")) GTEST_SKIP() << "opus-tools missing";
  auto speech = kit::audio::readWav(std::string(HL_VOICE_TESTDATA) + "/speech16k.wav");
  ASSERT_TRUE(speech);
  ASSERT_EQ(speech->sampleRate, 16000u);
  useInput(speech->samples);
  auto* engine = HOZVoiceMsgEngine::Instance();
  ASSERT_TRUE(engine->StartRecording(nullptr));
  // Step by whole buffers until the speech has been taken, then stop with a partial one.
  const auto total = static_cast<std::int64_t>(speech->samples.size());
  // The extra 0.2 s is 3200 frames, more than one buffer, so the buffer holding the end of the
  // speech is filled whatever the length of the sample.
  ASSERT_TRUE(runRecording(engine, static_cast<double>(total) / 16000.0 + 0.2));
  std::int32_t length = 0;
  auto name = engine->StopRecording(false, &length);
  ASSERT_TRUE(name);
  // Read after the stop, so that the frames delivered during it are counted too.
  std::int64_t recorded = engine->recorder()->recordedFrames();
  std::string path = voicePath(*name);

  std::string info = kit::paths::join(dir, "info.txt");
  ASSERT_EQ(std::system(("opusinfo '" + path + "' > '" + info + "' 2>&1").c_str()), 0);
  std::string text = voicetest::readFileBytes(info);
  EXPECT_NE(text.find("Channels: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Original sample rate: 16000"), std::string::npos) << text;
  EXPECT_NE(text.find("Pre-skip: 312"), std::string::npos) << text;

  std::string decoded = kit::paths::join(dir, "decoded.wav");
  ASSERT_EQ(std::system(("opusdec --quiet --rate 16000 '" + path + "' '" + decoded + "' >/dev/null 2>&1").c_str()), 0);
  auto wav = kit::audio::readWav(decoded);
  ASSERT_TRUE(wav);
  // The first buffer is dropped; the rest is in the file to the sample.
  auto expected = recorded - kFramesPerBuffer;
  // The tolerance is one frame of 960 samples, well under a buffer of 1601, so writing the first
  // buffer or losing another would still fail.
  EXPECT_NEAR(static_cast<double>(wav->samples.size()), static_cast<double>(expected), 960.0);
}

TEST_F(VoiceRecordingTest, ARecordingWithoutAnEndOfStreamPageDecodesToo) {
  if (!voiceToolAvailable("opusdec")) GTEST_SKIP() << "opus-tools missing";
  std::int32_t length = -1;
  auto name = record(1.9600625, 19, &length);
  ASSERT_TRUE(name);
  std::string decoded = kit::paths::join(dir, "decoded.wav");
  ASSERT_EQ(std::system(("opusdec --quiet --rate 16000 '" + voicePath(*name) + "' '" + decoded + "' >/dev/null 2>&1").c_str()), 0);
  auto wav = kit::audio::readWav(decoded);
  ASSERT_TRUE(wav);
  // With no end page the last granule is 31 * 2880 = 89 280. Less the 312 of pre-skip that is 88
  // 968 / 3 = 29 656 samples, 104 fewer than were written and within the tolerance.
  EXPECT_NEAR(static_cast<double>(wav->samples.size()), 29760.0, 960.0);
}

TEST_F(VoiceRecordingTest, AnInterruptionKeepsTheFileAndTheLaterStopAnswersLengthZero) {
  auto* engine = HOZVoiceMsgEngine::Instance();
  ASSERT_TRUE(engine->StartRecording(nullptr));
  ASSERT_TRUE(runRecording(engine, 1.0));
  kit::audio::AudioSession::shared().beginInterruption();
  kit::RunLoop::main().drain();
  // The interruption stops the recorder, but the engine still holds the file name until
  // StopRecording is called, which then answers it as a kept recording.
  EXPECT_FALSE(engine->recorder()->IsRecording());
  std::string name = *engine->recordTmpFile();
  std::int32_t length = -1;
  auto kept = engine->StopRecording(false, &length);
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, name);
  EXPECT_EQ(length, 0);
  // More than the two header pages, so audio from before the interruption did reach the file.
  EXPECT_GT(readOggPages(voicePath(name)).size(), 2u);
}

TEST_F(VoiceRecordingTest, OnTheOlderSessionPathLosingInputStopsARecording) {
  kit::testing::LogLines availability("Recording available: ");
  auto& session = kit::audio::AudioSession::shared();
  struct Case {
    const char* version;
    bool heard;  // only the older interface tells the engine of its input
  };
  for (const Case& c : {Case{"6.1", true}, Case{"8.0", false}}) {
    SCOPED_TRACE(c.version);
    hozvoice_testing::reset();
    // Set before the engine is asked for, so the whole recording of each case runs under its own
    // version.
    kit::Config::shared().set("device.systemVersion", c.version);
    availability.clear();
    auto* engine = HOZVoiceMsgEngine::Instance();
    ASSERT_TRUE(engine->StartRecording(nullptr));
    ASSERT_TRUE(runRecording(engine, 1.0));
    session.setInputAvailable(false);
    kit::RunLoop::main().drain();
    // Under 6.1 the loss of input stops the recorder; under 8.0 it goes unheard and the recording
    // runs on.
    EXPECT_EQ(engine->recorder()->IsRecording(), !c.heard);
    session.setInputAvailable(true);
    kit::RunLoop::main().drain();
    const std::vector<std::string> lines = availability.lines();
    // One line for each change under 6.1, the loss and then the return, and none under 8.0.
    ASSERT_EQ(lines.size(), c.heard ? 2u : 0u);
    if (c.heard) {
      EXPECT_NE(lines[0].find("Recording available: 0"), std::string::npos) << lines[0];
      EXPECT_NE(lines[1].find("Recording available: 1"), std::string::npos) << lines[1];
    }
    // A stopped recording keeps its file, as after an interruption.
    std::string name = *engine->recordTmpFile();
    // Under 8.0 the recording is still running here and this is an ordinary stop; under 6.1 it
    // only collects the file. Both must answer a name.
    EXPECT_TRUE(engine->StopRecording(false, nullptr));
    EXPECT_TRUE(std::filesystem::exists(voicePath(name)));
  }
}

}  // namespace
}  // namespace hl::im
