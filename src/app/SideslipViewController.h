#pragma once
// The side-menu container that a successful login pushes onto the window's
// stack. For now it is the container only: a base screen whose own bar is
// hidden (the pages inside it draw their own). Its menu and main view come with
// the side menu's own work. As a container it never reacts to forced logouts or
// pop-ups itself: the screen shown inside it does.
//
// Owned by the window's navigation controller. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class SideslipViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
};

}  // namespace hl
