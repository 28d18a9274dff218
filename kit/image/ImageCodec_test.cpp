#include "kit/image/ImageCodec.h"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "kit/foundation/Paths.h"
#include "kit/image/ImageOps.h"
#include "kit/image/TestPictures.h"
#include "kit/image/VipsSupport.h"

namespace kit::image {
namespace {

using testing::jpegOf;
using testing::near;
using testing::pngOf;
using testing::quarters;

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

// The colours at the middle of each quarter: top left, top right, bottom left, bottom right.
std::array<Rgba, 4> quarterColours(const Bitmap& b) {
  int w = b.width(), h = b.height();
  return {b.pixel(w / 4, h / 4), b.pixel(3 * w / 4, h / 4), b.pixel(w / 4, 3 * h / 4), b.pixel(3 * w / 4, 3 * h / 4)};
}

void expectUpright(const Bitmap& b) {
  auto c = quarterColours(b);
  EXPECT_TRUE(near(c[0], kRed)) << "top left";
  EXPECT_TRUE(near(c[1], kGreen)) << "top right";
  EXPECT_TRUE(near(c[2], kBlue)) << "bottom left";
  EXPECT_TRUE(near(c[3], kYellow)) << "bottom right";
}

TEST(ImageCodec, DecodesTheThreeFormats) {
  auto jpeg = decode(jpegOf(30, 20, {200, 120, 40, 255}));
  ASSERT_TRUE(jpeg) << jpeg.error;
  EXPECT_EQ(jpeg.bitmap->width(), 30);
  EXPECT_EQ(jpeg.bitmap->height(), 20);
  EXPECT_FALSE(jpeg.bitmap->hasAlpha());
  EXPECT_TRUE(near(jpeg.bitmap->pixel(15, 10), {200, 120, 40, 255}, 6));

  auto png = decode(pngOf(7, 9, {30, 60, 90, 128}));
  ASSERT_TRUE(png) << png.error;
  EXPECT_TRUE(png.bitmap->hasAlpha());
  EXPECT_EQ(png.bitmap->pixel(3, 3), (Rgba{30, 60, 90, 128}));  // PNG is exact

  // A GIF made by libvips itself (the codec only writes JPEG and PNG).
  vips::VImage red = vips::VImage::black(12, 8).new_from_image(std::vector<double>{255, 0, 0});
  red = red.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  size_t length = 0;
  void* gifBytes = nullptr;
  red.write_to_buffer(".gif", &gifBytes, &length);
  std::string gif(static_cast<char*>(gifBytes), length);
  g_free(gifBytes);
  auto decodedGif = decode(gif);
  ASSERT_TRUE(decodedGif) << decodedGif.error;
  EXPECT_EQ(decodedGif.bitmap->width(), 12);
  EXPECT_TRUE(near(decodedGif.bitmap->pixel(5, 5), kRed, 8));
}

TEST(ImageCodec, HostileBytesFailCleanly) {
  std::string jpeg = jpegOf(200, 150);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "<html>not a picture</html>"},
      {"truncated JPEG", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG header only", jpeg.substr(0, 200)},
      {"truncated PNG", pngOf(50, 50).substr(0, 60)},
      {"GIF signature only", "GIF89a"},
      {"JPEG magic then noise", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(500, '\x7F')},
  };
  for (const auto& c : cases) {
    auto result = decode(c.bytes);
    EXPECT_FALSE(result) << c.name;
    EXPECT_FALSE(result.error.empty()) << c.name;
    EXPECT_FALSE(decodeFitting(c.bytes, 100, 100)) << c.name;
  }
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(ImageCodec, RefusesPicturesOverThePixelLimitFromTheHeader) {
  // A PNG whose header claims 60000 × 60000 pixels over almost no data: refused
  // from the header (decoding would need 14 GB).
  std::string png = pngOf(4, 4);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    png[at] = static_cast<char>(v >> 24), png[at + 1] = static_cast<char>(v >> 16);
    png[at + 2] = static_cast<char>(v >> 8), png[at + 3] = static_cast<char>(v);
  };
  put32(16, 60000);
  put32(20, 60000);
  put32(29, crc32(png.substr(12, 17)));  // the IHDR chunk's checksum, so the header reads
  auto info = probe(png);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 60000);
  auto result = decode(png);
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find("pixel limit"), std::string::npos) << result.error;
  EXPECT_FALSE(decodeFitting(png, 100, 100));

  // Within the format's rules: a real picture over a lowered limit.
  DecodeOptions small;
  small.maxPixels = 100 * 100 - 1;
  auto refused = decode(jpegOf(100, 100), small);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("pixel limit"), std::string::npos) << refused.error;
  EXPECT_FALSE(decodeFitting(jpegOf(100, 100), 10, 10, small));
  small.maxPixels = 100 * 100;
  EXPECT_TRUE(decode(jpegOf(100, 100), small));
}

TEST(ImageCodec, AFramePlacedOutsideATinyGifCanvasCountsInThePixelLimit) {
  // 26 bytes: a 5 × 4 canvas with one 4 × 6656 frame placed 38 765 rows down. The
  // decoder grows the canvas to hold the frame, and the limit has to see that
  // size, not the 20 pixels the screen descriptor claims.
  const std::string gif("GIF89a\x05\x00\x04\x00\x00\x00\x00"
                        ",\x00\x00\x6d\x97\x04\x00\x00\x1a\x66\x05\x00\x00\x00",
                        26);
  auto info = probe(gif);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 5);
  EXPECT_EQ(info->height, 38765 + 6656);
  DecodeOptions small;
  small.maxPixels = 5 * (38765 + 6656) - 1;
  auto refused = decode(gif, small);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("pixel limit"), std::string::npos) << refused.error;
  EXPECT_FALSE(decodeFitting(gif, 64, 48, small));
}

TEST(ImageCodec, ProbeReadsTheHeaderOnly) {
  auto info = probe(jpegOf(64, 48));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, Format::JPEG);
  EXPECT_EQ(info->width, 64);
  EXPECT_EQ(info->height, 48);
  std::string error;
  EXPECT_FALSE(probe("nope", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(sniffFormat(pngOf(2, 2)), Format::PNG);
}

// Makes the stored form of an upright picture for an EXIF orientation: the
// inverse of the turn the orientation asks for, with the tag set.
std::string storedWithOrientation(const vips::VImage& upright, int orientation) {
  vips::VImage s = upright;
  switch (orientation) {
    case 2: s = s.flip(VIPS_DIRECTION_HORIZONTAL); break;
    case 3: s = s.rot(VIPS_ANGLE_D180); break;
    case 4: s = s.flip(VIPS_DIRECTION_VERTICAL); break;
    case 5: s = s.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL); break;   // transpose
    case 6: s = s.rot(VIPS_ANGLE_D270); break;                                    // shown turned clockwise
    case 7: s = s.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL); break;  // transverse
    case 8: s = s.rot(VIPS_ANGLE_D90); break;
    default: break;
  }
  s = s.copy();
  s.set("orientation", orientation);
  size_t length = 0;
  void* bytes = nullptr;
  s.write_to_buffer(".jpg", &bytes, &length, vips::VImage::option()->set("Q", 95));
  std::string out(static_cast<char*>(bytes), length);
  g_free(bytes);
  return out;
}

TEST(ImageCodec, EveryExifOrientationDecodesUpright) {
  BitmapPtr reference = quarters(64, 32);
  vips::VImage upright =
      vips::VImage::new_from_memory(const_cast<std::uint8_t*>(reference->pixels().data()), reference->pixels().size(),
                                    64, 32, 4, VIPS_FORMAT_UCHAR)
          .extract_band(0, vips::VImage::option()->set("n", 3))
          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
          .copy_memory();
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE("orientation " + std::to_string(o));
    std::string bytes = storedWithOrientation(upright, o);

    auto info = probe(bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(static_cast<int>(info->orientation), o);
    EXPECT_EQ(info->uprightWidth(), 64);
    EXPECT_EQ(info->uprightHeight(), 32);

    auto applied = decode(bytes);
    ASSERT_TRUE(applied) << applied.error;
    EXPECT_EQ(applied.bitmap->width(), 64);
    EXPECT_EQ(applied.bitmap->height(), 32);
    EXPECT_EQ(applied.bitmap->orientation(), Orientation::Up);
    expectUpright(*applied.bitmap);

    // Kept as stored, then turned by our own code: the same picture.
    DecodeOptions keep;
    keep.applyOrientation = false;
    auto stored = decode(bytes, keep);
    ASSERT_TRUE(stored);
    EXPECT_EQ(static_cast<int>(stored.bitmap->orientation()), o);
    EXPECT_EQ(stored.bitmap->uprightWidth(), 64);
    BitmapPtr turned = applyOrientation(*stored.bitmap);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->width(), 64);
    EXPECT_EQ(turned->height(), 32);
    expectUpright(*turned);

    // The shrinking decoder turns pictures upright too.
    auto small = decodeFitting(bytes, 32, 32);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.bitmap->width(), 32);
    EXPECT_EQ(small.bitmap->height(), 16);
    expectUpright(*small.bitmap);
  }
}

TEST(ImageCodec, DecodeFittingNeverEnlarges) {
  auto fitted = decodeFitting(jpegOf(400, 300), 800, 600);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted.bitmap->width(), 400);
  auto shrunk = decodeFitting(jpegOf(400, 300), 100, 100);
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(shrunk.bitmap->width(), 100);
  EXPECT_EQ(shrunk.bitmap->height(), 75);
  EXPECT_FALSE(decodeFitting(jpegOf(4, 4), 0, 10));
}

TEST(ImageCodec, JpegQualityTradesSizeAndPngIsLossless) {
  BitmapPtr picture = quarters(120, 80);
  // Some detail, so that quality matters.
  std::vector<std::uint8_t> noisy = picture->pixels();
  for (std::size_t i = 0; i < noisy.size(); i += 4) noisy[i + 2] = static_cast<std::uint8_t>((i * 7919) % 251);
  BitmapPtr detailed = Bitmap::make(120, 80, noisy, false);
  auto low = encodeJPEG(*detailed, 0.1);
  auto high = encodeJPEG(*detailed, 1.0);
  ASSERT_TRUE(low && high);
  EXPECT_LT(low->size(), high->size());
  EXPECT_EQ(sniffFormat(*low), Format::JPEG);

  auto png = encodePNG(*detailed);
  ASSERT_TRUE(png);
  auto back = decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.bitmap->pixels(), detailed->pixels());
  EXPECT_FALSE(back.bitmap->hasAlpha());  // written as RGB

  EXPECT_EQ(jpegQualitySetting(0.5), 50);
  EXPECT_EQ(jpegQualitySetting(0.0), 1);
  EXPECT_EQ(jpegQualitySetting(7.0), 100);
  EXPECT_EQ(jpegQualitySetting(-1.0), 1);
}

TEST(ImageCodec, JpegOfATransparentPictureLiesOverBlack) {
  auto jpeg = encodeJPEG(*Bitmap::filled(8, 8, {255, 255, 255, 0}), 0.9);
  ASSERT_TRUE(jpeg);
  auto back = decode(*jpeg);
  ASSERT_TRUE(back);
  EXPECT_TRUE(near(back.bitmap->pixel(4, 4), {0, 0, 0, 255}, 4));
}

TEST(ImageCodec, EncodingAnOrientedBitmapWritesItUpright) {
  BitmapPtr upright = quarters(40, 20);
  // Stored turned a quarter counterclockwise, tagged "right": shown turned back.
  BitmapPtr stored = Bitmap::make(20, 40, std::vector<std::uint8_t>(20 * 40 * 4), false, Orientation::Right);
  std::vector<std::uint8_t> pixels(20 * 40 * 4);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 20; ++x) {
      Rgba c = upright->pixel(39 - y, x);
      std::size_t i = (static_cast<std::size_t>(y) * 20 + x) * 4;
      pixels[i] = c.r, pixels[i + 1] = c.g, pixels[i + 2] = c.b, pixels[i + 3] = c.a;
    }
  stored = Bitmap::make(20, 40, pixels, false, Orientation::Right);
  auto png = encodePNG(*stored);
  ASSERT_TRUE(png);
  auto back = decode(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back.bitmap->width(), 40);
  expectUpright(*back.bitmap);
}

}  // namespace
}  // namespace kit::image

namespace kit::image {
namespace {

// The stand-in content server's pictures stay readable.
TEST(ImageCodec, TheStandInPicturesDecode) {
  std::string folder = kit::paths::join(kit::paths::resources(), "standin/images");
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = decode(bytes);
    EXPECT_TRUE(decoded) << entry.path() << ": " << decoded.error;
    ++count;
  }
  EXPECT_GE(count, 4);
}

// The library's idle workers wait for work without a time limit: its timed wait,
// which retired them racily, is replaced for the whole process (VipsSupport.cpp).
TEST(ImageLibrary, AnIdleWorkersWaitHasNoTimeLimit) {
#if KIT_VIPS_REPLACES_IDLE_WAIT
  startImageLibrary();
  // Looked up as the library's own calls find it.
  using Wait = int (*)(VipsSemaphore*, gint64);
  auto wait = reinterpret_cast<Wait>(dlsym(RTLD_DEFAULT, "vips_semaphore_down_timeout"));
  ASSERT_NE(wait, nullptr);
  VipsSemaphore semaphore;
  vips_semaphore_init(&semaphore, 0, const_cast<char*>("test"));
  std::atomic<int> result{-2};
  std::thread waiter([&] { result = wait(&semaphore, 1000); });  // a limit of 1 ms
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  vips_semaphore_up(&semaphore);
  waiter.join();
  EXPECT_EQ(result, 0);  // the timed wait gives up with -1
  vips_semaphore_destroy(&semaphore);
#else
  GTEST_SKIP() << "this libvips retires its idle workers safely";
#endif
}

}  // namespace
}  // namespace kit::image
