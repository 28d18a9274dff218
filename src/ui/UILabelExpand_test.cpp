#include "ui/UILabelExpand.h"

#include <gtest/gtest.h>

#include "kit/ui/TextMeasure.h"

namespace hl {
namespace {

TEST(UILabelExpandTest, MeasuresTheLabelsTextInItsFontWithinTheSize) {
  kit::Label label;
  EXPECT_EQ(Expand::boundingRectWithSize(label, {100, 100}), (kit::Size{0, 0}));

  label.setFont(kit::Font::system(14));
  label.setText("一二三四五六七八九十一二三四五六七八九十");  // 20 ideographs of 14 points
  double line = kit::lineHeight(kit::Font::system(14));
  kit::Size unbounded = Expand::boundingRectWithSize(label, {70, 1000});
  EXPECT_DOUBLE_EQ(unbounded.width, 70);
  EXPECT_NEAR(unbounded.height, 4 * line, 0.001);
  // Only the lines that fit the height count.
  EXPECT_NEAR(Expand::boundingRectWithSize(label, {70, 2.5 * line}).height, 2 * line, 0.001);
  // A larger font takes more room.
  label.setFont(kit::Font::system(20));
  EXPECT_GT(Expand::boundingRectWithSize(label, {70, 1000}).height, unbounded.height);
}

}  // namespace
}  // namespace hl
