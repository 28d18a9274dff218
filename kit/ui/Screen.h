#pragma once
// The device's main screen. Its size is a setting ("device.screenWidth",
// "device.screenHeight", default 320 × 568 points) so that screens' branches for
// other sizes (480-point phones) can be run. Main thread.
#include "kit/ui/Geometry.h"

namespace kit {

class Screen {
 public:
  // (0, 0, width, height) in points.
  static Rect mainBounds();
  // Pixels per point (the setting "device.screenScale", default 2).
  static double scale();
};

}  // namespace kit
