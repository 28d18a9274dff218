#pragma once
// The signed-in user's own profile page. For now it holds what the pages that open
// it need: made with init and pushed. The profile itself comes with the contacts
// and profiles' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class PersonalDetailViewController : public BaseViewController {
 public:
  PersonalDetailViewController();
  ~PersonalDetailViewController() override;
};

}  // namespace hl
