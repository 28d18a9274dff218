/*
 * Adds a progress spinner and tap reporting to the remote image view. The base class calls
 * imageLoadWillWait when a picture is not ready, which starts the spinner, and each of the three
 * loader callbacks stops it before passing on to the base. A touch that ends inside the view goes
 * through callEvent to the weak delegate.
 */
#include "ui/LumoImageViewEx.h"

#include "kit/ui/ActivityIndicator.h"

namespace hl {

LumoImageViewEx::LumoImageViewEx() : LumoImageViewEx(kit::Rect()) {}

LumoImageViewEx::LumoImageViewEx(const kit::Rect& frame) : LumoImageView(frame) { setUserInteractionEnabled(true); }

LumoImageViewEx::~LumoImageViewEx() { m_activityView.reset(); }

// Placed from the frame at first use: a 100 × 80 view puts it at 40, 30. This method does not move
// it later.
std::shared_ptr<kit::ActivityIndicator> LumoImageViewEx::activityView() {
  if (!m_activityView) {
    double w = frame().width(), h = frame().height();
    m_activityView = std::make_shared<kit::ActivityIndicator>(kit::Rect(w / 2 - 10, h / 2 - 10, 20, 20),
                                                              kit::ActivityIndicatorStyle::Gray);
    m_activityView->setHidesWhenStopped(true);
    addSubview(m_activityView);
  }
  return m_activityView;
}

void LumoImageViewEx::imageLoadWillWait() { activityView()->startAnimating(); }

void LumoImageViewEx::stopSpinner() {
  // Checks the field rather than calling activityView(), which would create a spinner merely to
  // stop it.
  if (m_activityView) m_activityView->stopAnimating();
}

void LumoImageViewEx::imageLoaderDidLoad(const kit::image::ImageLoaderNotification& notification) {
  stopSpinner();
  LumoImageView::imageLoaderDidLoad(notification);
}

void LumoImageViewEx::imageLoaderDidFailToLoad(const kit::image::ImageLoaderNotification& notification) {
  stopSpinner();
  LumoImageView::imageLoaderDidFailToLoad(notification);
}

void LumoImageViewEx::getCachedImage(const kit::ImagePtr& image) {
  stopSpinner();
  LumoImageView::getCachedImage(image);
}

void LumoImageViewEx::touchesBegan(const kit::Touch& touch) { (void)touch; }

void LumoImageViewEx::touchesMoved(const kit::Touch& touch) { (void)touch; }

void LumoImageViewEx::touchesEnded(const kit::Touch& touch) {
  kit::Point p = touch.locationIn(this);
  if (p.x > 0 && p.x < frame().width() && p.y > 0 && p.y < frame().height()) callEvent();
}

void LumoImageViewEx::callEvent() {
  if (auto delegate = m_exDelegate.lock()) delegate->imageExViewDidOk(*this);
}

}  // namespace hl
