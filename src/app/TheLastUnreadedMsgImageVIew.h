#pragma once
// The floating new-message button: a narrow strip at the top of the screen with
// an icon, a tip text and the number of unread messages of a conversation. It
// hides itself (and shows the status bar again) three seconds after each
// refresh. Every base screen hides it when it comes on screen.
//
// One per process (sharedInstance), made once; it lives for the process. Main
// thread only (sharedInstance itself is safe to call from any thread).
#include <memory>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

struct ADTChatMessage;

class TheLastUnreadedMsgImageVIew : public kit::Button {
 public:
  static constexpr const char *kTipText = "Tessaly";
  // How long the button stays after a refresh.
  static constexpr double kRemoveDelay = 3.0;

  static const std::shared_ptr<TheLastUnreadedMsgImageVIew> &sharedInstance();

  // Hides the status bar and lays out the tip and the unread count of the
  // message's conversation (one-to-one and group chats only), then schedules
  // the removal.
  void refreshWith(const ADTChatMessage &message);
  // Cancels a pending removal and schedules `remove` in 3.0 s.
  void removeSelf();
  // Hides the button and shows the status bar.
  void remove();

  std::shared_ptr<kit::ImageView> iconView() const { return m_iconView; }
  std::shared_ptr<kit::Label> tipLabel() const { return m_tipLabel; }
  std::shared_ptr<kit::Label> numberLabel() const { return m_numberLabel; }

  TheLastUnreadedMsgImageVIew();
  ~TheLastUnreadedMsgImageVIew() override;

 private:
  std::shared_ptr<kit::ImageView> m_iconView;
  std::shared_ptr<kit::Label> m_tipLabel;
  std::shared_ptr<kit::Label> m_numberLabel;
  kit::TimerId m_removeTimer = 0;
};

}  // namespace hl
