/*
 * Both pairs of accessors share one mutex and copy or replace a shared pointer under it, so a
 * getter's caller keeps its own reference even if a setter swaps the view meanwhile.
 */
#include "ui/MyButton.h"

namespace hl {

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
