/*
 * Walks a text one UTF-16 unit at a time, adding up a line width in halves and counting a line
 * when that width fills up or a break comes. Bracketed names are looked up in a table that lives
 * for one call, so a text without them reads no file. The height functions multiply the resulting
 * line count.
 */
#include "ui/LabelContentHeightTool.h"

#include <optional>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Text.h"

namespace hl {
namespace {

// The emoji name table, read when the first "[" of a text is examined and kept for
// the rest of that text.
class NameTable {
 public:
  bool contains(const std::string& name) {
    if (!m_table) {
      std::optional<kit::Json> read =
          kit::plist::readFile(kit::paths::join(kit::paths::resources(), "emotionImage.plist"));
      // A file that is missing or holds no dictionary becomes an empty table, so it is not read
      // again for this text and its names count as unknown.
      m_table = read && read->is_object() ? std::move(*read) : kit::Json::object();
    }
    return m_table->contains(name);
  }

 private:
  std::optional<kit::Json> m_table;
};

}  // namespace

int LabelContentHeightTool::getLineNum(std::string_view text, unsigned long CharNumInOneline, bool considerEmoji) {
  const std::u16string s = kit::text::toUtf16(text);
  const std::size_t length = s.size();
  if (length == 0) return 0;
  const double perLine = static_cast<double>(CharNumInOneline);
  NameTable names;

  int lines = 0;
  double width = 0.0;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = s[i];
    const bool lineBreak = c == u'\n' || c == u'\r';
    if (c >= 0x80) {
      width += 1.0;
    } else if (considerEmoji && i != length - 1 && c == u'[') {
      std::size_t close = s.find(u']', i);
      if (close == std::u16string::npos) {
        width += 0.5;
      } else if (names.contains(kit::text::fromUtf16(std::u16string_view(s).substr(i + 1, close - i - 1)))) {
        width += 1.0;  // the whole code is one picture
        // Moves on to the closing bracket; the loop's own step then passes it, and the wrap test
        // below looks at the character after it.
        i = close;
      } else {
        width += 0.5;
      }
    } else if (!lineBreak) {
      width += 0.5;
    }

    // A full line wraps, unless a line feed follows and ends it anyway.
    double next = width;
    // The last character never wraps here; the return adds its open line. With 16 per line, 32
    // letters end at width 16 and give 1, while 33 wrap after the 32nd and give 1 + 1 = 2.
    if (i + 1 < length && width >= perLine) {
      if (s[i + 1] != u'\n') {
        ++lines;
        next = 0.0;
      }
    }
    if (lineBreak) {
      width = 0.0;
      ++lines;
    } else {
      width = next;
    }
  }
  return lines + (width != 0.0 ? 1 : 0);
}

double LabelContentHeightTool::getContentHeight(std::string_view text, double Lineheight,
                                                unsigned long CharNumInOneline, bool considerEmoji) {
  return getLineNum(text, CharNumInOneline, considerEmoji) * Lineheight;
}

double LabelContentHeightTool::getContentHeight(std::string_view text, double Lineheight, bool considerEmoji) {
  return getContentHeight(text, Lineheight, 16, considerEmoji);
}

}  // namespace hl
