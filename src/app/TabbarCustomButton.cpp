#include "app/TabbarCustomButton.h"

#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color tabbarButtonHex(const char* text) { return Expanded::colorWithHexString(text).value_or(kit::Color::clear()); }

}  // namespace

TabbarCustomButton::TabbarCustomButton(const kit::Rect& frame, const std::string& title, std::string unselectedImg,
                                       std::string selectedImg, int unreadType)
    : TipButton(ForTabbar{}, frame, unreadType), m_normal(std::move(unselectedImg)), m_pressed(std::move(selectedImg)) {
  setUserInteractionEnabled(true);
  const double w = frame.width();

  m_titleLab = std::make_shared<kit::Label>(kit::Rect(0, 30, w, 19));
  m_titleLab->setBackgroundColor(kit::Color::clear());
  m_titleLab->setText(title);
  m_titleLab->setTextAlignment(kit::TextAlignment::Center);
  m_titleLab->setTextColor(tabbarButtonHex(kNormalTitleColor));
  m_titleLab->setFont(kit::Font::system(10));
  addSubview(m_titleLab);

  // 25 × 25, centred on the title, then lifted to y 5.
  m_tabTipView = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 25, 25));
  m_tabTipView->setCenter(m_titleLab->center());
  m_tabTipView->setFrame(kit::Rect(m_tabTipView->frame().x(), 5, 25, 25));
  m_tabTipView->setImage(kit::Image::named(m_normal));
  addSubview(m_tabTipView);

  m_badgeButton = std::make_shared<VORBadgeButton>();
  m_badgeButton->setAutoresizingMask(kit::autoresizing::FlexibleLeftMargin | kit::autoresizing::FlexibleBottomMargin);
  addSubview(m_badgeButton);
}

TabbarCustomButton::TabbarCustomButton(ForTeacher, const kit::Rect& frame, const std::string& title,
                                       std::string unselectedImg, std::string selectedImg, int unreadType)
    : TipButton(ForTabbar{}, frame, unreadType), m_normal(std::move(unselectedImg)), m_pressed(std::move(selectedImg)) {
  (void)title;
  setUserInteractionEnabled(true);
  m_tabTipView =
      std::make_shared<kit::ImageView>(kit::Rect((frame.width() - 32) / 2, (frame.height() - 32) / 2, 32, 32));
  m_tabTipView->setImage(kit::Image::named(m_normal));
  addSubview(m_tabTipView);
}

void TabbarCustomButton::setButton(bool selected) {
  setSelected(selected);
  m_tabTipView->setImage(kit::Image::named(selected ? m_pressed : m_normal));
  if (m_titleLab) m_titleLab->setTextColor(tabbarButtonHex(selected ? kSelectedTitleColor : kNormalTitleColor));
}

void TabbarCustomButton::setItem(std::shared_ptr<kit::TabBarItem> item) {
  m_item = item;
  refreshBadge();
}

void TabbarCustomButton::refreshBadge() {
  if (!m_badgeButton) return;
  auto item = m_item.lock();
  // The platform's nil badge value is the empty text here.
  if (!item || item->badgeValue().empty()) {
    m_badgeButton->setBadgeValue(std::nullopt);
  } else {
    m_badgeButton->setBadgeValue(item->badgeValue());
  }
  const kit::Rect badge = m_badgeButton->frame();
  m_badgeButton->setFrame(kit::Rect(frame().width() - badge.width() - 20, 5, badge.width(), badge.height()));
}

}  // namespace hl
