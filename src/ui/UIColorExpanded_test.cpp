#include "ui/UIColorExpanded.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hl {
namespace {

constexpr std::optional<std::uint32_t> kNil = std::nullopt;
constexpr std::uint32_t kClear = 0xFFFFFFFF;  // marker: the clear colour

struct HexCase {
  std::string text;
  std::optional<std::uint32_t> rgb;  // kClear for the clear colour, nullopt for nil
};

TEST(UIColorExpandedTest, ColorWithHexString) {
  const HexCase cases[] = {
      {"66CCFF", 0x66CCFF},
      {"66ccff", 0x66CCFF},
      {"#66ccff", 0x66CCFF},
      {"0x66CCFF", 0x66CCFF},
      {"0X#66CCFF", 0x66CCFF},  // both prefixes, in that order
      {"  #66CCFF\n", 0x66CCFF},
      {"\t0x000000 ", 0x000000},
      {"#FFFFFF", 0xFFFFFF},
      {"#fff", kClear},    // three digits
      {"#12345", kClear},  // five digits after "#"
      {"12345", kClear},   // fewer than six characters
      {"", kClear},
      {"66CCFF00", kClear},   // eight digits
      {"#0X66CCFF", kClear},  // prefixes in the wrong order leave eight characters
      {"G6CCFF", kNil},       // first character no hexadecimal digit
      {"#ZZZZZZ", kNil},
      {"12XXXX", 0x000012},  // only the leading run is read: blue only
      {"00FF@@", 0x0000FF},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<kit::Color> color = Expanded::colorWithHexString(c.text);
    if (!c.rgb) {
      EXPECT_FALSE(color.has_value());
    } else if (*c.rgb == kClear) {
      ASSERT_TRUE(color.has_value());
      EXPECT_TRUE(color->isClear());
    } else {
      ASSERT_TRUE(color.has_value());
      EXPECT_EQ(*color, Expanded::colorWithRGBHex(*c.rgb));
    }
  }
}

TEST(UIColorExpandedTest, ColorWithRGBHexIgnoresTheTopByte) {
  kit::Color color = Expanded::colorWithRGBHex(0xAB336699);
  EXPECT_DOUBLE_EQ(color.red, 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(color.green, 0x66 / 255.0);
  EXPECT_DOUBLE_EQ(color.blue, 0x99 / 255.0);
  EXPECT_DOUBLE_EQ(color.alpha, 1.0);
  EXPECT_EQ(Expanded::colorWithRGBHex(0x00336699), color);
}

}  // namespace
}  // namespace hl
