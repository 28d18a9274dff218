// The rich text label: sizes of Chinese and Latin paragraphs measured with the
// real font, truncation with "…", columns, the HTML subset and a tapped link.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "ui/CoreTextLabel.h"

namespace hl {
namespace {

const kit::Font kFont = kit::Font::system(18);

std::vector<std::string> drawnTexts(const CoreTextLabel& label) {
  std::vector<std::string> out;
  for (const auto& line : label.drawnLines()) out.push_back(line.text);
  return out;
}

TEST(CoreTextLabelTest, ParagraphsMeasureAsTheFontLaysThemOut) {
  struct Case {
    const char* name;
    std::string text;
    double width;
  };
  const Case cases[] = {
      {"latin", "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs.", 200},
      {"latin narrow", "Sphinx of black quartz, judge my vow.", 90},
      {"chinese", "春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。", 100},
      {"chinese wide", "老师您好，明天下午三点开家长会，请准时参加。谢谢！", 250},
      {"mixed", "今天的作业是 Unit 3 的练习题，明天上课前交。", 160},
  };
  const double line = kit::lineHeight(kFont);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreTextLabel label;
    label.setText(c.text);
    const kit::Size size = label.sizeThatFits({c.width, 10000});
    // The same line breaks as the font engine's own paragraph layout.
    const int lines = kit::lineCount(c.text, kFont, c.width);
    ASSERT_GT(lines, 1);
    EXPECT_DOUBLE_EQ(size.height, std::ceil(lines * line));
    EXPECT_LE(size.width, c.width);
    EXPECT_GT(size.width, c.width / 2);
    EXPECT_FALSE(label.textIsTruncated());
  }
}

TEST(CoreTextLabelTest, OneLineTakesTheMeasuredWidthOfItsText) {
  for (std::string text : {"Hello, world", "家校互动信息"}) {
    CoreTextLabel label;
    label.setText(text);
    const kit::Size size = label.sizeThatFits({300, 10000});
    EXPECT_NEAR(size.width, std::ceil(kit::measureTextExact(text, kFont, 0).width), 1.0) << text;
    EXPECT_DOUBLE_EQ(size.height, std::ceil(kit::lineHeight(kFont))) << text;
  }
}

TEST(CoreTextLabelTest, ChineseBreaksBetweenCharactersButNeverBeforeAComma) {
  // Ten 18-point characters in 100 points: five fit a line, yet "，" may not
  // begin one, so "晓" moves down with it.
  CoreTextLabel label(kit::Rect(0, 0, 100, 200));
  label.setText("春眠不觉晓，处处闻啼鸟。");
  label.drawRect(label.bounds());
  EXPECT_EQ(drawnTexts(label), (std::vector<std::string>{"春眠不觉", "晓，处处闻", "啼鸟。"}));
  EXPECT_DOUBLE_EQ(label.drawnLines()[1].origin.y, kit::lineHeight(kFont));
}

TEST(CoreTextLabelTest, SizingWithALineLimitCountsOnlyThoseLines) {
  CoreTextLabel label;
  label.setText("The quick brown fox jumps over the lazy dog and keeps running far away.");
  label.setNumberOfLines(2);
  const kit::Size size = label.sizeThatFits({120, 10000});
  EXPECT_TRUE(label.textIsTruncated());
  EXPECT_DOUBLE_EQ(size.height, std::ceil(2 * kit::lineHeight(kFont)));

  label.setNumberOfLines(20);
  label.sizeThatFits({120, 10000});
  EXPECT_FALSE(label.textIsTruncated());

  // sizeToFit keeps the origin and the width.
  label.setNumberOfLines(0);
  label.setFrame(kit::Rect(5, 7, 120, 10));
  label.sizeToFit();
  EXPECT_EQ(label.frame().origin, (kit::Point{5, 7}));
  EXPECT_DOUBLE_EQ(label.frame().height(),
                   std::ceil(kit::lineCount(*label.text(), kFont, 120) * kit::lineHeight(kFont)));
}

TEST(CoreTextLabelTest, NothingToMeasureGivesZero) {
  CoreTextLabel label;
  EXPECT_EQ(label.sizeThatFits({100, 100}), (kit::Size{0, 0}));  // no text
  label.setText("");
  EXPECT_EQ(label.sizeThatFits({100, 100}), (kit::Size{0, 0}));
  label.setText("abc");
  EXPECT_EQ(label.sizeThatFits({0, 0}), (kit::Size{0, 0}));
}

TEST(CoreTextLabelTest, TheLastDrawnLineEndsInAnEllipsisOnlyWhenTextIsLeftOut) {
  const double twoLines = 2 * kit::lineHeight(kFont) + 1;
  CoreTextLabel label(kit::Rect(0, 0, 120, twoLines));
  label.setText("The quick brown fox jumps over the lazy dog and keeps running.");
  label.drawRect(label.bounds());
  ASSERT_EQ(label.drawnLines().size(), 2u);
  const std::string last = label.drawnLines().back().text;
  ASSERT_GE(last.size(), 3u);
  EXPECT_EQ(last.substr(last.size() - 3), CoreTextLabel::kTruncationMark);
  EXPECT_LE(kit::measureTextExact(last, kFont, 0).width, 120 + 1);
  EXPECT_TRUE(label.textIsTruncated());

  // All of it fits: drawn as laid out, nothing reported cut.
  label.setText("The quick brown fox");
  label.drawRect(label.bounds());
  EXPECT_EQ(drawnTexts(label), (std::vector<std::string>{"The quick ", "brown fox"}));
  EXPECT_FALSE(label.textIsTruncated());
}

TEST(CoreTextLabelTest, ColumnsCutTheBoundsAndTheTextFlowsFromOneToTheNext) {
  CoreTextLabel label(kit::Rect(0, 0, 300, 100));
  label.setColumnMargin(10);
  for (unsigned columns : {0u, 1u}) {
    label.setNumberOfColumns(columns);
    EXPECT_EQ(label.columnFrames(), (std::vector<std::string>{"{{0, 0}, {300, 100}}"}));
  }
  label.setNumberOfColumns(2);
  EXPECT_EQ(label.columnFrames(), (std::vector<std::string>{"{{10, 0}, {130, 100}}", "{{160, 0}, {130, 100}}"}));

  // Two lines a column, seven characters a line: the text goes on in the second
  // column at its left edge, and what is left after it ends in "…".
  label.setFrame(kit::Rect(0, 0, 300, 2 * kit::lineHeight(kFont) + 1));
  label.setText("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸");
  label.drawRect(label.bounds());
  EXPECT_EQ(drawnTexts(label), (std::vector<std::string>{"一二三四五六七", "八九十甲乙丙丁", "戊己庚辛壬癸"}));
  EXPECT_EQ(label.drawnLines()[2].column, 1u);
  EXPECT_DOUBLE_EQ(label.drawnLines()[2].origin.x, 160);
  EXPECT_DOUBLE_EQ(label.drawnLines()[0].origin.x, 10);
  EXPECT_FALSE(label.textIsTruncated());

  label.setText("一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥");
  label.drawRect(label.bounds());
  ASSERT_EQ(label.drawnLines().size(), 4u);
  EXPECT_EQ(drawnTexts(label)[2], "戊己庚辛壬癸子");
  EXPECT_EQ(drawnTexts(label)[3], "丑寅卯辰巳午…");  // six characters and the mark in 130 points
  EXPECT_TRUE(label.textIsTruncated());
}

TEST(CoreTextLabelTest, TheHtmlSubsetBecomesTextAndRuns) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"<p>a</p><p>b</p>", "a\n\nb"},
      {"<div>a</div>  <div>b</div>", "a\n\nb"},
      {"x<br>  y", "x\ny"},
      {"x<br/>y", "x\ny"},
      {"<span>x</span>", "x"},
      {"<img src=\"p.png\">x", "x"},
      {"a &amp; b", "a & b"},
      {"one\n  two", "one two"},
      {"<b>x", "<b>x"},  // no closing tag: processing stops
      {"<b>x</b> and <i>y", "x and <i>y"},
  };
  for (const Case& c : cases) {
    CoreTextLabel label;
    label.setHtml(std::string(c.html));
    ASSERT_TRUE(label.string().has_value());
    EXPECT_EQ(label.string()->string(), c.text) << c.html;
  }
  CoreTextLabel label;
  label.setHtml(std::nullopt);
  EXPECT_EQ(label.string()->length(), 0u);
}

TEST(CoreTextLabelTest, TagsChooseTheirPairAndTheParentsPair) {
  CoreTextLabel label;
  const kit::Color red = kit::Color::rgb255(255, 0, 0), blue = kit::Color::rgb255(0, 0, 255),
                   green = kit::Color::rgb255(0, 255, 0);
  label.setBoldTextColor(red);
  label.setItalicTextColor(blue);
  label.setBoldItalicTextColor(green);
  label.setHtml(std::string("p<b>B</b><i>I</i><b><i>X</i></b><em><strong>Y</strong></em>"));
  const kit::AttributedString& s = *label.string();
  ASSERT_EQ(s.string(), "pBIXY");
  auto at = [&](std::size_t i) { return s.attributesAt(i); };
  EXPECT_EQ(at(0).foregroundColor, kit::Color::black());
  EXPECT_EQ(at(1).font, kit::Font::boldSystem(18));
  EXPECT_EQ(at(1).foregroundColor, red);
  EXPECT_EQ(at(2).foregroundColor, blue);
  EXPECT_EQ(at(2).font, kit::Font::italicSystem(18));
  EXPECT_EQ(at(2).custom.at(CoreTextLabel::kItalicAttribute), "1");
  for (std::size_t i : {3u, 4u}) {  // i inside b, strong inside em: bold-italic, italic by default
    EXPECT_EQ(at(i).foregroundColor, green) << i;
    EXPECT_EQ(at(i).font, kit::Font::italicSystem(18)) << i;
    EXPECT_EQ(at(i).custom.at(CoreTextLabel::kItalicAttribute), "1") << i;
  }
}

TEST(CoreTextLabelTest, LinksAreStyledAndKeptWithTheirPlaceInTheText) {
  CoreTextLabel label;
  label.setLinkTextColor(kit::Color::rgb255(0, 0, 255));
  label.setHtml(std::string("<b>see <a href='http://h.example/x'>here</a></b> or <a href=\"bad url\">there</a>"));
  ASSERT_EQ(label.string()->string(), "see here or there");
  // The nested link keeps its place once its element is put into the outer one;
  // a malformed address adds no link.
  ASSERT_EQ(label.linkArray().size(), 1u);
  EXPECT_EQ(label.linkArray()[0], (CoreTextLink{{4, 4}, "http://h.example/x"}));
  EXPECT_EQ(label.string()->attributesAt(5).foregroundColor, kit::Color::rgb255(0, 0, 255));
  EXPECT_EQ(label.linkAtCharacterIndex(7)->URL, "http://h.example/x");
  EXPECT_FALSE(label.linkAtCharacterIndex(8).has_value());

  // Out-of-range links are refused; the latest link wins where two overlap.
  label.addLink("http://a.example", {15, 5});
  label.addLink("http://b.example", {0, 5});
  label.addLink("http://c.example", {2, 3});
  EXPECT_EQ(label.linkArray().size(), 3u);
  EXPECT_EQ(label.linkAtCharacterIndex(3)->URL, "http://c.example");
  EXPECT_EQ(label.linkAtCharacterIndex(1)->URL, "http://b.example");
}

class CoreTextLabelTouchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override { kit::Application::shared().reset(); }
  std::shared_ptr<kit::Window> window;
};

TEST_F(CoreTextLabelTouchTest, ATapOnALinkCallsTheBlockWithIt) {
  auto label = std::make_shared<CoreTextLabel>(kit::Rect(10, 100, 300, 100));
  label->setHtml(std::string("请访问 <a href=\"http://example.com/a\">我们的网站</a> 了解更多"));
  window->addSubview(label);
  std::vector<CoreTextLink> pressed;
  label->setLinkPressedBlock([&](const CoreTextLink& link) { pressed.push_back(link); });
  ASSERT_EQ(label->linkArray().size(), 1u);
  const CoreTextLink link = label->linkArray()[0];
  EXPECT_EQ(link.range, (kit::TextRange{4, 5}));

  // The link begins where the measured prefix ends.
  const double prefix = kit::measureTextExact("请访问 ", kFont, 0).width;
  const double mid = kit::lineHeight(kFont) / 2;
  EXPECT_EQ(label->characterIndexAtPoint({prefix + 2, mid}), 4u);
  EXPECT_EQ(label->characterIndexAtPoint({prefix - 2, mid}), 4u);  // caret before the link
  EXPECT_EQ(label->characterIndexAtPoint({4, mid}), 0u);   // left half of the first character
  EXPECT_EQ(label->characterIndexAtPoint({14, mid}), 1u);  // its right half: the caret after it
  EXPECT_EQ(label->characterIndexAtPoint({prefix + 5, 60}), CoreTextLabel::NSNotFound);  // below the line
  EXPECT_EQ(label->characterIndexAtPoint({400, mid}), CoreTextLabel::NSNotFound);        // outside

  // Taps through the window: on the link, then on plain text.
  EXPECT_TRUE(window->sendTap(label->convertToWindow({prefix + 2 * 18 + 5, mid})));
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], link);
  EXPECT_FALSE(label->activeLink().has_value());
  window->sendTap(label->convertToWindow({5, mid}));
  EXPECT_EQ(pressed.size(), 1u);
}

}  // namespace
}  // namespace hl
