/*
 * Checks the text measuring against the kit's own line count and line height, so few expected
 * sizes are written as plain numbers. Tests that need another screen width or system version set
 * it in the shared configuration, and must reset it before they end or later tests would measure
 * under it.
 */
#include "ui/FontSizeUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/ui/TextMeasure.h"
#include "ui/NSStringSize.h"

namespace hl {
namespace {

TEST(FontSizeUtilTest, NilTextMeasuresNothing) {
  EXPECT_EQ(FontSizeUtil::sizeOfString(std::nullopt, kit::Font::system(16)), (kit::Size{0, 0}));
  EXPECT_EQ(FontSizeUtil::sizeOfString(std::nullopt, kit::Font::system(16), 100), (kit::Size{0, 0}));
}

TEST(FontSizeUtilTest, WrapsAtCharactersWithinTheWidth) {
  kit::Font font = kit::Font::system(16);
  double line = kit::lineHeight(font);
  // Character wrapping cuts a long word instead of moving it whole to the next line.
  kit::Size size = FontSizeUtil::sizeOfString(std::string("ab abcdefghijklmnopqrstuvwxyz"), font, 100);
  EXPECT_LE(size.width, 100);
  // A width above 90 shows that at least one line was filled almost to the 100 allowed.
  EXPECT_GT(size.width, 90);
  EXPECT_EQ(size.height,
            std::ceil(kit::lineCount("ab abcdefghijklmnopqrstuvwxyz", font, 100, kit::LineBreak::CharWrap) * line));
  // 25 ideographs at 320 points: 20 on the first line.
  std::string chinese;
  for (int i = 0; i < 25; ++i) chinese += "字";
  EXPECT_EQ(FontSizeUtil::sizeOfString(chinese, font, 320), (kit::Size{320, std::ceil(2 * line)}));
}

TEST(FontSizeUtilTest, DefaultWidthIsTheMainScreens) {
  kit::Font font = kit::Font::system(16);
  std::string text;
  // Thirty 16-point characters need 480 points, more than either width, so the result depends on
  // where the lines wrap.
  for (int i = 0; i < 30; ++i) text += "字";
  EXPECT_EQ(FontSizeUtil::sizeOfString(text, font), FontSizeUtil::sizeOfString(text, font, 320));
  kit::Config::shared().set("device.screenWidth", 375);
  EXPECT_EQ(FontSizeUtil::sizeOfString(text, font), FontSizeUtil::sizeOfString(text, font, 375));
  kit::Config::shared().reset();
}

TEST(NSStringSizeTest, Ios67SizeIsUnroundedAndHoldsEveryLine) {
  kit::Font font = kit::Font::system(15);
  std::string text = "The quick brown fox jumps over the lazy dog";
  // The maximum height of 10 is below even the 15-point font size, yet the height must still cover
  // all the lines.
  kit::Size size = Size::ios67sizeWithFont(text, font, {120, 10});
  EXPECT_LE(size.width, 120);
  EXPECT_NEAR(size.height, kit::lineCount(text, font, 120) * kit::lineHeight(font), 0.001);
  EXPECT_GT(kit::lineCount(text, font, 120), 1);
  EXPECT_NE(size.height, std::ceil(size.height));
}

TEST(NSStringSizeTest, BeforeSeven_TheOlderMeasuringKeepsToTheMaximumHeight) {
  kit::Font font = kit::Font::system(15);
  std::string text = "The quick brown fox jumps over the lazy dog";
  const double line = kit::lineHeight(font);
  kit::Config::shared().set("device.systemVersion", "6.1");
  // Room for one and a half lines: only the whole line counts, and its height is then rounded up.
  kit::Size size = Size::ios67sizeWithFont(text, font, {120, line * 1.5});
  kit::Config::shared().reset();
  EXPECT_EQ(size.height, std::ceil(line));
  EXPECT_EQ(size.width, std::ceil(size.width));
  EXPECT_LE(size.width, 120);
}

}  // namespace
}  // namespace hl
