#include "app/TheLastUnreadedMsgImageVIew.h"

#include <string>

#include "chat/ADTChatMessage.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "store/sqliteADO.h"

namespace hl {

namespace {

const kit::Font kLabelFont = kit::Font::system(10);

kit::Color labelColor() {
  return kit::Device::systemVersionNumber() >= 7.0 ? kit::Color::black() : kit::Color::whiteColor();
}

}  // namespace

const std::shared_ptr<TheLastUnreadedMsgImageVIew> &TheLastUnreadedMsgImageVIew::sharedInstance() {
  // A function-local static is made once, thread-safely.
  static const std::shared_ptr<TheLastUnreadedMsgImageVIew> instance = std::make_shared<TheLastUnreadedMsgImageVIew>();
  return instance;
}

TheLastUnreadedMsgImageVIew::TheLastUnreadedMsgImageVIew()
    : kit::Button(kit::Rect(10, -18, kit::Screen::mainBounds().width() - 10, 20)) {
  m_iconView = std::make_shared<kit::ImageView>(kit::Rect(0, 2, 16, 16));
  m_iconView->setImage(kit::Image::named("unread_bg"));
  addSubview(m_iconView);

  m_tipLabel = std::make_shared<kit::Label>(kit::Rect(18, 4, 100, 20));
  m_tipLabel->setTextAlignment(kit::TextAlignment::Left);
  m_tipLabel->setFont(kLabelFont);
  m_tipLabel->setTextColor(labelColor());
  addSubview(m_tipLabel);

  m_numberLabel = std::make_shared<kit::Label>(kit::Rect(118, 4, 0, 20));
  m_numberLabel->setFont(kLabelFont);
  m_numberLabel->setTextColor(labelColor());
  addSubview(m_numberLabel);
}

TheLastUnreadedMsgImageVIew::~TheLastUnreadedMsgImageVIew() {
  if (m_removeTimer != 0) kit::RunLoop::main().cancel(m_removeTimer);
}

void TheLastUnreadedMsgImageVIew::refreshWith(const ADTChatMessage &message) {
  kit::Application::shared().setStatusBarHidden(true);
  const std::int32_t unread = sqliteADO::numOfUnreadedMessageWithMsg(message);
  if (message.m_chatType == 0 || message.m_chatType == 1) {
    const double width = kit::Screen::mainBounds().width() - 10;
    m_tipLabel->setText(kTipText);
    kit::Size tip = kit::measureText(kTipText, kLabelFont, width);
    m_tipLabel->setFrame(kit::Rect(18, 4, tip.width, tip.height));

    std::string number = "(" + std::to_string(unread) + ")";
    m_numberLabel->setText(number);
    kit::Size size = kit::measureText(number, kLabelFont, width);
    m_numberLabel->setFrame(kit::Rect(m_tipLabel->frame().maxX(), 4, size.width, size.height));
  }
  removeSelf();
}

void TheLastUnreadedMsgImageVIew::removeSelf() {
  kit::RunLoop &loop = kit::RunLoop::main();
  if (m_removeTimer != 0) loop.cancel(m_removeTimer);
  // The button lives for the process, so the timer may hold it plainly.
  m_removeTimer = loop.after(kRemoveDelay, [this] {
    m_removeTimer = 0;
    remove();
  });
}

void TheLastUnreadedMsgImageVIew::remove() {
  setHidden(true);
  kit::Application::shared().setStatusBarHidden(false);
}

}  // namespace hl
