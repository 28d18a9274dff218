#include "chat/NewMessageReceivedUtil.h"

#include "app/TheLastUnreadedMsgImageVIew.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

std::string& newMessageBannerChatId() {
  static std::string chatId;
  return chatId;
}

// Above the top edge: (10, -18), the screen's width less 10 wide, 20 high.
kit::Rect newMessageBannerStart() { return kit::Rect(10, -18, kit::Screen::mainBounds().width() - 10, 20); }

}  // namespace

const std::string& NewMessageReceivedUtil::shownChatId() { return newMessageBannerChatId(); }

void NewMessageReceivedUtil::showNewMessage(const ADTChatMessage& message) {
  newMessageBannerChatId() = message.m_chatId.value_or("");
  removePreviousHeadView();
  const auto& button = TheLastUnreadedMsgImageVIew::sharedInstance();
  button->refreshWith(message);
  button->setHidden(false);
  // The slide starts above the edge every time, also after a banner taken away
  // after its slide (else each banner would sit lower than the one before).
  button->setFrame(newMessageBannerStart());
  if (auto window = kit::Application::shared().keyWindow()) window->addSubview(button);
  kit::View::animate(kSlideDuration, [button] {
    kit::Rect frame = button->frame();
    frame.origin.y += kSlideDistance;
    button->setFrame(frame);
  });
}

void NewMessageReceivedUtil::hiddenMessage(const std::string& chatId) {
  if (chatId != newMessageBannerChatId()) return;
  const auto& button = TheLastUnreadedMsgImageVIew::sharedInstance();
  button->remove();
  button->removeFromSuperview();
}

bool NewMessageReceivedUtil::isShowingOnStatusBar() {
  auto window = kit::Application::shared().keyWindow();
  const auto& button = TheLastUnreadedMsgImageVIew::sharedInstance();
  return window && button->superview() == window;
}

void NewMessageReceivedUtil::removePreviousHeadView() {
  if (!isShowingOnStatusBar()) return;
  const auto& button = TheLastUnreadedMsgImageVIew::sharedInstance();
  button->setHidden(false);
  button->setFrame(newMessageBannerStart());
}

}  // namespace hl
