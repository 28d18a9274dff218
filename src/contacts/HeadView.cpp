#include "contacts/HeadView.h"

#include <numbers>

#include "contacts/FriendGroup.h"
#include "kit/ui/AffineTransform.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"

namespace hl {

std::shared_ptr<HeadView> HeadView::headViewWithTableView(kit::TableView& tableView) {
  (void)tableView;
  return std::make_shared<HeadView>();
}

HeadView::HeadView() {
  m_bgButton = std::make_shared<kit::Button>();
  m_bgButton->setBackgroundImage(kit::Image::named("buddy_header_bg"));
  m_bgButton->setBackgroundImage(kit::Image::named("buddy_header_bg_highlighted"), kit::controlState::Highlighted);
  m_bgButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { headBtnClick(); });
  addSubview(m_bgButton);

  m_arrow = std::make_shared<kit::ImageView>();
  m_arrow->setImage(kit::Image::named("buddy_header_arrow"));
  m_arrow->setContentMode(kit::ContentMode::Center);
  m_arrow->setUserInteractionEnabled(false);
  addSubview(m_arrow);

  m_nameLabel = std::make_shared<kit::Label>();
  m_nameLabel->setFont(kit::Font::system(15));
  m_nameLabel->setUserInteractionEnabled(false);
  addSubview(m_nameLabel);
}

void HeadView::setFriendGroup(std::shared_ptr<FriendGroup> group) {
  m_friendGroup = std::move(group);
  m_nameLabel->setText(m_friendGroup ? m_friendGroup->group_name : std::string());
  turnArrow();
}

void HeadView::headBtnClick() {
  if (m_friendGroup) m_friendGroup->setOpened(!m_friendGroup->isOpened());
  turnArrow();
  if (auto d = m_delegate.lock()) d->clickHeadView();
}

void HeadView::turnArrow() {
  const bool open = m_friendGroup && m_friendGroup->isOpened();
  m_arrow->setTransform(open ? kit::AffineTransform::makeRotation(std::numbers::pi / 2) : kit::AffineTransform());
}

void HeadView::layoutSubviews() {
  kit::View::layoutSubviews();
  const kit::Rect b = bounds();
  m_bgButton->setFrame(b);
  m_arrow->setTransform(kit::AffineTransform());
  m_arrow->setFrame(kit::Rect(b.width() - 30, (b.height() - 20) / 2, 20, 20));
  turnArrow();
  const double width = kit::Screen::mainBounds().width() - kNameRightMargin - kNameLeft;
  m_nameLabel->setFrame(kit::Rect(kNameLeft, 0, width > 0 ? width : 0, b.height()));
}

}  // namespace hl
