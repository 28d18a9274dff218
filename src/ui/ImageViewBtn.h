#pragma once
// A button that keeps an image view of its own over the same rectangle as its frame.
// Nothing in the system makes one. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace hl {

class ImageViewBtn : public kit::Button {
 public:
  ImageViewBtn();
  explicit ImageViewBtn(const kit::Rect& frame);

  void setFrame(const kit::Rect& frame) override;
  // Made on first use: clear, added to the button.
  const std::shared_ptr<kit::ImageView>& currentImageView();

 private:
  std::shared_ptr<kit::ImageView> m_currentImageView;
};

}  // namespace hl
