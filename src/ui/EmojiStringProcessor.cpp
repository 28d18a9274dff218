/*
 * Rewrites known emoji codes as bracketed names, has the markup parser turn those and the @names
 * into attributes, and puts the result on a label. The caller gets back the bracketed text, not
 * what the label shows.
 */
#include "ui/EmojiStringProcessor.h"

#include "kit/foundation/Text.h"
#include "ui/EmojiHTMLParser.h"
#include "ui/EmojiTable.h"
#include "ui/SubStringFinder.h"

namespace hl {

EmojiStringProcessor::EmojiStringProcessor(std::shared_ptr<AttributedLabelDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

std::string EmojiStringProcessor::transformString(std::string_view text, bool* containEmoji) {
  std::vector<SubString> codes = SubStringFinder::find(text, "(#");
  std::u16string result = kit::text::toUtf16(text);
  // The table file is read once per text, not once per code: a text may hold thousands.
  const kit::Json table = codes.empty() ? kit::Json::object() : emoji::loadNameTable();
  for (const SubString& code : codes) {
    const std::u16string whole = kit::text::toUtf16(code.string);
    if (whole.size() < 3) continue;
    // Drops "(#" in front and ")" behind: "(#OK)" has 5 units, so 2 are taken from position 2,
    // giving "OK".
    const std::string name = kit::text::fromUtf16(std::u16string_view(whole).substr(2, whole.size() - 3));
    if (!table.contains(name)) continue;
    // The code is searched for by its text because each replacement makes the result one unit
    // shorter ("(#OK)" → "[OK]"), so the positions found at the start no longer hold.
    const std::size_t at = result.find(whole);
    if (at == std::u16string::npos) continue;
    result.replace(at, whole.size(), u"[" + kit::text::toUtf16(name) + u"]");
    // Set to true but never to false, so the caller has to start it at false.
    if (containEmoji) *containEmoji = true;
  }
  return kit::text::fromUtf16(result);
}

std::string EmojiStringProcessor::addExpressionAndLink(AttributedLabel& label, std::string_view rawstring) {
  std::string transformed = transformString(rawstring);
  kit::AttributedString parsed = EmojiHTMLParser::attributedStringFromMarkup(transformed);
  kit::TextAttributes font;
  font.font = kit::Font::system(14);
  // The length comes from the parsed text, which is shorter than `transformed` wherever a name
  // became a one-space picture.
  parsed.addAttributes({0, parsed.length()}, font);
  label.setFont(kit::Font::system(14));
  label.setTextAlignment(kit::TextAlignment::Left);
  label.setLineBreakMode(kit::LineBreak::CharWrap);
  label.setDelegate(m_delegate);
  label.setAttributedText(std::move(parsed));
  return transformed;
}

}  // namespace hl
