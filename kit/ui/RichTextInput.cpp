#include "kit/ui/RichTextInput.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextMeasure.h"

namespace kit {

RichTextInput::RichTextInput() = default;
RichTextInput::RichTextInput(const Rect& frame) : TextView(frame) {}

bool RichTextInput::insertImage(ImagePtr image, Size size) {
  if (!isEditing()) return false;
  const TextRange at = selectedRange();
  auto keepDelegate = delegate().lock();
  // The space goes in without the filter: detach the delegate for the edit itself.
  setDelegate({});
  const bool inserted = replaceText(at, " ");
  setDelegate(keepDelegate);
  if (!inserted) return false;
  const int location = static_cast<int>(std::min(at.location, text::length(this->text()) - 1));
  m_images.push_back({location, std::move(image), size});
  std::sort(m_images.begin(), m_images.end(),
            [](const InlineImage& a, const InlineImage& b) { return a.location < b.location; });
  if (keepDelegate) keepDelegate->textViewDidChange(*this);
  return true;
}

std::vector<RichTextInput::InlineImage> RichTextInput::inlineImages() const {
  // Setting the text in code drops the pictures: keep those whose space still stands.
  const std::u16string units = text::toUtf16(this->text());
  std::vector<InlineImage> standing;
  for (const auto& image : m_images) {
    if (image.location >= 0 && image.location < static_cast<int>(units.size()) && units[image.location] == u' ') {
      standing.push_back(image);
    }
  }
  return standing;
}

void RichTextInput::willReplaceText(TextRange range, const std::string& replacement) {
  const int start = static_cast<int>(range.location);
  const int end = static_cast<int>(range.location + range.length);
  const int added = static_cast<int>(text::length(replacement));
  std::erase_if(m_images, [&](const InlineImage& image) { return image.location >= start && image.location < end; });
  for (auto& image : m_images) {
    if (image.location >= end) image.location += added - static_cast<int>(range.length);
  }
}

Rect RichTextInput::caretRect() const {
  const std::u16string units = text::toUtf16(this->text());
  const std::size_t caret = std::min<std::size_t>(selectedRange().location, units.size());
  const std::string before = text::fromUtf16(std::u16string_view(units).substr(0, caret));
  const double width = bounds().width() - textContainerInset().left - textContainerInset().right;
  const double line = lineHeight(font());
  const Size upTo = before.empty() ? Size{0, line} : measureText(before, font(), width > 0 ? width : 0);
  // The caret's line: the last line of the text before it.
  const std::size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
  const double x = measureText(before.substr(lineStart), font(), 0).width;
  return {textContainerInset().left + std::min(x, width > 0 ? width : x),
          textContainerInset().top + std::max(0.0, upTo.height - line), 2, line};
}

int RichTextInput::indexNearest(Point point) const {
  const std::u16string units = text::toUtf16(this->text());
  const double line = lineHeight(font());
  const double width = bounds().width() - textContainerInset().left - textContainerInset().right;
  // Walk the text and take the first position whose caret lies at or past the
  // point on the point's line.
  for (std::size_t i = 0; i <= units.size(); ++i) {
    const std::string before = text::fromUtf16(std::u16string_view(units).substr(0, i));
    const Size upTo = before.empty() ? Size{0, line} : measureText(before, font(), width > 0 ? width : 0);
    const double top = textContainerInset().top + std::max(0.0, upTo.height - line);
    if (point.y < top + line && measureText(before, font(), 0).width + textContainerInset().left >= point.x) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(units.size());
}

void RichTextInput::setCaretAtLastTouch() {
  const int length = static_cast<int>(text::length(this->text()));
  setSelectedRange({static_cast<std::size_t>(m_lastTouch ? std::min(indexNearest(*m_lastTouch), length) : length), 0});
}

Size RichTextInput::sizeThatFits(Size size) const {
  const double width = size.width - textContainerInset().left - textContainerInset().right;
  const Size text = this->text().empty() ? Size{0, lineHeight(font())}
                                         : measureText(this->text(), font(), width > 0 ? width : 0);
  return {size.width, text.height + textContainerInset().top + textContainerInset().bottom};
}

void RichTextInput::touchesBegan(const Touch& touch) {
  m_lastTouch = touch.locationIn(this);
  if (onTouchBegan) onTouchBegan();
  TextView::touchesBegan(touch);
}

}  // namespace kit
