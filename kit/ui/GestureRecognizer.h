#pragma once
// The base of the gesture recognisers a view can carry (tap, long press, swipe, pan).
// The window's event delivery decides which recogniser a gesture belongs to and
// moves it through its states; each state change that the platform reported calls
// the recogniser's actions. The view owns its recognisers; the link back to the
// view is weak. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/Geometry.h"

namespace kit {

class View;
class GestureRecognizer;
struct Touch;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Optional questions a recogniser asks its delegate.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    (void)recognizer;
    return true;
  }
  virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
    (void)recognizer;
    (void)touch;
    return true;
  }
  // Whether `recognizer` may recognise the same gesture as `other` (one of them on
  // an ancestor of the other's view). Either delegate saying yes is enough.
  virtual bool shouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer, GestureRecognizer& other) {
    (void)recognizer;
    (void)other;
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer& recognizer)>;

  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();

  // Target–action: every action runs, in the order added, at each reported state.
  void addAction(Action action);
  void removeAllActions() { m_actions.clear(); }

  std::shared_ptr<View> view() const;
  View* viewPtr() const { return m_view; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  GestureState state() const { return m_state; }
  // Whether the touched view gets its touches cancelled once the gesture is
  // recognised (true, as on the platform).
  bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
  void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
  std::weak_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
  // Where the gesture is (or ended), in `view`'s coordinates (null: the window's).
  Point locationInView(const View* view) const;

  // --- Used by the event delivery --------------------------------------------------------
  // Whether this recogniser may take the gesture: enabled, on a view that takes
  // touches, and its delegate agrees.
  bool canBegin(const Touch& touch);
  // Whether this recogniser and `other` may both recognise one gesture: either
  // delegate agrees.
  bool recognizesSimultaneouslyWith(GestureRecognizer& other);
  // Moves to `state` at `windowLocation` and runs the actions.
  void report(GestureState state, Point windowLocation);
  // Back to Possible after a gesture ended.
  void reset() { m_state = GestureState::Possible; }

 private:
  friend class View;
  void setView(View* view) { m_view = view; }

  std::vector<Action> m_actions;
  View* m_view = nullptr;  // weak: the view owns the recogniser and clears this
  bool m_enabled = true;
  bool m_cancelsTouchesInView = true;
  GestureState m_state = GestureState::Possible;
  Point m_windowLocation;
  std::weak_ptr<GestureRecognizerDelegate> m_delegate;
};

}  // namespace kit
