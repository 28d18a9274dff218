#pragma once
// A button that opens a custom input view: the owner makes it first responder (in
// its tap action) and the input view (a picker, say) comes up with its accessory
// view above it, the way a keyboard would; resigning puts both away. The platform
// layer does the showing (kit::Responder::inputView); the button only keeps the
// views. Main thread only, but the two views are atomic properties.
#include <memory>
#include <mutex>

#include "kit/ui/Button.h"

namespace hl {

class MyButton : public kit::Button {
 public:
  using kit::Button::Button;

  bool canBecomeFirstResponder() const override { return true; }

  std::shared_ptr<kit::View> inputView() const override;
  // Takes effect the next time the button becomes first responder.
  void setInputView(std::shared_ptr<kit::View> view);
  std::shared_ptr<kit::View> inputAccessoryView() const override;
  void setInputAccessoryView(std::shared_ptr<kit::View> view);

 private:
  mutable std::mutex m_mutex;  // the two views are atomic properties
  std::shared_ptr<kit::View> m_inputView;
  std::shared_ptr<kit::View> m_inputAccessoryView;
};

}  // namespace hl
