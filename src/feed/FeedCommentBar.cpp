/*
 * Runs one comment input: it sits at the bottom, rises above the keyboard and swaps its
 * placeholder with the typed text. Each edit is judged by shouldChangeTextInRange before it
 * happens, and textViewDidChange then sets the placeholder and cuts what is still too long.
 * Sending goes out through `send`, which leaves the text in place; emptying it is the job of
 * clear(). The keyboard methods have to be called from outside, as nothing here subscribes to the
 * notifications.
 */
#include "feed/FeedCommentBar.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"

namespace hl {

namespace {

// 20 points on systems before 7.0, otherwise 0. All three places that work out the bar's y
// subtract it, so the resting and raised positions agree.
double commentBarOldSystemLift() {
  return kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") < 0 ? 20 : 0;
}

}  // namespace

std::shared_ptr<FeedCommentBar> FeedCommentBar::make() {
  auto bar = std::make_shared<FeedCommentBar>();
  const kit::Rect screen = kit::Screen::mainBounds();
  bar->m_view = WriteCommentView::initWithFrameForPhoto(
      kit::Rect(0, screen.height() - kBarHeight - commentBarOldSystemLift(), screen.width(), kBarHeight));
  bar->m_view->inputTextView()->setReturnKeyType(kit::ReturnKeyType::Done);
  // Done here and not in a constructor, because a shared pointer to the bar exists only after
  // make_shared has returned.
  bar->m_view->inputTextView()->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(bar));
  bar->m_view->setHidden(true);
  return bar;
}

bool FeedCommentBar::isBlank() const {
  std::string t = text();
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  return t.empty();
}

bool FeedCommentBar::focus() { return input()->becomeFirstResponder(); }

void FeedCommentBar::unfocus() { input()->resignFirstResponder(); }

void FeedCommentBar::showPlaceholder(const std::string& text) {
  m_view->writeCommentLabel()->setText(text);
  m_view->writeCommentLabel()->setHidden(false);
}

void FeedCommentBar::putAwayOnTouchOutside(const kit::Touch& touch) {
  // A touch without a view counts as outside the bar.
  if (touch.view && (touch.view == m_view.get() || touch.view->isDescendantOf(m_view.get()))) return;
  unfocus();
  setHidden(true);
}

void FeedCommentBar::hidePlaceholder() {
  m_view->writeCommentLabel()->setText("");
  m_view->writeCommentLabel()->setHidden(true);
}

void FeedCommentBar::clear() { input()->setText(""); }

void FeedCommentBar::keyboardWillShow(const kit::Notification& notification) {
  const double screenHeight = kit::Screen::mainBounds().height();
  const double keyboard = kit::Keyboard::frameEnd(notification).height();
  kit::Rect frame = m_view->frame();
  // On a screen 667 high with a keyboard of 216 and a bar of 60, y is 667 - 276 = 391, less the
  // lift.
  frame.origin.y = screenHeight - (keyboard + frame.height()) - commentBarOldSystemLift();
  auto view = m_view;
  // Shown before the animation starts, so that the rise itself is visible.
  view->setHidden(false);
  kit::View::animate(kRaiseSeconds, [view, frame] { view->setFrame(frame); });
}

void FeedCommentBar::keyboardWillHide() {
  kit::Rect frame = m_view->frame();
  frame.origin.y = kit::Screen::mainBounds().height() - frame.height() - commentBarOldSystemLift();
  // Only moves the bar; whether it is hidden stays as it was.
  m_view->setFrame(frame);
}

void FeedCommentBar::textViewDidBeginEditing(kit::TextView& view) {
  m_view->setHidden(false);
  view.setSelectedRange(kit::TextRange{0, 0});
  if (view.text().empty()) showPlaceholder(placeholderOnFocus ? placeholderOnFocus() : std::string("评论"));
}

bool FeedCommentBar::shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) {
  // Tested before the length, so the return key sends even when the text is full. Only a lone line
  // break counts; longer text containing one goes through the length check.
  if (replacement == "\n") {
    if (send) send();
    return false;
  }
  const std::size_t length = kit::text::length(view.text());
  // Capped at the text's length, since the unsigned subtraction below would wrap around. With 48
  // characters of which 3 are selected, pasting 5 gives 50 and passes; pasting 6 is refused.
  const std::size_t removed = std::min(range.length, length);
  return length - removed + kit::text::length(replacement) <= kMaxLength;
}

void FeedCommentBar::textViewDidChange(kit::TextView& view) {
  if (view.text().empty()) {
    showPlaceholder(placeholderWhenEmpty ? placeholderWhenEmpty() : std::string("评论"));
    return;
  }
  hidePlaceholder();
  if (kit::text::length(view.text()) > kMaxLength) view.setText(kit::text::substringTo(view.text(), kMaxLength));
}

}  // namespace hl
