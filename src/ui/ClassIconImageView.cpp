/*
 * Layers a picture and a transparent button over an outer image view that normally holds the frame
 * picture. The setters differ in whether they redo the circle, replace the frame picture or filter
 * the URL; the constructor does none of these, so a new icon has no frame and no rounding until a
 * setter adds them. Taps go from the button through headIconClicked to the delegate.
 */
#include "ui/ClassIconImageView.h"

#include "kit/image/ImageDownloadCache.h"
#include "kit/ui/Button.h"
#include "ui/LumoImageView.h"

namespace hl {

ClassIconImageView::ClassIconImageView(const kit::Rect& frame) : kit::ImageView(frame) {
  kit::Rect inner(3, 3, frame.width() - 6, frame.height() - 6);
  m_classIconView = std::make_shared<LumoImageView>(inner);
  m_classIconView->setUserInteractionEnabled(false);
  addSubview(m_classIconView);
  // Added after the picture, so it lies on top and takes the taps. Later inset changes move the
  // picture but not the button.
  m_classIconBtn = std::make_shared<kit::Button>(inner, kit::ButtonType::Custom);
  m_classIconBtn->setBackgroundColor(kit::Color::clear());
  // Raw: the button is this view's own subview and dies with it.
  m_classIconBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { headIconClicked(); });
  addSubview(m_classIconBtn);
}

bool ClassIconImageView::isPictureURL(const std::string& url) {
  // Looks for the letters anywhere in the text and minds their case: "a.png?w=80" is accepted,
  // while "a.PNG" and an empty URL are not.
  return url.find("jpg") != std::string::npos || url.find("png") != std::string::npos;
}

void ClassIconImageView::loadFiltered(const std::string& url, const std::string& defaultImage) {
  kit::ImagePtr placeholder = kit::Image::named(defaultImage);
  if (isPictureURL(url)) {
    m_classIconView->setImageForAllSDK(url, placeholder);
  } else {
    // A load still running would replace the default picture when it lands.
    kit::image::ImageDownloadCache::shared().cancelCurrentImageLoad(*m_classIconView);
    m_classIconView->setImage(placeholder);
  }
}

void ClassIconImageView::setNewImage(const std::string& url, const std::string& withDefaultImg) {
  kit::ImageView::setImage(kit::Image::named(kFrameImageName));
  // Half the inner width makes a circle if the view is square: a width of 60 gives an inner width
  // of 54 and a radius of 27.
  m_classIconView->setCornerRadius((frame().width() - 6) / 2);
  m_classIconView->setClipsToBounds(true);
  loadFiltered(url, withDefaultImg);
}

void ClassIconImageView::setNewImage(kit::ImagePtr image, const std::string& withDefaultImg) {
  (void)withDefaultImg;
  kit::ImageView::setImage(kit::Image::named(kFrameImageName));
  m_classIconView->setCornerRadius((frame().width() - 6) / 2);
  m_classIconView->setClipsToBounds(true);
  m_classIconView->setImage(std::move(image));
}

// Works from the current frame, so it has to run again after a resize. With a 60-point square and
// an inset of 5, the picture is 50 points wide with a radius of 25.
void ClassIconImageView::applyInset(int inset) {
  double w = frame().width(), h = frame().height();
  m_classIconView->setFrame(kit::Rect(inset, inset, w - 2 * inset, h - 2 * inset));
  m_classIconView->setCornerRadius((w - 2 * inset) / 2);
  m_classIconView->setClipsToBounds(true);
}

void ClassIconImageView::setNewImage(const std::string& url, int WithSpeWith, const std::string& withDefaultImg) {
  applyInset(WithSpeWith);
  kit::ImageView::setImage(kit::Image::named(kFrameImageName));
  m_classIconView->setImageForAllSDK(url, kit::Image::named(withDefaultImg));
}

void ClassIconImageView::setNewImage(kit::ImagePtr image, int WithSpeWith, const std::string& withDefaultImg) {
  (void)withDefaultImg;
  applyInset(WithSpeWith);
  kit::ImageView::setImage(kit::Image::named(kFrameImageName));
  m_classIconView->setImage(std::move(image));
}

void ClassIconImageView::setImage(kit::ImagePtr image, int WithSpeWith) {
  applyInset(WithSpeWith);
  // The image goes to the outer view in place of the frame picture; the inner picture stays as it
  // was.
  kit::ImageView::setImage(std::move(image));
}

// Leaves frame picture and rounding alone, so it suits an icon that another setter has already
// shaped.
void ClassIconImageView::setClassImage(const std::string& url, const std::string& withDefaultImg) {
  loadFiltered(url, withDefaultImg);
}

void ClassIconImageView::setClassImage(kit::ImagePtr image, const std::string& withDefaultImg) {
  (void)withDefaultImg;
  m_classIconView->setImage(std::move(image));
}

void ClassIconImageView::headIconClicked() {
  if (auto delegate = m_headClkDelegate.lock()) delegate->headBeClicked();
}

}  // namespace hl
