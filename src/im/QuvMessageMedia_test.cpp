// The files behind picture and voice messages.
#include <gtest/gtest.h>

#include "im/HOZUtil.h"
#include "im/ImTestSupport.h"
#include "im/QuvMessage.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/Images.h"
#include "kit/image/TestPictures.h"

namespace hl::im {
namespace {

using kit::image::testing::near;

// Builds picture messages from bitmaps made in memory and checks the files they leave in the
// upload folder against the message's fields. The sending tests run the constructor, which writes
// a thumbnail and a larger picture, and decode both again, so sizes are checked on the pixels too.
// The last test packs such a message into a payload and reads it back, which must add a single
// file.
class MediaTest : public testing::ImTest {
 protected:
  // The decoded file of an upload name, checked to be a JPEG.
  kit::BitmapPtr decodeUpload(const std::optional<std::string>& path) {
    // ASSERT_TRUE can't be used in a function that returns a value, so an absent path is recorded
    // here and a null bitmap returned, which the callers assert on.
    EXPECT_TRUE(path);
    if (!path) return nullptr;
    std::string bytes = testing::readFile(*path);
    EXPECT_EQ(kit::image::sniffFormat(bytes), kit::image::Format::JPEG);
    return kit::image::decode(bytes).bitmap;
  }
};

TEST_F(MediaTest, ARotatedCameraPhotoIsUprightInBothFiles) {
  // Stored 1600 × 1200 on its side; upright it is 1200 × 1600 with the red quarter
  // at the top left.
  // Orientation Right: the stored picture is the upright one turned a quarter
  // anticlockwise; the platform turns it clockwise to show it.
  auto upright = kit::image::testing::quarters(1200, 1600);
  std::vector<std::uint8_t> turned(static_cast<std::size_t>(1600) * 1200 * 4);
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      // Stored (0, 0) takes upright (1199, 0), the top right corner; stored (0, 1199) takes
      // upright (0, 0), so red lies at the bottom left as stored.
      kit::Rgba c = upright->pixel(1199 - y, x);
      std::size_t i = (static_cast<std::size_t>(y) * 1600 + x) * 4;
      turned[i] = c.r, turned[i + 1] = c.g, turned[i + 2] = c.b, turned[i + 3] = 255;
    }
  }
  auto photo = kit::Bitmap::make(1600, 1200, std::move(turned), false, kit::Orientation::Right);
  ASSERT_TRUE(photo);
  auto image = kit::image::makeImage(photo);
  ASSERT_EQ(image->size(), (kit::Size{1200, 1600}));

  QuvMessageFileImage picture(kQuvChatSingle, "34", image);
  // The longer side sets the scale: 800 / 1600 halves 1200 × 1600 to 600 × 800, and 320 / 1600
  // gives 240 × 320.
  EXPECT_EQ(picture.width, 600);
  EXPECT_EQ(picture.height, 800);
  EXPECT_EQ(picture.thumbmnailWidth, 240);
  EXPECT_EQ(picture.thumbnailHeight, 320);
  for (auto [path, w, h] : {std::tuple{picture.localPath, 600, 800}, std::tuple{picture.thumbnailPath, 240, 320}}) {
    auto bitmap = decodeUpload(path);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), w);
    EXPECT_EQ(bitmap->height(), h);
    // Sampled in the middle of a quarter, at (150, 200) in the larger file, away from colour
    // edges; JPEG is lossy, so the match is not exact.
    EXPECT_TRUE(near(bitmap->pixel(w / 4, h / 4), {255, 0, 0, 255}));          // red top left
    EXPECT_TRUE(near(bitmap->pixel(3 * w / 4, 3 * h / 4), {255, 255, 0, 255}));  // yellow bottom right
  }
  EXPECT_EQ(picture.fileSize, static_cast<std::int64_t>(testing::readFile(*picture.localPath).size()));
  EXPECT_EQ(picture.thumbnailSize, static_cast<std::int64_t>(testing::readFile(*picture.thumbnailPath).size()));
  EXPECT_EQ(picture.localPath, HOZUtil::getAbsolutePath(*picture.fileName));
  EXPECT_EQ(picture.thumbnailPath, HOZUtil::getAbsolutePath(*picture.thumbnailFileName));
  EXPECT_FALSE(picture.remoteUrl);
}

TEST_F(MediaTest, APanoramaAndASmallPictureGetTheirSizes) {
  struct Case {
    int w, h;
    int pw, ph, tw, th;
  };
  // 1000 × 10 shrinks by 0.8 to 800 × 8 and by 0.32 to 320 × 3.2, kept as 3; 200 × 100 fits both
  // limits and is not enlarged.
  for (const Case& c : {Case{1000, 10, 800, 8, 320, 3}, Case{200, 100, 200, 100, 200, 100}}) {
    SCOPED_TRACE(c.w);
    auto before = testing::uploadFiles().size();
    QuvMessageFileImage picture(kQuvChatSingle, "34",
                                kit::image::makeImage(kit::Bitmap::filled(c.w, c.h, {10, 200, 30, 255})));
    EXPECT_EQ(picture.width, c.pw);
    EXPECT_EQ(picture.height, c.ph);
    EXPECT_EQ(picture.thumbmnailWidth, c.tw);
    EXPECT_EQ(picture.thumbnailHeight, c.th);
    auto big = decodeUpload(picture.localPath);
    auto small = decodeUpload(picture.thumbnailPath);
    ASSERT_TRUE(big && small);
    EXPECT_EQ(big->width(), c.pw);
    EXPECT_EQ(small->width(), c.tw);
    EXPECT_NE(picture.fileName, picture.thumbnailFileName);  // two files, even of one size
    EXPECT_EQ(testing::uploadFiles().size(), before + 2);
  }
}

TEST_F(MediaTest, AReceivedPictureWritesExactlyOneFile) {
  QuvMessageFileImage sent(kQuvChatSingle, "34", kit::image::makeImage(kit::Bitmap::filled(50, 40, {1, 2, 3, 255})));
  sent.fromid = "12";
  sent.remoteUrl = "http://files.example/1.jpg";
  PayloadArray array{PayloadElement::unsignedInteger(1)};
  auto payload = sent.pickerToMutableArray(array);
  ASSERT_TRUE(payload);
  // Listed after packing, so the two files of the sent picture are already counted and only the
  // received thumbnail can add one.
  auto before = testing::uploadFiles();
  auto received = QuvMessageFromPayload(*payload);
  ASSERT_TRUE(received);
  auto after = testing::uploadFiles();
  ASSERT_EQ(after.size(), before.size() + 1);
  auto& picture = dynamic_cast<QuvMessageFileImage&>(*received);
  EXPECT_EQ(testing::readFile(*picture.thumbnailPath), testing::readFile(*sent.thumbnailPath));
}

}  // namespace
}  // namespace hl::im
