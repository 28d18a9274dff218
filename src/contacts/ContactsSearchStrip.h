#pragma once
// The search strip under the bar of the address book and the school address book: a
// grey band with a rounded white box holding the search field, and for a teacher ("1")
// or a parent ("2") the search button beside it, in that role's look. The caller adds
// the band to its view and gives the button its action. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace hl {

struct ContactsSearchStrip {
  static constexpr double kHeight = 45;

  std::shared_ptr<kit::View> background;
  std::shared_ptr<kit::TextField> field;
  std::shared_ptr<kit::Button> button;  // none for other roles

  // The strip `width` wide at `top`, for the signed-in user's role.
  static ContactsSearchStrip make(double top, double width, const std::shared_ptr<kit::TextFieldDelegate>& delegate);
};

}  // namespace hl
