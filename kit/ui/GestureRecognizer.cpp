/*
 * Gates a gesture before it starts, then passes each reported state to the stored actions. The
 * location saved by a report is in window coordinates and is converted only when an action asks
 * for it.
 */
#include "kit/ui/GestureRecognizer.h"

#include "kit/ui/View.h"

namespace kit {

GestureRecognizer::GestureRecognizer(Action action) {
  if (action) m_actions.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action) {
  if (action) m_actions.push_back(std::move(action));
}

std::shared_ptr<View> GestureRecognizer::view() const { return m_view ? m_view->weak_from_this().lock() : nullptr; }

Point GestureRecognizer::locationInView(const View* view) const {
  return view ? view->convertFromWindow(m_windowLocation) : m_windowLocation;
}

bool GestureRecognizer::canBegin(const Touch& touch) {
  if (!m_enabled || !m_view || !m_view->isVisibleOnScreen() || !m_view->isUserInteractionEnabled()) return false;
  // The delegate is asked about the touch first; a refusal there means it is not asked whether to
  // begin.
  if (auto delegate = m_delegate.lock()) {
    if (!delegate->shouldReceiveTouch(*this, touch)) return false;
    if (!delegate->gestureRecognizerShouldBegin(*this)) return false;
  }
  return true;
}

bool GestureRecognizer::recognizesSimultaneouslyWith(GestureRecognizer& other) {
  if (auto delegate = m_delegate.lock(); delegate && delegate->shouldRecognizeSimultaneouslyWith(*this, other)) {
    return true;
  }
  // Each delegate is asked with its own recogniser as the first argument.
  auto otherDelegate = other.m_delegate.lock();
  return otherDelegate && otherDelegate->shouldRecognizeSimultaneouslyWith(other, *this);
}

void GestureRecognizer::report(GestureState state, Point windowLocation) {
  m_state = state;
  m_windowLocation = windowLocation;
  auto keep = shared_from_this();  // an action may remove the recogniser from its view
  // Runs over a copy, so an action may add or clear actions without upsetting the loop; the change
  // counts from the next report.
  auto actions = m_actions;
  for (auto& action : actions) action(*this);
}

}  // namespace kit
