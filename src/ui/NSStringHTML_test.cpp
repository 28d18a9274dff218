#include "ui/NSStringHTML.h"

#include <gtest/gtest.h>

#include <string>

namespace hl {
namespace {

TEST(NSStringHTMLTest, DecodeHTMLCharacterEntities) {
  struct Case {
    std::string text, decoded;
  };
  const Case cases[] = {
      {"no references", "no references"},
      {"a&nbsp;b", "a\u00A0b"},
      {"&copy; &yuml; &Agrave;", "\u00A9 \u00FF \u00C0"},
      {"&#65;&#x42;", "AB"},
      {"&#20013;&#x6587;", "中文"},
      {"&#xD83D;&#xDE00;", "😀"},  // two units that pair up
      {"&lt;b&gt; &amp; &quot;q&quot; &apos;", "<b> & \"q\" '"},
      {"&amp;lt;", "&lt;"},  // the original text holds no "&lt;"
      {"&#38;#65;", "A"},    // a decoded "&" starts the next reference
      {"x; &#66;", "x; B"},  // a ";" before the reference
      {"&#66", "&#66"},      // no ";"
      {"&unknown; &", "&unknown; &"},
      {"&#xZZ;", std::string("\0", 1)},  // no digits read as 0
      {"&#99999999999;", "\uFFFF"},      // saturates, cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HTML::kv_decodeHTMLCharacterEntities(c.text), c.decoded);
  }
}

TEST(NSStringHTMLTest, EncodeHTMLCharacterEntities) {
  EXPECT_EQ(HTML::kv_encodeHTMLCharacterEntities("a<b>&c"), "a&lt;b&gt;&amp;c");
  EXPECT_EQ(HTML::kv_encodeHTMLCharacterEntities("&lt;"), "&amp;lt;");
  EXPECT_EQ(HTML::kv_encodeHTMLCharacterEntities("plain 文本"), "plain 文本");
}

}  // namespace
}  // namespace hl
