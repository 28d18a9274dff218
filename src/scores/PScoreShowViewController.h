#pragma once
// The parent's score page. For now it is what the parent's home-school page needs:
// a screen made with init, given the tab bar, and pushed. The scores come with the
// scores subsystem's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class PScoreShowViewController : public BaseViewController {
 public:
  // The screen the back button returns to (weak: it is below this one).
  std::shared_ptr<kit::ViewController> parentVc() const { return m_parentVc.lock(); }
  void setParentVc(const std::shared_ptr<kit::ViewController>& controller) { m_parentVc = controller; }

 private:
  std::weak_ptr<kit::ViewController> m_parentVc;
};

}  // namespace hl
