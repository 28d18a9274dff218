/*
 * Connects a button to its weakly held delegate along two paths: a notification posted by another
 * button, and a tap on the delete badge. The closures for both hold the button weakly, so they
 * neither keep it alive nor call it once it is gone. Without a living delegate both paths stay
 * silent, but a badge tap still removes the button.
 */
#include "ui/ProfileButton.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Image.h"

namespace hl {

ProfileButton::~ProfileButton() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void ProfileButton::setDelegate(std::weak_ptr<ProfileButtonDelegate> delegate) {
  m_delegate = std::move(delegate);
  std::weak_ptr<ProfileButton> weak = kit::shared_from(this);
  kit::NotificationCenter::defaultCenter().addObserver(this, kNotification, [weak](const kit::Notification& n) {
    if (auto self = weak.lock()) self->sendMsgToDelegate(n.object);
  });
}

void ProfileButton::sendMsgToDelegate(const void* object) {
  if (object == static_cast<const void*>(this)) return;
  if (auto d = m_delegate.lock()) d->profileBtnRecvNotific(*this);
}

const std::shared_ptr<kit::Button>& ProfileButton::deleteVideoBtn() {
  if (!m_deleteVideoBtn) {
    m_deleteVideoBtn = std::make_shared<kit::Button>();
    m_deleteVideoBtn->setImage(kit::Image::named("Add_Send_Back_Btn_Image"));
    m_deleteVideoBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<ProfileButton> weak = kit::shared_from(this);
    m_deleteVideoBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->deleteVideoBtnAction();
    });
  }
  return m_deleteVideoBtn;
}

void ProfileButton::setIsShowDeleteVideoBtn(bool show) {
  m_isShowDeleteVideoBtn = show;
  if (!show) return;
  const std::shared_ptr<kit::Button>& badge = deleteVideoBtn();
  // Placed from the width at this moment (100 wide gives x 60), so set the button's frame first.
  badge->setFrame(kit::Rect(frame().width() - 40, 0, 40, 40));
  addSubview(badge);
}

void ProfileButton::deleteVideoBtnAction() {
  // The delegate or the removal may drop the last other reference; this one keeps the button alive
  // to the end.
  auto keep = kit::shared_from(this);
  if (auto d = m_delegate.lock()) d->deleteVideoBtnActionProfileButtonDelegate(*deleteVideoBtn());
  removeFromSuperview();
}

}  // namespace hl
