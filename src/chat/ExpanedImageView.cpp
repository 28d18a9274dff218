/*
 * Shows one picture fitted into a white layer. create() constructs the viewer and then builds its
 * children; setImage(), or a finished load started by setImageUrl(), passes the picture's size to
 * setSize(), which places the picture view. The placed size stays in m_originalSize, and
 * scaGesture() scales from there.
 */
#include "chat/ExpanedImageView.h"

#include <cmath>

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AffineTransform.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "media/NSDataImage.h"

namespace hl {

std::shared_ptr<ExpanedImageView> ExpanedImageView::create(const kit::Rect& frame) {
  auto viewer = std::make_shared<ExpanedImageView>(frame);
  // build() needs shared_from_this(), which works only once a shared_ptr owns the viewer, so it
  // cannot run in the constructor.
  viewer->build();
  return viewer;
}

ExpanedImageView::ExpanedImageView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::whiteColor());
  setUserInteractionEnabled(true);
}

void ExpanedImageView::build() {
  // The viewer owns the button and the button owns this action: a shared pointer in it would be a
  // cycle that keeps the viewer alive after closing.
  std::weak_ptr<View> weak = weak_from_this();
  auto closer = std::make_shared<kit::Button>(kit::Rect{0, 0, kit::Screen::mainBounds().width(), frame().height()},
                                              kit::ButtonType::Custom);
  closer->setBackgroundColor(kit::Color::clear());
  closer->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) std::static_pointer_cast<ExpanedImageView>(self)->closeSelf();
  });
  addSubview(closer);

  m_expandImageview = std::make_shared<LumoImageViewEx>();
  m_expandImageview->setClipsToBounds(true);
  m_expandImageview->setUserInteractionEnabled(true);
  m_expandImageview->setBackgroundColor(kit::Color::clear());
  m_expandImageview->setExDelegate(std::static_pointer_cast<ExpanedImageView>(shared_from_this()));
  // Added after the closer, so it lies above it; its taps come back through imageExViewDidOk()
  // instead.
  addSubview(m_expandImageview);
}

double ExpanedImageView::pictureAreaHeight() {
  const double height = kit::Screen::mainBounds().height();
  // A screen 568 high leaves 568 - 84 = 484. Below system 7 another 20 goes, and 20 more on a 480
  // screen: 480 - 84 - 40 = 356.
  double area = height - 44 - 40;
  if (kit::Device::systemVersionNumber() < 7) {
    area -= 20;
    if (height == 480) area -= 20;
  }
  return area;
}

void ExpanedImageView::setImage(const kit::ImagePtr& image) {
  m_expandImageview->setImage(image);
  setSize(image ? image->size() : kit::Size{0, 0});
}

void ExpanedImageView::setSize(kit::Size size) {
  const double w = size.width;
  const double h = size.height;
  // Written as a negated test so that NaN, which fails every comparison, also ends here, before
  // the divisions below.
  if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) {
    // Nothing to fit: the white layer alone, still closing on a tap.
    m_expandImageview->setHidden(true);
    m_originalSize = {0, 0};
    return;
  }
  m_expandImageview->setHidden(false);
  const double screenWidth = kit::Screen::mainBounds().width();
  const double screenHeight = kit::Screen::mainBounds().height();
  const double area = pictureAreaHeight();
  if (h < screenWidth && w < area) {
    // A picture less than 200 high is drawn 200 wide in its own proportions: 100 × 50 becomes 200
    // × 100.
    const kit::Size shown = h < 200 ? kit::Size{200, 200 * h / w} : kit::Size{w, h};
    m_expandImageview->setFrame({(screenWidth - shown.width) / 2, (area - shown.height) / 2, shown.width, shown.height});
    m_originalSize = shown;
  } else if (h > w) {
    // Fits the height: with a 320 × 568 screen and an area of 484, a 600 × 1200 picture becomes
    // 242 × 484 at x 39, y 42.
    const double shownWidth = area * w / h;
    m_expandImageview->setFrame({(screenWidth - shownWidth) / 2, (screenHeight - area) / 2, shownWidth, area});
    m_originalSize = {shownWidth, area};
  } else {
    // Fits the width: on the same screen 1000 × 500 becomes 320 × 160 at y (484 - 160) / 2 = 162.
    const double shownHeight = screenWidth * h / w;
    m_expandImageview->setFrame({0, (area - shownHeight) / 2, screenWidth, shownHeight});
    m_originalSize = {screenWidth, shownHeight};
  }
}

void ExpanedImageView::closeSelf() { removeFromSuperview(); }

void ExpanedImageView::imageExViewDidOk(LumoImageViewEx& view) {
  (void)view;
  removeFromSuperview();
}

void ExpanedImageView::setImageUrl(const std::string& url, const kit::ImagePtr& placeholder) {
  m_expandImageview->setPlaceholderImage(placeholder);
  // Set before the address, so the delegate is in place when the load reports.
  m_expandImageview->setDelegate(std::static_pointer_cast<ExpanedImageView>(shared_from_this()));
  m_expandImageview->setImageURL(url);
}

void ExpanedImageView::imageViewLoadedImage(LumoImageView& imageView) {
  const kit::ImagePtr image = imageView.image();
  setSize(image ? image->size() : kit::Size{0, 0});
  // Without JPEG data or an address to serve as the key, nothing is stored.
  if (auto jpeg = Image::dataWithImage(image); jpeg && !imageView.imageURL().empty()) {
    kit::UserDefaults::standard().setObject(imageView.imageURL(), kit::Json::binary({jpeg->begin(), jpeg->end()}));
  }
}

bool ExpanedImageView::shouldRecognizeSimultaneouslyWith(kit::GestureRecognizer& recognizer,
                                                         kit::GestureRecognizer& other) {
  (void)other;
  return dynamic_cast<kit::PanGestureRecognizer*>(&recognizer) == nullptr;
}

void ExpanedImageView::scaGesture(double scale, bool ended) {
  if (ended) {
    // The next pinch starts again from scale 1.
    m_lastScale = 1.0;
    return;
  }
  // The factor is 1 plus the change since the last applied step: going from 1.0 to 1.2 gives 1.2.
  const double factor = 1 - (m_lastScale - scale);
  const kit::Size scaled{m_originalSize.width * factor, m_originalSize.height * factor};
  // A step that would pass three area heights is dropped whole; m_lastScale stays, so the next
  // step is measured from the last one applied.
  if (scaled.height > 3 * pictureAreaHeight()) return;
  m_expandImageview->setTransform(m_expandImageview->transform().concat(kit::AffineTransform::makeScale(factor, factor)));
  m_originalSize = scaled;
  if (m_bg) m_bg->setContentSize(scaled);
  m_expandImageview->setCenter({frame().width() / 2, frame().height() / 2});
  m_lastScale = scale;
}

}  // namespace hl
