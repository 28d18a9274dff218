#pragma once
// The runs of the rich text view: stretches of the shown text that are styled or
// drawn in their own way (emoji pictures, coloured codes). A run kind analyses a text
// into runs, styles its range when the attributed text is built, and may draw itself
// in place of the text. Values owned by the view that analysed them; main thread.
#include <memory>
#include <string>

#include "kit/ui/AttributedString.h"
#include "kit/ui/Font.h"
#include "kit/ui/Geometry.h"

namespace hl {

// Names of the attributes runs put on the attributed text.
inline constexpr const char* kRichTextRunAttribute = "RichTextRun";      // the run type
inline constexpr const char* kRichTextImageAttribute = "RichTextImage";  // a picture's name

class RichTextBaseRun {
 public:
  virtual ~RichTextBaseRun() = default;

  // Styles the run's range in the text being built; the base marks the range as a
  // rich-text run of its type.
  virtual void replaceTextWithAttributedString(kit::AttributedString& attributedString) const;
  // Draws the run in `rect` in place of its text; false when the text is drawn as
  // ordinary text.
  virtual bool drawRunWithRect(const kit::Rect& rect) const;

  int type = 0;
  kit::TextRange range;      // in the shown text
  std::string originalText;  // what the run stands for
  kit::Font originalFont;
  bool isResponseTouch = false;
};

// An emoji of the table: one space in the shown text, drawn as the picture named by
// the display name.
class RichTextImageRun : public RichTextBaseRun {
 public:
  static constexpr int kType = 1;

  RichTextImageRun() { type = kType; }
  void replaceTextWithAttributedString(kit::AttributedString& attributedString) const override;
  bool drawRunWithRect(const kit::Rect& rect) const override;

  std::string imageName;  // the display name "[name]"
};

using RichTextRunPtr = std::shared_ptr<RichTextBaseRun>;

}  // namespace hl
