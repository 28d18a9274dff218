/*
 * Shows a text view filled with the given description and passes the edited text on. viewDidLoad
 * wires the right button to rightBtnAction, which reads the text view, tells the delegate and then
 * pops the screen; an empty text stops it with a tip. The delegate is held weakly, so the screen
 * also closes when it is gone.
 */
#include "classes/CreateNewClassDescViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

void CreateNewClassDescViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // Leaves 20 points on every side: with top 64 on a 320 x 480 screen the view starts at y 84, is
  // 376 high and ends at 460.
  m_textView = std::make_shared<kit::TextView>(
      kit::Rect(20, top + 20, screen.width() - 40, screen.height() - top - 40));
  m_textView->setText(m_desc);
  m_textView->setBackgroundColor(kit::Color::whiteColor());
  m_textView->setFont(kit::Font::system(20));
  m_textView->setTextColor(kit::Color::black());
  view()->addSubview(m_textView);

  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(270, 5, 50, 34));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle("确定");
    m_rightBtn->setTitleColor(kit::Color::black());
    m_rightBtn->setHidden(false);
    // The button belongs to the screen, so a strong capture in its action would keep both alive.
    std::weak_ptr<CreateNewClassDescViewController> weak = shared_from(this);
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->rightBtnAction();
    });
  }
}

void CreateNewClassDescViewController::touchesBegan(const kit::Touch& touch) {
  TabbarBaseViewController::touchesBegan(touch);
  view()->endEditing(true);
}

void CreateNewClassDescViewController::rightBtnAction() {
  const std::string text = m_textView->text();
  if (text.empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kEmptyTip), view(), 1);
    return;
  }
  if (auto delegate = m_Delegate.lock()) delegate->OnInputClassDesc(text);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
