#pragma once
// A button that can carry a numeric unread bubble of its own ("tab_unread_bg"),
// counting one kind of unread items: kind 8 counts the signed-in user's unread chat
// messages, other kinds ask the per-kind unread counters. The tab buttons derive
// from it with a kind (9) that neither counts nor observes.
//
// Owned by its superview. Main thread only; counts posted from elsewhere reach the
// label through the main queue.
#include <cstdint>
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

class TipButton : public kit::Button {
 public:
  // The chat-message kind; every other kind is a per-kind counter.
  static constexpr int kChatKind = 8;
  static constexpr const char* kRefreshUnreadNum = "REFRESH_UNREAD_NUM";
  static constexpr const char* kRefreshChatNum = "KEY_REFRESH_CHAT_NUM";

  struct ForTabbar {};
  // initWithFrameForTabbar:withType: the bubble at the top-right corner, prepared
  // but not placed in the button; kinds 0, 1 and 7 follow REFRESH_UNREAD_NUM,
  // kind 8 KEY_REFRESH_CHAT_NUM, every other kind nothing.
  TipButton(ForTabbar, const kit::Rect& frame, int type);
  // initWithFrame:withType: the bubble placed in the button, the label inside it;
  // kind 8 follows KEY_REFRESH_CHAT_NUM, every other kind REFRESH_UNREAD_NUM.
  TipButton(const kit::Rect& frame, int type);
  ~TipButton() override;

  // Counts again, shows or hides the bubble and returns the count (0 when negative).
  std::int64_t unreadNum();
  // The observer: counts again and updates the bubble on the main queue.
  void refreshUnreadNum();
  // Shows `count` (hidden below 1).
  void UpadateChatUnreadMsg(std::int64_t count);

  int m_numType() const { return m_type; }
  const std::shared_ptr<kit::ImageView>& m_numBg() const { return m_bubble; }
  const std::shared_ptr<kit::Label>& m_num() const { return m_label; }

 private:
  void makeBubble(const kit::Rect& bubbleFrame);
  void observe(const char* name);
  std::int64_t count() const;

  int m_type = 0;
  std::shared_ptr<kit::ImageView> m_bubble;
  std::shared_ptr<kit::Label> m_label;
};

}  // namespace hl
