/*
 * Pins the exact text of the form encoding and checks that parsing undoes it. The escaping cases
 * run from tables that pair an input with its full expected output, so a change to a
 * kept-character set shows up as a failing row. Nesting, scalar printing and URL escaping are
 * checked apart, and the last test joins encoder and parser.
 */
#include "kit/net/FormEncoding.h"

#include <gtest/gtest.h>

namespace kit::net {
namespace {

TEST(FormEncodingTest, KeysSortAscendingIgnoringCase) {
  Json form = {{"origin", "x"}, {"Account", "a"}, {"commandtype", "login"}, {"B", "b"}, {"extend", "e"}};
  EXPECT_EQ(queryString(form), "Account=a&B=b&commandtype=login&extend=e&origin=x");
}

TEST(FormEncodingTest, ValuesEscapeReservedCharactersAndKeepUnreserved) {
  struct Case {
    std::string value;
    std::string escaped;
  };
  // The expected hex is upper case, and non-ASCII text is escaped as its UTF-8 bytes. Brackets are
  // escaped here although keys keep them.
  const Case cases[] = {
      {"a b", "a%20b"},
      {":/?&=;+!@#$()',*", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
      {"-._~", "-._~"},
      {"[x]", "%5Bx%5D"},
      {"100%", "100%25"},
      {"中", "%E4%B8%AD"},
      {"a\"<>b", "a%22%3C%3Eb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeFormValue(c.value), c.escaped) << c.value;
    EXPECT_EQ(queryString(Json{{"k", c.value}}), "k=" + c.escaped) << c.value;
  }
}

TEST(FormEncodingTest, KeysKeepBracketsAndDot) {
  EXPECT_EQ(escapeFormKey("data[][key].x"), "data[][key].x");
  EXPECT_EQ(escapeFormKey("a b&c"), "a%20b%26c");
}

TEST(FormEncodingTest, NestedValuesUseTheBracketConvention) {
  Json form = {{"key", "k"},
               {"data", Json::array({Json{{"num", 2}, {"key", "1"}}, Json{{"key", "2"}, {"data", Json::array()}}})}};
  // Sorting applies at each level: "data" comes before "key" outside, and "key" before "num"
  // inside the first element. The second element's empty array leaves no trace.
  EXPECT_EQ(queryString(form), "data[][key]=1&data[][num]=2&data[][key]=2&key=k");
}

TEST(FormEncodingTest, ScalarsPrintAsThePlatformDid) {
  EXPECT_EQ(formText(Json(12)), "12");
  EXPECT_EQ(formText(Json(-3)), "-3");
  EXPECT_EQ(formText(Json(0.5)), "0.5");
  // A whole double loses its fraction and prints like an integer.
  EXPECT_EQ(formText(Json(2.0)), "2");
  EXPECT_EQ(formText(Json(true)), "1");
  // Null writes the key with no equals sign. The top-level array on the next line has no key to
  // write under and gives an empty text.
  EXPECT_EQ(queryString(Json{{"a", nullptr}, {"b", 1}}), "a&b=1");
  EXPECT_EQ(queryString(Json::array({1, 2})), "");
}

TEST(FormEncodingTest, URLEscapingLeavesSyntaxAndExistingEscapes) {
  struct Case {
    std::string url;
    std::string escaped;
  };
  const Case cases[] = {
      {"http://h:1/a/b?x=1&y=2#f", "http://h:1/a/b?x=1&y=2#f"},
      {"http://h/a b?q=中", "http://h/a%20b?q=%E4%B8%AD"},
      {"http://h/?q=a%20b", "http://h/?q=a%20b"},
      {"http://h/?q=100%", "http://h/?q=100%25"},
      {"http://h/?q=%zz", "http://h/?q=%25zz"},
      {"http://h/?q=\"<x>\"", "http://h/?q=%22%3Cx%3E%22"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeURLString(c.url), c.escaped) << c.url;
    // The second pass meets escapes made by the first: "%zz" became "%25zz", whose "%25" must not
    // be escaped again.
    EXPECT_EQ(escapeURLString(escapeURLString(c.url)), c.escaped) << "escaping twice: " << c.url;
  }
}

TEST(FormEncodingTest, ParsingReversesTheEncoding) {
  Json form = {{"name", "张 三"}, {"sig", "A+B=C&D"}, {"empty", ""}};
  FormPairs pairs = parseQueryString(queryString(form));
  ASSERT_EQ(pairs.size(), 3u);
  // Pairs come back in the encoder's sorted order, not the order in which the form lists them.
  EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"empty", ""}));
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"name", "张 三"}));
  // The plus survives because the encoder writes it as "%2B"; a bare one would be read as a space,
  // as the next check shows.
  EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"sig", "A+B=C&D"}));
  // Covers input the encoder does not produce: a plus for a space, a malformed escape, a doubled
  // separator and a key without a value.
  EXPECT_EQ(parseQueryString("a=x+y&b=%zz&&c"),
            (FormPairs{{"a", "x y"}, {"b", "%zz"}, {"c", ""}}));
}

}  // namespace
}  // namespace kit::net
