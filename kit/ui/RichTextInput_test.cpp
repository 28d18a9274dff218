// The text input with inline pictures: a picture is one space that moves with the
// edits around it and goes with its space; the caret follows the last touch.
#include "kit/ui/RichTextInput.h"

#include <gtest/gtest.h>

#include "kit/testing/KeyWindowTest.h"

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

}  // namespace
}  // namespace kit
