#include "kit/ui/Keyboard.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

bool g_visible = false;
double g_accessoryHeight = 0;  // of the last announcement, so that hiding ends where showing did

// What the keyboard covers when up, its accessory bar included.
Rect coveredFrame(double accessoryHeight) {
  Rect keys = Keyboard::shownFrame();
  return Rect(keys.x(), keys.y() - accessoryHeight, keys.width(), keys.height() + accessoryHeight);
}

// The same below the bottom edge, where it slides from and to.
Rect hiddenFrame(double accessoryHeight) {
  Rect screen = Screen::mainBounds();
  return Rect(0, screen.height(), screen.width(), Keyboard::kHeight + accessoryHeight);
}

Json userInfo(const Rect& begin, const Rect& end) {
  return Json{{Keyboard::FrameBeginKey, Keyboard::frameToJson(begin)},
              {Keyboard::FrameEndKey, Keyboard::frameToJson(end)},
              {Keyboard::AnimationDurationKey, Keyboard::kAnimationDuration}};
}

}  // namespace

Rect Keyboard::shownFrame() {
  Rect screen = Screen::mainBounds();
  return Rect(0, screen.height() - kHeight, screen.width(), kHeight);
}

bool Keyboard::isVisible() { return g_visible; }

Json Keyboard::frameToJson(const Rect& r) {
  return Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

Rect Keyboard::frameFromJson(const Json& j) {
  if (!j.is_object()) return {};
  auto num = [&](const char* key) { return j.contains(key) && j[key].is_number() ? j[key].get<double>() : 0.0; };
  return Rect(num("x"), num("y"), num("width"), num("height"));
}

Rect Keyboard::frameEnd(const Notification& n) {
  return n.userInfo.is_object() && n.userInfo.contains(FrameEndKey) ? frameFromJson(n.userInfo[FrameEndKey]) : Rect();
}

Rect Keyboard::frameBegin(const Notification& n) {
  return n.userInfo.is_object() && n.userInfo.contains(FrameBeginKey) ? frameFromJson(n.userInfo[FrameBeginKey])
                                                                      : Rect();
}

void Keyboard::show(double accessoryHeight) {
  accessoryHeight = std::max(0.0, accessoryHeight);
  Rect begin = g_visible ? coveredFrame(g_accessoryHeight) : hiddenFrame(accessoryHeight);
  Rect end = coveredFrame(accessoryHeight);
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillShowNotification, nullptr, userInfo(begin, end));
  g_visible = true;
  g_accessoryHeight = accessoryHeight;
  center.post(DidShowNotification, nullptr, userInfo(begin, end));
}

void Keyboard::hide() {
  if (!g_visible) return;
  Rect begin = coveredFrame(g_accessoryHeight);
  Rect end = hiddenFrame(g_accessoryHeight);
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillHideNotification, nullptr, userInfo(begin, end));
  g_visible = false;
  g_accessoryHeight = 0;
  center.post(DidHideNotification, nullptr, userInfo(begin, end));
}

void Keyboard::reset() {
  g_visible = false;
  g_accessoryHeight = 0;
}

}  // namespace kit
