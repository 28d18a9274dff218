/*
 * Exercises the text view in a key window: composing and committing text, finding addresses, and
 * opening a tapped link. The address finder is static and is checked from a table without any
 * view, while the other view tests share a fixture whose delegate counts changes. Opened addresses
 * and the input language live in application-wide state, so the tests that use them reset the
 * application before and after.
 */
#include "kit/ui/TextView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

// Counts accepted edits only: replaceText calls textViewDidChange, setText does not.
class ChangeCounter : public TextViewDelegate {
 public:
  void textViewDidChange(TextView&) override { ++changes; }
  int changes = 0;
};

class TextViewTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    // Must come first, as the window used below belongs to the base fixture.
    KeyWindowTest::SetUp();
    view = std::make_shared<TextView>(Rect(10, 100, 300, 100));
    view->setDelegate(counter);
    window->addSubview(view);
  }

  std::shared_ptr<TextView> view;
  // Held here because the view keeps only a weak reference to its delegate.
  std::shared_ptr<ChangeCounter> counter = std::make_shared<ChangeCounter>();
};

TEST_F(TextViewTest, CompositionStaysOutOfTheTextUntilCommitted) {
  view->setText("你好");
  EXPECT_FALSE(view->setMarkedText("shi"));  // nothing composes into a view not being edited
  EXPECT_FALSE(view->hasMarkedText());

  // Puts the caret behind "你好", which is where the committed character lands below.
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
  // Ends the composition but not the editing, so the second "ni" is accepted again without a new
  // becomeFirstResponder.
  view->setText("abc");
  EXPECT_FALSE(view->hasMarkedText());

  view->setMarkedText("ni");
  ASSERT_TRUE(view->resignFirstResponder());
  EXPECT_FALSE(view->hasMarkedText());
  EXPECT_EQ(view->text(), "abc");
}

TEST(TextViewLinks, AddressesAreFoundWithTheirRangesAndWithoutTrailingPunctuation) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<DetectedLink> links;
  };
  // Ranges are location and length in UTF-16 units. "下载地址：" takes 15 bytes but 5 units, so its
  // link starts at 5. In the last case the four-byte character counts 2 and each broken byte 1, so
  // the second link starts at 2 + 8 + 1 + 2 + 1 = 14.
  const Case cases[] = {
      {"none", "下载客户端", {}},
      {"after words", "下载地址：http://a.cn:3380/d.html", {{{5, 23}, "http://a.cn:3380/d.html"}}},
      {"ends at a Chinese character", "http://a.cn/x。完", {{{0, 13}, "http://a.cn/x"}}},
      {"sentence full stop", "see https://a.cn/x.", {{{4, 14}, "https://a.cn/x"}}},
      {"two", "http://a http://b", {{{0, 8}, "http://a"}, {{9, 8}, "http://b"}}},
      {"scheme alone", "http:// and", {}},
      {"upper case scheme", "HTTP://A.CN", {{{0, 11}, "HTTP://A.CN"}}},
      {"mixed case secure scheme inside a word", "xHtTpS://a", {{{1, 9}, "HtTpS://a"}}},
      {"a scheme's separator inside an address", "http://a.cn/?u=ftp://b c", {{{0, 22}, "http://a.cn/?u=ftp://b"}}},
      {"other schemes", "ftp://a file:///b tp://c", {}},
      {"an address runs on through a comma", "http://a,https://b", {{{0, 18}, "http://a,https://b"}}},
      {"secure scheme after an empty one", "https:// https://b", {{{9, 9}, "https://b"}}},
      {"after a pair of units and a broken byte", "\xF0\x9F\x98\x80http://a \xE4\xB8 http://b",
       {{{2, 8}, "http://a"}, {{14, 8}, "http://b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextView::detectLinks(c.text), c.links);
  }
}

TEST_F(TextViewTest, AReadOnlyViewOpensTheTappedLinkOnlyWhenAskedToDetectThem) {
  // The list of opened addresses is shared by the whole process; the exact comparison below needs
  // it empty.
  Application::shared().reset();
  view->setFrame(Rect(10, 100, 300, 60));
  view->setFont(Font::system(14));
  view->setText("http://127.0.0.1:3380/qe_cms2/client/download.html");
  EXPECT_TRUE(view->detectedLinks().empty()) << "nothing is detected unless asked";
  // Detection needs both this and a view that is not editable, so each condition is switched on
  // its own to show that neither is enough.
  view->setDataDetectorTypes(DataDetectorTypes::Link);
  EXPECT_TRUE(view->detectedLinks().empty()) << "an editable view detects nothing";
  view->setEditable(false);
  ASSERT_EQ(view->detectedLinks().size(), 1u);
  // Index 3 lies inside the link, which covers the whole text from 0.
  const auto shown = view->displayedAttributedText().attributesAt(3);
  EXPECT_EQ(shown.link, view->text());
  EXPECT_TRUE(shown.underline);

  // On the link's first characters: it opens; below the text: nothing.
  ASSERT_TRUE(window->sendTap(Point{10 + 5 + 10, 100 + 8 + 5}));
  EXPECT_EQ(Application::shared().openedURLs(), std::vector<std::string>{view->text()});
  // Still inside the view, whose frame runs from y = 100 to 160, so the tap reaches it. Less the 8
  // points on top, it falls 47 points down the layout, under the last line.
  window->sendTap(Point{10 + 150, 100 + 55});
  EXPECT_EQ(Application::shared().openedURLs().size(), 1u);

  // The delegate may keep it closed.
  class Refusing : public TextViewDelegate {
   public:
    bool shouldInteractWithURL(TextView&, const std::string&, TextRange) override { return false; }
  };
  // Kept in a local for the rest of the test: were it released, the view would find no delegate
  // and open the link.
  auto refusing = std::make_shared<Refusing>();
  view->setDelegate(refusing);
  window->sendTap(Point{10 + 5 + 10, 100 + 8 + 5});
  // The same tap as the first one, so an unchanged count shows that the refusal, not a missed
  // link, kept it closed.
  EXPECT_EQ(Application::shared().openedURLs().size(), 1u);
  Application::shared().reset();
}

TEST(TextInputModeTest, TheCurrentLanguageIsSettableAndResetsWithTheApplication) {
  Application::shared().reset();
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "en-US");
  TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "zh-Hans");
  // Leaves the default language to later tests as well as checking that a reset restores it.
  Application::shared().reset();
  EXPECT_EQ(TextInputMode::currentPrimaryLanguage(), "en-US");
}

}  // namespace
}  // namespace kit
