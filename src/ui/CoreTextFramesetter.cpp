/*
 * Turns an attributed text into measured units, one per code point, and breaks them into
 * positioned lines. The constructor does the main work once: it decodes the text, marks where a
 * line may start and measures the advances, and the layout and hit-testing methods then only read
 * those units. Positions that cross the interface are UTF-16 indexes, which unitAt maps to units,
 * so a frame can start where the previous one's visible range ended. Width and height checks allow
 * a tiny tolerance, so rounding in summed advances does not push out something that fits exactly.
 */
#include "ui/CoreTextFramesetter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "kit/foundation/Text.h"
#include "kit/ui/TextMeasure.h"

namespace hl {

namespace {

constexpr double kEpsilon = 1e-6;
constexpr char16_t kEllipsis[] = u"\u2026";

bool isLineFeed(char32_t c) { return c == U'\n'; }
// U+3000, the ideographic space, also lies inside isWide's range, so the break rule has to test
// for blanks as well as for wide characters.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters of the wide scripts, between any two of which a line may break.
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Punctuation that never begins a line / never ends one.
bool isClosing(char32_t c) {
  static constexpr std::u32string_view kClosing = U",.;:!?)]}%，。、；：？！）》」』】〉〕”’…·～";
  return kClosing.find(c) != std::u32string_view::npos;
}
bool isOpening(char32_t c) {
  static constexpr std::u32string_view kOpening = U"([{（《「『【〈〔“‘";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Tells fonts apart in the width cache. Two fonts with the same key share cached widths, so a
// property that changes widths has to be part of it.
std::string fontKey(const kit::Font& font) {
  return font.family + "/" + std::to_string(font.pointSize) + (font.bold ? "/b" : "/r") + (font.italic ? "i" : "");
}

// Writes a code point above U+FFFF as a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
// upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
void appendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

CoreTextFramesetter::CoreTextFramesetter(const kit::AttributedString& string, kit::Font defaultFont)
    : m_text(kit::text::toUtf16(string.string())), m_length(m_text.size()) {
  // Units: one per code point, with its font and paragraph settings.
  for (std::size_t i = 0; i < m_text.size();) {
    Unit unit;
    unit.index = i;
    char16_t c = m_text[i];
    // An unpaired surrogate fails this test and becomes a unit of its own, so the loop moves on by
    // at least one and never reads past the end.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < m_text.size() && m_text[i + 1] >= 0xDC00 && m_text[i + 1] <= 0xDFFF) {
      unit.codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
      unit.length = 2;
    } else {
      unit.codePoint = c;
    }
    const kit::TextAttributes attributes = string.attributesAt(i);
    const kit::Font font = attributes.font.value_or(defaultFont);
    auto known = std::find(m_fonts.begin(), m_fonts.end(), font);
    // For a new font this is the current size of m_fonts, which is the slot the push_back below
    // fills.
    unit.font = static_cast<std::size_t>(known - m_fonts.begin());
    if (known == m_fonts.end()) m_fonts.push_back(font);
    unit.lineSpacing = std::max(0.0, attributes.lineSpacing.value_or(0));
    auto alignment = attributes.custom.find(kAlignmentAttribute);
    if (alignment != attributes.custom.end()) unit.alignment = alignment->second;
    if (!m_units.empty()) {
      const char32_t previous = m_units.back().codePoint;
      const char32_t current = unit.codePoint;
      // In "ab cd" a line may start at c but not at the blank. Two wide characters may be parted,
      // unless the second is closing or the first opening punctuation. After a blank or a line
      // feed the punctuation rule is not consulted.
      unit.breakBefore = isLineFeed(previous) || (!isBlank(current) && isBlank(previous)) ||
                         (!isBlank(current) && (isWide(previous) || isWide(current)) && !isClosing(current) &&
                          !isOpening(previous));
    }
    m_units.push_back(unit);
    i += unit.length;
  }
  measure();
}

// Repeated characters and words cost one measurement. The cache is mutable so that const callers
// such as truncatedLine can fill it too.
double CoreTextFramesetter::measured(const std::u16string& text, const kit::Font& font) const {
  auto key = std::make_pair(fontKey(font), text);
  auto found = m_widths.find(key);
  if (found != m_widths.end()) return found->second;
  const double width = kit::measureTextExact(kit::text::fromUtf16(text), font, 0).width;
  m_widths.emplace(std::move(key), width);
  return width;
}

double CoreTextFramesetter::lineHeightOf(std::size_t font) const {
  auto found = m_lineHeights.find(font);
  if (found != m_lineHeights.end()) return found->second;
  const double height = kit::lineHeight(m_fonts[font]);
  m_lineHeights.emplace(font, height);
  return height;
}

// Each word is measured whole in each of its fonts (so kerning and shaping
// inside it count); its width is then shared out over its characters in
// proportion to their own advances, which places the caret inside the word.
void CoreTextFramesetter::measure() {
  std::size_t pieceStart = 0;
  // Closes the piece from pieceStart up to end. The piece is empty when line feeds follow one
  // another, and then nothing is measured.
  auto flush = [&](std::size_t end) {
    if (pieceStart >= end) return;
    std::u16string piece;
    std::vector<double> singles;
    double sum = 0;
    for (std::size_t k = pieceStart; k < end; ++k) {
      appendCodePoint(piece, m_units[k].codePoint);
      std::u16string one;
      appendCodePoint(one, m_units[k].codePoint);
      singles.push_back(measured(one, m_fonts[m_units[k].font]));
      sum += singles.back();
    }
    const double whole = measured(piece, m_fonts[m_units[pieceStart].font]);
    for (std::size_t k = pieceStart; k < end; ++k) {
      // Single advances of 6 and 4 in a word 9 wide become 5.4 and 3.6, so the units add up to the
      // width of the whole word. A zero sum would divide by zero, hence the 0.
      m_units[k].advance = sum > 0 ? singles[k - pieceStart] * whole / sum : 0;
    }
  };
  for (std::size_t k = 0; k < m_units.size(); ++k) {
    const Unit& unit = m_units[k];
    if (isLineFeed(unit.codePoint)) {
      flush(k);
      pieceStart = k + 1;  // a line feed takes no room
      continue;
    }
    // A break falls after blanks, so "ab cd" is measured as "ab " and "cd". A font change also
    // ends a piece, because a piece is measured in the font of its first unit.
    if (k > pieceStart && (unit.breakBefore || unit.font != m_units[k - 1].font)) {
      flush(k);
      pieceStart = k;
    }
  }
  flush(m_units.size());
}

// Finds the first unit at or after the index by binary search, which relies on units being in text
// order. An index inside a surrogate pair gives the next character, and one past the text gives
// m_units.size().
std::size_t CoreTextFramesetter::unitAt(std::size_t utf16Index) const {
  auto found = std::lower_bound(m_units.begin(), m_units.end(), utf16Index,
                                [](const Unit& unit, std::size_t index) { return unit.index < index; });
  return static_cast<std::size_t>(found - m_units.begin());
}

CoreTextFrame CoreTextFramesetter::frame(std::size_t start, kit::Size size) const {
  CoreTextFrame frame;
  const std::size_t first = unitAt(start);
  frame.visibleRange = {first < m_units.size() ? m_units[first].index : m_length, 0};
  if (size.width <= 0 || size.height <= 0) return frame;

  double y = 0;
  for (std::size_t i = first; i < m_units.size();) {
    const std::size_t lineStart = i;
    std::size_t candidate = lineStart;  // the last place after lineStart where a line may begin
    double x = 0;
    std::size_t j = i;
    while (j < m_units.size()) {
      const Unit& unit = m_units[j];
      if (isLineFeed(unit.codePoint)) {
        ++j;
        break;
      }
      if (j > lineStart && unit.breakBefore) candidate = j;
      if (isBlank(unit.codePoint)) {  // blanks hang past the edge
        x += unit.advance;
        ++j;
        continue;
      }
      // The first unit of a line is taken even when it is wider than the column; otherwise the
      // line would be empty and the outer loop would not move on.
      if (j > lineStart && x + unit.advance > size.width + kEpsilon) {
        // With advances of 10 and a width of 45, "ab cd" overflows at d and goes back to c,
        // leaving "ab " with a width of 20. Without an earlier break place the word is cut at j.
        if (candidate > lineStart) j = candidate;
        break;
      }
      x += unit.advance;
      ++j;
    }

    CoreTextLine line;
    const std::size_t endIndex = j < m_units.size() ? m_units[j].index : m_length;
    line.range = {m_units[lineStart].index, endIndex - m_units[lineStart].index};
    std::size_t contentEnd = j;
    while (contentEnd > lineStart && (isLineFeed(m_units[contentEnd - 1].codePoint) ||
                                      isBlank(m_units[contentEnd - 1].codePoint))) {
      --contentEnd;
    }
    // The height counts blanks and the line feed as well, so a line holding nothing but a line
    // feed keeps the height of its font.
    for (std::size_t k = lineStart; k < j; ++k) {
      if (k < contentEnd) line.width += m_units[k].advance;
      line.height = std::max(line.height, lineHeightOf(m_units[k].font));
    }
    const double spacing = frame.lines.empty() ? 0 : m_units[lineStart].lineSpacing;
    // Tested before anything is stored. In a height of 50, lines of 20 with a spacing of 5 sit at
    // 0 and 25; a third would end at 70 and is left to the next column.
    if (y + spacing + line.height > size.height + kEpsilon) break;
    y += spacing;
    line.y = y;
    const std::string& alignment = m_units[lineStart].alignment;
    if (alignment == "center") line.x = std::max(0.0, (size.width - line.width) / 2);
    if (alignment == "right") line.x = std::max(0.0, size.width - line.width);
    y += line.height;
    frame.lines.push_back(line);
    i = j;
  }
  if (!frame.lines.empty()) frame.visibleRange.length = frame.lines.back().range.end() - frame.visibleRange.location;
  return frame;
}

// Switches to the next index at the middle of a character: with two advances of 10, x = 4 gives
// the first, 5 to below 15 the second, and 15 the end. It stops at a line feed, so the caret stays
// before it.
std::size_t CoreTextFramesetter::stringIndexForPosition(const CoreTextLine& line, double x) const {
  double position = 0;
  std::size_t after = line.range.location;
  for (std::size_t k = unitAt(line.range.location); k < m_units.size() && m_units[k].index < line.range.end(); ++k) {
    const Unit& unit = m_units[k];
    if (isLineFeed(unit.codePoint)) break;
    if (x < position + unit.advance / 2) return unit.index;
    position += unit.advance;
    after = unit.index + unit.length;
  }
  return after;
}

std::optional<CoreTextFramesetter::SingleLine> CoreTextFramesetter::truncatedLine(std::size_t start, double width,
                                                                                   const kit::Font& tokenFont) const {
  SingleLine line;
  std::u16string text;
  double total = 0;
  const std::size_t first = unitAt(start);
  for (std::size_t k = first; k < m_units.size(); ++k) {
    if (isLineFeed(m_units[k].codePoint)) continue;
    appendCodePoint(text, m_units[k].codePoint);
    total += m_units[k].advance;
  }
  if (total <= width + kEpsilon) {
    line.text = kit::text::fromUtf16(text);
    line.width = total;
    return line;
  }
  const double token = measured(kEllipsis, tokenFont);
  if (token > width + kEpsilon) return std::nullopt;
  std::u16string prefix;
  double used = 0;
  // Room for the mark is kept at every step: at width 50 with a mark of 10 and advances of 12,
  // three characters fit (36 + 10 = 46) and a fourth would need 58.
  for (std::size_t k = first; k < m_units.size(); ++k) {
    if (isLineFeed(m_units[k].codePoint)) continue;
    if (used + m_units[k].advance + token > width + kEpsilon) break;
    appendCodePoint(prefix, m_units[k].codePoint);
    used += m_units[k].advance;
  }
  line.text = kit::text::fromUtf16(prefix + kEllipsis);
  line.width = used + token;
  line.truncated = true;
  return line;
}

std::string CoreTextFramesetter::lineText(kit::TextRange range) const {
  // substr throws for a start beyond the end, while a length that is too long is simply cut.
  if (range.location >= m_text.size()) return {};
  std::u16string part = m_text.substr(range.location, range.length);
  if (!part.empty() && part.back() == u'\n') part.pop_back();
  return kit::text::fromUtf16(part);
}

}  // namespace hl
