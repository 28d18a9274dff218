#pragma once
// The on-screen keyboard. It comes up when a text input becomes first responder
// and goes when the last one resigns; each change is announced through
// kit::NotificationCenter::defaultCenter() as on the platform: will-show, did-show,
// will-hide, did-hide. The userInfo holds the keyboard's frame before and after
// (screen coordinates, 216 points high, along the bottom of the main screen) and the
// animation's duration. A responder's input view (Responder::inputView) takes the
// keyboard's place and is announced the same way; an accessory bar above either is
// part of the announced frame, as it covers the screen as much as the keys do.
// While it is up, the window of the first responder holds a KeyboardView in the
// keyboard's frame, in front of everything else in that window: the keys are drawn
// and hit-tested like its other views, so a touch on the keyboard types and never
// reaches what lies underneath, and a sheet's or alert's window shows above it.
// Main thread only.
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/Color.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/View.h"

namespace kit {

struct Notification;

class Keyboard {
 public:
  static constexpr const char* WillShowNotification = "KeyboardWillShowNotification";
  static constexpr const char* DidShowNotification = "KeyboardDidShowNotification";
  static constexpr const char* WillHideNotification = "KeyboardWillHideNotification";
  static constexpr const char* DidHideNotification = "KeyboardDidHideNotification";
  // userInfo keys: frames as {"x","y","width","height"} objects, duration in seconds.
  static constexpr const char* FrameBeginKey = "KeyboardFrameBegin";
  static constexpr const char* FrameEndKey = "KeyboardFrameEnd";
  static constexpr const char* AnimationDurationKey = "KeyboardAnimationDuration";

  static constexpr double kHeight = 216;
  static constexpr double kAnimationDuration = 0.25;

  // The keyboard's frame on screen when shown (the keys, or an input view in their
  // place; without the accessory bar).
  static Rect shownFrame();
  static bool isVisible();
  // What shows behind the keys and behind an input view that leaves parts clear.
  static Color backgroundColor() { return Color::rgba(0.82, 0.84, 0.86); }

  // Reads a frame out of a keyboard notification's userInfo ("" key → FrameEndKey).
  static Rect frameEnd(const Notification& notification);
  static Rect frameBegin(const Notification& notification);

  // --- Used by responders that take input ----------------------------------------------
  // Posts will-show and did-show (also when already shown: a new input took over).
  // The frames announced reach `accessoryHeight` points above the keyboard.
  static void show(double accessoryHeight = 0);
  // Posts will-hide and did-hide when shown.
  static void hide();
  // Forgets the shown state without posting (tests).
  static void reset();

  static Json frameToJson(const Rect& rect);
  static Rect frameFromJson(const Json& json);

  // --- The keys --------------------------------------------------------------------------
  enum class KeyKind { Character, Numbers, Space, Delete, Return };
  struct Key {
    KeyKind kind = KeyKind::Character;
    std::string text;  // what a character key types (and shows)
    Rect frame;        // in the keyboard's own coordinates, gaps included
  };
  // The keys of a keyboard `size` large: three rows of letters (delete at the end of
  // the third), then 123, space and return. The drawing and the touches both use it.
  static std::vector<Key> keys(Size size);
  // The key under `point` (keyboard coordinates); null in the margins around the rows.
  static const Key* keyAt(const std::vector<Key>& keys, Point point);
};

// The keys on screen (see Keyboard). A touch on a key types it into the window's
// first responder when the finger lifts on the same key: a character or a space is
// inserted, delete deletes backward, return is the field's return key (a new line in
// a text view); 123 does nothing. Every touch on it ends here.
class KeyboardView : public View {
 public:
  KeyboardView();

  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  void press(const Keyboard::Key& key);

  int m_pressed = -1;  // the index of the key the finger went down on
};

}  // namespace kit
