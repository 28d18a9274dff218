#pragma once
// The banner of a new chat message: the floating new-message button, filled with
// the message and slid in from above the top edge of the key window. Class
// operations; main thread. Nothing in the app calls them yet.
#include <string>

#include "chat/ADTChatMessage.h"

namespace hl {

class NewMessageReceivedUtil {
 public:
  // How far the banner slides down, and in how long.
  static constexpr double kSlideDistance = 17.5;
  static constexpr double kSlideDuration = 0.3;

  // Remembers the message's chat, puts the previous banner back in its place,
  // fills the button with the message, shows it in the key window and slides it
  // down.
  static void showNewMessage(const ADTChatMessage& message);
  // Takes the banner away when it shows that chat.
  static void hiddenMessage(const std::string& chatId);
  // Whether the button is in the key window.
  static bool isShowingOnStatusBar();
  // When the button is in the key window: shown, at (10, -18), the screen's width
  // less 10 wide and 20 high.
  static void removePreviousHeadView();
  // The chat of the last banner ("" before the first).
  static const std::string& shownChatId();
};

}  // namespace hl
