/*
 * Lays out the comment bar in the constructor and connects its button to the send path, which
 * works on the shared chat buffer and not on the visible text view.
 */
#include "feed/CommentInputView.h"

#include "chat/InputContentInChatViewManger.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

CommentInputView::CommentInputView(const kit::Rect& frame) : kit::ImageView(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(kit::Color::whiteColor());
  // The 140 points are 80 on the left, a gap of 10, the 40 point button and 10 on the right. At
  // 320 wide the text ends at 260 and the button spans 270 to 310.
  m_comment = std::make_shared<kit::TextView>(kit::Rect(80, 10, kit::Screen::mainBounds().width() - 140, 43));
  m_comment->setTextColor(kit::Color::black());
  m_comment->setFont(kit::Font::system(18));
  m_comment->setEditable(true);
  m_comment->setBorderColor(kit::Color::white(0.5));
  m_comment->setBorderWidth(0.5);
  addSubview(m_comment);
  const kit::Rect text = m_comment->frame();
  send_btn = std::make_shared<kit::Button>(kit::Rect(text.x() + text.width() + 10, text.y(), 40, 40));
  send_btn->setTitle("发送");
  send_btn->titleLabel()->setFont(kit::Font::system(14));
  send_btn->setTitleColor(kit::Color::rgba(0, 0.4745, 0.9961, 1));
  send_btn->setBackgroundImage(kit::Image::named("wk_button_fs"));
  // The action holds a bare this, so the button must not be tapped after the bar is gone.
  send_btn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { sendBtnClicked(); });
  addSubview(send_btn);
}

void CommentInputView::sendBtnClicked() {
  InputContentInChatViewManger& buffer = InputContentInChatViewManger::sharedInstance();
  // An unset buffer counts as empty text, and the delegate is still called with it.
  const std::string text = kit::text::trim(buffer.getFinalSendString().value_or(""));
  if (auto delegate = m_delegate.lock()) delegate->uploadComment(text);
  buffer.clearInputConten();
}

void CommentInputView::setInputText(const std::string& text) { m_comment->setText(text); }

void CommentInputView::hideKeyboard() { m_comment->resignFirstResponder(); }

}  // namespace hl
