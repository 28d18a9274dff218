#include "contacts/HeadView.h"

#include <numbers>

#include "classes/ClassroomGroupDTO.h"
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
  m_classroomGroup.reset();
  m_nameLabel->setText(m_friendGroup ? m_friendGroup->group_name : std::string());
  turnArrow();
}

void HeadView::setClassroomGroup(std::shared_ptr<ClassroomGroupDTO> group) {
  m_classroomGroup = std::move(group);
  m_friendGroup.reset();
  m_nameLabel->setText(m_classroomGroup ? m_classroomGroup->className.value_or("") : std::string());
  turnArrow();
}

bool HeadView::isGroupOpened() const {
  if (m_friendGroup) return m_friendGroup->isOpened();
  return m_classroomGroup && m_classroomGroup->isOpened();
}

void HeadView::headBtnClick() {
  if (m_friendGroup) m_friendGroup->setOpened(!m_friendGroup->isOpened());
  if (m_classroomGroup) m_classroomGroup->opened = !m_classroomGroup->isOpened();
  turnArrow();
  if (m_accessoryArrow) {
    const bool classOpen = m_classroomGroup && m_classroomGroup->isOpened();
    m_accessoryArrow->setTransform(classOpen ? kit::AffineTransform::makeRotation(std::numbers::pi)
                                             : kit::AffineTransform());
  }
  if (auto d = m_delegate.lock()) d->clickHeadView();
}

const std::shared_ptr<kit::ImageView>& HeadView::accessoryArrowImageView() {
  if (!m_accessoryArrow) {
    m_accessoryArrow = std::make_shared<kit::ImageView>();
    m_accessoryArrow->setImage(kit::Image::named("arrow_next_image"));
    m_accessoryArrow->setBackgroundColor(kit::Color::clear());
    m_accessoryArrow->setUserInteractionEnabled(false);
    const bool classOpen = m_classroomGroup && m_classroomGroup->isOpened();
    m_accessoryArrow->setTransform(classOpen ? kit::AffineTransform::makeRotation(std::numbers::pi / 2)
                                             : kit::AffineTransform());
    addSubview(m_accessoryArrow);
  }
  return m_accessoryArrow;
}

void HeadView::setAccessoryArrowImageView(std::shared_ptr<kit::ImageView> view) {
  if (m_accessoryArrow) m_accessoryArrow->removeFromSuperview();
  m_accessoryArrow = std::move(view);
  if (m_accessoryArrow) addSubview(m_accessoryArrow);
}

void HeadView::didMoveToSuperview() {
  kit::View::didMoveToSuperview();
  turnArrow();
}

void HeadView::turnArrow() {
  const bool open = isGroupOpened();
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
