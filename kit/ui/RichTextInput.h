#pragma once
// An editable text that also shows small pictures inline (the chat's emoji): each
// picture stands in the text as one space (U+0020) at its place and moves with the
// edits around it. It places its caret where the last touch went down, tells its
// owner when a touch begins (before editing starts) and reports the caret's
// rectangle and the size its text needs. Main thread only.
#include <functional>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/TextView.h"

namespace kit {

class RichTextInput : public TextView {
 public:
  struct InlineImage {
    int location = 0;  // UTF-16 index of the picture's space
    ImagePtr image;
    Size size;
  };

  RichTextInput();
  explicit RichTextInput(const Rect& frame);

  double lineSpacing() const { return m_lineSpacing; }
  void setLineSpacing(double spacing) { m_lineSpacing = spacing; }

  // Puts `image` at the caret as one space (replacing a selection). Like a typed
  // character it reaches did-change; the should-change filter is not asked, so the
  // owner decides beforehand. False when not editing.
  bool insertImage(ImagePtr image, Size size);
  // The pictures still standing in the text, in text order.
  std::vector<InlineImage> inlineImages() const;

  // The caret at the end of the text before it, one line high.
  Rect caretRect() const;
  // Moves the caret to the text position nearest to where the last touch went down
  // (the end of the text when no touch came yet).
  void setCaretAtLastTouch();
  Size sizeThatFits(Size size) const override;

  // Called when a touch begins on the field, before it is handled.
  std::function<void()> onTouchBegan;
  void touchesBegan(const Touch& touch) override;

 protected:
  void willReplaceText(TextRange range, const std::string& replacement) override;

 private:
  int indexNearest(Point point) const;

  double m_lineSpacing = 0;
  std::vector<InlineImage> m_images;
  std::optional<Point> m_lastTouch;
};

}  // namespace kit
