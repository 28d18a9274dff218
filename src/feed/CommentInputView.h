#pragma once
// A comment input bar: a bordered text view and a "发送" button on a white image
// view. Sending takes the text of the shared chat input buffer (not the text view's
// own), trims white space and line breaks at both ends, hands it to the delegate
// and empties the buffer, with or without a delegate. No screen creates it.
// Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextView.h"

namespace hl {

class CommentInputViewDelegate {
 public:
  virtual ~CommentInputViewDelegate() = default;
  // Optional.
  virtual void uploadComment(const std::string& text) { (void)text; }
};

class CommentInputView : public kit::ImageView {
 public:
  explicit CommentInputView(const kit::Rect& frame);

  void sendBtnClicked();
  void setInputText(const std::string& text);
  void hideKeyboard();

  std::shared_ptr<kit::TextView> m_comment;
  std::shared_ptr<kit::Button> send_btn;
  std::weak_ptr<CommentInputViewDelegate> m_delegate;  // not retained
  long m_oldLen = 0;
  long m_addCount = 0;
};

}  // namespace hl
