/*
 * Reads emoji pictures and links out of the label's attributed text, run by run. Nothing is
 * cached: each call works on the text as it is then, so a link index is valid only until the text
 * changes.
 */
#include "ui/AttributedLabel.h"

#include <cstdlib>

#include "ui/NSMutableAttributedStringEmoit.h"
#include "ui/NSStringString.h"

namespace hl {

AttributedLabel::AttributedLabel() : AttributedLabel(kit::Rect()) {}

AttributedLabel::AttributedLabel(const kit::Rect& frame) : kit::Label(frame) { setUserInteractionEnabled(true); }

std::vector<AttributedLabel::Picture> AttributedLabel::pictures() const {
  std::vector<Picture> found;
  const kit::AttributedString text = attributedText();
  for (const kit::AttributedRun& run : text.runs()) {
    auto it = run.attributes.custom.find(Emoit::kEmoitAttributeName);
    if (it == run.attributes.custom.end()) continue;
    // A value "smile.png|24|20" gives the name smile.png and a size of 24 by 20. A size field that
    // is not a number becomes 0.
    std::vector<std::string> fields = string::seperateByCharacter(it->second, u'|');
    if (fields.size() != 3 || fields[0].empty()) continue;  // not a value this label can draw
    found.push_back({run.range, fields[0], {std::atof(fields[1].c_str()), std::atof(fields[2].c_str())}});
  }
  return found;
}

std::vector<AttributedLabel::Link> AttributedLabel::links() const {
  std::vector<Link> found;
  const kit::AttributedString text = attributedText();
  for (const kit::AttributedRun& run : text.runs()) {
    if (run.attributes.link) found.push_back({run.range, *run.attributes.link});
  }
  return found;
}

void AttributedLabel::selectLink(std::size_t index) {
  std::vector<Link> all = links();
  // An index past the end is ignored, which also covers a text without links.
  if (index >= all.size()) return;
  if (auto delegate = m_delegate.lock()) delegate->attributedLabelDidSelectLinkWithURL(*this, all[index].url);
}

}  // namespace hl
