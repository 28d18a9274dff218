#include "app/VORBadgeButton.h"

#include "kit/ui/Label.h"

namespace hl {

VORBadgeButton::VORBadgeButton(const kit::Rect& frame) : kit::Button(frame) {
  setHidden(true);
  setUserInteractionEnabled(false);
  setBackgroundImage(kit::Image::named("main_badge"));
  titleLabel()->setFont(kit::Font::system(7));
}

void VORBadgeButton::setBadgeValue(std::optional<std::string> value) {
  m_badgeValue = std::move(value);
  if (!m_badgeValue) {
    setHidden(true);
    return;
  }
  setHidden(false);
  setTitle(*m_badgeValue);
  setFrame(kit::Rect(frame().x(), frame().y(), 8, 8));
}

}  // namespace hl
