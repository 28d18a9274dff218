#pragma once
// The screen that invites people of the phone book into a class. For now what the
// class profile needs: made with init and pushed. The invitation list comes with
// its own work.
//
// Owned by the navigation controller. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class InvitationFriendViewController : public BaseViewController {
 public:
  InvitationFriendViewController() = default;
};

}  // namespace hl
