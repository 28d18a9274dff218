#pragma once
// The QR scan screen. For now it is what the main tab bar's more-functions menu
// needs: a base screen made with the plain init and pushed. The camera and the
// recognition come with the media subsystem's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class ScanRootViewController : public BaseViewController {
 public:
  ScanRootViewController();
  ~ScanRootViewController() override;
};

}  // namespace hl
