#pragma once
// The chat screen of one conversation (one-to-one or group, by the message's
// chat type). This is the part the pop-up handlers open: made from a message of
// the conversation, with the partner's head image address; the conversation
// itself comes with the chat screens' own work. It reacts to forced logouts but
// not to "PopChat".
//
// Owned by the navigation controller that shows it. Main thread only.
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "chat/ADTChatMessage.h"

namespace hl {

class ChatMainViewController : public BaseViewController {
 public:
  // initWithMsg: the conversation of `message`.
  explicit ChatMainViewController(ADTChatMessage message);

  const ADTChatMessage &message() const { return m_message; }
  const std::optional<std::string> &friendHeadImage() const { return m_friendHeadImage; }
  void setFriendHeadImage(std::optional<std::string> url) { m_friendHeadImage = std::move(url); }

 private:
  ADTChatMessage m_message;
  std::optional<std::string> m_friendHeadImage;
};

}  // namespace hl
