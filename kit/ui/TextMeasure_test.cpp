#include "kit/ui/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/foundation/Text.h"

namespace kit {
namespace {

const std::string kChinese = "家校互动让老师和家长随时沟通孩子在学校的表现与成长";  // 25 characters
const std::string kLatin = "The quick brown fox jumps over the lazy dog again and again";

TEST(TextMeasureTest, EmptyTextMeasuresNothing) {
  EXPECT_EQ(measureText("", Font::system(16), 100), (Size{0, 0}));
  EXPECT_EQ(lineCount("", Font::system(16), 100), 0);
}

TEST(TextMeasureTest, OneLineIsOneLineHighAndWholePoints) {
  Size size = measureText("中", Font::system(16), 0);
  EXPECT_EQ(size.width, std::ceil(size.width));
  EXPECT_EQ(size.height, std::ceil(lineHeight(Font::system(16))));
  // A CJK ideograph is one em wide in the installed font.
  EXPECT_NEAR(measureTextExact("中", Font::system(16), 0).width, 16.0, 0.01);
  EXPECT_GT(lineHeight(Font::system(16)), 16.0);
  EXPECT_LT(lineHeight(Font::system(16)), 24.0);
  EXPECT_GT(lineHeight(Font::system(20)), lineHeight(Font::system(16)));
}

TEST(TextMeasureTest, LineCountGrowsAsTheWidthShrinks) {
  for (const std::string& text : {kChinese, kLatin}) {
    SCOPED_TRACE(text);
    int previous = 0;
    for (double width : {1000.0, 320.0, 200.0, 100.0, 50.0}) {
      SCOPED_TRACE(width);
      int lines = lineCount(text, Font::system(16), width);
      Size size = measureText(text, Font::system(16), width);
      EXPECT_GE(lines, previous);
      EXPECT_LE(size.width, width);
      EXPECT_NEAR(size.height, std::ceil(lines * lineHeight(Font::system(16))), 1.0);
      previous = lines;
    }
    EXPECT_EQ(lineCount(text, Font::system(16), 1000), 1);
    EXPECT_GE(lineCount(text, Font::system(16), 50), 6);
  }
  // 25 ideographs of 16 points: 20 fit in 320 points, 6 in 100.
  EXPECT_EQ(lineCount(kChinese, Font::system(16), 320), 2);
  EXPECT_EQ(lineCount(kChinese, Font::system(16), 100), 5);
  EXPECT_EQ(measureText(kChinese, Font::system(16), 100).width, 96);
}

TEST(TextMeasureTest, ResultsAreDeterministic) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(measureTextExact(kChinese, Font::system(16), 123), measureTextExact(kChinese, Font::system(16), 123));
    EXPECT_EQ(measureTextExact(kLatin, Font::boldSystem(14), 77), measureTextExact(kLatin, Font::boldSystem(14), 77));
  }
}

TEST(TextMeasureTest, WordWrapKeepsWordsWholeCharWrapDoesNot) {
  // Each word fits on a line of its own; wrapping by words never cuts one.
  const std::string words = "gamma gamma gamma gamma";
  double wordWidth = measureTextExact("gamma ", Font::system(16), 0).width;
  double width = wordWidth * 1.5;
  int byWords = lineCount(words, Font::system(16), width, LineBreak::WordWrap);
  int byChars = lineCount(words, Font::system(16), width, LineBreak::CharWrap);
  EXPECT_EQ(byWords, 4);
  EXPECT_LE(byChars, byWords);
  // A single word longer than the width still breaks between characters.
  EXPECT_GT(lineCount("abcdefghijklmnopqrstuvwxyz", Font::system(16), 50, LineBreak::WordWrap), 1);
}

TEST(TextMeasureTest, UnboundedWidthKeepsParagraphsOnTheirOwnLines) {
  EXPECT_EQ(lineCount(kLatin, Font::system(16), 0), 1);
  EXPECT_EQ(lineCount(kLatin, Font::system(16), 1.0e9), 1);
  EXPECT_EQ(lineCount("a\nb\nc", Font::system(16), 0), 3);
}

TEST(TextMeasureTest, BoundedSizeCountsOnlyWholeLinesThatFit) {
  Font font = Font::system(16);
  double line = lineHeight(font);
  Size all = measureTextInSize(kChinese, font, {100, 0});
  EXPECT_NEAR(all.height, 5 * line, 0.01);
  Size two = measureTextInSize(kChinese, font, {100, line * 2.5}, LineBreak::TruncateTail);
  EXPECT_NEAR(two.height, 2 * line, 0.01);
  EXPECT_LE(two.width, 100);
  Size clipped = measureTextInSize(kChinese, font, {100, line * 2.5}, LineBreak::Clip);
  EXPECT_NEAR(clipped.height, 2 * line, 0.01);
  EXPECT_NEAR(measureTextInSize(kChinese, font, {100, 0}, LineBreak::WordWrap, 3).height, 3 * line, 0.01);
  // Less room than one line still gives the first line.
  EXPECT_NEAR(measureTextInSize(kChinese, font, {100, 5}).height, line, 0.01);
}

TEST(TextMeasureTest, AttributedTextPlacesEachCharacterAsDrawn) {
  const Font font = Font::system(16);
  const double line = lineHeight(font);
  // Plain: the same layout as the plain text; six ideographs to a 100-point line.
  const AttributedString plain(kChinese);
  EXPECT_EQ(measureAttributedText(plain, font, 100), measureTextExact(kChinese, font, 100));
  const std::vector<Rect> at = characterRects(plain, font, 100, {0, 5, 6, 25});
  EXPECT_EQ(at[0], Rect(0, 0, 16, line));
  EXPECT_EQ(at[1], Rect(80, 0, 16, line));
  EXPECT_EQ(at[2], Rect(0, line, 16, line));
  EXPECT_EQ(at[3], Rect());  // past the end

  // An object box takes its width in the line, its middle on the middle of the
  // font's line, and the object character wraps as a whole: 80 + 30 is more than 100
  // points. A line of boxes alone is as high as they are; a taller box makes its line
  // taller.
  const std::string object = text::fromUtf16(std::u16string(1, kObjectReplacementCharacter));
  const double a = measureTextExact("a", font, 0).width;
  struct Case {
    std::string text;
    std::size_t index;  // the object's UTF-16 index
    Size size;
    Rect expected;
    double height;  // of the whole layout
  };
  const std::vector<Case> cases = {
      {"a" + object + "b", 1, {30, 10}, Rect(a, (line - 10) / 2, 30, 10), line},
      {"你好你好你" + object, 5, {15, line}, Rect(80, 0, 15, line), line},
      {"你好你好你" + object, 5, {30, 15}, Rect(0, line, 30, 15), line + 15},
      {"a" + object, 1, {20, line + 10}, Rect(a, 0, 20, line + 10), line + 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.size.width));
    AttributedString attributed(c.text);
    TextAttributes box;
    box.objectSize = c.size;
    attributed.addAttributes({c.index, 1}, box);
    const std::vector<Rect> rects = characterRects(attributed, font, 100, {c.index, c.index + 1});
    EXPECT_NEAR(rects[0].x(), c.expected.x(), 0.01);
    EXPECT_NEAR(rects[0].y(), c.expected.y(), 0.01);
    EXPECT_NEAR(rects[0].width(), c.expected.width(), 0.01);
    EXPECT_NEAR(rects[0].height(), c.expected.height(), 0.05);
    if (!rects[1].isEmpty()) {
      EXPECT_NEAR(rects[1].x(), rects[0].maxX(), 0.01);  // the next character follows
    }
    EXPECT_NEAR(measureAttributedText(attributed, font, 100).height, c.height, 0.05);
  }
}

}  // namespace
}  // namespace kit
