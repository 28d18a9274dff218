#include "scores/NoScoreDataView.h"

namespace hl {

NoScoreDataView::NoScoreDataView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::whiteColor());
  const double w = frame.width();
  imageView = std::make_shared<kit::ImageView>(kit::Rect((w - 100) / 2, 60, 100, 100));
  imageView->setImage(kit::Image::named(kImage));
  imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(imageView);
  textLabel = std::make_shared<kit::Label>(kit::Rect(0, 170, w, 30));
  textLabel->setText(kText);
  textLabel->setTextAlignment(kit::TextAlignment::Center);
  textLabel->setFont(kit::Font::system(15));
  textLabel->setTextColor(kit::Color::rgb255(0x99, 0x99, 0x99));
  addSubview(textLabel);
}

}  // namespace hl
