#pragma once
// The root of a view tree on screen. It holds the root view controller, the first
// responder (keyboard focus) and delivers touches and gestures to the views under a
// point: the app's input and the UI test driver both go through touchDown(),
// touchMove() and touchUp(). While its first responder has an input view or an accessory view, the
// window hosts them in front of everything else along the bottom of the screen: the
// input view in the keyboard's frame, the accessory right above it. They are then
// drawn and hit-tested like the window's other views, and handed back when the
// responder resigns. While the on-screen keyboard is up for its first responder (no
// input view in its place), the window holds the keys (KeyboardView) in the
// keyboard's frame in front of everything else the same way, so touches there type
// and go no further. Owned by the application (and usually by its delegate). Main
// thread only.
#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class KeyboardView;
class ViewController;

class Window : public View {
 public:
  // A window covering the main screen.
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  // --- Controllers ------------------------------------------------------------------
  std::shared_ptr<ViewController> rootViewController() const { return m_root; }
  // Replaces the root controller; its view fills the window. On a visible window
  // the old root disappears and the new one appears.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // The controller on top: the root's topmost presented controller, else the root.
  std::shared_ptr<ViewController> topViewController() const;

  // --- Key state ----------------------------------------------------------------------
  // Makes this the application's key window and shows it (the root appears).
  void makeKeyAndVisible();
  void makeKeyWindow();
  // Shows the window without making it key (alert and sheet windows); the root appears.
  void makeVisible();
  bool isKeyWindow() const;
  bool isShown() const { return m_shown; }
  double windowLevel() const { return m_level; }
  void setWindowLevel(double level) { m_level = level; }

  // --- First responder ----------------------------------------------------------------
  std::shared_ptr<View> firstResponder() const { return m_firstResponder.lock(); }
  // True while one input hands the focus over to another (no keyboard hide then).
  bool isHandingOverFocus() const { return m_handingOver; }
  // The view holding the first responder's input and accessory views while they are
  // shown (window coordinates; the accessory on top, the input view below); null
  // when there are none.
  std::shared_ptr<View> inputViewHost() const { return m_inputHost; }
  // The keys while this window shows the keyboard; null otherwise.
  std::shared_ptr<KeyboardView> keyboardView() const { return m_keyboardView; }
  // The keyboard came up or went down: every window shows or drops its keys.
  static void keyboardChanged();

  // --- A finger over time (window coordinates) --------------------------------------------
  // One finger at a time, as the phone's screen is used here. touchDown hit-tests the
  // point once; the view found keeps the touch until it ends, wherever the finger goes
  // (a button follows a finger that leaves it: drag-exit, drag-enter, touch-up
  // outside). The touch reaches, in this order of say:
  //   - long-press recognisers of the view and its ancestors: Began from a run-loop
  //     timer once the finger has been down their minimum duration without moving
  //     more than their allowable movement, Changed on moves, Ended at the lift;
  //   - once the finger has moved kTouchSlop from where it went down, the first of
  //     these, from the touched view up: a swipe recogniser of that direction or a pan
  //     recogniser, then a scroll view that scrolls along the drag. A recogniser
  //     inside a scroll view lets that scroll view have a mostly vertical drag it can
  //     scroll; a mostly horizontal one is the recogniser's. A control held
  //     kControlHoldDelay before the finger moves keeps it (nothing above it takes the
  //     drag), as the phone's scroll views wait that long before leaving a touch to
  //     the control under it;
  //   - tap recognisers at the lift of a finger that never moved kTouchSlop;
  //   - the touched view's touchesBegan/Moved/Ended, which go up the responder chain
  //     (view, its controller, its superview ...) to whatever handles them, until a
  //     gesture above takes the finger (touchesCancelled).
  // False when no view takes touches at the point; a finger still down is cancelled
  // first.
  bool touchDown(Point point, int tapCount = 1);
  void touchMove(Point point);
  void touchUp(Point point);
  // The touch is taken away (the app leaves the screen, a second window opens): the
  // view gets touchesCancelled, a gesture in progress is Cancelled, a drag ends.
  void touchCancel();
  bool isTouching() const { return m_touch != nullptr; }

  // How far a finger moves before it is a drag and no longer a tap or a long press.
  static constexpr double kTouchSlop = 8;
  // How long a control keeps a finger that then moves (against an enclosing scroll view).
  static constexpr double kControlHoldDelay = 0.15;
  // How far a swipe goes along its direction before it is recognised.
  static constexpr double kSwipeDistance = 30;

  // --- Whole gestures at once (built on the above; no time passes) -------------------------
  // A tap: the finger down and up at the point.
  bool sendTap(Point point, int tapCount = 1);
  // A quick swipe starting at the point in one of the swipe:: directions (100 points).
  bool sendSwipe(Point point, unsigned direction);
  // A quick drag by `translation` starting at the point, in `steps` moves.
  bool sendPan(Point point, Point translation, int steps = 1);
  // A finger put down at the point, moved through `path` (window points) and lifted
  // where the path ends.
  bool sendTouchPath(Point point, const std::vector<Point>& path);

  // --- Layout ---------------------------------------------------------------------------
  // Lays out every view that asked for it (also done on the next run-loop pass).
  void layoutPass();

 protected:
  void didAddSubview(View* subview) override;

 private:
  friend class View;
  void scheduleLayout();
  bool makeFirstResponder(View* view);
  void clearFirstResponder(View* view);
  void installInputViews();
  void removeInputViews();
  void updateKeyboardView();
  void rootAppear(const std::shared_ptr<ViewController>& controller, bool appearing);
  // The finger's progress (Window.cpp).
  struct TouchTrack;
  void longPressDue();
  void decideDrag(Point point);
  void cancelTouchedView();

  std::unique_ptr<TouchTrack> m_touch;

  std::shared_ptr<ViewController> m_root;
  std::weak_ptr<View> m_firstResponder;
  std::shared_ptr<View> m_inputHost;
  std::shared_ptr<KeyboardView> m_keyboardView;
  bool m_handingOver = false;
  bool m_shown = false;
  bool m_layoutScheduled = false;
  double m_level = 0;
};

}  // namespace kit
