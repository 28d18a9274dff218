#include "kit/ui/Keyboard.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

bool g_visible = false;

Rect hiddenFrame() {
  Rect screen = Screen::mainBounds();
  return Rect(0, screen.height(), screen.width(), Keyboard::kHeight);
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

void Keyboard::show() {
  Rect begin = g_visible ? shownFrame() : hiddenFrame();
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillShowNotification, nullptr, userInfo(begin, shownFrame()));
  g_visible = true;
  center.post(DidShowNotification, nullptr, userInfo(begin, shownFrame()));
}

void Keyboard::hide() {
  if (!g_visible) return;
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillHideNotification, nullptr, userInfo(shownFrame(), hiddenFrame()));
  g_visible = false;
  center.post(DidHideNotification, nullptr, userInfo(shownFrame(), hiddenFrame()));
}

void Keyboard::reset() { g_visible = false; }

}  // namespace kit
