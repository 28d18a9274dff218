/*
 * Pins down the string helpers on UTF-8 text: splitting, cutting, searching, cleaning, reading a
 * dictionary out of text and decoding escapes. The helpers are called as free functions with no
 * set-up, so every test stands alone. Table tests put the input into SCOPED_TRACE, which makes a
 * failed row name itself. Searches answer NSNotFound when they find nothing; cuts and conversions
 * answer std::nullopt, except the cuts at the last appearance, which answer an empty string.
 */
#include "ui/NSStringString.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace hl {
namespace {

using string::NSNotFound;

// Empty pieces at the start and in the middle are kept, but one after a final separator is
// dropped: ",a" gives two pieces and "a," one. There is at least one piece even so, since "" and
// "," both give a single empty one.
TEST(NSStringStringTest, SeperateByCharacter) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {"http://x/1.jpg,http://x/2.jpg", {"http://x/1.jpg", "http://x/2.jpg"}},
      {"张三,李四", {"张三", "李四"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(string::seperateByCharacter(c.text, u','), c.pieces);
  }
  EXPECT_EQ(string::seperateByCharacter("甲、乙", u'、'), (std::vector<std::string>{"甲", "乙"}));
  // Each character of the set separates on its own, in whatever order the set lists them.
  EXPECT_EQ(string::seperateByCharacters("a;b,c", u",;"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(NSStringStringTest, SubstringFromAndToFirstAppearance) {
  struct Case {
    std::string text;
    // nullopt means the character is absent, while "" means it is there with nothing on that side:
    // "20150307" against "2015-" for from.
    std::optional<std::string> from, to;
    // toLast keeps the separator ("2015-03-") where to drops it ("2015"). Both fields are ""
    // without a match, so fromLast alone cannot tell "2015-" from "20150307".
    std::string fromLast, toLast;
  };
  // clang-format off
  const Case cases[] = {
      {"2015-03-07", "03-07", "2015", "07", "2015-03-"},
      {"2015-", "", "2015", "", "2015-"},
      {"20150307", std::nullopt, std::nullopt, "", ""},
      {"-", "", "", "", "-"},
      {"", std::nullopt, std::nullopt, "", ""},
      {"名字-张三-李四", "张三-李四", "名字", "李四", "名字-张三-"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(string::substringFromFirstAppearanceOf(c.text, u'-'), c.from);
    EXPECT_EQ(string::substringToFirstAppearanceOf(c.text, u'-'), c.to);
    EXPECT_EQ(string::substringFromLastAppearanceOf(c.text, u'-'), c.fromLast);
    EXPECT_EQ(string::substringToLastAppearanceOf(c.text, u'-'), c.toLast);
  }
  // Only the low byte of the character counts when cutting from it: U+012D reads as "-".
  EXPECT_EQ(string::substringFromFirstAppearanceOf("a-b", u'\u012D'), "b");
  EXPECT_EQ(string::substringFromLastAppearanceOf("a-b-c", u'\u012D'), "c");
}

TEST(NSStringStringTest, SearchesCountUtf16Units) {
  const std::string text = "😀ab,c";  // the emoji is two units
  // The emoji takes units 0 and 1, a is 2, b is 3 and the comma 4. The start counts as searched,
  // so 4 still finds the comma and 5 does not; a start far past the end is answered, not an error.
  EXPECT_EQ(string::findFirstAppearanceOf(text, u',', 0), 4u);
  EXPECT_EQ(string::findFirstAppearanceOf(text, u',', 4), 4u);
  EXPECT_EQ(string::findFirstAppearanceOf(text, u',', 5), NSNotFound);
  EXPECT_EQ(string::findFirstAppearanceOf(text, u',', 99), NSNotFound);
  EXPECT_EQ(string::findFirstAppearanceOf(text, u'z', 0), NSNotFound);

  // This search runs backwards from the given index. The space is at 1 and the tab at 3, so
  // starting at 4 gives 3 and at 2 gives 1. A start outside the text is not clamped: 5, the
  // length, finds nothing although the tab lies before it.
  EXPECT_EQ(string::findLastAppearanceOfSet("a b\tc", u" \t", 4), 3u);
  EXPECT_EQ(string::findLastAppearanceOfSet("a b\tc", u" \t", 2), 1u);
  EXPECT_EQ(string::findLastAppearanceOfSet("a b\tc", u" \t", 0), NSNotFound);
  EXPECT_EQ(string::findLastAppearanceOfSet("a b\tc", u" \t", -1), NSNotFound);
  EXPECT_EQ(string::findLastAppearanceOfSet("a b\tc", u" \t", 5), NSNotFound);

  EXPECT_EQ(string::locationOfFirstAppearanceOfSet("ab cd e", u" ", 0), 2u);
  // The result counts from the beginning of the text, not from the start index: 5, not 2.
  EXPECT_EQ(string::locationOfFirstAppearanceOfSet("ab cd e", u" ", 3), 5u);
  EXPECT_EQ(string::locationOfFirstAppearanceOfSet("ab cd e", u" ", 6), NSNotFound);
  EXPECT_EQ(string::locationOfFirstAppearanceOfSet("ab cd e", u" ", 7), NSNotFound);

  std::size_t location = 0;
  EXPECT_EQ(string::substringToFirstAppearanceOfSet("中文 text", u" \t", &location), "中文");
  // Two units, though the same characters take six bytes in UTF-8.
  EXPECT_EQ(location, 2u);
  EXPECT_EQ(string::substringToFirstAppearanceOfSet("none", u" \t", &location), std::nullopt);
  // A failed search overwrites the 2 left by the call before.
  EXPECT_EQ(location, NSNotFound);
}

TEST(NSStringStringTest, SubstringBetweenTwoCharacters) {
  struct Case {
    std::string text;
    char16_t a, b;
    std::size_t from;
    std::optional<std::string> between;
    // The index of the closing character in the whole text: in "(a)(b)" searched from 3, the
    // second pair closes at 5.
    std::size_t last;
  };
  const Case cases[] = {
      {"x(abc)y", u'(', u')', 0, "abc", 5},
      {"x()y", u'(', u')', 0, "", 2},
      {"(a)(b)", u'(', u')', 3, "b", 5},
      {"x(abc)y", u'(', u'(', 0, std::nullopt, NSNotFound},  // a equals b
      {"xabc)y", u'(', u')', 0, std::nullopt, NSNotFound},   // no a
      {"x(abc", u'(', u')', 0, std::nullopt, NSNotFound},    // no b
      {")x(abc", u'(', u')', 0, std::nullopt, NSNotFound},   // b before a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as 0 so that the NSNotFound rows prove the helper writes it on failure too.
    std::size_t last = 0;
    EXPECT_EQ(string::substringFromFirstAppearanceOf(c.text, c.a, c.b, c.from, &last), c.between);
    EXPECT_EQ(last, c.last);
  }
}

TEST(NSStringStringTest, IsSubstringOf) {
  EXPECT_TRUE(string::isSubstringOf("ab", std::string("xaby"), true));
  EXPECT_FALSE(string::isSubstringOf("AB", std::string("xaby"), true));
  EXPECT_TRUE(string::isSubstringOf("AB", std::string("xaby"), false));
  EXPECT_TRUE(string::isSubstringOf("ÄB", std::string("xäby"), false));
  EXPECT_TRUE(string::isSubstringOf("张", std::string("张三"), true));
  // An absent text counts as containing anything, even "", whereas "" is not found in a text that
  // exists.
  EXPECT_TRUE(string::isSubstringOf("anything", std::nullopt, true));
  EXPECT_TRUE(string::isSubstringOf("", std::nullopt, false));
  EXPECT_FALSE(string::isSubstringOf("", std::string("abc"), false));
}

TEST(NSStringStringTest, Cleaning) {
  // Spaces go from the inside as well as the ends, but the tab stays.
  EXPECT_EQ(string::removeBlankSpace(" 标 题\t x "), "标题\tx");
  EXPECT_TRUE(string::IsWhiteSpaceString(" \t "));
  EXPECT_FALSE(string::IsWhiteSpaceString(" \n "));
  EXPECT_FALSE(string::IsWhiteSpaceString(" a "));

  EXPECT_EQ(string::changNilData(kit::Json()), "");
  EXPECT_EQ(string::changNilData(kit::Json("")), "");
  EXPECT_EQ(string::changNilData(kit::Json("x")), "x");
  // Values that are present keep their type: the number stays a number and is not turned into
  // text.
  EXPECT_EQ(string::changNilData(kit::Json(12)), 12);
  EXPECT_EQ(string::changNilData(std::optional<std::string>()), "");
  EXPECT_EQ(string::changNilData(std::optional<std::string>("班级")), "班级");
  EXPECT_EQ(string::changNilData(nullptr), "");
  EXPECT_EQ(string::changNilData("abc"), "abc");
}

TEST(NSStringStringTest, MakeDictionary) {
  // Looser than JSON: a key may lack its quotes and have spaces around it. Values must be quoted.
  EXPECT_EQ(string::makeDictionary(R"({"a":"1", bc : "二"})"), (kit::Json{{"a", "1"}, {"bc", "二"}}));
  EXPECT_EQ(string::makeDictionary(R"({ab:""})"), (kit::Json{{"ab", ""}}));
  EXPECT_EQ(string::makeDictionary(R"({"a" :"x"})"), (kit::Json{{"a", "x"}}));
  const char* bad[] = {
      R"({"a":1})",             // value without quotes
      R"({a:"1"})",             // a key of one character
      R"({"a":"1":"2"})",       // three parts
      R"({"a":"1",,"b":"2"})",  // an empty piece
      R"(["a":"1"])",           // not an object
      R"({"abc":"x)",           // no closing brace
      R"({"":"value"})",        // fine: a key of two characters, the two quotes
  };
  // Stops before the seventh entry, which is accepted and checked after the loop; a new rejected
  // text needs both the bound and that index moved.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(bad[i]);
    EXPECT_EQ(string::makeDictionary(bad[i]), std::nullopt);
  }
  EXPECT_EQ(string::makeDictionary(bad[6]), (kit::Json{{"", "value"}}));
}

TEST(NSStringStringTest, ReplaceUnicode) {
  EXPECT_EQ(string::replaceUnicode(R"(\u4e2d\u6587)"), "中文");
  // Bare quotes pass through unharmed, whereas the escaped quote in the last case makes the whole
  // conversion fail.
  EXPECT_EQ(string::replaceUnicode(R"(say "hi" \u0041)"), "say \"hi\" A");
  EXPECT_EQ(string::replaceUnicode(R"(\ud83d\ude00)"), "😀");
  // The raw string holds doubled backslashes; the escaped carriage return and line feed together
  // become one line feed.
  EXPECT_EQ(string::replaceUnicode(R"(a\\r\\nb)"), "a\nb");
  EXPECT_EQ(string::replaceUnicode(R"(tab\there)"), "tab\there");
  EXPECT_EQ(string::replaceUnicode("plain"), "plain");
  EXPECT_EQ(string::replaceUnicode(R"(ends with \)"), std::nullopt);
  EXPECT_EQ(string::replaceUnicode(R"(escaped \" quote)"), std::nullopt);
}

}  // namespace
}  // namespace hl
