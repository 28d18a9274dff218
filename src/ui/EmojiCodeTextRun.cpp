/*
 * Finds emoji codes by pattern and makes a run for each, which later colours its own stretch of
 * the attributed text. analyzeText() fills in the range that replaceTextWithAttributedString()
 * depends on, so that range must still fit the string handed to it.
 */
#include "ui/EmojiCodeTextRun.h"

#include <memory>

#include "kit/foundation/Text.h"
#include "ui/RegexMatches.h"

namespace hl {

EmojiCodeTextRun::EmojiCodeTextRun() {
  type = 0;
  isResponseTouch = true;
}

std::string EmojiCodeTextRun::analyzeText(std::string_view text, std::vector<RichTextRunPtr>& runsArray) {
  const std::u16string s = kit::text::toUtf16(text);
  for (const regex::Match& match : regex::allMatches(kit::text::toUtf16(kCodePattern), regex::kCaseInsensitive, s)) {
    auto run = std::make_shared<EmojiCodeTextRun>();
    // Ranges count UTF-16 units, not bytes: in "x(#Ab_9)" the code is {1, 7}. This is why the text
    // is converted before matching.
    run->range = {match.location, match.length};
    run->originalText = kit::text::fromUtf16(std::u16string_view(s).substr(match.location, match.length));
    runsArray.push_back(std::move(run));
  }
  return std::string(text);
}

void EmojiCodeTextRun::replaceTextWithAttributedString(kit::AttributedString& attributedString) const {
  kit::TextAttributes blue;
  blue.foregroundColor = kit::Color::rgba(0, 0, 1);
  attributedString.addAttributes(range, blue);
  RichTextBaseRun::replaceTextWithAttributedString(attributedString);
}

bool EmojiCodeTextRun::drawRunWithRect(const kit::Rect& rect) const {
  (void)rect;
  return false;
}

}  // namespace hl
