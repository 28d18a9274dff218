// The voice file writer: the header pages byte for byte, the page layout for PCM of
// several lengths, serial numbers, and who hears the end of which recording.
#include "media/Encapsulator.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "media/EncapsulatingOperation.h"
#include "media/VoiceTestSupport.h"

namespace hl {
namespace {

using voicetest::OggPageView;
using voicetest::WriterDelegate;

// Each test writes into a folder named after itself and starts with the serial source fixed at
// 1234, so files can be compared byte for byte. The random source is shared by the whole process,
// which is why TearDown puts the default back.
class EncapsulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EncapsulatingOperation::setRandomSource([] { return 1234u; });
    dir = kit::paths::join(kit::paths::tmp(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { EncapsulatingOperation::setRandomSource(nullptr); }

  std::string path(const std::string& name) const { return kit::paths::join(dir, name); }

  std::string dir;
};

TEST_F(EncapsulatorTest, HeaderPagesAreByteEqualToTheFixture) {
  auto delegate = std::make_shared<WriterDelegate>();
  voicetest::writeVoiceFile(path("empty.spx"), {}, delegate);
  auto file = voicetest::readBytes(path("empty.spx"));
  EXPECT_EQ(file, voicetest::readBytes(voicetest::testData("header-pages.ogg")));
  auto pages = voicetest::readPages(file);
  ASSERT_EQ(pages.size(), 2u);
  // An Ogg page header is 27 bytes plus one length byte for a packet this small: 27 + 1 + 80 =
  // 108, and 27 + 1 + 35 = 63.
  EXPECT_EQ(pages[0].size, 108u);
  EXPECT_EQ(pages[1].size, 63u);
  EXPECT_EQ(pages[0].flags, 0x02) << "beginning of stream";
  const auto& header = pages[0].body;
  ASSERT_EQ(header.size(), 80u);
  auto field = [&](std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, header.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(std::string(header.begin(), header.begin() + 8), "Speex   ");
  // The explicit length 20 keeps the six padding zeros; without it the string would end at the
  // first one.
  EXPECT_EQ(std::string(header.begin() + 8, header.begin() + 28), std::string("speex-1.2beta3\0\0\0\0\0\0", 20));
  // Offsets run in steps of 4 from 28, in the writer's field order: frame_size, the eighth, is at
  // 28 + 7 × 4 = 56.
  const std::pair<std::size_t, std::int32_t> fields[] = {{28, 1}, {32, 80}, {36, 8000}, {40, 0}, {44, 4},
                                                         {48, 1}, {52, -1}, {56, 160},  {60, 1}, {64, 1},
                                                         {68, 0}, {72, 0},  {76, 0}};
  for (auto [offset, value] : fields) EXPECT_EQ(field(offset), value) << "offset " << offset;
  const auto& comment = pages[1].body;
  ASSERT_EQ(comment.size(), 35u);
  // Low byte of the vendor length. The text fills bytes 4 to 30, and the last four bytes are the
  // zero count of user comments.
  EXPECT_EQ(comment[0], 27);
  EXPECT_EQ(std::string(comment.begin() + 4, comment.begin() + 31), "Encoded with:voice memo v1 ");
  EXPECT_EQ(delegate->over.load(), 1);
}

// The library's header record as the writer keeps it, and the file header that takes
// its version text; the scalar properties are the writer's own and change no byte.
TEST_F(EncapsulatorTest, TheHeaderRecordNamesOurVersionAndTheScalarsChangeNoByte) {
  auto writer = Encapsulator::initWithFileName(path("scalars.spx"));
  const SpeexHeader& record = writer->speexHeader();
  EXPECT_EQ(std::string(record.speex_string, 8), "Speex   ");
  EXPECT_EQ(std::string(record.speex_version, 20), std::string("speex-1.2beta3\0\0\0\0\0\0", 20));
  EXPECT_EQ(record.rate, 8000);
  EXPECT_EQ(record.nb_channels, 1);
  EXPECT_EQ(record.mode, 0);
  EXPECT_EQ(record.frame_size, 160);
  EXPECT_EQ(record.header_size, 80);

  // Every value differs from what the constructor set, so a header built from these properties
  // would no longer match the fixture. The writer takes constants instead.
  writer->setSampleRate(16000);
  writer->setChannels(2);
  writer->setNframes(3);
  writer->setVbr(false);
  writer->setMode(1);
  EXPECT_EQ(writer->sampleRate(), 16000);
  EXPECT_EQ(writer->channels(), 2);
  EXPECT_EQ(writer->nframes(), 3);
  EXPECT_FALSE(writer->vbr());
  EXPECT_EQ(writer->mode(), 1);
  writer->prepareForEncapsulating();
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
  EXPECT_EQ(voicetest::readBytes(path("scalars.spx")), voicetest::readBytes(voicetest::testData("header-pages.ogg")));
}

TEST_F(EncapsulatorTest, PagesFollowTheLengthOfTheRecording) {
  struct Case {
    const char* name;
    std::size_t pcmBytes;
    std::vector<std::size_t> audioPackets;
    std::vector<std::int64_t> granules;
    std::size_t fileBytes;
  };
  // Only whole 320-byte chunks are encoded, so 318 bytes give no packet, and 5000 give 15 with 200
  // bytes left out. An audio page costs 27 bytes, plus one length byte and 20 data bytes per
  // packet: ten seconds make 171 + 3 × 27 + 500 + 10000 = 10752. A page closes once its body
  // passes 4096 bytes, which 205 packets (4100) are the first to do, and its granule position is
  // 160 times the packets so far, as in 410 × 160 = 65600.
  const Case cases[] = {
      {"stopped before one chunk", 318, {}, {}, 171},
      {"5000 bytes", 5000, {15}, {2400}, 171 + 27 + 15 + 300},
      {"one second", 16000, {50}, {8000}, 1248},
      {"ten seconds", 160000, {205, 205, 90}, {32800, 65600, 80000}, 10752},
  };
  auto tone = voicetest::toneSamples(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto delegate = std::make_shared<WriterDelegate>();
    std::vector<std::int16_t> pcm(tone.begin(), tone.begin() + static_cast<long>(c.pcmBytes / 2));
    voicetest::writeVoiceFile(path("note.spx"), pcm, delegate);
    auto file = voicetest::readBytes(path("note.spx"));
    EXPECT_EQ(file.size(), c.fileBytes);
    auto pages = voicetest::readPages(file);
    ASSERT_EQ(pages.size(), 2 + c.audioPackets.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].sequence, i);
      EXPECT_EQ(pages[i].serial, 1234u);
      EXPECT_EQ(pages[i].flags & 0x04, 0) << "no end-of-stream flag, page " << i;
    }
    for (std::size_t i = 0; i < c.audioPackets.size(); ++i) {
      EXPECT_EQ(pages[2 + i].packets, c.audioPackets[i]) << "page " << 2 + i;
      EXPECT_EQ(pages[2 + i].granule, c.granules[i]) << "page " << 2 + i;
      EXPECT_EQ(pages[2 + i].body.size(), 20 * c.audioPackets[i]) << "20-byte packets";
    }
    EXPECT_EQ(delegate->over.load(), 1);
    EXPECT_EQ(delegate->failed.load(), 0);
  }
}

TEST_F(EncapsulatorTest, ACancelWritesNoLastPageReportsNothingAndOutlastsALaterStop) {
  auto writer = Encapsulator::initWithFileName(path("cancelled.spx"));
  auto delegate = std::make_shared<WriterDelegate>();
  writer->setDelegete(delegate);
  writer->prepareForEncapsulating();
  // One second is at most 50 packets or 1000 bytes, too few for a page to close by itself. However
  // many chunks the operation encodes before the cancel, the file stays at 171 bytes.
  auto pcm = voicetest::toneSamples(1);
  writer->inputPCMDataFromBuffer(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
  writer->stopEncapsulating(true);
  // stopEncapsulating assigns the flag only while it is still false, so this call leaves the
  // cancel in force.
  writer->stopEncapsulating(false);
  EXPECT_TRUE(writer->isCanceled());
  writer->waitUntilFinished();
  EXPECT_EQ(voicetest::readBytes(path("cancelled.spx")).size(), 171u) << "the header pages only";
  EXPECT_EQ(delegate->over.load(), 0);
  EXPECT_EQ(delegate->failed.load(), 0);
  // How many chunks remain depends on how far the operation got, so the count is compared with
  // itself. The 640 bytes would add two if they were accepted.
  auto left = writer->getPCMDatas().size();
  writer->inputPCMDataFromBuffer(reinterpret_cast<const std::uint8_t*>(pcm.data()), 640);
  EXPECT_EQ(writer->getPCMDatas().size(), left) << "input is over";
}

TEST_F(EncapsulatorTest, SerialNumbersAreTheRandomValueModulo8888) {
  // The values sit around the modulus: 8887 stays, 8888 wraps to 0, 123456 gives 7912, and
  // 0xFFFFFFFF gives 1279, which a signed modulo would miss.
  for (std::uint32_t drawn : {0u, 8887u, 8888u, 123456u, 0xFFFFFFFFu}) {
    EncapsulatingOperation::setRandomSource([drawn] { return drawn; });
    voicetest::writeVoiceFile(path("serial.spx"), {});
    auto pages = voicetest::readPages(voicetest::readBytes(path("serial.spx")));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].serial, drawn % 8888) << drawn;
  }
  // Two recordings with the real random source: each serial in range.
  EncapsulatingOperation::setRandomSource(nullptr);
  auto writer = Encapsulator::initWithFileName(path("first.spx"));
  for (const char* name : {"first.spx", "second.spx"}) {
    writer->resetWithFileName(path(name));
    writer->prepareForEncapsulating();
    writer->stopEncapsulating(false);
    writer->waitUntilFinished();
    auto pages = voicetest::readPages(voicetest::readBytes(path(name)));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_LT(pages[0].serial, 8888u);
  }
}

TEST_F(EncapsulatorTest, AFileThatCannotBeWrittenIsReportedAsAFailureNeverAsOver) {
  auto delegate = std::make_shared<WriterDelegate>();
  // open fails at the first header page because the folder does not exist. Later pages are
  // skipped, and main reports the failure once, after its loop.
  voicetest::writeVoiceFile(path("missing-folder/note.spx"), voicetest::toneSamples(1), delegate);
  EXPECT_EQ(delegate->failed.load(), 1);
  EXPECT_EQ(delegate->over.load(), 0);
  EXPECT_FALSE(std::filesystem::exists(path("missing-folder/note.spx")));
}

TEST_F(EncapsulatorTest, EachWriterHearsOnlyTheEndOfTheOperationItStarted) {
  // Serves only as an address to compare and to post again; the test never dereferences it.
  const void* firstOperation = nullptr;
  int observer = 0;
  kit::NotificationCenter::defaultCenter().addObserver(&observer, kEncapsulatingOverNotification,
                                                       [&](const kit::Notification& n) {
                                                         if (!firstOperation) firstOperation = n.object;
                                                       });
  auto writer = Encapsulator::initWithFileName(path("one.spx"));
  auto delegate = std::make_shared<WriterDelegate>();
  writer->setDelegete(delegate);
  auto other = Encapsulator::initWithFileName(path("other.spx"));
  auto otherDelegate = std::make_shared<WriterDelegate>();
  other->setDelegete(otherDelegate);

  writer->prepareForEncapsulating();
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
  EXPECT_EQ(delegate->over.load(), 1);
  EXPECT_EQ(otherDelegate->over.load(), 0) << "another writer's end";
  ASSERT_NE(firstOperation, nullptr);

  // The reused writer records a second file; a late end of the first recording's
  // operation, or one with no sender, does not finish it.
  writer->resetWithFileName(path("two.spx"));
  // The writer still holds the finished operation while the new one is made, so the two addresses
  // differ and the late post below cannot match.
  writer->prepareForEncapsulating();
  kit::NotificationCenter::defaultCenter().post(kEncapsulatingOverNotification, firstOperation);
  kit::NotificationCenter::defaultCenter().post(kEncapsulatingOverNotification, nullptr);
  EXPECT_EQ(delegate->over.load(), 1);
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
  EXPECT_EQ(delegate->over.load(), 2);
  // The callback refers to this test's locals and has to go before they do.
  kit::NotificationCenter::defaultCenter().removeObserver(&observer);
}

// The input is already over when resetWithFileName comes, so the first operation is left to drain
// instead of being cancelled, and the reset waits for it before switching files. It is still the
// current operation then, so its end reaches the delegate: two in all.
TEST_F(EncapsulatorTest, ARecordingStartedBeforeThePreviousOneDrainedLeavesBothFilesWhole) {
  auto writer = Encapsulator::initWithFileName(path("a.spx"));
  auto delegate = std::make_shared<WriterDelegate>();
  writer->setDelegete(delegate);
  auto pcm = voicetest::toneSamples(5);
  writer->prepareForEncapsulating();
  writer->inputPCMDataFromBuffer(reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * 2);
  writer->stopEncapsulating(false);
  // No wait: the next recording starts while the first may still be encoding.
  writer->resetWithFileName(path("b.spx"));
  writer->prepareForEncapsulating();
  writer->inputPCMDataFromBuffer(reinterpret_cast<const std::uint8_t*>(pcm.data()), 16000);
  writer->stopEncapsulating(false);
  writer->waitUntilFinished();
  EXPECT_EQ(delegate->over.load(), 2);
  auto a = voicetest::readPages(voicetest::readBytes(path("a.spx")));
  auto b = voicetest::readPages(voicetest::readBytes(path("b.spx")));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // Five seconds are 250 packets, in pages of 205 and 45, ending at 250 × 160 = 40000; a cut-off
  // file would end lower.
  EXPECT_EQ(a.back().granule, 40000);
  EXPECT_EQ(b.back().granule, 8000);
  EXPECT_EQ(voicetest::readBytes(path("b.spx")).size(), 1248u);
}

}  // namespace
}  // namespace hl
