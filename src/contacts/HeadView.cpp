/*
 * Draws a group header and keeps its arrow in step with the open flag of the bound group. The flag
 * lives in the group object, not in the header: a tap flips it there, the arrows are then turned
 * from it, and the delegate hears of it last. Binding, layout and being put into a table turn the
 * button's arrow from the same flag again, so a change made elsewhere shows at the next of these.
 * A header shows either a recipient group or a class, and binding one lets go of the other.
 */
#include "contacts/HeadView.h"

#include <numbers>
#include <utility>

#include "classes/ClassroomGroupDTO.h"
#include "contacts/FriendGroup.h"
#include "kit/ui/AffineTransform.h"
#include "kit/ui/Control.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"

namespace hl {
namespace {

// The class address book's arrow. Its caller places it by its frame after it may
// already be turned; the frame is then taken as the unturned one, and the turn stays
// about its centre, so the arrow keeps the frame's size and place whatever its turn
// (placing a turned view by its frame would otherwise keep its old size, nothing
// at first).
class HeadViewAccessoryArrow final : public kit::ImageView {
 public:
  void setFrame(const kit::Rect& frame) override {
    // Taken as a copy, because the next line resets the transform it came from.
    const kit::AffineTransform turn = transform();
    setTransform(kit::AffineTransform());
    kit::ImageView::setFrame(frame);
    setTransform(turn);
  }
};

}  // namespace

std::shared_ptr<HeadView> HeadView::headViewWithTableView(kit::TableView& tableView) {
  (void)tableView;
  return std::make_shared<HeadView>(kReuseIdentifier);
}

HeadView::HeadView(std::string reuseIdentifier) : kit::TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  m_bgButton = std::make_shared<kit::Button>(kit::ButtonType::Custom);
  m_bgButton->setBackgroundImage(kit::Image::named("buddy_header_bg"));
  m_bgButton->setBackgroundImage(kit::Image::named("buddy_header_bg_highlighted"), kit::controlState::Highlighted);
  if (kit::Device::systemVersionNumber() < 7.0) m_bgButton->setBackgroundColor(kit::Color::whiteColor());
  // The arrow is the button's own image, centred in its view and not clipped, so
  // that it can turn.
  m_bgButton->setImage(kit::Image::named("buddy_header_arrow"));
  m_bgButton->imageView()->setContentMode(kit::ContentMode::Center);
  m_bgButton->imageView()->setClipsToBounds(false);
  m_bgButton->setTitleColor(kit::Color::black());
  m_bgButton->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
  m_bgButton->setContentEdgeInsets(kit::EdgeInsets{0, kArrowLeft, 0, 0});
  m_bgButton->setTitleEdgeInsets(kit::EdgeInsets{0, kArrowLeft, 0, 0});
  // The action captures the bare pointer: the header owns the button, so a shared pointer to the
  // header in here would form a cycle and neither would be freed.
  m_bgButton->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { headBtnClick(); });
  addSubview(m_bgButton);

  m_nameLabel = std::make_shared<kit::Label>();
  m_nameLabel->setTextAlignment(kit::TextAlignment::Left);
  m_nameLabel->setBackgroundColor(kit::Color::clear());
  m_nameLabel->setFont(kit::Font::system(15));
  // The label lies over the button; with its touches off, a tap on the name reaches the button
  // beneath.
  m_nameLabel->setUserInteractionEnabled(false);
  addSubview(m_nameLabel);
}

// Drops the class group, so that isGroupOpened and headBtnClick find at most one group bound. A
// null group clears the name and leaves the arrow unturned.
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

// The flip comes first, since turning the arrow and the delegate's work both read the new flag.
// With no group bound nothing flips, yet the delegate is still told.
void HeadView::headBtnClick() {
  if (m_friendGroup) m_friendGroup->setOpened(!m_friendGroup->isOpened());
  if (m_classroomGroup) m_classroomGroup->opened = !m_classroomGroup->isOpened();
  turnArrow();
  if (m_accessoryArrow) {
    const bool classOpen = m_classroomGroup && m_classroomGroup->isOpened();
    m_accessoryArrow->setTransform(classOpen ? kit::AffineTransform::makeRotation(std::numbers::pi)
                                             : kit::AffineTransform());
  }
  // The locked pointer keeps the delegate alive during the call. When it is gone, the flip and the
  // turn still stand.
  if (auto d = m_delegate.lock()) d->clickHeadView();
}

const std::shared_ptr<kit::ImageView>& HeadView::accessoryArrowImageView() {
  // The arrow is made only when asked for here; headBtnClick tests the member instead, so a tap
  // never adds one to a header that has none.
  if (!m_accessoryArrow) {
    m_accessoryArrow = std::make_shared<HeadViewAccessoryArrow>();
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

// Takes the old arrow out before the new one goes in. Null just removes it, and the next
// accessoryArrowImageView makes a fresh one. A plain image view given here lacks the frame
// handling of HeadViewAccessoryArrow.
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
  // Sets the whole transform instead of adding to the present one, so repeated calls do not add
  // up: two calls while open still give one quarter turn.
  arrowView()->setTransform(open ? kit::AffineTransform::makeRotation(std::numbers::pi / 2) : kit::AffineTransform());
}

void HeadView::layoutSubviews() {
  kit::View::layoutSubviews();
  const kit::Rect b = bounds();
  // The button places its arrow unturned; then the arrow turns about its centre.
  arrowView()->setTransform(kit::AffineTransform());
  m_bgButton->setFrame(b);
  // Laid out at once, while the arrow is unturned; left to a later pass, the button would place an
  // arrow that turnArrow has already turned.
  m_bgButton->layoutSubviews();
  turnArrow();
  // Measured on the screen, not the header: 320 - 150 gives 170 points. A screen narrower than 150
  // gives 0, not a negative width.
  const double width = kit::Screen::mainBounds().width() - kNameWidthMargin;
  m_nameLabel->setFrame(kit::Rect(kNameLeft, 0, width > 0 ? width : 0, b.height()));
}

}  // namespace hl
