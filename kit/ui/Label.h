#pragma once
// A read-only text on screen: plain or with attributed runs, in a font and colour,
// aligned, on a number of lines (0: as many as needed) with a line-break mode.
// Sizes are measured with the real fonts of TextMeasure. Labels do not take touches
// unless asked (userInteractionEnabled is off, as on the platform). Main thread only.
#include <optional>
#include <string>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/View.h"

namespace kit {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  // --- Text ---------------------------------------------------------------------------
  const std::string& text() const { return m_text; }
  // Plain text: any attributed runs are dropped.
  void setText(std::string text);
  // The attributed text that is shown: the runs set, else the plain text in the
  // label's font and colour.
  AttributedString attributedText() const;
  bool hasAttributedText() const { return m_attributed.has_value(); }
  // Also sets text() to the attributed string's characters.
  void setAttributedText(AttributedString text);

  // --- Style --------------------------------------------------------------------------
  const Font& font() const { return m_font; }
  void setFont(const Font& font);
  const Color& textColor() const { return m_textColor; }
  void setTextColor(const Color& color) { m_textColor = color; }
  const Color& highlightedTextColor() const { return m_highlightedTextColor; }
  void setHighlightedTextColor(const Color& color) { m_highlightedTextColor = color; }
  bool isHighlighted() const { return m_highlighted; }
  void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  TextAlignment textAlignment() const { return m_alignment; }
  void setTextAlignment(TextAlignment alignment) { m_alignment = alignment; }
  // 0: as many lines as the text needs.
  int numberOfLines() const { return m_numberOfLines; }
  void setNumberOfLines(int lines);
  LineBreak lineBreakMode() const { return m_lineBreak; }
  void setLineBreakMode(LineBreak mode);
  const Color& shadowColor() const { return m_shadowColor; }
  void setShadowColor(const Color& color) { m_shadowColor = color; }
  Size shadowOffset() const { return m_shadowOffset; }
  void setShadowOffset(Size offset) { m_shadowOffset = offset; }
  bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { m_adjustsFontSize = adjusts; }
  double minimumScaleFactor() const { return m_minimumScaleFactor; }
  void setMinimumScaleFactor(double factor) { m_minimumScaleFactor = factor; }
  // The width a multi-line label wraps at when sized (0: its own width).
  double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
  void setPreferredMaxLayoutWidth(double width) { m_preferredMaxLayoutWidth = width; }

  // --- Size ---------------------------------------------------------------------------
  // The text's size within `size` (a zero extent is unbounded), honouring the number
  // of lines; a one-line label is as wide as its text.
  Size sizeThatFits(Size size) const override;
  // One-line labels take their text's width; others wrap at their width (or the
  // preferred maximum) and take the height the lines need.
  void sizeToFit() override;
  // The number of lines the text takes at the label's width (at most numberOfLines).
  int displayedLineCount() const;

  std::vector<std::string> displayedTexts() const override;

 private:
  double wrapWidth() const;

  std::string m_text;
  std::optional<AttributedString> m_attributed;
  Font m_font = Font::system(17);
  Color m_textColor = Color::black();
  Color m_highlightedTextColor = Color::clear();
  bool m_highlighted = false;
  bool m_enabled = true;
  TextAlignment m_alignment = TextAlignment::Left;
  int m_numberOfLines = 1;
  LineBreak m_lineBreak = LineBreak::TruncateTail;
  Color m_shadowColor = Color::clear();
  Size m_shadowOffset{0, -1};
  bool m_adjustsFontSize = false;
  double m_minimumScaleFactor = 0;
  double m_preferredMaxLayoutWidth = 0;
};

}  // namespace kit
