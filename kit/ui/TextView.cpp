#include "kit/ui/TextView.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"

namespace kit {

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::whiteColor()); }

void TextView::setText(std::string text) {
  m_text = std::move(text);
  m_markedText.clear();
  m_attributed.reset();
  m_selection = {kit::text::length(m_text), 0};
  setContentSize(contentSizeForText());
}

AttributedString TextView::attributedText() const {
  if (m_attributed) return *m_attributed;
  TextAttributes base;
  base.font = m_font;
  base.foregroundColor = m_textColor;
  return AttributedString(m_text, base);
}

void TextView::setAttributedText(AttributedString text) {
  m_text = text.string();
  m_attributed = std::move(text);
  m_markedText.clear();
  m_selection = {kit::text::length(m_text), 0};
  setContentSize(contentSizeForText());
}

void TextView::setSelectedRange(TextRange range) {
  m_selection = textedit::clamp(range, kit::text::length(m_text));
  if (auto d = m_delegate.lock()) d->textViewDidChangeSelection(*this);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
  m_delegate = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

Size TextView::contentSizeForText() const {
  double width = bounds().width() - m_containerInset.left - m_containerInset.right;
  Size text = m_text.empty() ? Size{0, lineHeight(m_font)} : measureText(m_text, m_font, width > 0 ? width : 0);
  return {bounds().width(), text.height + m_containerInset.top + m_containerInset.bottom};
}

// --- Editing ---------------------------------------------------------------------------------

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !isVisibleOnScreen()) return false;
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (!takeFocus()) return false;
  m_editing = true;
  m_selection = {kit::text::length(m_text), 0};
  if (auto d = m_delegate.lock()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
  if (isFirstResponder()) announceInputViews();
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock(); d && !d->textViewShouldEndEditing(*this)) return false;
  Window* window = windowPtr();
  bool handingOver = window && window->isHandingOverFocus();
  if (!giveUpFocus()) return false;
  m_editing = false;
  m_markedText.clear();
  if (auto d = m_delegate.lock()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
  if (!handingOver) Keyboard::hide();
  return true;
}

void TextView::touchesEnded(const Touch& touch) {
  (void)touch;
  if (m_editable) becomeFirstResponder();
}

// --- The keyboard ----------------------------------------------------------------------------

bool TextView::replaceText(TextRange range, const std::string& replacement) {
  if (!m_editing) return false;
  auto keep = shared_from_this();
  range = textedit::clamp(range, kit::text::length(m_text));
  if (auto d = m_delegate.lock(); d && !d->shouldChangeTextInRange(*this, range, replacement)) return false;
  willReplaceText(range, replacement);
  m_text = textedit::replace(m_text, range, replacement);
  m_attributed.reset();
  m_selection = {range.location + kit::text::length(replacement), 0};
  setContentSize(contentSizeForText());
  if (auto d = m_delegate.lock()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
  return true;
}

bool TextView::insertText(const std::string& value) {
  m_markedText.clear();
  return replaceText(m_selection, value);
}

bool TextView::setMarkedText(std::string text) {
  if (!m_editing) return false;
  m_markedText = std::move(text);
  return true;
}

bool TextView::deleteBackward() {
  TextRange range = m_selection.length > 0 ? m_selection : textedit::characterBefore(m_text, m_selection.location);
  if (range.length == 0) return false;
  return replaceText(range, "");
}

std::vector<std::string> TextView::displayedTexts() const {
  if (m_text.empty()) return {};
  return {m_text};
}

}  // namespace kit
