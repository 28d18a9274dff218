// Where the rich text view draws its emoji pictures: in the line and at the place of
// each picture's space, one line of the font high, the text around them making room.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/render/Renderer.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/TextMeasure.h"
#include "ui/EmojiTable.h"
#include "ui/FontSizeUtil.h"
#include "ui/RichTextView.h"

namespace hl {
namespace {

const kit::Font kBubbleFont = kit::Font::system(16);

struct DrawnPicture {
  std::string name;
  kit::Rect rect;
};

std::unique_ptr<RichTextView> richTextView(const std::string& text, double width, double height) {
  auto view = std::make_unique<RichTextView>(kit::Rect(0, 0, width, height));
  view->setFont(kBubbleFont);
  view->setEmojiNames(emoji::displayNames(emoji::loadEmojiTable()));
  view->setText(text);
  return view;
}

std::vector<DrawnPicture> picturesDrawn(const RichTextView& view) {
  kit::DrawingRecorder recorder;
  view.draw(recorder, view.bounds());
  std::vector<DrawnPicture> drawn;
  for (const auto& image : recorder.all<kit::DrawingRecorder::DrawnImage>()) {
    EXPECT_TRUE(image.image && !image.image->isPlaceholder());
    drawn.push_back({image.image ? image.image->name() : std::string(), image.rect});
  }
  return drawn;
}

TEST(RichTextViewPicturesTest, EachPictureStandsInItsPlace) {
  const double line = kit::lineHeight(kBubbleFont);
  const double ab = kit::measureTextExact("ab", kBubbleFont, 0).width;
  struct Expected {
    std::string name;
    double x, y;  // the top left, in lines (y) and points (x)
  };
  struct Case {
    std::string text;
    double width;
    std::vector<Expected> pictures;
  };
  const std::vector<Case> cases = {
      {"[微笑]", 200, {{"[微笑]", 0, 0}}},
      {"ab[微笑]", 200, {{"[微笑]", ab, 0}}},
      {"[微笑]ab", 200, {{"[微笑]", 0, 0}}},
      {"你好[微笑]世界", 200, {{"[微笑]", 32, 0}}},
      // Side by side: the second starts where the first ends.
      {"[微笑][大笑]", 200, {{"[微笑]", 0, 0}, {"[大笑]", line, 0}}},
      {"你[爱心]好[爱心]", 200, {{"[爱心]", 16, 0}, {"[爱心]", 32 + line, 0}}},
      // Five ideographs and a picture fit 100 points; six push the picture onto the
      // next line as a whole.
      {"你好你好你[微笑]", 100, {{"[微笑]", 80, 0}}},
      {"你好你好你好[微笑]", 100, {{"[微笑]", 0, 1}}},
      {"你好你好你好[微笑]好", 100, {{"[微笑]", 0, 1}}},
      // Names the table does not know stay text.
      {"[不是表情]", 200, {}},
      {"a[微笑", 200, {}},
      {"(#微笑)", 200, {}},
      {"", 200, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto view = richTextView(c.text, c.width, 100);
    const std::vector<DrawnPicture> drawn = picturesDrawn(*view);
    ASSERT_EQ(drawn.size(), c.pictures.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i].name, c.pictures[i].name);
      EXPECT_NEAR(drawn[i].rect.x(), c.pictures[i].x, 0.01);
      EXPECT_NEAR(drawn[i].rect.y(), c.pictures[i].y * line, 0.01);
      EXPECT_NEAR(drawn[i].rect.width(), line, 0.01);
      EXPECT_NEAR(drawn[i].rect.height(), line, 0.01);
      EXPECT_LE(drawn[i].rect.maxX(), c.width + 0.01);
      if (i > 0 && drawn[i].rect.y() == drawn[i - 1].rect.y()) {
        EXPECT_GE(drawn[i].rect.x(), drawn[i - 1].rect.maxX() - 0.01);
      }
    }
  }
}

TEST(RichTextViewPicturesTest, ANameWithoutAPictureDrawsNothing) {
  RichTextView view(kit::Rect(0, 0, 200, 40));
  view.setEmojiNames({"[没有这张图]", "[微笑]"});
  view.setText("a[没有这张图]b[微笑]");
  EXPECT_EQ(view.pictureNames(), (std::vector<std::string>{"[没有这张图]", "[微笑]"}));
  const std::vector<DrawnPicture> drawn = picturesDrawn(view);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].name, "[微笑]");
  // The missing one still keeps its room.
  const double line = kit::lineHeight(view.font());
  EXPECT_NEAR(drawn[0].rect.x(), kit::measureTextExact("ab", view.font(), 0).width + line, 0.01);
}

TEST(RichTextViewPicturesTest, BubbleTextsFitTheHeightTheCellsMeasure) {
  // A text bubble measures its text with the display names written out (character
  // wrapping at 180 points, at least 60 wide) and gives the view 10 points more; the
  // text drawn with its pictures always fits that.
  const std::vector<std::string> texts = {
      "[微笑]",
      "早上好[微笑]",
      "[微笑][大笑][开心][眨眼][害羞][惊讶][流泪][大哭][微笑][大笑][开心][眨眼]",
      "今天的作业是数学练习册第十二页到第十五页[OK]，明天交给老师[微笑]谢谢！",
      "Please bring the signed form tomorrow morning [OK] thanks a lot",
      "没有表情的一段话，只有文字，长一点好换几行看看高度是不是对得上。",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    kit::Size measured = FontSizeUtil::sizeOfString(text, kBubbleFont, 180);
    if (measured.width <= 60) measured.width = 60;
    auto view = richTextView(text, measured.width + 10, measured.height);
    EXPECT_LE(view->sizeThatFits({measured.width + 10, 0}).height, measured.height);
    for (const DrawnPicture& picture : picturesDrawn(*view)) {
      EXPECT_GE(picture.rect.x(), 0);
      EXPECT_GE(picture.rect.y(), 0);
      EXPECT_LE(picture.rect.maxX(), view->bounds().width() + 0.01);
      EXPECT_LE(picture.rect.maxY(), view->bounds().height() + 0.01);
    }
  }
}

TEST(RichTextViewPicturesTest, TheScreenShowsThePictureAndTheTextMakesRoomForIt) {
  // Drawn twice as large: the yellow face fills its place, and with a name that has
  // no picture the place stays blank while the text after it is drawn beyond it.
  kit::render::Renderer renderer;
  kit::render::Options twice;
  twice.scale = 2;
  const kit::Rgba white{255, 255, 255, 255};
  const double line = kit::lineHeight(kBubbleFont);

  auto shown = richTextView("你[微笑]好", 120, 30);
  shown->setBackgroundColor(kit::Color::whiteColor());
  const std::vector<DrawnPicture> drawn = picturesDrawn(*shown);
  ASSERT_EQ(drawn.size(), 1u);
  const kit::render::Picture face = renderer.drawView(*shown, twice);
  const kit::Rgba middle =
      face.pixel(static_cast<int>(drawn[0].rect.midX() * 2), static_cast<int>(drawn[0].rect.midY() * 2));
  EXPECT_GT(middle.r, 200);
  EXPECT_GT(middle.g, 150);
  EXPECT_LT(middle.b, 120);

  RichTextView blank(kit::Rect(0, 0, 120, 30));
  blank.setFont(kBubbleFont);
  blank.setEmojiNames({"[没有这张图]"});
  blank.setText("你[没有这张图]好");
  blank.setBackgroundColor(kit::Color::whiteColor());
  const kit::render::Picture text = renderer.drawView(blank, twice);
  auto inked = [&](double fromX, double toX) {
    int count = 0;
    for (int x = static_cast<int>(fromX * 2) + 1; x < static_cast<int>(toX * 2) - 1; ++x)
      for (int y = 0; y < static_cast<int>(line * 2); ++y) count += text.pixel(x, y) != white;
    return count;
  };
  EXPECT_GT(inked(0, 16), 20);                 // 你
  EXPECT_EQ(inked(16, 16 + line), 0);          // the picture's room
  EXPECT_GT(inked(16 + line, 32 + line), 20);  // 好
  EXPECT_EQ(inked(32 + line, 120), 0);
}

}  // namespace
}  // namespace hl
