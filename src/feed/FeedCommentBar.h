#pragma once
// The comment bar's behaviour on the feed page and the post detail: the input's
// placeholder, the 50-character limit (a change that would pass it is refused
// whole; a text that still passes it is cut), the return key that sends instead of
// inserting a line break, and the bar following the keyboard (up in 0.25 s, down at
// once). The owning screen says what the placeholders read and what sending does.
//
// Owned by its screen, which adds view() to its own view. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "community/WriteCommentView.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextView.h"

namespace hl {

class FeedCommentBar : public kit::TextViewDelegate, public std::enable_shared_from_this<FeedCommentBar> {
 public:
  static constexpr std::size_t kMaxLength = 50;
  static constexpr double kBarHeight = 60;
  static constexpr double kRaiseSeconds = 0.25;

  // The bar at the bottom of the screen, hidden; the input's return key is Done.
  static std::shared_ptr<FeedCommentBar> make();

  // The placeholder when the input gets the focus, and when it is emptied.
  std::function<std::string()> placeholderOnFocus;
  std::function<std::string()> placeholderWhenEmpty;
  // The return key.
  std::function<void()> send;

  const std::shared_ptr<WriteCommentView>& view() const { return m_view; }
  std::shared_ptr<kit::TextView> input() const { return m_view->inputTextView(); }
  std::string text() const { return input()->text(); }
  // The text with every U+0020 removed is empty.
  bool isBlank() const;

  bool focus();
  void unfocus();
  // A touch on the screen outside the bar takes the focus away and hides the bar; one
  // on the bar keeps both.
  void putAwayOnTouchOutside(const kit::Touch& touch);
  void setHidden(bool hidden) { m_view->setHidden(hidden); }
  bool isHidden() const { return m_view->isHidden(); }
  // Shows the placeholder with `text`, or hides it.
  void showPlaceholder(const std::string& text);
  void hidePlaceholder();
  void clear();

  // The keyboard's will-show and will-hide notifications.
  void keyboardWillShow(const kit::Notification& notification);
  void keyboardWillHide();

  // --- The input's delegate ---------------------------------------------------------------
  void textViewDidBeginEditing(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  void textViewDidChange(kit::TextView& view) override;

 private:
  std::shared_ptr<WriteCommentView> m_view;
};

}  // namespace hl
