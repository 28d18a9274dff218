/*
 * Rewrites the attributes of a text in place: the emoji value for the whole text, the font for a
 * given range.
 */
#include "ui/NSMutableAttributedStringEmoit.h"

#include <vector>

namespace hl::Emoit {

void setEmoit(kit::AttributedString& text, const std::optional<std::string>& value) {
  // The loop edits the text's attributes, so it walks a copy of the runs taken beforehand.
  const std::vector<kit::AttributedRun> runs = text.runs();
  for (const kit::AttributedRun& run : runs) {
    if (!run.attributes.custom.count(kEmoitAttributeName)) continue;
    // The run's other attributes are handed back, so that just the emoji one goes.
    kit::TextAttributes without = run.attributes;
    without.custom.erase(kEmoitAttributeName);
    text.setAttributes(run.range, without);
  }
  if (value) {
    kit::TextAttributes emoji;
    emoji.custom[kEmoitAttributeName] = *value;
    text.addAttributes({0, text.length()}, emoji);
  }
}

void addFontAttribute(kit::AttributedString& text, const kit::Font& font, kit::TextRange range) {
  kit::TextAttributes attributes;
  attributes.font = font;
  text.addAttributes(range, attributes);
}

}  // namespace hl::Emoit
