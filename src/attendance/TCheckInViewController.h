#pragma once
// The teacher's card-attendance screen. For now it is what the teacher's
// home-school page needs: a screen made with init and pushed. The check-in records
// come with the attendance screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class TCheckInViewController : public BaseViewController {
 public:
  TCheckInViewController() = default;
};

}  // namespace hl
