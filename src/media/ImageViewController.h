#pragma once
// The full-screen preview of the photos picked for a message. It works on the
// caller's own list, so what it removes is gone from the message. This is the least
// the composers need until the preview's own work lands: the photo chosen on black
// and a back button that dismisses it.
//
// Presented modally by its composer. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ViewController.h"

namespace hl {

class ImageViewController : public kit::ViewController {
 public:
  void setImages(std::shared_ptr<std::vector<kit::ImagePtr>> images) { m_images = std::move(images); }
  const std::shared_ptr<std::vector<kit::ImagePtr>>& getImages() const { return m_images; }
  int selectedIndex() const { return m_selectedIndex; }
  void setSelectedIndex(int index) { m_selectedIndex = index; }

  void viewDidLoad() override;
  void backBtnClicked();

  std::shared_ptr<kit::ImageView> imageView() const { return m_imageView; }

 private:
  std::shared_ptr<std::vector<kit::ImagePtr>> m_images;
  int m_selectedIndex = 0;
  std::shared_ptr<kit::ImageView> m_imageView;
};

}  // namespace hl
