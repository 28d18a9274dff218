#include "app/StartAnimationView.h"

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

StartAnimationView::StartAnimationView(const kit::Rect& frame, const std::string& guidance)
    : kit::View(frame), m_guidance(guidance) {
  setBackgroundColor(kit::Color::whiteColor());
  setUserInteractionEnabled(true);

  auto page = std::make_shared<kit::ImageView>(kit::Rect(0, 0, frame.width(), frame.height()));
  page->setImage(kit::Image::named("guide_page"));
  addSubview(page);

  if (!guidance.empty()) {
    auto text = std::make_shared<kit::Label>(kit::Rect(20, frame.height() / 2 - 40, frame.width() - 40, 40));
    text->setText(guidance);
    text->setTextAlignment(kit::TextAlignment::Center);
    text->setNumberOfLines(0);
    addSubview(text);
  }

  m_startButton = std::make_shared<kit::Button>(kit::Rect((frame.width() - 160) / 2, frame.height() - 100, 160, 44));
  m_startButton->setTitle(kStartButtonTitle);
  m_startButton->setTitleColor(kit::Color::whiteColor());
  m_startButton->setBackgroundImage(kit::Image::named("circle_btn_red_bg"));
  m_startButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { startBtnAction(); });
  addSubview(m_startButton);
}

void StartAnimationView::startBtnAction() {
  // The button lives inside this view, so `this` outlives the tap; keep the view
  // alive across the delegate call all the same.
  auto keep = shared_from_this();
  setHidden(true);
  if (auto delegate = m_delegate.lock()) delegate->startAnimationBtnActionStartAnimationViewDelegate(*this);
}

}  // namespace hl
