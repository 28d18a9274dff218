/*
 * Turns a text with bracketed emoji names into runs, an attributed text and a laid-out copy, then
 * draws that copy with the pictures on top. Each setter here stores its value and calls analyse(),
 * which rebuilds everything from the original text, so measuring and drawing only read the
 * results. Runs point into the shown text by UTF-16 ranges. Both sizeThatFits() and draw() use the
 * laid-out copy, so the measured size includes the room for pictures.
 */
#include "ui/RichTextView.h"

#include <cmath>
#include <memory>

#include "kit/foundation/Text.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextMeasure.h"
#include "ui/EmojiCodeTextRun.h"

namespace hl {

RichTextView::RichTextView() : RichTextView(kit::Rect()) {}

// One analyser is registered from the start; nothing is analysed until a setter is called.
RichTextView::RichTextView(const kit::Rect& frame) : kit::View(frame), m_analyzers{&EmojiCodeTextRun::analyzeText} {
  setBackgroundColor(kit::Color::clear());
}

void RichTextView::setText(std::string text) {
  m_text = std::move(text);
  analyse();
}

void RichTextView::setEmojiNames(std::set<std::string> names) {
  m_emojiNames = std::move(names);
  analyse();
}

void RichTextView::setFont(const kit::Font& font) {
  m_font = font;
  analyse();
}

void RichTextView::setTextColor(const kit::Color& color) {
  m_textColor = color;
  analyse();
}

void RichTextView::setLineSpacing(double spacing) {
  m_lineSpacing = spacing;
  analyse();
}

// Starts from m_text every time, never from an earlier result, so repeated calls do not build on
// each other.
void RichTextView::analyse() {
  m_runs.clear();
  const std::u16string s = kit::text::toUtf16(m_text);
  std::u16string shown;
  shown.reserve(s.size());

  // Emoji pass: a stretch from "[" to the next "]" (or to the end of the text) is a
  // picture when it is exactly a display name; a "[" inside the stretch ends it as
  // plain text and starts a new one.
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != u'[') {
      shown.push_back(s[i++]);
      continue;
    }
    std::size_t j = i + 1;
    while (j < s.size() && s[j] != u']' && s[j] != u'[') ++j;
    // The new "[" is left for the next round: "[a[b]" gives "[a" as plain text and the scan goes
    // on at "[b]".
    if (j < s.size() && s[j] == u'[') {
      shown.append(s, i, j - i);
      i = j;
      continue;
    }
    const std::size_t end = j < s.size() ? j + 1 : s.size();
    const std::string stretch = kit::text::fromUtf16(std::u16string_view(s).substr(i, end - i));
    if (m_emojiNames.count(stretch)) {
      auto run = std::make_shared<RichTextImageRun>();
      // Taken before the space is appended, so the range covers that space. If "[x]" is a known
      // name, "a[x]b" is shown as "a b" with the run at {1, 1}.
      run->range = {shown.size(), 1};
      run->originalText = stretch;
      run->originalFont = m_font;
      run->imageName = stretch;
      m_runs.push_back(std::move(run));
      shown.push_back(u' ');
    } else {
      shown.append(s, i, end - i);
    }
    i = end;
  }
  m_shownText = kit::text::fromUtf16(shown);

  // Each analyser works on the text the one before it returned. Runs already found are not
  // shifted, so an analyser must leave the picture spaces at their positions.
  for (const RunAnalyzer& analyzer : m_analyzers) {
    std::vector<RichTextRunPtr> found;
    m_shownText = analyzer(m_shownText, found);
    for (auto& run : found) {
      run->originalFont = m_font;
      m_runs.push_back(std::move(run));
    }
  }

  kit::TextAttributes base;
  base.font = m_font;
  base.foregroundColor = m_textColor;
  if (m_lineSpacing > 0) base.lineSpacing = m_lineSpacing;
  m_attributed = kit::AttributedString(m_shownText, base);
  // Runs style over the base attributes, so the base must be in place first.
  for (const auto& run : m_runs) run->replaceTextWithAttributedString(m_attributed);

  // The laid-out copy: each picture's space becomes the object character (one UTF-16
  // unit as well, so every range still holds) with the picture's room.
  std::u16string laidOut = kit::text::toUtf16(m_shownText);
  kit::TextAttributes room;
  room.objectSize = kit::Size{pictureSide(), pictureSide()};
  std::vector<kit::TextRange> pictures;
  for (const auto& run : m_runs) {
    // A range beyond the text is skipped, since the loop below would write past the end of the
    // string.
    if (!dynamic_cast<const RichTextImageRun*>(run.get()) || run->range.end() > laidOut.size()) continue;
    for (std::size_t k = run->range.location; k < run->range.end(); ++k) laidOut[k] = kit::kObjectReplacementCharacter;
    pictures.push_back(run->range);
  }
  m_laidOut = m_attributed;
  if (!pictures.empty()) {
    kit::AttributedString styled(kit::text::fromUtf16(laidOut));
    // The characters differ from m_attributed, so its attributes are copied range by range. The
    // picture room is added afterwards so that the copy cannot overwrite it.
    for (const kit::AttributedRun& run : m_attributed.runs()) styled.setAttributes(run.range, run.attributes);
    for (const kit::TextRange& range : pictures) styled.addAttributes(range, room);
    m_laidOut = std::move(styled);
  }
  setNeedsDisplay();
}

// Pictures are as high as a text line, so a new font changes their room and needs a new analysis.
double RichTextView::pictureSide() const { return kit::lineHeight(m_font); }

std::vector<std::string> RichTextView::pictureNames() const {
  std::vector<std::string> names;
  for (const auto& run : m_runs) {
    if (auto* picture = dynamic_cast<const RichTextImageRun*>(run.get())) names.push_back(picture->imageName);
  }
  return names;
}

std::vector<std::string> RichTextView::displayedTexts() const { return {m_shownText}; }

kit::Size RichTextView::sizeThatFits(kit::Size size) const {
  const kit::Size exact = kit::measureAttributedText(m_laidOut, m_font, size.width);
  // Rounded up so that the view is not smaller than its text: 20.3 becomes 21.
  return {std::ceil(exact.width), std::ceil(exact.height)};
}

void RichTextView::draw(kit::GraphicsContext& context, const kit::Rect& rect) const {
  (void)rect;
  const kit::Rect box(kit::Point{0, 0}, bounds().size);
  context.drawText(m_laidOut, m_font, m_textColor, box);

  // The two lists grow together, so boxes[i] below belongs to pictures[i].
  std::vector<const RichTextImageRun*> pictures;
  std::vector<std::size_t> places;
  for (const auto& run : m_runs) {
    auto* picture = dynamic_cast<const RichTextImageRun*>(run.get());
    if (!picture || !picture->drawRunWithRect({})) continue;
    pictures.push_back(picture);
    places.push_back(picture->range.location);
  }
  if (pictures.empty()) return;
  // Each picture is centred on its space's box (the box is the picture's size).
  const std::vector<kit::Rect> boxes = kit::characterRects(m_laidOut, m_font, box.width(), places);
  const double side = pictureSide();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // An empty box gives no place to draw at.
    if (boxes[i].isEmpty()) continue;
    // The display name is the picture's name among the resources.
    const kit::ImagePtr image = kit::Image::named(pictures[i]->imageName);
    // Without a real image the picture's room is left as it is.
    if (!image || image->isPlaceholder()) continue;
    // Half a side back from the middle: with midX 50 and a side of 20 the left edge is 40.
    context.drawImage(image, kit::Rect(boxes[i].midX() - side / 2, boxes[i].midY() - side / 2, side, side));
  }
}

}  // namespace hl
