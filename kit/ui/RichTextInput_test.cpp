// The text input with inline pictures: a picture is one space that moves with the
// edits around it and goes with its space, it is drawn in its space's place at its
// size while the text after it makes room; the caret follows the last touch.
#include "kit/ui/RichTextInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/TextMeasure.h"

namespace kit {
namespace {

class RichTextInputTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    input = std::make_shared<RichTextInput>(Rect{0, 0, 200, 40});
    window->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());
  }
  std::shared_ptr<RichTextInput> input;
};

struct RefusingDelegate : TextViewDelegate {
  bool shouldChangeTextInRange(TextView&, TextRange, const std::string&) override { return false; }
  void textViewDidChange(TextView&) override { ++changes; }
  int changes = 0;
};

TEST_F(RichTextInputTest, APictureIsOneSpaceThatMovesWithEdits) {
  input->insertText("ab");
  ASSERT_TRUE(input->insertImage(Image::blank({18, 18}), {18, 18}));
  input->insertText("c");
  EXPECT_EQ(input->text(), "ab c");
  ASSERT_EQ(input->inlineImages().size(), 1u);
  EXPECT_EQ(input->inlineImages()[0].location, 2);

  input->replaceText({0, 1}, "XYZ");  // before it: moves by two
  EXPECT_EQ(input->inlineImages()[0].location, 4);
  input->replaceText({4, 1}, "");  // its own space: gone
  EXPECT_TRUE(input->inlineImages().empty());
  EXPECT_EQ(input->text(), "XYZbc");
}

TEST_F(RichTextInputTest, APictureSkipsTheFilterButReportsTheChange) {
  auto refusing = std::make_shared<RefusingDelegate>();
  input->setDelegate(refusing);
  EXPECT_FALSE(input->insertText("a"));
  EXPECT_TRUE(input->insertImage(nullptr, {18, 18}));
  EXPECT_EQ(input->text(), " ");
  EXPECT_EQ(refusing->changes, 1);
  EXPECT_EQ(input->delegate().lock(), refusing);
}

TEST_F(RichTextInputTest, TheCaretGoesWhereTheLastTouchWentDown) {
  input->insertText("hello world");
  Touch touch;
  touch.windowLocation = {0, 10};
  touch.view = input.get();
  input->touchesBegan(touch);
  input->setCaretAtLastTouch();
  EXPECT_EQ(input->selectedRange().location, 0u);
  input->setText("");
  input->setCaretAtLastTouch();
  EXPECT_EQ(input->selectedRange().location, 0u);
  EXPECT_GT(input->sizeThatFits({200, 40}).height, 0);
}

// --- Drawing the pictures ------------------------------------------------------------

const Font kFieldFont = Font::system(18);
constexpr Size kEmojiSize{18, 18};

std::vector<DrawingRecorder::DrawnImage> picturesDrawn(const RichTextInput& field) {
  DrawingRecorder recorder;
  field.draw(recorder, field.bounds());
  return recorder.all<DrawingRecorder::DrawnImage>();
}

// Types `script` into the field: each '*' picks a picture (its own image, so that
// the drawn ones can be told apart), every other character is typed.
std::vector<ImagePtr> typeWithPictures(RichTextInput& field, const std::string& script) {
  std::vector<ImagePtr> pictures;
  for (char c : script) {
    if (c == '*') {
      pictures.push_back(Image::blank(kEmojiSize, "emoji" + std::to_string(pictures.size())));
      EXPECT_TRUE(field.insertImage(pictures.back(), kEmojiSize));
    } else {
      EXPECT_TRUE(field.insertText(std::string(1, c)));
    }
  }
  return pictures;
}

TEST_F(RichTextInputTest, EachPictureIsDrawnInItsSpacesPlaceAtItsSize) {
  input->setFont(kFieldFont);
  const double line = lineHeight(kFieldFont);
  const double ab = measureTextExact("ab", kFieldFont, 0).width;
  const double abcd = measureTextExact("abcd", kFieldFont, 0).width;
  const Rect area = input->textRect(200);
  struct Case {
    std::string script;
    double width;
    std::vector<Point> places;  // each picture's left edge and middle inside the text rect
  };
  const double first = line / 2;
  const std::vector<Case> cases = {
      {"*ab", 200, {{0, first}}},
      {"ab*cd", 200, {{ab, first}}},
      {"ab**", 200, {{ab, first}, {ab + kEmojiSize.width, first}}},
      // Too narrow for the picture after "abcd": it moves to the second line whole,
      // a line as high as the picture alone.
      {"abcd*", area.x() * 2 + abcd + kEmojiSize.width / 2, {{0, line + kEmojiSize.height / 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    input->setFrame({0, 0, c.width, 40});
    input->setText("");
    const std::vector<ImagePtr> pictures = typeWithPictures(*input, c.script);
    const std::vector<DrawingRecorder::DrawnImage> drawn = picturesDrawn(*input);
    ASSERT_EQ(drawn.size(), c.places.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].image, pictures[i]);
      EXPECT_EQ(drawn[i].rect.size, kEmojiSize);
      EXPECT_NEAR(drawn[i].rect.x(), area.x() + c.places[i].x, 0.5);
      EXPECT_NEAR(drawn[i].rect.midY(), area.y() + c.places[i].y, 0.5);
    }
    // The text keeps one space per picture.
    EXPECT_EQ(std::count(input->text().begin(), input->text().end(), ' '), static_cast<long>(pictures.size()));
  }
}

TEST_F(RichTextInputTest, TheTextAndTheCaretMakeRoomForAPicture) {
  input->setFont(kFieldFont);
  typeWithPictures(*input, "ab*");
  const std::vector<DrawingRecorder::DrawnImage> drawn = picturesDrawn(*input);
  ASSERT_EQ(drawn.size(), 1u);
  // The caret after the picture lies right of it, on its line.
  const Rect caret = input->caretRect();
  EXPECT_NEAR(caret.x(), drawn[0].rect.maxX(), 0.5);
  EXPECT_NEAR(caret.midY(), drawn[0].rect.midY(), 1);
  // So does the text typed after it: its first character starts where the picture ends.
  input->insertText("c");
  const std::vector<Rect> c =
      characterRects(input->laidOutText(), kFieldFont, input->textRect(200).width(), {3});
  EXPECT_NEAR(input->textRect(200).x() + c[0].x(), drawn[0].rect.maxX(), 0.5);
  // A touch just right of the picture's middle puts the caret behind it.
  Touch touch;
  touch.windowLocation = {drawn[0].rect.midX() + 1, drawn[0].rect.midY()};
  touch.view = input.get();
  input->touchesBegan(touch);
  input->setCaretAtLastTouch();
  EXPECT_EQ(input->selectedRange().location, 3u);
}

TEST_F(RichTextInputTest, ADeletedSpaceTakesItsPictureAlong) {
  input->setFont(kFieldFont);
  typeWithPictures(*input, "a*b");
  ASSERT_EQ(picturesDrawn(*input).size(), 1u);
  input->setSelectedRange({2, 0});
  ASSERT_TRUE(input->deleteBackward());
  EXPECT_EQ(input->text(), "ab");
  EXPECT_TRUE(input->inlineImages().empty());
  EXPECT_TRUE(picturesDrawn(*input).empty());
  // Nor does its room stay: the laid-out text is the plain text again.
  EXPECT_EQ(input->laidOutText().string(), "ab");
  EXPECT_NEAR(input->caretRect().x(), input->textRect(200).x() + measureTextExact("a", kFieldFont, 0).width, 0.5);
}

TEST_F(RichTextInputTest, TextSetInCodeDropsThePictures) {
  // As after a send: the field emptied, then new text with a space where a picture was.
  typeWithPictures(*input, "a*");
  input->setText("");
  typeWithPictures(*input, "x y");
  EXPECT_TRUE(input->inlineImages().empty());
  EXPECT_TRUE(picturesDrawn(*input).empty());
  EXPECT_EQ(input->laidOutText().string(), "x y");
}

TEST_F(RichTextInputTest, APictureWrappedToANewLineGrowsTheFittingHeight) {
  input->setFont(kFieldFont);
  const double line = lineHeight(kFieldFont);
  const double abcd = measureTextExact("abcd", kFieldFont, 0).width;
  const double width = input->textRect(0).x() * 2 + abcd + kEmojiSize.width / 2;
  input->setFrame({0, 0, width, 40});
  typeWithPictures(*input, "abcd");
  const double oneLine = input->sizeThatFits({width, 40}).height;
  typeWithPictures(*input, "*");
  const double twoLines = input->sizeThatFits({width, 40}).height;
  // The second line holds the picture alone: as high as the picture.
  EXPECT_NEAR(twoLines - oneLine, kEmojiSize.height, 1);
  EXPECT_EQ(input->contentSize().height, twoLines);
  // The caret follows the picture onto the second line, beside it.
  const std::vector<DrawingRecorder::DrawnImage> drawn = picturesDrawn(*input);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_NEAR(input->caretRect().midY(), drawn[0].rect.midY(), 0.5);
  EXPECT_NEAR(input->caretRect().x(), drawn[0].rect.maxX(), 0.5);
  EXPECT_GT(drawn[0].rect.y(), input->textRect(width).y() + line - 0.5);
  // In a wide field the same text stays on one line.
  EXPECT_EQ(input->sizeThatFits({400, 40}).height, oneLine);
}

}  // namespace
}  // namespace kit
