#pragma once
// The screen where a user types the SMS verification code of a registration or
// a password recovery. Only the class exists so far (the base screens tell it
// apart: it never opens chat pop-ups); the screen comes with the registration
// screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class InputCodeViewController : public BaseViewController {};

}  // namespace hl
