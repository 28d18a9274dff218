#pragma once
// An editable text that also shows small pictures inline (the chat's emoji): each
// picture stands in the text as one space (U+0020) at its place and moves with the
// edits around it. It is drawn at the size it was given, in the line where its
// space stands, and the text after it moves on by its width (the space is laid out
// as an object box of that size; text() keeps the space). The field draws its text
// itself, left-aligned, so that the caret, the size that fits and the drawing share
// one layout.
// It places its caret where the last touch went down, tells its owner when a touch
// begins (before editing starts) and reports the caret's rectangle and the size its
// text needs. Main thread only.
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

  // The caret at the end of the text before it (right of a picture before it), one
  // line of the font high, in the view's content coordinates.
  Rect caretRect() const;
  // Moves the caret to the text position nearest to where the last touch went down
  // (the end of the text when no touch came yet).
  void setCaretAtLastTouch();
  // The laid-out text's height (pictures included) within `size`'s width, rounded up
  // to a whole point, plus the container insets.
  Size sizeThatFits(Size size) const override;
  Size contentSizeForText() const override;
  // Where the text is set in the view's content coordinates (the container insets
  // and a small padding on each side); its height is unbounded.
  Rect textRect(double viewWidth) const;
  // The text as laid out: each picture's space an object box of the picture's size,
  // and a composition in progress after the committed text.
  AttributedString laidOutText() const;
  // The text (composition included), then each picture in its space's box.
  void draw(GraphicsContext& context, const Rect& rect) const override;

  // Called when a touch begins on the field, before it is handled.
  std::function<void()> onTouchBegan;
  void touchesBegan(const Touch& touch) override;

 protected:
  void willReplaceText(TextRange range, const std::string& replacement) override;
  // Text set in code has no pictures.
  void didSetText() override { m_images.clear(); }

 private:
  int indexNearest(Point point) const;
  // The caret's rectangle at each text position 0...length.
  std::vector<Rect> caretRects() const;
  AttributedString layoutOf(bool withComposition) const;

  double m_lineSpacing = 0;
  std::vector<InlineImage> m_images;
  std::optional<Point> m_lastTouch;
};

}  // namespace kit
