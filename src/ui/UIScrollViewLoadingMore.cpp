/*
 * Builds the footer as a plain view holding a spinner and a label, and leaves adding and removing
 * it to the caller.
 */
#include "ui/UIScrollViewLoadingMore.h"

#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace hl::LoadingMore {

std::shared_ptr<kit::View> loadingMoreWithFrame(kit::ScrollView& scrollView, const kit::Rect& frame) {
  (void)scrollView;
  auto footer = std::make_shared<kit::View>(frame);
  // The spinner keeps 10 free above and below: a 320 by 40 frame gives side 20 and x = 160 − 60 =
  // 100.
  const double side = frame.height() - 20;
  auto spinner = std::make_shared<kit::ActivityIndicator>(kit::Rect(frame.width() / 2 - 60, 10, side, side),
                                                          kit::ActivityIndicatorStyle::Gray);
  spinner->startAnimating();
  footer->addSubview(spinner);

  auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, frame.width(), frame.height()));
  label->setText(kLoadingText);
  label->setFont(kit::Font::system(15));
  label->setTextColor(kit::Color::white(0.4));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clear());
  footer->addSubview(label);
  return footer;
}

}  // namespace hl::LoadingMore
