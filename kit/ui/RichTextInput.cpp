#include "kit/ui/RichTextInput.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Text.h"
#include "kit/ui/GraphicsContext.h"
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
  setContentSize(contentSizeForText());
  if (keepDelegate) keepDelegate->textViewDidChange(*this);
  return true;
}

std::vector<RichTextInput::InlineImage> RichTextInput::inlineImages() const {
  // Only those whose space still stands (a space in a text set from outside is no picture).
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

namespace {

// Room kept free on each side of the lines, inside the container insets.
constexpr double kRichTextInputLinePadding = 5;

}  // namespace

Rect RichTextInput::textRect(double viewWidth) const {
  const EdgeInsets& inset = textContainerInset();
  return {inset.left + kRichTextInputLinePadding, inset.top,
          std::max(0.0, viewWidth - inset.left - inset.right - 2 * kRichTextInputLinePadding), 1e5};
}

AttributedString RichTextInput::laidOutText() const { return layoutOf(true); }

AttributedString RichTextInput::layoutOf(bool withComposition) const {
  // Each picture's space becomes the object character: one UTF-16 unit as well, so
  // every position and range of the text still holds.
  std::u16string units = text::toUtf16(this->text());
  const std::vector<InlineImage> images = inlineImages();
  for (const auto& image : images) units[static_cast<std::size_t>(image.location)] = kObjectReplacementCharacter;
  if (withComposition) units += text::toUtf16(markedText());
  TextAttributes base;
  base.font = font();
  base.foregroundColor = textColor();
  AttributedString laidOut(text::fromUtf16(units), base);
  const AttributedString styled = attributedText();
  for (const AttributedRun& run : styled.runs()) laidOut.setAttributes(run.range, run.attributes);
  for (const auto& image : images) {
    TextAttributes box;
    box.objectSize = image.size;
    laidOut.addAttributes({static_cast<std::size_t>(image.location), 1}, box);
  }
  return laidOut;
}

std::vector<Rect> RichTextInput::caretRects() const {
  const AttributedString laidOut = layoutOf(false);
  const std::size_t length = laidOut.length();
  const Rect area = textRect(bounds().width());
  const double line = lineHeight(font());
  std::vector<std::size_t> indices(length);
  for (std::size_t i = 0; i < length; ++i) indices[i] = i;
  const std::vector<Rect> at = characterRects(laidOut, font(), area.width(), indices);
  // A caret stands at the left edge of the character after it, one line of the font
  // high around its line's middle (where the pictures' middles are too).
  auto caretAt = [&](double x, double middle) {
    const double left = std::min(x, area.width() > 0 ? area.width() : x);
    return Rect{area.x() + left, area.y() + std::max(0.0, middle - line / 2), 2, line};
  };
  std::vector<Rect> carets;
  carets.reserve(length + 1);
  for (const Rect& r : at) carets.push_back(caretAt(r.x(), r.midY()));
  // The end: right of the last character, or at the start of the line after a line end.
  const std::u16string units = text::toUtf16(laidOut.string());
  if (length == 0) {
    carets.push_back(caretAt(0, line / 2));
  } else if (units.back() == u'\n') {
    carets.push_back(caretAt(0, at.back().maxY() + line / 2));
  } else {
    carets.push_back(caretAt(at.back().maxX(), at.back().midY()));
  }
  return carets;
}

Rect RichTextInput::caretRect() const {
  const std::vector<Rect> carets = caretRects();
  return carets[std::min<std::size_t>(selectedRange().location, carets.size() - 1)];
}

int RichTextInput::indexNearest(Point point) const {
  // The first position whose caret lies at or past the point on the point's line.
  const std::vector<Rect> carets = caretRects();
  for (std::size_t i = 0; i < carets.size(); ++i) {
    if (point.y < carets[i].maxY() && carets[i].x() >= point.x) return static_cast<int>(i);
  }
  return static_cast<int>(carets.size() - 1);
}

void RichTextInput::setCaretAtLastTouch() {
  const int length = static_cast<int>(text::length(this->text()));
  setSelectedRange({static_cast<std::size_t>(m_lastTouch ? std::min(indexNearest(*m_lastTouch), length) : length), 0});
}

Size RichTextInput::sizeThatFits(Size size) const {
  const AttributedString laidOut = layoutOf(true);
  const double height = laidOut.length() == 0
                            ? lineHeight(font())
                            : std::ceil(measureAttributedText(laidOut, font(), textRect(size.width).width()).height);
  return {size.width, height + textContainerInset().top + textContainerInset().bottom};
}

Size RichTextInput::contentSizeForText() const { return {bounds().width(), sizeThatFits(bounds().size).height}; }

void RichTextInput::draw(GraphicsContext& context, const Rect& rect) const {
  (void)rect;
  const Rect area = textRect(bounds().width());
  const AttributedString laidOut = layoutOf(true);
  context.drawText(laidOut, font(), textColor(), area);

  const std::vector<InlineImage> images = inlineImages();
  if (images.empty()) return;
  std::vector<std::size_t> places;
  for (const auto& image : images) places.push_back(static_cast<std::size_t>(image.location));
  // Each space's box is the picture's size: the picture fills it.
  const std::vector<Rect> boxes = characterRects(laidOut, font(), area.width(), places);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImagePtr& image = images[i].image;
    if (!image || image->isPlaceholder() || boxes[i].isEmpty()) continue;
    const Rect& box = boxes[i];
    context.drawImage(image, Rect(area.x() + box.x(), area.y() + box.y(), box.width(), box.height()));
  }
}

void RichTextInput::touchesBegan(const Touch& touch) {
  m_lastTouch = touch.locationIn(this);
  if (onTouchBegan) onTouchBegan();
  TextView::touchesBegan(touch);
}

}  // namespace kit
