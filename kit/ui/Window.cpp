#include "kit/ui/Window.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/ViewController.h"

namespace kit {

Window::Window() : Window(Screen::mainBounds()) {}

Window::Window(const Rect& frame) : View(frame) {}

Window::~Window() = default;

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
  return true;
}

void Window::clearFirstResponder(View* view) {
  if (m_firstResponder.lock().get() != view) return;
  m_firstResponder.reset();
  removeInputViews();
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
  // Whatever the window gains while the input views are up (a presented screen, a
  // HUD) goes under them, as it would go under the keyboard.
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

bool Window::sendTap(Point point, int tapCount) {
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  Touch touch{point, tapCount, target.get()};
  auto recognizers = findRecognizers<TapGestureRecognizer>(target.get(), touch, [&](TapGestureRecognizer& r) {
    return r.numberOfTapsRequired() == tapCount && r.numberOfTouchesRequired() == 1;
  });
  target->touchesBegan(touch);
  if (recognise(recognizers, {GestureState::Ended}, point)) {
    target->touchesCancelled(touch);
    return true;
  }
  target->touchesEnded(touch);
  return true;
}

bool Window::sendLongPress(Point point, double seconds) {
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  Touch touch{point, 1, target.get()};
  auto recognizers = findRecognizers<LongPressGestureRecognizer>(
      target.get(), touch, [&](LongPressGestureRecognizer& r) { return seconds >= r.minimumPressDuration(); });
  target->touchesBegan(touch);
  if (recognise(recognizers, {GestureState::Began, GestureState::Ended}, point)) {
    target->touchesCancelled(touch);
    return true;
  }
  target->touchesEnded(touch);
  return true;
}

bool Window::sendSwipe(Point point, unsigned direction) {
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  Touch touch{point, 1, target.get()};
  auto recognizers = findRecognizers<SwipeGestureRecognizer>(
      target.get(), touch, [&](SwipeGestureRecognizer& r) { return (r.direction() & direction) != 0; });
  target->touchesBegan(touch);
  double distance = 100;
  Point end{point.x + ((direction & swipe::Right)  ? distance
                       : (direction & swipe::Left) ? -distance
                                                   : 0),
            point.y + ((direction & swipe::Down) ? distance
                       : (direction & swipe::Up) ? -distance
                                                 : 0)};
  Touch moved{end, 1, target.get()};
  target->touchesMoved(moved);
  if (recognise(recognizers, {GestureState::Ended}, end)) {
    target->touchesCancelled(moved);
    return true;
  }
  target->touchesEnded(moved);
  return true;
}

bool Window::sendTouchPath(Point point, const std::vector<Point>& path) {
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  target->touchesBegan(Touch{point, 1, target.get()});
  for (const Point& at : path) target->touchesMoved(Touch{at, 1, target.get()});
  target->touchesEnded(Touch{path.empty() ? point : path.back(), 1, target.get()});
  return true;
}

bool Window::sendPan(Point point, Point translation, int steps) {
  layoutPass();
  auto target = hitTest(point);
  if (!target) return false;
  steps = std::max(1, steps);
  Touch touch{point, 1, target.get()};
  auto recognizer =
      findRecognizer<PanGestureRecognizer>(target.get(), touch, [](PanGestureRecognizer&) { return true; });
  target->touchesBegan(touch);
  if (!recognizer) {
    for (int i = 1; i <= steps; ++i) {
      Touch moved{{point.x + translation.x * i / steps, point.y + translation.y * i / steps}, 1, target.get()};
      target->touchesMoved(moved);
    }
    Touch last{{point.x + translation.x, point.y + translation.y}, 1, target.get()};
    target->touchesEnded(last);
    return true;
  }
  recognizer->setTranslation({0, 0});
  recognizer->report(GestureState::Began, point);
  if (recognizer->cancelsTouchesInView()) target->touchesCancelled(touch);
  Point previous{0, 0};
  Point accumulated = recognizer->translation();
  for (int i = 1; i <= steps; ++i) {
    Point now{translation.x * i / steps, translation.y * i / steps};
    // Translation adds up from whatever the action last set (often zero), in the
    // recogniser's view's coordinates.
    const Point step = movementIn(recognizer->viewPtr(), {now.x - previous.x, now.y - previous.y});
    accumulated = recognizer->translation();
    accumulated.x += step.x;
    accumulated.y += step.y;
    recognizer->setTranslation(accumulated);
    recognizer->setVelocity({step.x * 60, step.y * 60});
    previous = now;
    recognizer->report(GestureState::Changed, {point.x + now.x, point.y + now.y});
  }
  recognizer->report(GestureState::Ended, {point.x + translation.x, point.y + translation.y});
  recognizer->reset();
  if (!recognizer->cancelsTouchesInView()) target->touchesEnded(touch);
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
