/*
 * A button that passes its frame on to an image view made on first request, so later frame changes
 * reach both.
 */
#include "ui/ImageViewBtn.h"

namespace hl {

ImageViewBtn::ImageViewBtn() : kit::Button(kit::ButtonType::Custom) {}

ImageViewBtn::ImageViewBtn(const kit::Rect& frame) : kit::Button(frame, kit::ButtonType::Custom) {
  // Virtual calls made by the base constructor do not reach this class's setFrame, so the image
  // view is framed here.
  currentImageView()->setFrame(frame);
}

void ImageViewBtn::setFrame(const kit::Rect& frame) {
  kit::Button::setFrame(frame);
  currentImageView()->setFrame(frame);
}

const std::shared_ptr<kit::ImageView>& ImageViewBtn::currentImageView() {
  if (!m_currentImageView) {
    m_currentImageView = std::make_shared<kit::ImageView>();
    m_currentImageView->setBackgroundColor(kit::Color::clear());
    addSubview(m_currentImageView);
  }
  return m_currentImageView;
}

}  // namespace hl
