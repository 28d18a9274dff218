#pragma once
// The login screen: the root of the window's navigation stack, where every launch
// starts and every logout returns. So far it holds what start-up and the push marks
// need of it: it is a complete root screen, it remembers whether the first-run
// guide is due, and its login completion stores the login answer, prepares the
// user's folders and starts the push registration with the platform. The form, the
// automatic login and the way into the frame come with the login screen's own work.
//
// Owned by the window's navigation controller. Main thread only.
#include "app/TabbarBaseViewController.h"
#include "kit/foundation/Json.h"

namespace hl {

class LoginViewController : public TabbarBaseViewController {
 public:
  // Reads the user default showGuidance: "0" means the first-run guide is due.
  LoginViewController();

  bool showsGuidance() const { return m_showsGuidance; }
  // The guide's last page was tapped: the guide is not shown again.
  void startAnimationBtnActionStartAnimationViewDelegate();

  // After a successful login, with the login answer's dictionary: stores it as the
  // current login file, makes the user's upload folders, then asks the platform for
  // the newest push ids (handing its "maxids" to the push marks when "result" is 1)
  // and binds the device's push channel to the user.
  void afterLogin(const kit::Json& dictionary);

 private:
  void pushInit();

  bool m_showsGuidance = false;
};

}  // namespace hl
