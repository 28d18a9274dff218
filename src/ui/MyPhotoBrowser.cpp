/*
 * Builds the screen once, when the view loads: it asks the delegate for the photo at currentIndex,
 * picks a view able to show it and adds a tap that leads to finish(). currentIndex and
 * zoomPhotosToFill are read only then, so set them earlier.
 */
#include "ui/MyPhotoBrowser.h"

#include "kit/ui/Color.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/LumoImageView.h"

namespace hl {

void MyPhotoBrowser::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::black());
  // With 3 photos, index 2 is fetched, while 3 leaves m_photo empty and the screen black.
  if (auto delegate = m_delegate.lock(); delegate && delegate->numberOfPhotosInPhotoBrowser(*this) > currentIndex) {
    m_photo = delegate->photoAtIndex(*this, currentIndex);
  }
  // A photo with an address loads through the image loader; one with a picture or a
  // local file shows at once.
  if (m_photo && !m_photo->image && m_photo->URL.find("://") != std::string::npos) {
    auto remote = std::make_shared<LumoImageView>(root->bounds());
    remote->setImageURL(m_photo->URL);
    m_photoView = remote;
  } else {
    m_photoView = std::make_shared<kit::ImageView>(root->bounds());
    if (m_photo) m_photoView->setImage(m_photo->image ? m_photo->image : kit::Image::fromFile(m_photo->URL));
  }
  m_photoView->setContentMode(zoomPhotosToFill ? kit::ContentMode::ScaleAspectFill : kit::ContentMode::ScaleAspectFit);
  m_photoView->setClipsToBounds(true);
  root->addSubview(m_photoView);
  // The controller's view keeps the recognizer, so a strong capture here would form a cycle and
  // keep the browser alive.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  root->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<MyPhotoBrowser>(weak.lock())) self->finish();
  }));
}

void MyPhotoBrowser::finish() {
  if (auto delegate = m_delegate.lock()) delegate->photoBrowserDidFinishModalPresentation(*this);
}

}  // namespace hl
