#include "ui/MyButton.h"

#include "kit/ui/Keyboard.h"
#include "kit/ui/Window.h"

namespace hl {

bool MyButton::becomeFirstResponder() {
  if (!kit::Button::becomeFirstResponder()) return false;
  // The input view takes the keyboard's place.
  kit::Keyboard::show();
  return true;
}

bool MyButton::resignFirstResponder() {
  const bool wasFirst = isFirstResponder();
  kit::Window* window = windowPtr();
  if (!kit::Button::resignFirstResponder()) return false;
  // Another input taking over keeps the keyboard up.
  if (wasFirst && !(window && window->isHandingOverFocus())) kit::Keyboard::hide();
  return true;
}

std::shared_ptr<kit::View> MyButton::inputView() const {
  std::lock_guard lock(m_mutex);
  return m_inputView;
}

void MyButton::setInputView(std::shared_ptr<kit::View> view) {
  std::lock_guard lock(m_mutex);
  m_inputView = std::move(view);
}

std::shared_ptr<kit::View> MyButton::inputAccessoryView() const {
  std::lock_guard lock(m_mutex);
  return m_inputAccessoryView;
}

void MyButton::setInputAccessoryView(std::shared_ptr<kit::View> view) {
  std::lock_guard lock(m_mutex);
  m_inputAccessoryView = std::move(view);
}

}  // namespace hl
