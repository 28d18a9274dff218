/*
 * Trims over-long text in place; text within the limit is not written back.
 */
#include "ui/UITextViewLengthRestrain.h"

#include <string>

#include "kit/foundation/Text.h"
#include "kit/ui/TextInputMode.h"

namespace hl::LengthRestrain {

void restrainLengthTo(kit::TextView& view, std::size_t n) {
  if (kit::TextInputMode::currentPrimaryLanguage() == "zh-Hans" && view.hasMarkedText()) return;
  std::u16string text = kit::text::toUtf16(view.text());
  if (text.size() <= n) return;
  std::size_t cut = n;
  // For "a" plus a surrogate pair and n = 2, unit 1 is a high surrogate, so only "a" stays.
  if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;  // keep a pair whole
  text.resize(cut);
  view.setText(kit::text::fromUtf16(text));
}

}  // namespace hl::LengthRestrain
