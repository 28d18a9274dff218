/*
 * Shows one picture below the bar and turns a touch on the right bar button into a notice followed
 * by a pop. The page removes nothing itself; it only passes on the index text it was made with.
 */
#include "feed/RemovePicViewController.h"

#include <utility>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

RemovePicViewController::RemovePicViewController(kit::ImagePtr image, std::string buttonIndex)
    : m_image(std::move(image)), m_buttonIndex(std::move(buttonIndex)) {}

void RemovePicViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  imageView = std::make_shared<kit::ImageView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  imageView->setImage(m_image);
  view()->addSubview(imageView);
  m_rightBtn->setFrame(kit::Rect(screen.width() - 100, 20, 100, 44));
  m_rightBtn->setTitle(kDeleteTitle);
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // An action left on the button would run beside removePic on the same touch.
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  // Held weakly so that the button does not keep the page alive; once the page is gone, a touch
  // does nothing.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<RemovePicViewController>(weak.lock())) self->removePic();
  });
}

void RemovePicViewController::removePic() {
  // `noticfFlag` is read at this moment, so a name set after construction counts. Without a
  // navigation controller the notice still goes out and only the pop is skipped.
  kit::NotificationCenter::defaultCenter().post(noticfFlag, this, kit::Json(m_buttonIndex));
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
