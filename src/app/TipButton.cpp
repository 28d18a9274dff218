#include "app/TipButton.h"

#include <string>

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "store/UnreadNumUtil.h"
#include "store/sqliteADO.h"

namespace hl {

TipButton::TipButton(ForTabbar, const kit::Rect& frame, int type) : kit::Button(frame), m_type(type) {
  makeBubble(kit::Rect(frame.width() - 20, 0, 20, 20));
  if (type == 0 || type == 1 || type == 7) {
    observe(kRefreshUnreadNum);
  } else if (type == kChatKind) {
    observe(kRefreshChatNum);
  } else {
    return;
  }
  const std::int64_t n = count();
  UpadateChatUnreadMsg(n);
}

TipButton::TipButton(const kit::Rect& frame, int type) : kit::Button(frame), m_type(type) {
  makeBubble(kit::Rect(frame.width() - 10, 0, 20, 20));
  addSubview(m_bubble);
  m_bubble->addSubview(m_label);
  observe(type == kChatKind ? kRefreshChatNum : kRefreshUnreadNum);
  UpadateChatUnreadMsg(count());
}

TipButton::~TipButton() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

void TipButton::makeBubble(const kit::Rect& bubbleFrame) {
  m_bubble = std::make_shared<kit::ImageView>(bubbleFrame);
  m_bubble->setImage(kit::Image::named("tab_unread_bg"));
  m_label = std::make_shared<kit::Label>(kit::Rect(0, 0, bubbleFrame.width(), bubbleFrame.height()));
  m_label->setBackgroundColor(kit::Color::clear());
  m_label->setTextAlignment(kit::TextAlignment::Center);
  m_label->setTextColor(kit::Color::whiteColor());
  m_label->setFont(kit::Font::system(10));
}

void TipButton::observe(const char* name) {
  // The observation ends in the destructor, so the handler never outlives `this`.
  kit::NotificationCenter::defaultCenter().addObserver(this, name,
                                                       [this](const kit::Notification&) { refreshUnreadNum(); });
}

std::int64_t TipButton::count() const {
  if (m_type == kChatKind) return sqliteADO::numOfUnreadedMessage();
  return UnreadNumUtil::numOfUnreadWithType(m_type);
}

std::int64_t TipButton::unreadNum() {
  const std::int64_t n = count();
  UpadateChatUnreadMsg(n);
  return n < 0 ? 0 : n;
}

void TipButton::refreshUnreadNum() {
  const std::int64_t n = count();
  std::weak_ptr<kit::View> weak = weak_from_this();
  if (weak.expired()) {
    // Not shared: nothing can keep it alive until the main queue's turn.
    UpadateChatUnreadMsg(n);
    return;
  }
  kit::dispatch::main([weak, n] {
    if (auto self = std::static_pointer_cast<TipButton>(weak.lock())) self->UpadateChatUnreadMsg(n);
  });
}

void TipButton::UpadateChatUnreadMsg(std::int64_t n) {
  const bool shown = n >= 1;
  m_bubble->setHidden(!shown);
  m_label->setHidden(!shown);
  if (shown) m_label->setText(std::to_string(n));
}

}  // namespace hl
