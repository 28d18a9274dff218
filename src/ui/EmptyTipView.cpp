/*
 * The framed constructor does all the building; the default constructor, and copy() through it,
 * run it with an empty frame.
 */
#include "ui/EmptyTipView.h"

#include "kit/ui/Screen.h"

namespace hl {

EmptyTipView::EmptyTipView() : EmptyTipView(kit::Rect()) {}

EmptyTipView::EmptyTipView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::rgb255(228, 235, 232));
  const double screenWidth = kit::Screen::mainBounds().width();
  // Centred across the screen, not the frame: 320 points give x = 110. An empty frame gives y =
  // -15.
  m_label = std::make_shared<kit::Label>(kit::Rect((screenWidth - 100) / 2, (frame.height() - 30) / 2, 100, 30));
  m_label->setText("无数据展示");
  m_label->setFont(kit::Font::system(16));
  m_label->setTextColor(kit::Color::black());
  m_label->setTextAlignment(kit::TextAlignment::Center);
  m_label->setBackgroundColor(kit::Color::clear());
  addSubview(m_label);
}

std::shared_ptr<EmptyTipView> EmptyTipView::copy() const { return std::make_shared<EmptyTipView>(); }

}  // namespace hl
