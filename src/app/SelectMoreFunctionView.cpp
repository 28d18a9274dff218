/*
 * Builds a pop-up of shortcut buttons laid out in a grid of three columns, with a close button
 * near the foot of the screen. A tapped shortcut passes its tag to the weakly held delegate and
 * then leaves by the same slide as the close button. The slide's completion takes the pop-up out
 * of its superview.
 */
#include "app/SelectMoreFunctionView.h"

#include <cmath>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace hl {

const std::vector<const char*>& SelectMoreFunctionView::shortcutTitles() {
  static const std::vector<const char*> titles = {"找老师", "问问题", "扫一扫", "加班级", "查考勤"};
  return titles;
}

SelectMoreFunctionView::SelectMoreFunctionView(const kit::Rect& frame) : kit::ImageView(frame) {
  const kit::Rect screen = kit::Screen::mainBounds();
  setUserInteractionEnabled(true);
  setBackgroundColor(kit::Color::clear());
  setImage(kit::Image::named(screen.height() > 480 ? "moreFunBg2" : "moreFunBg480"));

  // Four equal margins around three 50-point columns, cut to whole points. A width of 320 gives
  // 42, so the columns start at 42, 134 and 226; the fourth and fifth shortcuts wrap to a second
  // row at y 200.
  const double m = std::trunc((screen.width() - 150) / 4);
  for (int i = 0; i < kShortcutCount; ++i) {
    const double x = m + (i % 3) * (m + 50);
    const double y = (i / 3) * 100 + 100;
    auto button = std::make_shared<kit::Button>(kit::Rect(x, y, 50, 50));
    button->setTag(i);
    // Picture names count from 1 while tags count from 0: tag 0 shows "morefun1_un".
    button->setImage(kit::Image::named("morefun" + std::to_string(i + 1) + "_un"));
    button->setImage(kit::Image::named("morefun" + std::to_string(i + 1) + "_on"), kit::controlState::Highlighted);
    // The pop-up lives as long as its buttons, so the plain pointer is safe.
    button->addAction(kit::controlEvent::TouchUpInside,
                      [this](kit::Control& sender) { selectFun(static_cast<kit::Button&>(sender)); });
    addSubview(button);
    m_buttons.push_back(button);

    auto label = std::make_shared<kit::Label>(kit::Rect(x, y + 53, 50, 20));
    // The tag is also the index into shortcutTitles, so kShortcutCount must not exceed the number
    // of titles.
    label->setText(shortcutTitles()[static_cast<std::size_t>(i)]);
    label->setTextColor(kit::Color::white(0.5));
    label->setFont(kit::Font::system(14));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setBackgroundColor(kit::Color::clear());
    addSubview(label);
  }

  m_closeButton = std::make_shared<kit::Button>(kit::Rect((screen.width() - 40) / 2, screen.height() - 60, 40, 40));
  m_closeButton->setImage(kit::Image::named("close"));
  m_closeButton->addAction(kit::controlEvent::TouchUpInside,
                           [this](kit::Control& sender) { removeSelf(static_cast<kit::Button&>(sender)); });
  addSubview(m_closeButton);
}

void SelectMoreFunctionView::selectFun(kit::Button& button) {
  // The delegate is told before the slide starts; if it is already gone, the pop-up still closes.
  if (auto delegate = m_delegate.lock()) delegate->onSelectFun(button.tag());
  slideAway();
}

void SelectMoreFunctionView::removeSelf(kit::Button& button) {
  (void)button;
  slideAway();
}

void SelectMoreFunctionView::slideAway() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // The completion holds a weak pointer, so it neither keeps the pop-up alive nor touches one
  // destroyed during the slide.
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(
      kSlideDuration, [this, screen] { setCenter({screen.width() / 2, screen.height() * 2}); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

}  // namespace hl
