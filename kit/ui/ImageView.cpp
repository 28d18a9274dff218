/*
 * Picks the normal or the highlighted picture to show; the size it asks for follows the normal one
 * alone.
 */
#include "kit/ui/ImageView.h"

namespace kit {

ImageView::ImageView() : ImageView(Rect()) {}

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : ImageView(Rect()) {
  // Must come before the move below, after which image no longer holds the picture.
  if (image) setFrame(Rect({0, 0}, image->size()));
  m_image = std::move(image);
}

void ImageView::setImage(ImagePtr image) {
  m_image = std::move(image);
  setNeedsDisplay();
}

const ImagePtr& ImageView::displayedImage() const {
  return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

Size ImageView::sizeThatFits(Size size) const {
  (void)size;
  return m_image ? m_image->size() : Size{0, 0};
}

}  // namespace kit
