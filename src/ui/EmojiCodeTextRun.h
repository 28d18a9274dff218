#pragma once
// The run of an emoji code "(#name)" still in a text after the known codes became
// pictures: it colours the code blue and lets it be drawn as text, so a code the
// emoji table does not know stays visible. Main thread.
#include <string>
#include <string_view>
#include <vector>

#include "ui/RichTextRun.h"

namespace hl {

class EmojiCodeTextRun : public RichTextBaseRun {
 public:
  // "(#", word characters of any script (possibly none), ")"; matched case-insensitively.
  static constexpr const char* kCodePattern = "\\(#\\w*\\)";

  EmojiCodeTextRun();

  // Appends one run for each emoji code in `text` and returns the text unchanged.
  static std::string analyzeText(std::string_view text, std::vector<RichTextRunPtr>& runsArray);

  // Colours the code with the platform's blue, then marks it as every run does.
  void replaceTextWithAttributedString(kit::AttributedString& attributedString) const override;
  // Draws nothing itself: the code is drawn as ordinary text.
  bool drawRunWithRect(const kit::Rect& rect) const override;
};

}  // namespace hl
