/*
 * Builds the grid button of one roll call member and restyles it on request. The constructor lays
 * out the subviews once; refreshView then swaps only the member and the name text, while
 * changeState reads isSelected() and restyles only the picture. Neither calls the other.
 */
#include "attendance/ChildSelectView.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

ChildSelectView::ChildSelectView(const kit::Rect& frame, RollCallMember member)
    : kit::Button(frame), m_contact(std::move(member)) {
  setBackgroundColor(kit::Color::clear());
  m_head = std::make_shared<LumoImageView>(kit::Rect(12, 10, 40, 40));
  m_head->setImage(kit::Image::named(kHeadImage));
  m_head->setUserInteractionEnabled(false);
  addSubview(m_head);
  m_name = std::make_shared<kit::Label>(kit::Rect(0, 60, frame.width(), 20));
  m_name->setBackgroundColor(kit::Color::clear());
  m_name->setTextAlignment(kit::TextAlignment::Center);
  m_name->setTextColor(kit::Color::white(0.5));
  m_name->setFont(kit::Font::system(12));
  m_name->setText(m_contact ? m_contact->m_strName : std::string());
  addSubview(m_name);
  // As wide as the screen, not the button, and at y 79, the last point of the name's band from 60
  // to 80.
  m_sep = std::make_shared<kit::ImageView>(kit::Rect(0, 79, kit::Screen::mainBounds().width(), 1));
  m_sep->setImage(kit::Image::named("classDetailSep"));
  addSubview(m_sep);
}

void ChildSelectView::refreshView(RollCallMember member) {
  m_contact = std::move(member);
  m_name->setText(m_contact ? m_contact->m_strName : std::string());
}

void ChildSelectView::changeState() {
  if (!isSelected()) {
    m_head->setImage(kit::Image::named(kHeadImage));
    // A zero width is enough to hide the frame; the corner radius of an earlier selection stays
    // set.
    m_head->setBorderWidth(0);
    return;
  }
  m_head->setCornerRadius(4);
  m_head->setBorderWidth(2);
  m_head->setBorderColor(kit::Color::rgb255(0x00, 0xab, 0x4a));
}

}  // namespace hl
