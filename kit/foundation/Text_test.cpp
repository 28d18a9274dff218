/*
 * Checks the text helpers against tables of inputs and expected results, with the stress on odd
 * input: cut-off sequences, lone surrogates, NUL bytes and broken escapes. Each test calls the
 * pure functions directly and shares nothing with the others but the replacement character
 * constant, so they can run in any order. Where a function has an inverse, the tests also run a
 * round trip through both.
 */
#include "kit/foundation/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace kit::text {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The family emoji shows the sum: three people of 2 units each plus two joiners of 1 unit make 8.
// Invalid input is counted byte by byte, so the three bytes ED A0 80 give 3, not 1.
TEST(TextTest, LengthCountsUtf16Units) {
  struct Case {
    std::string text;
    std::size_t units;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"中文", 2},
      {"😀", 2},  // outside the BMP: a surrogate pair
      {"a😀中", 4},
      {"👨‍👩‍👧", 8},    // three people and two joiners
      {"é", 1},                     // precomposed
      {"e\xCC\x81", 2},             // e + combining acute
      {"\xFF", 1},                  // a stray byte reads as U+FFFD
      {"\xE4\xB8", 2},              // a cut-off sequence: one U+FFFD per byte
      {"\xC0\xAF", 2},              // an overlong '/' is not a '/'
      {"\xED\xA0\x80", 3},          // an encoded surrogate is invalid UTF-8
      {std::string("a\0b", 3), 3},  // NUL is an ordinary character
  };
  for (const auto& c : cases) EXPECT_EQ(length(c.text), c.units) << c.text;
}

// A count past the end is cut to the text, and a start at or past the end gives an empty text.
// From 2 with count 2 takes the low half of the emoji and then 中, so the result starts with a
// replacement character.
TEST(TextTest, SubstringsCountUtf16UnitsAndClamp) {
  const std::string t = "a😀中文b";  // units: a, hi, lo, 中, 文, b
  struct Case {
    std::size_t from, count;
    std::string expected;
  } cases[] = {
      {0, 1, "a"},
      {1, 2, "😀"},
      {3, 2, "中文"},
      {0, 100, t},
      {5, 100, "b"},
      {6, 1, ""},
      {100, 1, ""},
      {1, 1, kReplacement},  // half a surrogate pair
      {2, 2, kReplacement + "中"},
      {2, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substring(t, c.from, c.count), c.expected) << c.from << "+" << c.count;
  }
  EXPECT_EQ(substringTo("中文abc", 2), "中文");
  EXPECT_EQ(substringTo("中文", 9), "中文");
  // "😀x" is 3 units long, so index 2 is the x and index 3 is exactly the end.
  EXPECT_EQ(substringFrom("😀x", 2), "x");
  EXPECT_EQ(substringFrom("😀x", 3), "");
}

// With a limit of 2, "a" uses one unit and the emoji needs two more, so the prefix stops after
// "a". The limit is in units but the result is in bytes: a limit of 3 gives 5, one for "a" and
// four for the emoji.
TEST(TextTest, APrefixWithinALengthEndsBetweenCharacters) {
  const std::string t = "a😀中文b";  // units: a, hi, lo, 中, 文, b
  struct Case {
    std::size_t maxUnits;
    std::string expected;
  } cases[] = {
      {0, ""},
      {1, "a"},
      {2, "a"},  // the pair is not cut in half
      {3, "a😀"},
      {4, "a😀中"},
      {6, t},
      {100, t},
  };
  for (const auto& c : cases) EXPECT_EQ(t.substr(0, prefixBytesWithin(t, c.maxUnits)), c.expected) << c.maxUnits;
  // A broken byte counts one unit, as length() counts it, and stays as it is.
  EXPECT_EQ(prefixBytesWithin("\xff\xfex", 2), 2u);
  EXPECT_EQ(length(std::string("\xff\xfex").substr(0, 2)), 2u);
}

TEST(TextTest, Utf16RoundTripAndBrokenInput) {
  const std::string mixed = "Hi 你好 😀 é";
  EXPECT_EQ(fromUtf16(toUtf16(mixed)), mixed);
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower ten 0x200, which
  // give D83D and DE00.
  EXPECT_EQ(toUtf16("😀"), (std::u16string{0xD83D, 0xDE00}));
  EXPECT_EQ(fromUtf16(std::u16string{0xDE00, u'a'}), kReplacement + "a");  // lone low half
  EXPECT_EQ(fromUtf16(std::u16string{u'a', 0xD83D}), "a" + kReplacement);  // lone high half at the end
  EXPECT_EQ(toUtf16("\xF4\x90\x80\x80"), std::u16string(4, 0xFFFD));       // above U+10FFFF
}

TEST(TextTest, TrimRemovesSpacesTabsAndLineBreaksAtTheEnds) {
  EXPECT_EQ(trim("  \t a b \r\n"), "a b");
  EXPECT_EQ(trim(" \n\t "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("中 文"), "中 文");
}

// With '%' in the unescaped set the result can't always be reversed: "100%" stays as it is, and
// percentUnescape rejects a text that ends in a bare '%'.
TEST(TextTest, PercentEscapeKeepsOnlyLettersDigitsAndTheGivenSet) {
  struct Case {
    std::string text, unescaped, expected;
  } cases[] = {
      {"a b&c=d", "", "a%20b%26c%3Dd"},
      {"a-b_c.d~e", "-._~", "a-b_c.d~e"},
      {"a-b", "", "a%2Db"},
      {"中", "", "%E4%B8%AD"},
      {"100%", "%", "100%"},
      {std::string("a\0b", 3), std::string("\0", 1), "a%00b"},  // NUL is always escaped
      {"http://x/?q=1", ":/?=", "http://x/?q=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEscape(c.text, c.unescaped), c.expected) << c.text;
}

// "%%41" fails at its first '%', whose next two characters are "%4". Lower-case hex is accepted,
// though percentEscape writes upper case.
TEST(TextTest, PercentUnescapeReversesEscapingAndRejectsBrokenEscapes) {
  const std::string text = "名字 a+b/c?d=é&%";
  EXPECT_EQ(percentUnescape(percentEscape(text, "")), text);
  EXPECT_EQ(percentUnescape("%e4%b8%ad"), "中");
  EXPECT_EQ(percentUnescape("plain+text"), "plain+text");  // '+' is not a space here
  for (const char* bad : {"%", "%4", "a%G1", "%%41", "abc%"}) EXPECT_EQ(percentUnescape(bad), std::nullopt) << bad;
}

// The lengths cover each remainder of a division by three: "f" needs two padding characters, "fo"
// one and "foo" none.
TEST(TextTest, Base64MatchesTheStandardVectors) {
  // RFC 4648, section 10.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(base64Encode(plain), coded);
    EXPECT_EQ(base64Decode(coded), plain);
  }
}

TEST(TextTest, Base64RoundTripsEveryByteAndSkipsLineBreaks) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  std::string coded = base64Encode(bytes);
  EXPECT_EQ(base64Decode(coded), bytes);

  std::string wrapped;
  // 256 bytes encode to 344 characters, so this makes four lines of 76 and a last one of 40, each
  // ended by a line break.
  for (std::size_t i = 0; i < coded.size(); i += 76) wrapped += coded.substr(i, 76) + "\r\n";
  EXPECT_EQ(base64Decode(wrapped), bytes);
  EXPECT_EQ(base64Decode(" Zm9v YmE= \t"), "fooba");
}

// Padding is required ("Zm9" fails) and may stand only at the end ("Zm=v" fails). The '-' and '_'
// of the URL-safe alphabet are refused too.
TEST(TextTest, Base64RejectsWhatIsNotBase64) {
  for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "====", "=Zm9", "Zm=v", "Zm9v-_==", "中文"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(TextTest, HexEncodesBothCasesAndDecodesStrictly) {
  // The length is given because the first byte is NUL, which would otherwise end the literal at
  // once.
  const std::string bytes("\x00\x1F\xAB\xFF", 4);
  EXPECT_EQ(hexEncode(bytes), "001fabff");
  EXPECT_EQ(hexEncode(bytes, true), "001FABFF");
  EXPECT_EQ(hexDecode("001fABff"), bytes);
  EXPECT_EQ(hexDecode(""), "");
  // "a b " has an even length and still fails: unlike base64Decode, hexDecode skips no spaces.
  for (const char* bad : {"0", "abc", "zz", "0x00", "a b "}) EXPECT_EQ(hexDecode(bad), std::nullopt) << bad;
}

// The 62-character input leaves no room in its 64-byte block for the padding byte and the 8-byte
// length, so it takes a second block; the 80-character input fills more than one block by itself.
TEST(TextTest, Md5MatchesTheReferenceVectors) {
  // RFC 1321, appendix A.5.
  const std::pair<std::string, std::string> vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : vectors) EXPECT_EQ(md5Hex(input), digest) << input;
  EXPECT_EQ(md5("abc").size(), 16u);
  EXPECT_EQ(md5Hex("abc", true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(md5Hex("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
}

TEST(TextTest, CaseChangesTouchOnlyAsciiLetters) {
  EXPECT_EQ(toUpperAscii("abcXYZ 09 中é"), "ABCXYZ 09 中é");
  EXPECT_EQ(toLowerAscii("ABCxyz 09 中É"), "abcxyz 09 中É");
}

}  // namespace
}  // namespace kit::text
