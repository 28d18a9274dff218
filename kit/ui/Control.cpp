/*
 * Turns a touch into state changes and control events. A touch that begins on an enabled control
 * starts tracking; moves, the end and a cancel are ignored unless tracking is on. Each step
 * updates the highlight first and then runs the matching actions, so an action sees the new state.
 * Flag setters report real changes alone through stateDidChange.
 */
#include "kit/ui/Control.h"

#include <algorithm>

namespace kit {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

// An empty action or a zero mask is not stored, yet still uses up an id; removing that id later
// does nothing.
Control::ActionId Control::addAction(unsigned events, Action action) {
  ActionId id = m_nextId++;
  if (action && events) m_actions.push_back({id, events, std::move(action)});
  return id;
}

void Control::removeAction(ActionId id) {
  m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [id](auto& e) { return e.id == id; }),
                  m_actions.end());
}

void Control::removeActions(unsigned events) {
  // Takes the bits away first and drops an entry once none are left. An action added for TouchDown
  // and TouchUpInside still runs for TouchUpInside after TouchDown is removed.
  for (auto& e : m_actions) e.events &= ~events;
  m_actions.erase(std::remove_if(m_actions.begin(), m_actions.end(), [](auto& e) { return e.events == 0; }),
                  m_actions.end());
}

bool Control::hasActions(unsigned events) const {
  return std::any_of(m_actions.begin(), m_actions.end(), [events](auto& e) { return (e.events & events) != 0; });
}

void Control::sendActions(unsigned events) {
  auto keep = shared_from_this();  // an action may remove this control from the screen
  // Actions are copied out before any runs, so one may add or remove actions without upsetting the
  // loop; a removed one still runs this time. An entry matching several of the events runs once.
  std::vector<Action> due;
  for (auto& e : m_actions)
    if (e.events & events) due.push_back(e.action);
  for (auto& action : due) action(*this);
}

void Control::setEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (!enabled) m_highlighted = false;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (m_highlighted == highlighted) return;
  m_highlighted = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = controlState::Normal;
  if (m_highlighted) s |= controlState::Highlighted;
  if (!m_enabled) s |= controlState::Disabled;
  if (m_selected) s |= controlState::Selected;
  return s;
}

std::shared_ptr<View> Control::hitTest(Point point) {
  if (!m_enabled) return nullptr;
  return View::hitTest(point);
}

void Control::touchesBegan(const Touch& touch) {
  if (!m_enabled) return;
  m_tracking = true;
  m_touchInside = true;
  setHighlighted(true);
  sendActions(touch.tapCount > 1 ? controlEvent::TouchDown | controlEvent::TouchDownRepeat : controlEvent::TouchDown);
}

void Control::touchesMoved(const Touch& touch) {
  if (!m_tracking) return;
  bool inside = pointInside(touch.locationIn(this));
  // Crossing the control's edge is an event of its own (a record button turns its
  // overlay red when the finger leaves it), sent before the drag itself.
  unsigned crossed = 0;
  if (inside != m_touchInside) crossed = inside ? controlEvent::TouchDragEnter : controlEvent::TouchDragExit;
  m_touchInside = inside;
  setHighlighted(inside);
  sendActions(crossed | (inside ? controlEvent::TouchDragInside : controlEvent::TouchDragOutside));
}

void Control::touchesEnded(const Touch& touch) {
  if (!m_tracking) return;
  m_tracking = false;
  auto keep = shared_from_this();
  setHighlighted(false);
  // A control disabled during the touch ends it silently, with neither of the up events.
  if (!m_enabled) return;
  if (pointInside(touch.locationIn(this))) {
    touchUpInside(touch);
    sendActions(controlEvent::TouchUpInside);
  } else {
    sendActions(controlEvent::TouchUpOutside);
  }
}

void Control::touchesCancelled(const Touch& touch) {
  (void)touch;
  if (!m_tracking) return;
  m_tracking = false;
  setHighlighted(false);
  sendActions(controlEvent::TouchCancel);
}

}  // namespace kit
