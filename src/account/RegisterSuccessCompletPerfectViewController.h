#pragma once
// The page shown after a registration, where the new user completes the
// profile. Only the class exists so far (the base screens tell it apart: it
// never opens chat pop-ups); the screen comes with the registration screens'
// own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class RegisterSuccessCompletPerfectViewController : public BaseViewController {};

}  // namespace hl
