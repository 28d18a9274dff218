#pragma once
// Lays an attributed text out in lines for the rich text label, the way the
// platform's text framesetter did: greedy lines that break after blanks and
// around Chinese characters (never before closing or after opening punctuation),
// hard breaks at line feeds, a word wider than the column broken between
// characters, blanks at a line's end left hanging. Every advance comes from the
// platform layer's text measuring (Pango on the installed font): each word is
// measured whole in its font, so sizes and hit positions are the real ones.
//
// Made once for a text and kept by the label until the text changes; measured
// advances are cached inside. Main thread only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace hl {

// One laid-out line. Positions are from the column's top-left corner.
struct CoreTextLine {
  kit::TextRange range;  // UTF-16 units, a line feed that ends it included
  double x = 0;          // where the line starts (alignment)
  double y = 0;          // its top
  double width = 0;      // typographic width, hanging blanks and the line feed left out
  double height = 0;     // ascent + descent of its tallest font
};

struct CoreTextFrame {
  std::vector<CoreTextLine> lines;
  kit::TextRange visibleRange;  // the part of the text the lines hold
};

class CoreTextFramesetter {
 public:
  // Custom attributes the label stores with its runs.
  static constexpr const char* kAlignmentAttribute = "CoreTextAlignment";  // "center", "right", …

  // `defaultFont` serves characters whose run names no font.
  CoreTextFramesetter(const kit::AttributedString& string, kit::Font defaultFont);

  std::size_t length() const { return m_length; }

  // The lines of the text from UTF-16 index `start` that fit whole into a column
  // of `size` (a line that would reach below the column ends the frame).
  CoreTextFrame frame(std::size_t start, kit::Size size) const;

  // The UTF-16 index of the caret position nearest to `x` (from the line's start).
  std::size_t stringIndexForPosition(const CoreTextLine& line, double x) const;

  // The text from `start` to the end as one line (line feeds take no room), cut
  // at its end to `width` with "…" in `tokenFont`. `truncated` says whether it
  // had to be cut; nullopt when not even the mark fits.
  struct SingleLine {
    std::string text;
    double width = 0;
    bool truncated = false;
  };
  std::optional<SingleLine> truncatedLine(std::size_t start, double width, const kit::Font& tokenFont) const;

  // The characters of `range` without a final line feed.
  std::string lineText(kit::TextRange range) const;

 private:
  struct Unit {
    char32_t codePoint = 0;
    std::size_t index = 0;   // UTF-16 index
    std::size_t length = 1;  // UTF-16 units (2 for a surrogate pair)
    std::size_t font = 0;    // into m_fonts
    double advance = 0;
    bool breakBefore = false;  // a line may start here
    double lineSpacing = 0;
    std::string alignment;
  };

  void measure();
  double measured(const std::u16string& text, const kit::Font& font) const;
  double lineHeightOf(std::size_t font) const;
  std::size_t unitAt(std::size_t utf16Index) const;

  std::u16string m_text;
  std::vector<Unit> m_units;
  std::vector<kit::Font> m_fonts;
  std::size_t m_length = 0;
  mutable std::map<std::pair<std::string, std::u16string>, double> m_widths;
  mutable std::map<std::size_t, double> m_lineHeights;
};

}  // namespace hl
