// The codec's open count, its 20-byte frames at quality 4, and the decoder's refusal
// of packets that do not fit its buffer.
#include "media/SpeexCodec.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/VoiceTestSupport.h"

namespace hl {
namespace {

// Values on both sides of the range are tried. A refused open returns before counting, so the
// codec behaves as closed: encode gives nullopt and decode gives 0.
TEST(SpeexCodecTest, OpensOnlyForQualitiesOneToTen) {
  auto pcm = voicetest::toneSamples(0.02);
  for (int quality : {0, 11, -1}) {
    SpeexCodec codec;
    codec.open(quality);
    EXPECT_EQ(codec.codecOpenedTimes(), 0) << quality;
    EXPECT_FALSE(codec.encode(pcm.data(), 160)) << quality;
    std::int16_t out[160];
    std::uint8_t packet[20] = {};
    EXPECT_EQ(codec.decode(packet, 20, out), 0) << quality;
  }
}

// The count runs 1, 2, 1, 0, -1. Encoding still works at 1 and stops at 0. The last close finds 0
// rather than 1, so it only lowers the count and does not free the library's objects a second
// time.
TEST(SpeexCodecTest, NestedOpensAreCountedAndTheLastCloseEndsTheCodec) {
  auto pcm = voicetest::toneSamples(0.02);
  SpeexCodec codec;
  codec.open(4);
  codec.open(9);  // changes only the count
  codec.close();
  auto frame = codec.encode(pcm.data(), 160);
  ASSERT_TRUE(frame);
  // 20 bytes are 160 bits, and 50 frames of 20 ms make a second: 8000 bit/s.
  EXPECT_EQ(frame->size(), 20u) << "quality 4 stays: 8 kbit/s";
  codec.close();
  EXPECT_FALSE(codec.encode(pcm.data(), 160));
  codec.close();
  EXPECT_EQ(codec.codecOpenedTimes(), -1);
}

TEST(SpeexCodecTest, AFrameEncodesToTwentyBytesAndDecodesToOneHundredSixtySamples) {
  auto pcm = voicetest::toneSamples(0.1);
  SpeexCodec codec;
  codec.open(4);
  EXPECT_EQ(codec.encodeFrameSize(), 160);
  EXPECT_EQ(codec.decodeFrameSize(), 160);
  std::vector<std::int16_t> out(160, 12345);
  for (int f = 0; f < 5; ++f) {
    auto frame = codec.encode(pcm.data() + 160 * f, 160);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->size(), 20u);
    EXPECT_EQ(codec.decode(frame->data(), 20, out.data()), 160);
  }
  // After a few frames the decoder follows the tone.
  double energy = 0;
  for (auto s : out) energy += double(s) * s;
  EXPECT_GT(energy / 160, 1e6);

  // 400 samples round up to (400 + 159) / 160 = 3 frames, the last holding 80 samples and 80
  // zeros, and 3 * 20 = 60 bytes.
  auto several = codec.encode(pcm.data(), 400);  // two frames and a padded half
  ASSERT_TRUE(several);
  EXPECT_EQ(several->size(), 60u);
}

TEST(SpeexCodecTest, APacketOverTwoHundredBytesIsRefusedAndNothingIsWritten) {
  SpeexCodec never;
  std::vector<std::uint8_t> packet(20, 0x5a);
  // The 7s are a marker: if a refused packet wrote anything, the comparison below would show it.
  std::vector<std::int16_t> out(160, 7);
  EXPECT_EQ(never.decode(packet.data(), 20, out.data()), 0) << "never opened";

  SpeexCodec codec;
  codec.open(4);
  std::vector<std::uint8_t> big(300, 0x5a);
  EXPECT_EQ(codec.decode(big.data(), 201, out.data()), 0);
  EXPECT_EQ(codec.decode(big.data(), 300, out.data()), 0);
  EXPECT_EQ(out, std::vector<std::int16_t>(160, 7));
  // Checks only that the length is accepted: decode returns the frame size even when the library
  // cannot read the bytes and silence is written.
  EXPECT_EQ(codec.decode(big.data(), 200, out.data()), 160) << "200 bytes still fit";
}

}  // namespace
}  // namespace hl
