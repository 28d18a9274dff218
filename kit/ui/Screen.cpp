/*
 * Answers the screen's size and pixel scale from the shared settings, looked up again on each
 * call.
 */
#include "kit/ui/Screen.h"

#include "kit/foundation/Config.h"

namespace kit {

Rect Screen::mainBounds() {
  const Config& config = Config::shared();
  double width = config.number("device.screenWidth", 320);
  double height = config.number("device.screenHeight", 568);
  // Written as a negation so that NaN falls back too.
  if (!(width > 0)) width = 320;
  if (!(height > 0)) height = 568;
  return Rect(0, 0, width, height);
}

double Screen::scale() {
  double scale = Config::shared().number("device.screenScale", 2);
  return scale > 0 ? scale : 2;
}

}  // namespace kit
