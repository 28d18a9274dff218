#pragma once
// The address book of the signed-in user. For now it is what the side menu needs:
// a base screen made with init, pushed with the menu's container as its mDelegate.
// The classes, teachers and parents come with the contacts' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class ContactsViewController : public BaseViewController {
 public:
  ContactsViewController();
  ~ContactsViewController() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
};

}  // namespace hl
