#pragma once
// The recipient picker as a finger finds it.
#include <memory>

#include "contacts/HeadView.h"
#include "kit/ui/Button.h"
#include "messages/RecipientListViewController.h"

namespace hl::commands_test {

// The tick on the header of group `section` (a whole group, or a whole class of an
// invitation): the header's button that is not its background; null when none shows.
inline std::shared_ptr<kit::Button> recipientGroupTick(RecipientListViewController& picker, int section) {
  picker.recipientTableView->layoutSubviews();
  auto head = std::dynamic_pointer_cast<HeadView>(picker.recipientTableView->headerViewForSection(section));
  if (!head) return nullptr;
  std::shared_ptr<kit::Button> tick;
  for (const auto& part : head->subviews()) {
    auto button = std::dynamic_pointer_cast<kit::Button>(part);
    if (button && button != head->bgButton()) tick = button;
  }
  return tick;
}

}  // namespace hl::commands_test
