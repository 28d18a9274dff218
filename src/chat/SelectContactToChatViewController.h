#pragma once
// The contact picker of a new chat: the members of a class group, each opening a
// one-to-one chat. For now it is what the message centre needs: a base screen made
// with the plain init and pushed. The member list comes with the chat's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class SelectContactToChatViewController : public BaseViewController {
 public:
  SelectContactToChatViewController() = default;
};

}  // namespace hl
