/*
 * Builds a black screen when the view loads, with the chosen photo between two 40-point margins
 * and a back button that dismisses it without animation. The list and index must be set before
 * then, as the photo is picked only once.
 */
#include "media/ImageViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"

namespace hl {

void ImageViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::black());
  const kit::Rect bounds = kit::Screen::mainBounds();
  m_imageView = std::make_shared<kit::ImageView>(kit::Rect(0, 40, bounds.width(), bounds.height() - 80));
  m_imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (m_images && m_selectedIndex >= 0 && static_cast<std::size_t>(m_selectedIndex) < m_images->size()) {
    m_imageView->setImage((*m_images)[static_cast<std::size_t>(m_selectedIndex)]);
  }
  view()->addSubview(m_imageView);
  auto back = std::make_shared<kit::Button>(kit::Rect(0, 0, 60, 40), kit::ButtonType::Custom);
  back->setTitle("返回");
  // Held weakly, so the button's action does not keep its own controller alive.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  back->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<ImageViewController>(weak.lock())) self->backBtnClicked();
  });
  view()->addSubview(back);
}

void ImageViewController::backBtnClicked() { dismissViewController(false); }

}  // namespace hl
