#pragma once
// A label that lays out and draws an attributed text: plain text in one font and
// colour, or a small subset of HTML (bold, italic and link runs, paragraphs and
// line breaks), in one or more columns, the last line of the last column cut
// with "…" when the text goes on; links are hit-tested under the finger and
// reported through a callback.
//
// Italic runs are set in their italic font (by default the italic system font) and
// also carry the custom attribute kItalicAttribute ("1").
//
// Owned by its superview. Main thread only.
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"
#include "ui/CoreTextFramesetter.h"

namespace hl {

// A text-checking result of type link: where the link is and what it opens.
struct CoreTextLink {
  kit::TextRange range;
  std::string URL;
  friend bool operator==(const CoreTextLink&, const CoreTextLink&) = default;
};

class CoreTextLabel : public kit::View {
 public:
  using LinkPressedBlock = std::function<void(const CoreTextLink& link)>;

  static constexpr const char* CoreTextLabelBlockKeyLinkPressed = "CoreTextLabelBlockKeyLinkPressed";
  static constexpr const char* kItalicAttribute = "CoreTextItalic";
  static constexpr std::size_t NSNotFound = std::numeric_limits<std::size_t>::max();
  static constexpr const char* kTruncationMark = "…";

  CoreTextLabel();
  explicit CoreTextLabel(const kit::Rect& frame);

  // --- Text ---------------------------------------------------------------------------------
  // What is laid out and drawn.
  const std::optional<kit::AttributedString>& string() const { return m_string; }
  void setString(std::optional<kit::AttributedString> string);
  const std::optional<std::string>& text() const { return m_text; }
  // The text with the default attributes.
  void setText(std::optional<std::string> text);
  const std::optional<std::string>& html() const { return m_html; }
  // The HTML subset turned into attributed text (attributedStringByHTML).
  void setHtml(std::optional<std::string> html);

  // The base attributes: font, colour, minimum line spacing and alignment.
  kit::TextAttributes defaultAttributedStringAttributes() const;
  // Character entities decoded, then the elements turned into runs; links found
  // are added to linkArray. A missing input gives an empty text.
  kit::AttributedString attributedStringByHTML(const std::optional<std::string>& html);
  kit::AttributedString attributedStringByHTML(const std::string& html, const std::string& parentTag);

  // --- Fonts and colours (defaults made on first read) -------------------------------------------
  const kit::Font& font() const;
  void setFont(const kit::Font& font) { m_font = font; }
  const kit::Font& boldFont() const;
  void setBoldFont(const kit::Font& font) { m_boldFont = font; }
  const kit::Font& italicFont() const;
  void setItalicFont(const kit::Font& font) { m_italicFont = font; }
  const kit::Font& boldItalicFont() const;
  void setBoldItalicFont(const kit::Font& font) { m_boldItalicFont = font; }
  const kit::Font& linkFont() const;
  void setLinkFont(const kit::Font& font) { m_linkFont = font; }
  const kit::Color& textColor() const;
  void setTextColor(const kit::Color& color) { m_textColor = color; }
  const kit::Color& boldTextColor() const;
  void setBoldTextColor(const kit::Color& color) { m_boldTextColor = color; }
  const kit::Color& italicTextColor() const;
  void setItalicTextColor(const kit::Color& color) { m_italicTextColor = color; }
  const kit::Color& boldItalicTextColor() const;
  void setBoldItalicTextColor(const kit::Color& color) { m_boldItalicTextColor = color; }
  const kit::Color& linkTextColor() const;
  void setLinkTextColor(const kit::Color& color) { m_linkTextColor = color; }
  double defaultFontSize() const { return m_defaultFontSize; }
  void setDefaultFontSize(double size) { m_defaultFontSize = size; }

  // --- Layout settings -------------------------------------------------------------------------
  unsigned numberOfLines() const { return m_numberOfLines; }
  void setNumberOfLines(unsigned lines) { m_numberOfLines = lines; }
  double lineSpacing() const { return m_lineSpacing; }
  void setLineSpacing(double spacing) { m_lineSpacing = spacing; }
  unsigned numberOfColumns() const { return m_numberOfColumns; }
  void setNumberOfColumns(unsigned columns) { m_numberOfColumns = columns; }
  double columnMargin() const { return m_columnMargin; }
  void setColumnMargin(double margin) { m_columnMargin = margin; }
  // The platform's values: 0 left, 1 centre, 2 right, 3 justified, 4 natural.
  int textAlignment() const { return m_textAlignment; }
  void setTextAlignment(int alignment) { m_textAlignment = alignment; }
  // Whether the last sizing or drawing had to leave text out (a last line drawn in full
  // with nothing after it does not count).
  bool textIsTruncated() const { return m_textIsTruncated; }

  // --- Links -----------------------------------------------------------------------------------
  const std::vector<CoreTextLink>& linkArray() const { return m_linkArray; }
  const std::map<std::string, LinkPressedBlock>& blocks() const { return m_blocks; }
  // Kept under CoreTextLabelBlockKeyLinkPressed; an empty block is ignored.
  void setLinkPressedBlock(LinkPressedBlock block);
  // Adds a link over `range` of string and asks for a redraw.
  void addLink(const std::string& url, kit::TextRange range);
  // Styles `range` of `inString` as a link and records it; nothing happens for an
  // empty text, a malformed URL or a range outside the text.
  void addLink(const std::string& url, kit::TextRange range, kit::AttributedString& inString);
  // The most recently added link that covers `index`.
  std::optional<CoreTextLink> linkAtCharacterIndex(std::size_t index) const;
  const std::optional<CoreTextLink>& activeLink() const { return m_activeLink; }

  // --- Measuring and hit testing ------------------------------------------------------------------
  // The UTF-16 index under `point` (own coordinates), or NSNotFound.
  std::size_t characterIndexAtPoint(kit::Point point) const;
  kit::Size sizeThatFits(kit::Size size) const override;
  // Keeps the origin; the height may grow to 10000.
  void sizeToFit() override;

  // --- Columns and drawing ------------------------------------------------------------------------
  // The column rectangles as texts ("{{x, y}, {w, h}}") and as rectangles.
  std::vector<std::string> columnFrames() const;
  std::vector<kit::Rect> columnPaths() const;

  // A line as drawing put it: its text, its top-left corner in the view and the
  // column it is in.
  struct DrawnLine {
    std::string text;
    kit::Point origin;
    std::size_t column = 0;
  };
  // Lays the text out over the columns of the bounds; the result is drawnLines().
  void drawRect(const kit::Rect& rect);
  const std::vector<DrawnLine>& drawnLines() const { return m_drawnLines; }
  std::vector<std::string> displayedTexts() const override;

  // --- Touches -----------------------------------------------------------------------------------
  void touchesBegan(const kit::Touch& touch) override;
  void touchesMoved(const kit::Touch& touch) override;
  void touchesEnded(const kit::Touch& touch) override;
  void touchesCancelled(const kit::Touch& touch) override;

 private:
  // The framesetter of the current string, made again when the string changed.
  const CoreTextFramesetter* framesetter() const;
  std::optional<CoreTextLink> linkAtPoint(kit::Point point) const;
  kit::TextAttributes runAttributes(const kit::Font& font, const kit::Color& color, bool italic) const;

  std::optional<kit::AttributedString> m_string;
  std::optional<std::string> m_html;
  std::optional<std::string> m_text;

  mutable std::optional<kit::Font> m_font, m_boldFont, m_italicFont, m_boldItalicFont, m_linkFont;
  mutable std::optional<kit::Color> m_textColor, m_boldTextColor, m_italicTextColor, m_boldItalicTextColor,
      m_linkTextColor;
  double m_defaultFontSize = 18;

  unsigned m_numberOfLines = 0;
  double m_lineSpacing = 0;
  unsigned m_numberOfColumns = 0;
  double m_columnMargin = 0;
  int m_textAlignment = 0;
  mutable bool m_textIsTruncated = false;

  std::vector<CoreTextLink> m_linkArray;
  std::map<std::string, LinkPressedBlock> m_blocks;
  std::optional<CoreTextLink> m_activeLink;

  mutable std::unique_ptr<CoreTextFramesetter> m_framesetter;
  mutable std::optional<kit::AttributedString> m_framesetterString;
  std::vector<DrawnLine> m_drawnLines;
};

}  // namespace hl
