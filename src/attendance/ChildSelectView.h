#pragma once
// One member of the class-platform roll call's grid: a button with the member's head
// picture ("avatar_3"; no address is loaded), the name and a separator. A selected
// button shows its head picture framed in green.
//
// Owned by its row cell. Main thread only.
#include <memory>

#include "attendance/RollCallRows.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "ui/LumoImageView.h"

namespace hl {

class ChildSelectView : public kit::Button {
 public:
  static constexpr const char* kHeadImage = "avatar_3";

  // initWithFrame:WithInfo:
  ChildSelectView(const kit::Rect& frame, RollCallMember member);

  // Shows another member.
  void refreshView(RollCallMember member);
  // Brings the look in line with the selected state.
  void changeState();

  std::shared_ptr<LumoImageView> m_head;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::ImageView> m_sep;
  RollCallMember m_contact;
};

}  // namespace hl
