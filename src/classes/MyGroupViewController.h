#pragma once
// The signed-in user's chat groups. For now it is what the side menu needs: a
// base screen made with init and pushed. The group list comes with the classes and
// groups' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class MyGroupViewController : public BaseViewController {
 public:
  MyGroupViewController();
  ~MyGroupViewController() override;
};

}  // namespace hl
