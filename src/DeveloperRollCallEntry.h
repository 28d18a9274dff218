#pragma once
// The developer menu's roll-call entry. Main thread only.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "messages/HomeAndeSchoolViewController.h"

namespace hl {

// The teacher's home-school page that takes its roll-call entry (tag 10006) once it
// is on screen, as a grid button of that tag would. It stands in for the tab, without
// the tab bar around it: coming back to it from the roll call closes it, back to the
// screen the menu was opened over, and so does its bar's left button (the side menu's
// avatar on the real tab), for when the entry stopped at a tip.
class DeveloperRollCallEntry : public HomeAndeSchoolViewController {
 public:
  void viewDidAppear(bool animated) override {
    HomeAndeSchoolViewController::viewDidAppear(animated);
    if (m_entered) {
      close();
      return;
    }
    m_entered = true;
    // The page is its own tab: the roll call's back comes to it, as to the tab bar.
    maintabVc = weak_from_this();
    kit::Button entry;
    entry.setTag(kRollCallTag);
    sendHomeAndSchoolMessageBtnAction(entry);
  }

  void backBtnToClicked() override { close(); }

 private:
  void close() {
    std::shared_ptr<kit::ViewController> shown = navigationController();
    if (!shown) shown = shared_from_this();
    if (shown->presentingViewController()) shown->dismissViewController(false);
  }

  bool m_entered = false;
};

}  // namespace hl
