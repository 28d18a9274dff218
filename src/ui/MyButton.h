#pragma once
// A button that opens a custom input view: the owner makes it first responder (in
// its tap action) and the input view (a picker, say) comes up with its accessory
// view above it, the way a keyboard would. Main thread only.
#include <memory>
#include <mutex>

#include "kit/ui/Button.h"

namespace hl {

class MyButton : public kit::Button {
 public:
  using kit::Button::Button;

  bool canBecomeFirstResponder() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  std::shared_ptr<kit::View> inputView() const;
  void setInputView(std::shared_ptr<kit::View> view);
  std::shared_ptr<kit::View> inputAccessoryView() const;
  void setInputAccessoryView(std::shared_ptr<kit::View> view);

 private:
  mutable std::mutex m_mutex;  // the two views are atomic properties
  std::shared_ptr<kit::View> m_inputView;
  std::shared_ptr<kit::View> m_inputAccessoryView;
};

}  // namespace hl
