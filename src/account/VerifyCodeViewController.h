#pragma once
// The SMS verification step of a password recovery or a registration. For now it
// holds what the login screen needs of it: made for the login side, told whether it
// recovers a password (0) or registers, and pushed. The form and the SMS code
// requests come with the verification step's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/TabbarBaseViewController.h"

namespace hl {

class VerifyCodeViewController : public TabbarBaseViewController {
 public:
  // initWithIsLogin: opened from the login screen (YES) or from elsewhere.
  explicit VerifyCodeViewController(bool isLogin);

  bool isLogin() const { return m_isLogin; }
  // 0: password recovery; 1: registration.
  int forgetOrRegister = 0;

 private:
  bool m_isLogin = false;
};

}  // namespace hl
