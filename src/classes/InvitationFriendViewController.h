#pragma once
// The screen that invites people of the phone book into a class. For now what the
// class profile and the create-class success page need: made with init, told
// whether it follows a class just created, and pushed. The invitation list comes
// with its own work.
//
// Owned by the navigation controller. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class InvitationFriendViewController : public BaseViewController {
 public:
  InvitationFriendViewController() = default;

  bool isNewCreatClass() const { return m_isNewCreatClass; }
  void setIsNewCreatClass(bool isNew) { m_isNewCreatClass = isNew; }

 private:
  bool m_isNewCreatClass = false;
};

}  // namespace hl
