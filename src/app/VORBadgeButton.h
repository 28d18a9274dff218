#pragma once
// The red dot of a tab button: hidden while it has no value, an 8 × 8 picture
// ("main_badge") with the value as a tiny title otherwise. Takes no touches, so a
// tap on the dot reaches the tab button under it.
//
// Owned by its tab button. Main thread only.
#include <optional>
#include <string>

#include "kit/ui/Button.h"

namespace hl {

class VORBadgeButton : public kit::Button {
 public:
  explicit VORBadgeButton(const kit::Rect& frame = kit::Rect());

  const std::optional<std::string>& badgeValue() const { return m_badgeValue; }
  // Nil hides the dot; any text shows it with that title at 8 × 8, keeping its origin.
  void setBadgeValue(std::optional<std::string> value);

 private:
  std::optional<std::string> m_badgeValue;
};

}  // namespace hl
