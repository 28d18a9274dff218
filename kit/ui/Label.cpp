/*
 * Keeps a label's plain and attributed text in step and works out its size. sizeToFit() takes the
 * width to wrap at from wrapWidth(), has sizeThatFits() measure the text and applies the result;
 * an empty text measures as zero and has no lines.
 */
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

Label::Label() : Label(Rect()) {}

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
  m_text = std::move(text);
  // Runs left in place would win in attributedText() and bring back the old text.
  m_attributed.reset();
  setNeedsDisplay();
}

AttributedString Label::attributedText() const {
  if (m_attributed) return *m_attributed;
  TextAttributes base;
  base.font = m_font;
  base.foregroundColor = m_textColor;
  return AttributedString(m_text, base);
}

void Label::setAttributedText(AttributedString text) {
  // Copied first, as the move below may leave text empty.
  m_text = text.string();
  m_attributed = std::move(text);
  setNeedsDisplay();
}

void Label::setFont(const Font& font) {
  m_font = font;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  m_numberOfLines = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreak mode) {
  m_lineBreak = mode;
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  if (m_text.empty()) return {0, 0};
  double width = m_numberOfLines == 1 || size.width <= 0 ? kUnboundedWidth : size.width;
  return measureTextInSize(m_text, m_font, {width, size.height > 0 ? size.height : 0}, m_lineBreak, m_numberOfLines);
}

double Label::wrapWidth() const {
  if (m_numberOfLines == 1) return kUnboundedWidth;
  if (m_preferredMaxLayoutWidth > 0) return m_preferredMaxLayoutWidth;
  return bounds().width() > 0 ? bounds().width() : kUnboundedWidth;
}

void Label::sizeToFit() {
  Size fit = sizeThatFits({wrapWidth(), 0});
  // Under a rotation or scale the frame is not the label's own extent, so the size goes into the
  // bounds.
  if (!transform().isIdentity()) {
    setBounds(Rect(bounds().origin, fit));
    return;
  }
  setFrame(Rect(frame().origin, fit));
}

int Label::displayedLineCount() const {
  if (m_text.empty()) return 0;
  double width = m_numberOfLines == 1 ? kUnboundedWidth : (bounds().width() > 0 ? bounds().width() : kUnboundedWidth);
  int lines = lineCount(m_text, m_font, width, m_lineBreak);
  // With a limit of 2, five wrapped lines count as 2; with 0 they count as 5.
  return m_numberOfLines > 0 ? std::min(lines, m_numberOfLines) : lines;
}

std::vector<std::string> Label::displayedTexts() const {
  if (m_text.empty()) return {};
  return {m_text};
}

}  // namespace kit
