#include "kit/ui/Window.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {

// Every window alive, for the keyboard's coming and going.
std::vector<Window*>& windowRegistry() {
  static std::vector<Window*> windows;
  return windows;
}

}  // namespace

Window::Window() : Window(Screen::mainBounds()) {}

Window::Window(const Rect& frame) : View(frame) { windowRegistry().push_back(this); }

Window::~Window() { std::erase(windowRegistry(), this); }

// --- Controllers ----------------------------------------------------------------------------

void Window::rootAppear(const std::shared_ptr<ViewController>& controller, bool appearing) {
  if (!controller) return;
  controller->beginAppearanceTransition(appearing, false);
  controller->endAppearanceTransition();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == m_root) return;
  auto old = m_root;
  if (old && m_shown) old->beginAppearanceTransition(false, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (old && m_shown) old->endAppearanceTransition();
  m_root = std::move(controller);
  if (!m_root) return;
  auto view = m_root->view();
  view->setFrame(bounds());
  view->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  insertSubview(view, 0);
  if (m_shown) rootAppear(m_root, true);
}

std::shared_ptr<ViewController> Window::topViewController() const {
  auto top = m_root;
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

// --- Key state ------------------------------------------------------------------------------

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
  if (!m_shown) {
    m_shown = true;
    rootAppear(m_root, true);
  }
}

void Window::makeVisible() {
  setHidden(false);
  if (!m_shown) {
    m_shown = true;
    rootAppear(m_root, true);
  }
}

void Window::makeKeyWindow() {
  Application::shared().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

// --- First responder --------------------------------------------------------------------------

bool Window::makeFirstResponder(View* view) {
  auto current = m_firstResponder.lock();
  if (current.get() == view) return true;
  if (current) {
    m_handingOver = true;
    bool resigned = current->resignFirstResponder();
    m_handingOver = false;
    if (!resigned) return false;
  }
  m_firstResponder = view->weak_from_this();
  installInputViews();
  updateKeyboardView();
  return true;
}

void Window::clearFirstResponder(View* view) {
  if (m_firstResponder.lock().get() != view) return;
  m_firstResponder.reset();
  removeInputViews();
  updateKeyboardView();
}

// --- The keys ---------------------------------------------------------------------------------

void Window::keyboardChanged() {
  const std::vector<Window*> windows = windowRegistry();
  for (Window* window : windows) window->updateKeyboardView();
}

void Window::updateKeyboardView() {
  auto responder = m_firstResponder.lock();
  if (!Keyboard::isVisible() || !responder || responder->inputView()) {
    if (!m_keyboardView) return;
    auto keys = std::move(m_keyboardView);
    m_keyboardView.reset();
    keys->removeFromSuperview();
    return;
  }
  // The keyboard's frame is the screen's; the window may not sit at its origin.
  const Rect screenKeys = Keyboard::shownFrame();
  if (!m_keyboardView) m_keyboardView = std::make_shared<KeyboardView>();
  m_keyboardView->setFrame(
      Rect(screenKeys.x() - frame().x(), screenKeys.y() - frame().y(), screenKeys.width(), screenKeys.height()));
  if (m_keyboardView->superviewPtr() != this) {
    addSubview(m_keyboardView);
  } else {
    bringSubviewToFront(m_keyboardView.get());
  }
  if (m_inputHost) bringSubviewToFront(m_inputHost.get());
}

// --- Input views ------------------------------------------------------------------------------

void Window::installInputViews() {
  removeInputViews();
  auto responder = m_firstResponder.lock();
  if (!responder) return;
  // A view that holds the responder itself (a bar whose text field is being edited)
  // stays where its owner put it: moving it would take the focus away again.
  auto hostable = [&](const std::shared_ptr<View>& view) -> std::shared_ptr<View> {
    if (!view || responder->isDescendantOf(view.get()) || isDescendantOf(view.get())) return nullptr;
    return view;
  };
  auto input = hostable(responder->inputView());
  auto accessory = hostable(responder->inputAccessoryView());
  if (!input && !accessory) return;

  // The keyboard's frame is the screen's; the window may not sit at its origin.
  const Rect screenKeys = Keyboard::shownFrame();
  const Rect keys(screenKeys.x() - frame().x(), screenKeys.y() - frame().y(), screenKeys.width(), screenKeys.height());
  const double barHeight = accessory ? accessory->frame().height() : 0;
  const double inputHeight = input ? keys.height() : 0;
  auto host = std::make_shared<View>(Rect(keys.x(), keys.y() - barHeight, keys.width(), barHeight + inputHeight));
  if (input) {
    // The keyboard's own backdrop shows wherever the input view is clear.
    auto backdrop = std::make_shared<View>(Rect(0, barHeight, keys.width(), inputHeight));
    backdrop->setBackgroundColor(Keyboard::backgroundColor());
    host->addSubview(backdrop);
    input->setFrame(Rect(0, barHeight, keys.width(), inputHeight));
    host->addSubview(input);
  }
  if (accessory) {
    accessory->setFrame(Rect(0, 0, keys.width(), barHeight));
    host->addSubview(accessory);
  }
  m_inputHost = host;
  addSubview(host);
}

void Window::removeInputViews() {
  if (!m_inputHost) return;
  auto host = std::move(m_inputHost);
  m_inputHost.reset();
  host->removeFromSuperview();
  // The views go back to their owner unattached, ready to be shown again.
  auto hosted = host->subviews();
  for (auto& view : hosted) view->removeFromSuperview();
}

void Window::didAddSubview(View* subview) {
  // Whatever the window gains while the keys or the input views are up (a presented
  // screen, a HUD) goes under them.
  if (m_keyboardView && subview != m_keyboardView.get() && subview != m_inputHost.get())
    bringSubviewToFront(m_keyboardView.get());
  if (m_inputHost && subview != m_inputHost.get()) bringSubviewToFront(m_inputHost.get());
}

// --- Touches and gestures -----------------------------------------------------------------------

namespace {

// The recogniser of kind R that a gesture starting in `target` belongs to: the
// deepest one that matches, walking up from the touched view. A control that
// handles touches keeps the gestures of its ancestors' recognisers from starting,
// as the platform lets buttons and switches win over a tap on their superview.
template <class R, class Match>
std::shared_ptr<R> findRecognizer(View* target, const Touch& touch, Match match) {
  bool passedControl = false;
  for (View* v = target; v; v = v->superviewPtr()) {
    if (!passedControl) {
      for (auto& r : v->gestureRecognizers()) {
        auto typed = std::dynamic_pointer_cast<R>(r);
        if (typed && match(*typed) && typed->canBegin(touch)) return typed;
      }
    }
    if (auto control = dynamic_cast<Control*>(v); control && control->isEnabled()) passedControl = true;
  }
  return nullptr;
}

// The recognisers of kind R that recognise a discrete gesture starting in
// `target`: the one findRecognizer picks, then those further up that it, or they,
// allow to recognise it at the same time. Empty when none may take it.
template <class R, class Match>
std::vector<std::shared_ptr<R>> findRecognizers(View* target, const Touch& touch, Match match) {
  std::vector<std::shared_ptr<R>> found;
  auto first = findRecognizer<R>(target, touch, match);
  if (!first) return found;
  found.push_back(first);
  bool passedFirst = false;
  bool passedControl = false;
  for (View* v = target; v && !passedControl; v = v->superviewPtr()) {
    for (auto& r : v->gestureRecognizers()) {
      if (r == first) {
        passedFirst = true;
        continue;
      }
      auto typed = std::dynamic_pointer_cast<R>(r);
      if (passedFirst && typed && match(*typed) && first->recognizesSimultaneouslyWith(*typed) &&
          typed->canBegin(touch)) {
        found.push_back(typed);
      }
    }
    if (auto control = dynamic_cast<Control*>(v); control && control->isEnabled()) passedControl = true;
  }
  return found;
}

// Runs a discrete gesture's recognisers: `states` in order, then back to
// Possible. Whether the touched view's touches are to be cancelled.
template <class R>
bool recognise(const std::vector<std::shared_ptr<R>>& recognizers, std::initializer_list<GestureState> states,
               Point point) {
  bool cancels = false;
  for (const auto& recognizer : recognizers) {
    for (GestureState state : states) recognizer->report(state, point);
    recognizer->reset();
    cancels = cancels || recognizer->cancelsTouchesInView();
  }
  return cancels;
}

// A finger's movement across the window as `view` sees it: the transforms on the
// way turn and scale it (their shifts do not matter to a movement).
Point movementIn(const View* view, Point movement) {
  std::vector<const View*> chain;
  for (const View* v = view; v && v->superviewPtr(); v = v->superviewPtr()) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const AffineTransform& t = (*it)->transform();
    if (t.isIdentity()) continue;
    if (!t.isInvertible()) return {0, 0};
    AffineTransform back = t.inverted();
    back.tx = back.ty = 0;
    movement = back.apply(movement);
  }
  return movement;
}

}  // namespace

// What a finger down on the window has become so far.
struct Window::TouchTrack {
  enum class Mode {
    Pending,    // down, not yet a drag (a tap or a long press to come)
    Plain,      // a drag that no gesture took: only the touched view follows it
    LongPress,  // a long press has begun
    Swipe,      // a swipe recogniser took the drag and waits for its distance
    Swiped,     // the swipe was recognised; the rest of the drag is nobody's
    Pan,        // a pan recogniser follows the drag
    Scroll,     // a scroll view follows the drag
  };

  std::shared_ptr<View> target;  // the hit-test result at touch-down
  int tapCount = 1;
  Point start;
  Point last;
  double startTime = 0;
  bool targetTracking = true;  // the touched view still gets the touch
  Mode mode = Mode::Pending;
  std::vector<std::shared_ptr<LongPressGestureRecognizer>> presses;
  TimerId pressTimer = 0;
  std::shared_ptr<GestureRecognizer> owner;  // the swipe or pan that took the drag
  unsigned swipeDirection = 0;
  Point panPrevious;  // where the pan's last move was (window)
  std::shared_ptr<ScrollView> scroll;

  Touch at(Point point) const { return Touch{point, tapCount, target.get()}; }

  // Ends what took the drag, as the finger lifts (Ended) or the touch is cancelled
  // (Cancelled); a pending touch's taps are the caller's.
  void finishGesture(GestureState state, Point point) {
    switch (mode) {
      case Mode::LongPress:
        for (auto& press : presses) {
          press->report(state, point);
          press->reset();
        }
        break;
      case Mode::Swipe:
        owner->reset();  // lifted before it went far enough: no swipe
        break;
      case Mode::Pan:
        owner->report(state, point);
        owner->reset();
        break;
      case Mode::Scroll:
        scroll->endDragging();
        break;
      default:
        break;
    }
  }
};

namespace {

// The nearest scroll view strictly above `view`.
ScrollView* windowEnclosingScrollView(const View* view) {
  for (View* v = view->superviewPtr(); v; v = v->superviewPtr())
    if (auto scroll = dynamic_cast<ScrollView*>(v)) return scroll;
  return nullptr;
}

// Whether a scroll view moves with a drag mostly along x (or y): it scrolls that way,
// or scrolls neither way (the drag still begins and ends, and its delegate hears).
bool windowScrollTakes(const ScrollView& scroll, bool horizontal) {
  if (!scroll.isScrollEnabled() || !scroll.isVisibleOnScreen() || !scroll.isUserInteractionEnabled()) return false;
  const bool x = scroll.scrollsHorizontally(), y = scroll.scrollsVertically();
  if (!x && !y) return true;
  return horizontal ? x : y;
}

// The swipe:: direction of a movement, by its larger component.
unsigned windowSwipeDirection(Point delta) {
  if (std::abs(delta.x) > std::abs(delta.y)) return delta.x > 0 ? swipe::Right : swipe::Left;
  return delta.y > 0 ? swipe::Down : swipe::Up;
}

double windowAlong(Point delta, unsigned direction) {
  if (direction & swipe::Right) return delta.x;
  if (direction & swipe::Left) return -delta.x;
  if (direction & swipe::Down) return delta.y;
  return -delta.y;
}

}  // namespace

bool Window::touchDown(Point point, int tapCount) {
  if (m_touch) touchCancel();
  // A touch beside the edit menu hides it, and goes on to what lies under it.
  MenuController::sharedMenuController().touchWentDown(*this, point);
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  auto track = std::make_unique<TouchTrack>();
  track->target = target;
  track->tapCount = tapCount;
  track->start = track->last = point;
  track->startTime = RunLoop::main().now();
  const Touch touch = track->at(point);
  track->presses = findRecognizers<LongPressGestureRecognizer>(target.get(), touch,
                                                               [](LongPressGestureRecognizer&) { return true; });
  if (!track->presses.empty()) {
    std::weak_ptr<View> weak = weak_from_this();
    track->pressTimer = RunLoop::main().after(track->presses.front()->minimumPressDuration(), [weak] {
      if (auto self = std::static_pointer_cast<Window>(weak.lock())) self->longPressDue();
    });
  }
  m_touch = std::move(track);
  target->touchesBegan(touch);
  return true;
}

void Window::longPressDue() {
  if (!m_touch || m_touch->mode != TouchTrack::Mode::Pending || m_touch->presses.empty()) return;
  m_touch->pressTimer = 0;
  m_touch->mode = TouchTrack::Mode::LongPress;
  auto presses = m_touch->presses;
  const Point at = m_touch->last;
  bool cancels = false;
  for (auto& press : presses) {
    press->report(GestureState::Began, at);
    cancels = cancels || press->cancelsTouchesInView();
  }
  if (cancels) cancelTouchedView();
}

void Window::cancelTouchedView() {
  if (!m_touch || !m_touch->targetTracking) return;
  m_touch->targetTracking = false;
  auto target = m_touch->target;
  target->touchesCancelled(m_touch->at(m_touch->last));
}

void Window::decideDrag(Point point) {
  TouchTrack& t = *m_touch;
  t.mode = TouchTrack::Mode::Plain;
  const Point delta{point.x - t.start.x, point.y - t.start.y};
  const bool horizontal = std::abs(delta.x) > std::abs(delta.y);
  const unsigned direction = windowSwipeDirection(delta);
  const Touch touch = t.at(point);
  // A control that has had the finger a moment keeps it from everything around it
  // (its own recognisers may still take the drag).
  View* keeper = nullptr;
  for (View* v = t.target.get(); v; v = v->superviewPtr()) {
    auto control = dynamic_cast<Control*>(v);
    if (!control || !control->isEnabled()) continue;
    if (RunLoop::main().now() - t.startTime >= kControlHoldDelay) keeper = v;
    break;
  }
  auto keep = t.target;
  for (View* v = t.target.get(); v; v = v->superviewPtr()) {
    if (keeper && v == keeper->superviewPtr()) return;
    ScrollView* outer = windowEnclosingScrollView(v);
    const bool yields = !horizontal && outer && windowScrollTakes(*outer, false);
    for (auto& r : v->gestureRecognizers()) {
      if (yields) break;
      auto swiper = std::dynamic_pointer_cast<SwipeGestureRecognizer>(r);
      auto pan = std::dynamic_pointer_cast<PanGestureRecognizer>(r);
      if (swiper && (swiper->direction() & direction) && swiper->canBegin(touch)) {
        t.mode = TouchTrack::Mode::Swipe;
        t.owner = swiper;
        t.swipeDirection = direction;
        if (swiper->cancelsTouchesInView()) cancelTouchedView();
        return;
      }
      if (pan && pan->canBegin(touch)) {
        t.mode = TouchTrack::Mode::Pan;
        t.owner = pan;
        t.panPrevious = t.start;
        pan->setTranslation({0, 0});
        pan->setVelocity({0, 0});
        pan->report(GestureState::Began, t.start);
        if (pan->cancelsTouchesInView()) cancelTouchedView();
        return;
      }
    }
    auto scroll = dynamic_cast<ScrollView*>(v);
    if (scroll && windowScrollTakes(*scroll, horizontal)) {
      t.mode = TouchTrack::Mode::Scroll;
      t.scroll = std::static_pointer_cast<ScrollView>(scroll->shared_from_this());
      cancelTouchedView();
      if (m_touch && m_touch->scroll) m_touch->scroll->beginDragging();
      return;
    }
  }
}

void Window::touchMove(Point point) {
  if (!m_touch) return;
  auto keepWindow = shared_from_this();
  TouchTrack& t = *m_touch;
  t.last = point;
  const Point delta{point.x - t.start.x, point.y - t.start.y};
  const double moved = std::hypot(delta.x, delta.y);
  if (t.mode == TouchTrack::Mode::Pending) {
    if (!t.presses.empty() && moved > t.presses.front()->allowableMovement()) {
      RunLoop::main().cancel(t.pressTimer);
      t.pressTimer = 0;
      t.presses.clear();
    }
    if (moved > kTouchSlop) {
      RunLoop::main().cancel(t.pressTimer);
      t.pressTimer = 0;
      t.presses.clear();
      decideDrag(point);
      if (!m_touch) return;
    }
  }
  switch (m_touch->mode) {
    case TouchTrack::Mode::LongPress:
      for (auto& press : std::vector(m_touch->presses)) press->report(GestureState::Changed, point);
      break;
    case TouchTrack::Mode::Swipe:
      if (windowAlong(delta, m_touch->swipeDirection) >= kSwipeDistance) {
        auto owner = m_touch->owner;
        m_touch->mode = TouchTrack::Mode::Swiped;
        owner->report(GestureState::Ended, point);
        owner->reset();
      }
      break;
    case TouchTrack::Mode::Pan: {
      auto pan = std::static_pointer_cast<PanGestureRecognizer>(m_touch->owner);
      // The translation adds up from whatever the action last set (often zero), in
      // the recogniser's view's coordinates.
      const Point step = movementIn(pan->viewPtr(), {point.x - m_touch->panPrevious.x, point.y - m_touch->panPrevious.y});
      m_touch->panPrevious = point;
      Point translation = pan->translation();
      translation.x += step.x;
      translation.y += step.y;
      pan->setTranslation(translation);
      pan->setVelocity({step.x * 60, step.y * 60});
      pan->report(GestureState::Changed, point);
      break;
    }
    case TouchTrack::Mode::Scroll: {
      auto scroll = m_touch->scroll;
      scroll->dragContent(movementIn(scroll.get(), delta));
      break;
    }
    default:
      break;
  }
  if (m_touch && m_touch->targetTracking) {
    auto target = m_touch->target;
    target->touchesMoved(m_touch->at(point));
  }
}

void Window::touchUp(Point point) {
  if (!m_touch) return;
  auto keepWindow = shared_from_this();
  if (point != m_touch->last) touchMove(point);
  if (!m_touch) return;
  std::unique_ptr<TouchTrack> track = std::move(m_touch);
  RunLoop::main().cancel(track->pressTimer);
  const Touch touch = track->at(point);
  bool cancelTarget = false;
  switch (track->mode) {
    case TouchTrack::Mode::Pending: {
      auto taps =
          findRecognizers<TapGestureRecognizer>(track->target.get(), touch, [&](TapGestureRecognizer& r) {
            return r.numberOfTapsRequired() == track->tapCount && r.numberOfTouchesRequired() == 1;
          });
      cancelTarget = recognise(taps, {GestureState::Ended}, point);
      break;
    }
    default:
      track->finishGesture(GestureState::Ended, point);
      break;
  }
  if (!track->targetTracking) return;
  if (cancelTarget) {
    track->target->touchesCancelled(touch);
  } else {
    track->target->touchesEnded(touch);
  }
}

void Window::touchCancel() {
  if (!m_touch) return;
  auto keepWindow = shared_from_this();
  std::unique_ptr<TouchTrack> track = std::move(m_touch);
  RunLoop::main().cancel(track->pressTimer);
  const Touch touch = track->at(track->last);
  track->finishGesture(GestureState::Cancelled, track->last);
  if (track->targetTracking) track->target->touchesCancelled(touch);
}

bool Window::sendTap(Point point, int tapCount) {
  if (!touchDown(point, tapCount)) return false;
  touchUp(point);
  return true;
}

bool Window::sendSwipe(Point point, unsigned direction) {
  const double distance = 100;
  const Point by{(direction & swipe::Right)  ? distance
                 : (direction & swipe::Left) ? -distance
                                             : 0,
                 (direction & swipe::Down) ? distance
                 : (direction & swipe::Up) ? -distance
                                           : 0};
  return sendPan(point, by, 4);
}

bool Window::sendPan(Point point, Point translation, int steps) {
  steps = std::max(1, steps);
  std::vector<Point> path;
  for (int i = 1; i <= steps; ++i)
    path.push_back({point.x + translation.x * i / steps, point.y + translation.y * i / steps});
  return sendTouchPath(point, path);
}

bool Window::sendTouchPath(Point point, const std::vector<Point>& path) {
  if (!touchDown(point)) return false;
  for (const Point& at : path) touchMove(at);
  touchUp(path.empty() ? point : path.back());
  return true;
}

// --- Layout -------------------------------------------------------------------------------------

void Window::scheduleLayout() {
  if (m_layoutScheduled) return;
  m_layoutScheduled = true;
  std::weak_ptr<View> weak = weak_from_this();
  RunLoop::main().post([weak] {
    if (auto self = std::static_pointer_cast<Window>(weak.lock())) self->layoutPass();
  });
}

void Window::layoutPass() {
  m_layoutScheduled = false;
  // Layout may ask for more layout (a table adding cells); a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    layoutIfNeeded();
    bool again = false;
    std::vector<View*> stack{this};
    while (!stack.empty() && !again) {
      View* v = stack.back();
      stack.pop_back();
      if (v->needsLayout()) again = true;
      for (auto& child : v->subviews()) stack.push_back(child.get());
    }
    if (!again) break;
  }
  m_layoutScheduled = false;
}

}  // namespace kit
