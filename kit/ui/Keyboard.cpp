/*
 * Announces the keyboard's coming and going and types its keys into the first responder. show()
 * and hide() work out the frames before and after from the shown flag and the last accessory
 * height, post the will notification, change that shared state, let Window react, then post the
 * did notification with the same frames. KeyboardView rebuilds the key table from its bounds at
 * touch down and again at lift, and types only when both land on the same key.
 */
#include "kit/ui/Keyboard.h"

#include <algorithm>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

bool g_visible = false;
double g_accessoryHeight = 0;  // of the last announcement, so that hiding ends where showing did

// What the keyboard covers when up, its accessory bar included.
Rect coveredFrame(double accessoryHeight) {
  // On a screen 480 high with a 44 point bar, the keys start at 264 and the covered frame at 220,
  // 260 high.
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

// Accepts any JSON: a value that is no object gives an empty rect, and a member that is missing or
// not a number counts as 0.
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
  // A negative height would make the announced frame smaller than the keys, so it counts as 0.
  accessoryHeight = std::max(0.0, accessoryHeight);
  // When already up, the move starts from the frame last announced: a 44 point bar after no bar
  // goes from 216 to 260 high. Otherwise it starts below the edge with the new bar's height, so
  // both frames are the same size.
  Rect begin = g_visible ? coveredFrame(g_accessoryHeight) : hiddenFrame(accessoryHeight);
  Rect end = coveredFrame(accessoryHeight);
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillShowNotification, nullptr, userInfo(begin, end));
  // Set between the two posts: isVisible() still gives the old answer while the will post runs,
  // and the new one from keyboardChanged() on.
  g_visible = true;
  g_accessoryHeight = accessoryHeight;
  Window::keyboardChanged();
  center.post(DidShowNotification, nullptr, userInfo(begin, end));
}

void Keyboard::hide() {
  // Hiding twice announces once.
  if (!g_visible) return;
  // Both frames are taken before the height is cleared below, and the did post reuses them.
  Rect begin = coveredFrame(g_accessoryHeight);
  Rect end = hiddenFrame(g_accessoryHeight);
  auto& center = NotificationCenter::defaultCenter();
  center.post(WillHideNotification, nullptr, userInfo(begin, end));
  g_visible = false;
  g_accessoryHeight = 0;
  Window::keyboardChanged();
  center.post(DidHideNotification, nullptr, userInfo(begin, end));
}

void Keyboard::reset() {
  g_visible = false;
  g_accessoryHeight = 0;
  Window::keyboardChanged();
}

// --- The keys ---------------------------------------------------------------------------------

std::vector<Keyboard::Key> Keyboard::keys(Size size) {
  std::vector<Key> out;
  const char* rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const double keyW = size.width / 10, rowH = 50, top = 8;
  for (int row = 0; row < 3; ++row) {
    const std::string letters = rows[row];
    // Centres the row: at width 320 a key is 32 wide, so the nine letters of the second row start
    // at 16 and the seven of the third at 48.
    double x = (size.width - keyW * static_cast<double>(letters.size())) / 2;
    const double y = top + row * rowH;
    for (char ch : letters) {
      out.push_back({KeyKind::Character, std::string(1, ch), Rect(x, y, keyW, rowH)});
      x += keyW;
    }
    // x now stands just after the last letter, so delete takes the rest of the row: at width 320,
    // from 272 to the edge.
    if (row == 2) out.push_back({KeyKind::Delete, {}, Rect(x, y, size.width - x, rowH)});
  }
  const double y = top + 3 * rowH;
  out.push_back({KeyKind::Numbers, "123", Rect(0, y, keyW * 2.5, rowH)});
  out.push_back({KeyKind::Space, " ", Rect(keyW * 2.5, y, keyW * 5, rowH)});
  out.push_back({KeyKind::Return, {}, Rect(keyW * 7.5, y, size.width - keyW * 7.5, rowH)});
  return out;
}

const Keyboard::Key* Keyboard::keyAt(const std::vector<Key>& keys, Point point) {
  for (const Key& key : keys)
    if (key.frame.contains(point)) return &key;
  return nullptr;
}

KeyboardView::KeyboardView() : View(Keyboard::shownFrame()) {}

void KeyboardView::touchesBegan(const Touch& touch) {
  const auto keys = Keyboard::keys(bounds().size);
  const Keyboard::Key* key = Keyboard::keyAt(keys, touch.locationIn(this));
  // Kept as an index because the key table ends with this call and a pointer into it would dangle.
  // keys() lists the keys in a fixed order, so the index names the same key at lift.
  m_pressed = key ? static_cast<int>(key - keys.data()) : -1;
}

void KeyboardView::touchesMoved(const Touch& touch) { (void)touch; }

void KeyboardView::touchesEnded(const Touch& touch) {
  const int pressed = m_pressed;
  m_pressed = -1;
  const auto keys = Keyboard::keys(bounds().size);
  const Keyboard::Key* key = Keyboard::keyAt(keys, touch.locationIn(this));
  // A touch that began in the margins left -1, which matches no index, so sliding onto a key types
  // nothing.
  if (!key || static_cast<int>(key - keys.data()) != pressed) return;
  press(*key);
}

void KeyboardView::touchesCancelled(const Touch& touch) {
  (void)touch;
  m_pressed = -1;
}

void KeyboardView::press(const Keyboard::Key& key) {
  Window* window = windowPtr();
  auto responder = window ? window->firstResponder() : nullptr;
  // Both casts give null when there is no window or responder, or when it is of another type; the
  // key then does nothing.
  auto field = std::dynamic_pointer_cast<TextField>(responder);
  auto text = std::dynamic_pointer_cast<TextView>(responder);
  switch (key.kind) {
    case Keyboard::KeyKind::Character:
    case Keyboard::KeyKind::Space:
      if (field) field->insertText(key.text);
      if (text) text->insertText(key.text);
      break;
    case Keyboard::KeyKind::Delete:
      if (field) field->deleteBackward();
      if (text) text->deleteBackward();
      break;
    case Keyboard::KeyKind::Return:
      if (field) field->pressReturn();
      if (text) text->insertText("\n");
      break;
    case Keyboard::KeyKind::Numbers:
      break;
  }
}

}  // namespace kit
