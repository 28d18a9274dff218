// The emoji table, the live path (codes → display names → pictures and blue codes)
// and the attributed label's path (codes → markup → picture runs and links).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "ui/EmojiCodeTextRun.h"
#include "ui/EmojiHTMLParser.h"
#include "ui/EmojiStringProcessor.h"
#include "ui/EmojiTable.h"
#include "ui/NSMutableAttributedStringEmoit.h"
#include "ui/NSStringString.h"
#include "ui/RichTextView.h"
#include "ui/SubStringFinder.h"

namespace hl {
namespace {

// Must equal the colour EmojiCodeTextRun gives to a code.
const kit::Color kBlue = kit::Color::rgba(0, 0, 1);

// The live path reads the first table and the markup path the second, so an emoji present in just
// one of them would show as a picture on one path and as text on the other.
TEST(EmojiTableTest, BothTablesDescribeTheSameEmojiAndEveryPictureExists) {
  const kit::Json codes = emoji::loadEmojiTable();
  const kit::Json names = emoji::loadNameTable();
  ASSERT_GE(codes.size(), 20u);  // at least a full panel page
  EXPECT_EQ(codes.size(), names.size());
  for (const auto& [code, display] : codes.items()) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(display.is_string());
    // Counting bytes works here because "(#" and ")" are one byte each in UTF-8, so a name of
    // multi-byte characters is cut out whole.
    const std::string name = code.substr(2, code.size() - 3);
    EXPECT_EQ(code, "(#" + name + ")");
    EXPECT_EQ(display.get<std::string>(), "[" + name + "]");
    ASSERT_TRUE(names.contains(name));
    // The display name finds the picture, and so does the name table's base name
    // with ".png" as the markup path asks for it.
    EXPECT_FALSE(kit::Image::named(display.get<std::string>())->isPlaceholder());
    EXPECT_FALSE(kit::Image::named(names[name].get<std::string>() + ".png")->isPlaceholder());
  }
  // Later tests use these two names as known emoji, so they must stay in the tables.
  EXPECT_EQ(codes.value("(#微笑)", ""), "[微笑]");
  EXPECT_EQ(names.value("OK", ""), "[OK]");
}

TEST(SubStringFinderTest, RangeOfTheNthOccurrence) {
  const std::string text = "a(#微笑)b(#OK)";
  // Occurrences count from 1 and positions are UTF-16 units. The second "(#" is therefore at 7;
  // counted in UTF-8 bytes it would be at 11.
  EXPECT_EQ(SubStringFinder::rangeOfString("(#", text, 1), (kit::TextRange{1, 2}));
  EXPECT_EQ(SubStringFinder::rangeOfString("(#", text, 2), (kit::TextRange{7, 2}));
  EXPECT_EQ(SubStringFinder::rangeOfString("(#", text, 3).location, string::NSNotFound);
  // Occurrence 0 and an empty search text are answered with "not found".
  EXPECT_EQ(SubStringFinder::rangeOfString("(#", text, 0).location, string::NSNotFound);
  EXPECT_EQ(SubStringFinder::rangeOfString("", text, 1).location, string::NSNotFound);
  // Occurrences do not overlap.
  EXPECT_EQ(SubStringFinder::rangeOfString("aa", "aaaa", 2), (kit::TextRange{2, 2}));
  // After the first pair a single "a" is left, too short for a second match.
  EXPECT_EQ(SubStringFinder::rangeOfString("aa", "aaa", 2).location, string::NSNotFound);
}

TEST(SubStringFinderTest, FindsEachCodeUpToItsClosingBracket) {
  struct Case {
    std::string text;
    // Each record holds the position of the opening, the position of the closing bracket itself,
    // and the text from one to the other. For {1, 5} the length is 5 − 1 + 1 = 5. Unlike
    // emoji::replaceCodes(), the finder also reports an outer opening that has another one inside
    // it.
    std::vector<SubString> found;
  };
  const std::vector<Case> cases = {
      {"a(#微笑)b(#OK)", {{1, 5, "(#微笑)"}, {7, 11, "(#OK)"}}},
      {"(#)", {{0, 2, "(#)"}}},
      // Nested: each opening gives a record, both ending at the same ")".
      {"(#a(#b)", {{0, 6, "(#a(#b)"}, {3, 6, "(#b)"}}},
      // An opening without a ")" after it ends the search.
      {"(#a) (#b", {{0, 3, "(#a)"}}},
      {"(#a (#b)", {{0, 7, "(#a (#b)"}, {4, 7, "(#b)"}}},
      {"no codes", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SubStringFinder::find(c.text, "(#"), c.found);
  }
  EXPECT_TRUE(SubStringFinder::find("(#a)", "").empty());
}

// The live path as the chat and the message centre show a text: codes to display
// names, then the rich text view's emoji pass and code runs.
struct Shown {
  std::string text;
  // Display names with their brackets, one for each picture, so a repeated emoji is listed again.
  std::vector<std::string> pictures;
  std::vector<std::string> blueCodes;
};

// replaceCodes() runs before the view gets the text, so the view meets display names and unknown
// codes but no known code.
Shown show(const std::string& raw) {
  const kit::Json table = emoji::loadEmojiTable();
  RichTextView view;
  view.setEmojiNames(emoji::displayNames(table));
  view.setText(emoji::replaceCodes(raw, table));
  Shown shown{view.shownText(), view.pictureNames(), {}};
  const kit::AttributedString attributed = view.attributedText();
  for (const RichTextRunPtr& run : view.runs()) {
    // The view keeps picture runs and code runs in one list; the cast picks out the code runs.
    if (!dynamic_cast<EmojiCodeTextRun*>(run.get())) continue;
    // The location counts in the shown text, where a picture is one space. For "(#微笑)(#nope_1)"
    // the blue code starts at 1, although it stood at 5 in the raw text.
    EXPECT_EQ(attributed.attributesAt(run->range.location).foregroundColor, kBlue);
    EXPECT_FALSE(run->drawRunWithRect({}));
    shown.blueCodes.push_back(run->originalText);
  }
  return shown;
}

TEST(EmojiLivePathTest, KnownCodesBecomePicturesAndUnknownCodesStayBlue) {
  struct Case {
    std::string raw;
    // A picture takes one space in the shown text: "你好(#微笑)" first becomes "你好[微笑]" and then "你好
    // ".
    std::string shown;
    std::vector<std::string> pictures;
    std::vector<std::string> blueCodes;
  };
  // A display name typed directly, as in "[微笑](#nope)", becomes a picture just as its code does.
  // With stray brackets the known name alone is taken: "[a[微笑]b]" keeps its outer pair. A code
  // without its ")" is neither replaced nor coloured.
  const std::vector<Case> cases = {
      {"你好(#微笑)", "你好 ", {"[微笑]"}, {}},
      {"(#OK)!", " !", {"[OK]"}, {}},
      // The same code three times, and two different codes side by side.
      {"(#微笑)(#微笑)(#微笑)", "   ", {"[微笑]", "[微笑]", "[微笑]"}, {}},
      {"(#爱心)(#心碎)", "  ", {"[爱心]", "[心碎]"}, {}},
      // Unknown codes, an empty name, and a known one next to an unknown one.
      {"(#没有这个)", "(#没有这个)", {}, {"(#没有这个)"}},
      {"(#)", "(#)", {}, {"(#)"}},
      {"(#微笑)(#nope_1)", " (#nope_1)", {"[微笑]"}, {"(#nope_1)"}},
      {"[微笑](#nope)", " (#nope)", {"[微笑]"}, {"(#nope)"}},
      // Codes of other scripts match the grammar; not in the table, they stay blue.
      {"(#Привет)(#ねこ)", "(#Привет)(#ねこ)", {}, {"(#Привет)", "(#ねこ)"}},
      // Bracketed stretches that are not display names stay text.
      {"[不是表情]", "[不是表情]", {}, {}},
      {"a[微笑", "a[微笑", {}, {}},
      {"[[微笑]", "[ ", {"[微笑]"}, {}},
      {"[a[微笑]b]", "[a b]", {"[微笑]"}, {}},
      {"(#微笑", "(#微笑", {}, {}},
      {"", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    Shown shown = show(c.raw);
    EXPECT_EQ(shown.text, c.shown);
    EXPECT_EQ(shown.pictures, c.pictures);
    EXPECT_EQ(shown.blueCodes, c.blueCodes);
  }
}

TEST(EmojiLivePathTest, PictureRunsStandInTheirPlace) {
  RichTextView view;
  // The name is given by hand, so this test does not depend on the table files.
  view.setEmojiNames({"[微笑]"});
  view.setText("a[微笑]b");
  ASSERT_EQ(view.runs().size(), 1u);
  // The four units of "[微笑]" shrink to one, so the run is {1, 1} and "b" moves from 5 to 2.
  EXPECT_EQ(view.runs()[0]->range, (kit::TextRange{1, 1}));
  // A picture run reports that it drew itself, whereas a code run returns false and leaves the
  // drawing to the text.
  EXPECT_TRUE(view.runs()[0]->drawRunWithRect({}));
  // The attribute carries the display name and sits on the picture's unit alone; the "a" before it
  // has no custom attributes.
  EXPECT_EQ(view.attributedText().attributesAt(1).custom.at(kRichTextImageAttribute), "[微笑]");
  EXPECT_TRUE(view.attributedText().attributesAt(0).custom.empty());
}

TEST(EmojiLivePathTest, AMissingTableLeavesEveryCodeAsText) {
  EXPECT_EQ(emoji::replaceCodes("(#微笑)", kit::Json::object()), "(#微笑)");
  // A null table behaves like an empty one.
  EXPECT_EQ(emoji::replaceCodes("(#微笑)", kit::Json()), "(#微笑)");
  RichTextView view;
  // No emoji names were set, so the view makes no picture, and the code is still found as one run.
  view.setText("(#微笑)");
  EXPECT_TRUE(view.pictureNames().empty());
  ASSERT_EQ(view.runs().size(), 1u);
}

TEST(EmojiLivePathTest, CodesMatchWithoutRegardToCase) {
  std::vector<RichTextRunPtr> runs;
  EXPECT_EQ(EmojiCodeTextRun::analyzeText("x(#Ab_9)y(#ab)", runs), "x(#Ab_9)y(#ab)");
  ASSERT_EQ(runs.size(), 2u);
  // "(#Ab_9)" starts after the "x" and is 7 units long. The text comes back unchanged because the
  // runs describe it and do not edit it.
  EXPECT_EQ(runs[0]->range, (kit::TextRange{1, 7}));
  EXPECT_EQ(runs[0]->type, 0);
  EXPECT_TRUE(runs[0]->isResponseTouch);
}

TEST(EmojiMarkupPathTest, TransformsKnownCodesToMarkup) {
  struct Case {
    std::string raw;
    std::string transformed;
    // One replaced code is enough for true, even beside an unknown one as in "(#nope)(#微笑)".
    bool contained;
  };
  // In "(#a(#微笑)" the finder also reports the whole stretch, whose name "a(#微笑" is not in the
  // table. It is passed over, and the inner code is then replaced on its own.
  const std::vector<Case> cases = {
      {"hi(#微笑)", "hi[微笑]", true},           {"(#微笑)(#OK)(#微笑)", "[微笑][OK][微笑]", true},
      {"(#nope)(#微笑)", "(#nope)[微笑]", true}, {"(#nope)", "(#nope)", false},
      {"(#a(#微笑)", "(#a[微笑]", true},         {"plain", "plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // Made anew for each case, so a true from an earlier case cannot carry over.
    bool contained = false;
    EXPECT_EQ(EmojiStringProcessor::transformString(c.raw, &contained), c.transformed);
    EXPECT_EQ(contained, c.contained);
  }
}

TEST(EmojiMarkupPathTest, MarkupBecomesPictureRunsAndLinks) {
  std::vector<kit::Json> announced;
  int observer = 0;
  // The address of the local `observer` serves as the key, and the callback writes to the local
  // `announced`. The registration must therefore end before the test returns.
  kit::NotificationCenter::defaultCenter().addObserver(
      &observer, EmojiHTMLParser::kUserNotification,
      [&](const kit::Notification& n) { announced.push_back(n.userInfo); });

  auto label = std::make_shared<AttributedLabel>();
  struct Delegate : AttributedLabelDelegate {
    std::vector<std::string> urls;
    void attributedLabelDidSelectLinkWithURL(AttributedLabel&, const std::string& url) override { urls.push_back(url); }
  };
  auto delegate = std::make_shared<Delegate>();
  EmojiStringProcessor processor(delegate);

  const std::string raw = "看(#微笑)@老师(1234567890)和@小明[未知]";
  // The return value still has "[微笑]" in it; the label's own text, checked next, has a space
  // there.
  EXPECT_EQ(processor.addExpressionAndLink(*label, raw), "看[微笑]@老师(1234567890)和@小明[未知]");
  EXPECT_EQ(label->text(), "看 @老师(1234567890)和@小明[未知]");
  EXPECT_EQ(label->font(), kit::Font::system(14));
  EXPECT_EQ(label->lineBreakMode(), kit::LineBreak::CharWrap);

  std::vector<AttributedLabel::Picture> pictures = label->pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].range, (kit::TextRange{1, 1}));
  // The base name from the name table is "[微笑]", and the parser adds ".png".
  EXPECT_EQ(pictures[0].imageName, "[微笑].png");
  EXPECT_EQ(pictures[0].size, (kit::Size{15, 15}));
  EXPECT_FALSE(kit::Image::named(pictures[0].imageName)->isPlaceholder());

  std::vector<AttributedLabel::Link> links = label->links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].url, "user:1234567890");
  // The link begins after "看" and the picture and covers "@老师" plus the bracketed id: 3 + 12 = 15
  // units.
  EXPECT_EQ(links[0].range, (kit::TextRange{2, 15}));
  // No id follows this name, so the link is the Base64 form of its own text. The name ends at "[",
  // which the pattern does not accept.
  EXPECT_EQ(links[1].url, kit::text::base64Encode("@小明"));
  // Only a name with an id is announced, so the second name posts nothing.
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], kit::Json::array({"1234567890", "老师"}));

  // Choosing the link passes its URL to the delegate that the processor gave the label.
  label->selectLink(0);
  EXPECT_EQ(delegate->urls, std::vector<std::string>{"user:1234567890"});
  kit::NotificationCenter::defaultCenter().removeObserver(&observer);
}

// Many pictures and names in one text: each keeps its own place and attributes.
TEST(EmojiMarkupPathTest, ATextFullOfPicturesAndNamesKeepsEachInPlace) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "[微笑]x@a ";
  kit::AttributedString parsed = EmojiHTMLParser::attributedStringFromMarkup(text);
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += " x@a ";
  ASSERT_EQ(parsed.string(), expected);
  for (std::size_t i = 0; i < 400; ++i) {
    // Each piece shrinks from 8 units to 5: picture, "x", "@", "a", space. Piece i thus starts at
    // 5 × i, with its link at offset 2. The @name step rebuilds the text left by the emoji step,
    // so the picture attributes must survive that second pass.
    const std::size_t at = 5 * i;
    EXPECT_TRUE(parsed.attributesAt(at).custom.count(EmojiHTMLParser::kRunDelegateAttribute)) << i;
    EXPECT_FALSE(parsed.attributesAt(at + 1).custom.count(EmojiHTMLParser::kRunDelegateAttribute)) << i;
    EXPECT_EQ(parsed.attributesAt(at + 2).link, kit::text::base64Encode("@a")) << i;
  }
}

TEST(EmojiMarkupPathTest, AnIdOfTheWrongLengthIsNotTakenIntoTheLink) {
  // The id is taken in when ")" stands exactly 11 units after "(". Here the text ends before that
  // point, so the handler receives "@ab" alone and the link stops before position 3.
  kit::AttributedString parsed = EmojiHTMLParser::attributedStringFromMarkup("@ab(123)");
  EXPECT_EQ(parsed.string(), "@ab(123)");
  EXPECT_EQ(parsed.attributesAt(0).link, kit::text::base64Encode("@ab"));
  EXPECT_FALSE(parsed.attributesAt(3).link);
}

TEST(EmoitAttributeTest, SetReplacesAndNilRemoves) {
  kit::AttributedString text("ab");
  kit::TextAttributes old;
  old.custom[Emoit::kEmoitAttributeName] = "x.png|1|1";
  text.addAttributes({0, 1}, old);
  // The value goes on the whole text: it replaces the old one on "a" and is new on "b".
  Emoit::setEmoit(text, "y.png|15|15");
  EXPECT_EQ(text.attributesAt(0).custom.at(Emoit::kEmoitAttributeName), "y.png|15|15");
  EXPECT_EQ(text.attributesAt(1).custom.at(Emoit::kEmoitAttributeName), "y.png|15|15");
  // An empty optional removes the attribute from the whole text instead of storing an empty value.
  Emoit::setEmoit(text, std::nullopt);
  EXPECT_FALSE(text.attributesAt(0).custom.count(Emoit::kEmoitAttributeName));
  EXPECT_FALSE(text.attributesAt(1).custom.count(Emoit::kEmoitAttributeName));

  // The range is a location and a length, so {1, 1} means the second character alone.
  Emoit::addFontAttribute(text, kit::Font::system(12), {1, 1});
  EXPECT_EQ(text.attributesAt(1).font, kit::Font::system(12));
  EXPECT_FALSE(text.attributesAt(0).font);
}

}  // namespace
}  // namespace hl
