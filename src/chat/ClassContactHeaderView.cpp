/*
 * Keeps a tappable section header whose open and selected flags change with each tap. The button's
 * action runs selfCliceked(), which flips the state first and then calls the delegate, so the
 * delegate reads the new values. setHeaderData() stores the group, and from then on a tap leaves
 * the flag's image alone.
 */
#include "chat/ClassContactHeaderView.h"

#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace hl {

ClassContactHeaderView::ClassContactHeaderView() : kit::View(kit::Rect(0, 0, 320, 40)) {
  m_button = std::make_shared<kit::Button>(kit::Rect(0, 0, 320, 40));
  m_button->setBackgroundColor(kit::Color::clear());
  m_button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { selfCliceked(); });
  addSubview(m_button);
  m_flag = std::make_shared<kit::ImageView>(kit::Rect(10, 12, 12, 12));
  addSubview(m_flag);
  // The title's x is fixed here at 10 + 12 + 20 = 42. The larger flag that setHeaderData() sets
  // ends at 40, so the two do not overlap.
  m_title = std::make_shared<kit::Label>(kit::Rect(m_flag->frame().maxX() + 20, 10, 250, 20));
  m_title->setFont(kit::Font::system(14));
  m_title->setTextColor(kit::Color::rgba(1, 0.5, 0));
  addSubview(m_title);
}

void ClassContactHeaderView::setHeaderData(const ADTIMGroup& group, int withSection) {
  m_group = group;
  m_section = withSection;
  // Made once and kept when the header is filled again; index 0 puts it beneath the button, flag
  // and title.
  if (!m_background) {
    m_background = std::make_shared<kit::ImageView>(bounds());
    m_background->setImage(kit::Image::named("section_bg"));
    insertSubview(m_background, 0);
  }
  m_flag->setFrame({10, 5, 30, 30});
  // Each fill sets this colour again, so setTitleColor() must come after it to last.
  m_title->setTextColor(kit::Color::rgba(0, 1, 0));
  m_title->setText(group.m_strGroupName + "(成员" + std::to_string(group.m_arrMember.size()) + "人)");
}

void ClassContactHeaderView::selfCliceked() {
  m_isOpen = !m_isOpen;
  m_isSelected = !m_isSelected;
  m_button->setSelected(!m_button->isSelected());
  if (auto delegate = m_delegate.lock()) delegate->setRowsViewZoomWithHeader(*this);
  if (!m_group) {
    m_flag->setImage(kit::Image::named(m_button->isSelected() ? "sms_contact_checkbox_checked" : "contact_no"));
  }
}

void ClassContactHeaderView::setTitleColor(const kit::Color& color) { m_title->setTextColor(color); }

void ClassContactHeaderView::setIndicatorImage(bool isOpen, bool isGroupView) {
  if (isGroupView) {
    m_flag->setBackgroundColor(kit::Color::rgba(0, 0, 1));
  } else {
    m_flag->setBackgroundColor(isOpen ? kit::Color::rgba(1, 0, 0) : kit::Color::white(0.5));
  }
}

}  // namespace hl
