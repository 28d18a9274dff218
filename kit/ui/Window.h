#pragma once
// The root of a view tree on screen. It holds the root view controller, the first
// responder (keyboard focus) and delivers touches and gestures to the views under a
// point: the app's input and the UI test driver both go through sendTap() and its
// siblings. While its first responder has an input view or an accessory view, the
// window hosts them in front of everything else along the bottom of the screen: the
// input view in the keyboard's frame, the accessory right above it. They are then
// drawn and hit-tested like the window's other views, and handed back when the
// responder resigns. Owned by the application (and usually by its delegate). Main
// thread only.
#include <memory>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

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

  // --- Touches and gestures (window coordinates) ----------------------------------------
  // A tap (touch down and up at one point): a tap recogniser that matches takes it,
  // else the touched view gets touchesBegan/Ended. False when no view takes touches
  // at the point.
  bool sendTap(Point point, int tapCount = 1);
  // A finger held `seconds` at the point: a long-press recogniser whose minimum
  // duration has passed reports Began then Ended; otherwise a plain touch.
  bool sendLongPress(Point point, double seconds = 1.0);
  // A swipe starting at the point in one of the swipe:: directions.
  bool sendSwipe(Point point, unsigned direction);
  // A drag by `translation` starting at the point, in `steps` moves.
  bool sendPan(Point point, Point translation, int steps = 1);
  // A finger put down at the point, moved through `path` (window points) and lifted
  // where the path ends, delivered as plain touches to the view first touched (the
  // way a control follows a finger that leaves it). False when nothing takes touches.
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
  void rootAppear(const std::shared_ptr<ViewController>& controller, bool appearing);

  std::shared_ptr<ViewController> m_root;
  std::weak_ptr<View> m_firstResponder;
  std::shared_ptr<View> m_inputHost;
  bool m_handingOver = false;
  bool m_shown = false;
  bool m_layoutScheduled = false;
  double m_level = 0;
};

}  // namespace kit
