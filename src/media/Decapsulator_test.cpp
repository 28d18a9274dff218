// The voice file reader and its player on the null device with the manual clock:
// what is enqueued, when the end comes and who hears it, and foreign or hostile
// files, each of which must end as a normal, reported end.
#include "media/Decapsulator.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <filesystem>
#include <numeric>

#include "kit/foundation/Config.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "media/SpeexCodec.h"
#include "media/VoiceTestSupport.h"

namespace hl {
namespace {

using voicetest::PlaybackDelegate;

// An Ogg stream built with libogg: each entry is a packet and whether its page is
// closed after it.
std::vector<std::uint8_t> oggStream(int serial, const std::vector<std::pair<std::vector<std::uint8_t>, bool>>& packets) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  std::vector<std::uint8_t> out;
  ogg_int64_t number = 0;
  for (const auto& [bytes, closePage] : packets) {
    ogg_packet packet{};
    // libogg's packet field is not const, but ogg_stream_packetin() copies the bytes and leaves
    // them unchanged.
    packet.packet = const_cast<std::uint8_t*>(bytes.data());
    packet.bytes = static_cast<long>(bytes.size());
    packet.b_o_s = number == 0;
    packet.granulepos = number * 160;
    // The increment comes last because the start flag and the position above use the old number:
    // the first packet gets position 0, the next 160, then 320.
    packet.packetno = number++;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    // Flushing closes a page even when it is far from full. With closePage false the packet stays
    // in the stream and shares a page with the ones after it.
    while (closePage && ogg_stream_flush(&stream, &page)) {
      out.insert(out.end(), page.header, page.header + page.header_len);
      out.insert(out.end(), page.body, page.body + page.body_len);
    }
  }
  ogg_stream_clear(&stream);
  return out;
}

class DecapsulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Config::shared().reset();
    // A constant source makes the writer's files repeatable. The case with another stream's serial
    // depends on swapping it for a different number.
    EncapsulatingOperation::setRandomSource([] { return 1234u; });
    // A folder named after the running test keeps files of the same name in different tests apart.
    dir = kit::paths::join(kit::paths::tmp(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    EncapsulatingOperation::setRandomSource(nullptr);
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
  }

  std::string path(const std::string& name) const { return kit::paths::join(dir, name); }

  // A file of `seconds` of tone, written by our writer.
  std::string toneFile(const std::string& name, double seconds) {
    voicetest::writeVoiceFile(path(name), voicetest::toneSamples(seconds));
    return path(name);
  }

  // The reader holds its delegate weakly, so this struct has to keep it alive for as long as the
  // test counts ends.
  struct Playback {
    std::shared_ptr<Decapsulator> reader;
    std::shared_ptr<PlaybackDelegate> delegate = std::make_shared<PlaybackDelegate>();
  };
  Playback start(const std::string& file) {
    Playback p{Decapsulator::initWithFileName(file)};
    // The delegate must be set before play(), because an output that fails to start reports its
    // end during that call.
    p.reader->setDelegate(p.delegate);
    p.reader->play();
    return p;
  }

  // Plays `file` to its end; the blocks that went out.
  std::vector<std::uint32_t> playToEnd(const std::string& file) {
    auto p = start(file);
    EXPECT_TRUE(voicetest::playUntilOver(p.delegate)) << file;
    // One more second of clock after the end gives a wrongly repeated end the chance to show up in
    // the count below.
    kit::RunLoop::main().advance(1.0);
    kit::RunLoop::main().drain();
    EXPECT_EQ(p.delegate->over.load(), 1) << "exactly one end";
    auto blocks = p.reader->player()->enqueuedBlocks();
    p.reader->stopPlaying();
    return blocks;
  }

  static std::size_t total(const std::vector<std::uint32_t>& blocks) {
    return std::accumulate(blocks.begin(), blocks.end(), std::size_t{0});
  }

  std::string dir;
};

TEST_F(DecapsulatorTest, OneSecondGoesOutAsSixteenBlocksOfOneThousandBytesThenOneEnd) {
  // One second is 50 frames of 320 bytes, 16000 bytes in all, which fills 16 blocks of 1000 with
  // no tail.
  EXPECT_EQ(playToEnd(toneFile("one.spx", 1)), std::vector<std::uint32_t>(16, 1000));
}

TEST_F(DecapsulatorTest, AShortFileAndTheLastTailArePlayedWhole) {
  // Three frames: fewer than 1000 bytes, once all parked until the input was over.
  EXPECT_EQ(playToEnd(toneFile("three.spx", 0.06)), std::vector<std::uint32_t>{960});
  // 1.52 s: 76 frames, 24320 bytes, ending in a 320-byte tail.
  auto blocks = playToEnd(toneFile("tail.spx", 1.52));
  EXPECT_EQ(total(blocks), 76u * 320);
  // 24320 bytes are 24 full blocks and a last one of 320.
  EXPECT_EQ(blocks.back(), 76u * 320 % 1000);
}

TEST_F(DecapsulatorTest, EachReaderHearsOnlyItsOwnPlayersEnd) {
  // Both playbacks run at once and post the same notification name, so only the sender tells their
  // ends apart.
  auto longer = start(toneFile("long.spx", 1));
  auto shorter = start(toneFile("short.spx", 0.06));
  ASSERT_TRUE(voicetest::playUntilOver(shorter.delegate));
  EXPECT_EQ(longer.delegate->over.load(), 0) << "the other playback goes on";
  ASSERT_TRUE(voicetest::playUntilOver(longer.delegate));
  EXPECT_EQ(shorter.delegate->over.load(), 1);
  // A stray end with no sender finishes nobody.
  kit::NotificationCenter::defaultCenter().post(kPlayingOverNotification, nullptr);
  EXPECT_EQ(longer.delegate->over.load(), 1);
  longer.reader->stopPlaying();
  shorter.reader->stopPlaying();
}

TEST_F(DecapsulatorTest, AnOutputThatCannotStartEndsAtOnce) {
  kit::Config::shared().set("audio.failOutputStart", true);
  auto p = start(toneFile("one.spx", 1));
  // Counted right after play() with the clock untouched: the end has to come from the failed start
  // itself, and the later check shows that decoding adds no second one.
  EXPECT_EQ(p.delegate->over.load(), 1);
  p.reader->waitUntilDecoded();
  kit::RunLoop::main().advance(2.0);
  EXPECT_EQ(p.delegate->over.load(), 1);
  EXPECT_TRUE(p.reader->player()->enqueuedBlocks().empty());
}

TEST_F(DecapsulatorTest, StoppingEndsDecodingAndPlayback) {
  auto p = start(toneFile("ten.spx", 10));
  kit::RunLoop::main().advance(0.25);
  p.reader->stopPlaying();
  EXPECT_FALSE(p.reader->isPlaying());
  // Decoding must be finished before the blocks are counted, or a frame still on its way could
  // change the number.
  p.reader->waitUntilDecoded();
  auto sent = p.reader->player()->enqueuedBlocks().size();
  kit::RunLoop::main().advance(5.0);
  EXPECT_EQ(p.reader->player()->enqueuedBlocks().size(), sent);
  EXPECT_EQ(p.delegate->over.load(), 0) << "a stopped playback is not reported as over";
}

TEST_F(DecapsulatorTest, OneDecoderServesTheWholeStreamAcrossPages) {
  auto file = voicetest::readBytes(toneFile("ten.spx", 10));
  std::vector<std::int16_t> read;
  Decapsulator::decodeVoiceData(file, [&](const std::uint8_t* pcm, std::size_t bytes) {
    read.insert(read.end(), reinterpret_cast<const std::int16_t*>(pcm), reinterpret_cast<const std::int16_t*>(pcm + bytes));
  });
  // Ten seconds at 50 packets a second, with 160 samples each.
  ASSERT_EQ(read.size(), 500u * 160);

  // The same packets through one codec, and from the second audio page on through a
  // fresh one, as a decoder per page would do.
  std::vector<std::vector<std::uint8_t>> packets;
  auto pages = voicetest::readPages(file);
  // Audio starts at page 2, after the header and comment pages. The page bodies are cut every 20
  // bytes, the size of one encoded frame here.
  for (std::size_t p = 2; p < pages.size(); ++p)
    for (std::size_t at = 0; at < pages[p].body.size(); at += 20)
      packets.emplace_back(pages[p].body.begin() + static_cast<long>(at), pages[p].body.begin() + static_cast<long>(at + 20));
  ASSERT_EQ(packets.size(), 500u);
  SpeexCodec continuous, fresh;
  continuous.open(4);
  fresh.open(4);
  std::vector<std::int16_t> expected(500 * 160), perPage(160);
  bool perPageDiffers = false;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    continuous.decode(packets[i].data(), 20, expected.data() + 160 * i);
    // Packet 205 is the first one of the second audio page. The fresh decoder starts there, and
    // five frames are enough to show that its output departs from the continuous one.
    if (i >= 205 && i < 210) {
      fresh.decode(packets[i].data(), 20, perPage.data());
      perPageDiffers |= !std::equal(perPage.begin(), perPage.end(), expected.begin() + 160 * static_cast<long>(i));
    }
  }
  EXPECT_EQ(read, expected);
  EXPECT_TRUE(perPageDiffers) << "a decoder started afresh at a page would be heard";
}

TEST_F(DecapsulatorTest, HostileAndForeignFilesEndNormally) {
  auto ten = voicetest::readBytes(toneFile("ten.spx", 10));
  auto one = voicetest::readBytes(toneFile("one.spx", 1));
  // The header page takes 27 + 1 + 80 = 108 bytes and the comment page 27 + 1 + 35 = 63, together
  // 171. The first audio page has 27 header bytes, 205 segment lengths and 205 * 20 = 4100 bytes
  // of audio, together 4332.
  const std::size_t page2End = 171 + 4332;  // 205 packets
  std::vector<std::uint8_t> frame(20);
  {
    SpeexCodec codec;
    codec.open(4);
    auto tone = voicetest::toneSamples(0.02);
    frame = *codec.encode(tone.data(), 160);
  }
  // Page 0's body begins after 27 header bytes and one segment length, hence 28; page 1's begins
  // at 108 + 28 = 136.
  std::vector<std::uint8_t> header(one.begin() + 28, one.begin() + 108);   // page 0's body
  std::vector<std::uint8_t> comment(one.begin() + 136, one.begin() + 171);  // page 1's body

  // A cap of 0 stands for the default limit, and pcmBytes is the total the player must have been
  // given by the end.
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;  // written to the file unless `missing`
    std::size_t pcmBytes;
    bool missing = false;
    std::int64_t cap = 0;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 0});
  cases.push_back({"missing", {}, 0, true});
  // The second audio page is cut off after 2000 bytes. libogg hands out complete pages only, so
  // just the 205 packets of the first one are heard.
  cases.push_back({"truncated mid-page", {ten.begin(), ten.begin() + page2End + 2000}, 205 * 320});
  {
    auto gap = ten;
    std::vector<std::uint8_t> junk(100, 0x37);
    // The junk sits between two whole pages, so libogg skips it, no page is lost and all 500
    // packets play.
    gap.insert(gap.begin() + page2End, junk.begin(), junk.end());
    cases.push_back({"a sync gap", gap, 500 * 320});
  }
  {
    // A body of 50 bytes is not taken for the header page. The reader passes over it and finds the
    // real header in the file appended behind it.
    auto odd = oggStream(77, {{std::vector<std::uint8_t>(50, 1), true}});
    odd.insert(odd.end(), one.begin(), one.end());
    cases.push_back({"a first page of 50 bytes", odd, 50 * 320});
  }
  // All four audio packets share one page. The 300-byte one exceeds the limit of 200 and is
  // skipped, while the three frames around it are decoded.
  cases.push_back({"a 300-byte packet",
                   oggStream(5, {{header, true},
                                 {comment, true},
                                 {frame, false},
                                 {std::vector<std::uint8_t>(300, 0x5a), false},
                                 {frame, false},
                                 {frame, true}}),
                   3 * 320});
  // The audio alone is 50 * 20 = 1000 bytes, so with its page headers the file is above this cap
  // and is not read at all.
  cases.push_back({"over the cap", one, 0, false, 1000});
  {
    EncapsulatingOperation::setRandomSource([] { return 99u; });
    auto foreign = voicetest::readBytes(toneFile("foreign.spx", 10));
    EncapsulatingOperation::setRandomSource([] { return 1234u; });
    std::vector<std::uint8_t> mixed(ten.begin(), ten.begin() + page2End);
    // Both files have the same layout, so the cut falls on a page boundary in each. The second
    // audio page then carries the other serial, ogg_stream_pagein() refuses it, and decoding stops
    // after 205 packets.
    mixed.insert(mixed.end(), foreign.begin() + page2End, foreign.end());
    cases.push_back({"another stream's serial", mixed, 205 * 320});
  }
  // No page start occurs in these bytes, so the reader goes through three blocks without leaving
  // its first state.
  cases.push_back({"garbage", std::vector<std::uint8_t>(9000, 0xff), 0});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Config::shared().set("media.voiceFileMaxBytes", c.cap ? c.cap : Decapsulator::kDefaultMaxFileBytes);
    std::string file = path("case.spx");
    // The cases share one file name, so the previous file must go, or the missing case would play
    // it.
    std::filesystem::remove(file);
    if (!c.missing) voicetest::writeBytes(file, c.bytes);
    auto blocks = playToEnd(file);
    EXPECT_EQ(total(blocks), c.pcmBytes);
    for (auto b : blocks) EXPECT_LE(b, 1000u);
  }
}

}  // namespace
}  // namespace hl
