#pragma once
// The create-class screen of the class panel. For now what the contacts screen
// needs: made with init and pushed. The form comes with its own work.
//
// Owned by the navigation controller. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class ClassCreateViewController : public BaseViewController {
 public:
  ClassCreateViewController() = default;
};

}  // namespace hl
