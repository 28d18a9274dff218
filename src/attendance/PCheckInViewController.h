#pragma once
// The parent's attendance calendar of the current child (the user default
// KEY_CURRENT_CHILERENID). This is the part that other screens open; the
// calendar comes with the attendance screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class PCheckInViewController : public BaseViewController {
 public:
  // The screen the back button returns to (weak: it is below this one).
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }
  void setParentVc(const std::shared_ptr<kit::ViewController> &controller) { m_parentVc = controller; }

 private:
  std::weak_ptr<kit::ViewController> m_parentVc;
};

}  // namespace hl
