#pragma once
// Styles the social-sharing SDK's own screens (its share and authorisation pages)
// to match the app: white bar-button titles and a white bold title, and the
// navigation bar backgrounds of the phone and tablet in each orientation. No state.
//
// One per application delegate (its viewDelegate), handed to the SDK with each
// share menu. Main thread only.
#include "kit/services/ShareService.h"

namespace hl {

class ShareViewAppearanceDelegate : public kit::ShareViewDelegate {
 public:
  void viewOnWillDisplay(kit::ViewController& viewController, int shareType) override;
  void viewAutorotateToInterfaceOrientation(kit::ViewController& viewController, kit::InterfaceOrientation orientation,
                                            int shareType) override;

  // The navigation bar background for the device and orientation.
  static std::string backgroundImageName(kit::InterfaceOrientation orientation);
};

}  // namespace hl
