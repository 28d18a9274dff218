/*
 * Runs the editing session of a one-line field and the changes to its text. Gaining focus sets
 * m_editing, which replaceText and pressReturn require, and resigning clears it. Typed text and
 * backspace both end in replaceText, which clamps the range, asks the delegate, moves the caret
 * and reports through textChanged. m_selection counts UTF-16 units while m_text is a byte string,
 * so lengths come from kit::text::length, not size().
 */
#include "kit/ui/TextField.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Window.h"

namespace kit {

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text) {
  m_text = std::move(text);
  std::size_t length = kit::text::length(m_text);
  m_selection = {length, 0};
  setNeedsDisplay();
}

void TextField::setSelectedRange(TextRange range) { m_selection = textedit::clamp(range, kit::text::length(m_text)); }

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (m_leftView) m_leftView->removeFromSuperview();
  m_leftView = std::move(view);
  if (m_leftView) addSubview(m_leftView);
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (m_rightView) m_rightView->removeFromSuperview();
  m_rightView = std::move(view);
  if (m_rightView) addSubview(m_rightView);
}

// --- Editing --------------------------------------------------------------------------------

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !isVisibleOnScreen()) return false;
  // Delegates, actions and observers called below may drop the last outside reference; this one
  // keeps the field alive until return.
  auto keep = shared_from_this();
  auto d = m_delegate.lock();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  // Fails when the input holding the focus refuses to let go; nothing in this field has changed by
  // then.
  if (!takeFocus()) return false;
  m_editing = true;
  if (m_clearsOnBegin) m_text.clear();
  m_selection = {kit::text::length(m_text), 0};
  // Locked again, as the delegate may have been replaced or freed since the first question.
  if (auto del = m_delegate.lock()) del->textFieldDidBeginEditing(*this);
  sendActions(controlEvent::EditingDidBegin);
  NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, this);
  // A did-begin listener may already have resigned, and then no keyboard should come up.
  if (isFirstResponder()) announceInputViews();
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  auto d = m_delegate.lock();
  if (d && !d->textFieldShouldEndEditing(*this)) return false;
  Window* window = windowPtr();
  // Noted before the focus goes: when another input is taking over, the keyboard stays up for it.
  bool handingOver = window && window->isHandingOverFocus();
  if (!giveUpFocus()) return false;
  m_editing = false;
  if (auto del = m_delegate.lock()) del->textFieldDidEndEditing(*this);
  sendActions(controlEvent::EditingDidEnd);
  NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, this);
  if (!handingOver) Keyboard::hide();
  return true;
}

void TextField::touchUpInside(const Touch& touch) {
  (void)touch;
  becomeFirstResponder();
}

// --- The keyboard -----------------------------------------------------------------------------

void TextField::textChanged() {
  setNeedsDisplay();
  sendActions(controlEvent::EditingChanged);
  NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, this);
}

bool TextField::replaceText(TextRange range, const std::string& replacement) {
  if (!m_editing) return false;
  auto keep = shared_from_this();
  range = textedit::clamp(range, kit::text::length(m_text));
  if (auto d = m_delegate.lock(); d && !d->shouldChangeCharactersInRange(*this, range, replacement)) return false;
  // replace clamps again, so the range stays in bounds even if the delegate changed the text.
  m_text = textedit::replace(m_text, range, replacement);
  // The caret lands after the new text: replacing {1, 2} of "abcd" with "xyz" puts it at 1 + 3 =
  // 4.
  m_selection = {range.location + kit::text::length(replacement), 0};
  textChanged();
  return true;
}

bool TextField::insertText(const std::string& value) { return replaceText(m_selection, value); }

bool TextField::deleteBackward() {
  TextRange range = m_selection.length > 0 ? m_selection : textedit::characterBefore(m_text, m_selection.location);
  // At the start of the text there is nothing to delete, and the delegate isn't asked.
  if (range.length == 0) return false;
  return replaceText(range, "");
}

bool TextField::clearText() {
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->textFieldShouldClear(*this)) return false;
  m_text.clear();
  m_selection = {0, 0};
  textChanged();
  return true;
}

bool TextField::pressReturn() {
  if (!m_editing) return false;
  auto keep = shared_from_this();
  bool proceed = true;
  if (auto d = m_delegate.lock()) proceed = d->textFieldShouldReturn(*this);
  if (proceed && hasActions(controlEvent::EditingDidEndOnExit)) {
    // A field with an end-on-exit action gives up the keyboard at the return key.
    sendActions(controlEvent::EditingDidEndOnExit);
    // The delegate or an action may have resigned already; the call then just returns true.
    resignFirstResponder();
  }
  return proceed;
}

std::vector<std::string> TextField::displayedTexts() const {
  // Checked before the secure mode, so a placeholder is never turned into bullets.
  if (m_text.empty())
    return m_placeholder.empty() ? std::vector<std::string>{} : std::vector<std::string>{m_placeholder};
  if (m_traits.secureTextEntry) {
    std::string bullets;
    for (std::size_t i = 0; i < kit::text::length(m_text); ++i) bullets += "\u2022";
    return {bullets};
  }
  return {m_text};
}

}  // namespace kit
