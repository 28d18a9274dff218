#include "kit/ui/TextView.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

class ChangeCounter : public TextViewDelegate {
 public:
  void textViewDidChange(TextView&) override { ++changes; }
  int changes = 0;
};

class TextViewTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    view = std::make_shared<TextView>(Rect(10, 100, 300, 100));
    view->setDelegate(counter);
    window->addSubview(view);
  }

  std::shared_ptr<TextView> view;
  std::shared_ptr<ChangeCounter> counter = std::make_shared<ChangeCounter>();
};

TEST_F(TextViewTest, CompositionStaysOutOfTheTextUntilCommitted) {
  view->setText("你好");
  EXPECT_FALSE(view->setMarkedText("shi"));  // nothing composes into a view not being edited
  EXPECT_FALSE(view->hasMarkedText());

  ASSERT_TRUE(view->becomeFirstResponder());
  ASSERT_TRUE(view->setMarkedText("shi"));
  EXPECT_TRUE(view->hasMarkedText());
  EXPECT_EQ(view->markedText(), "shi");
  EXPECT_EQ(view->text(), "你好");
  EXPECT_EQ(counter->changes, 0);

  // The method commits: the characters take the composition's place.
  ASSERT_TRUE(view->insertText("世"));
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(view->text(), "你好世");
  EXPECT_EQ(counter->changes, 1);
}

TEST_F(TextViewTest, CompositionEndsWithEditingAndWithTextSetInCode) {
  ASSERT_TRUE(view->becomeFirstResponder());
  view->setMarkedText("ni");
  view->setText("abc");
  EXPECT_FALSE(view->hasMarkedText());

  view->setMarkedText("ni");
  ASSERT_TRUE(view->resignFirstResponder());
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(view->text(), "abc");
}

TEST(TextInputModeTest, TheCurrentLanguageIsSettableAndResetsWithTheApplication) {
  Application::shared().reset();
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "en-US");
  TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "zh-Hans");
  Application::shared().reset();
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "en-US");
}

}  // namespace
}  // namespace kit
