/*
 * Shows a voice message as a chat row: a bubble holding the play button, with the length beside
 * it. build() makes the views and setValueDataWithMsg() then places them for each message,
 * received ones on the left and the user's own on the right, so build() has to come first. Long
 * presses reported by the button are passed on to the cell's own delegate.
 */
#include "chat/ChatAudioTableViewCell.h"

#include "chat/IMMessageConversion.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Screen.h"

namespace hl {

ChatAudioTableViewCell::~ChatAudioTableViewCell() {
  // The button is null when build() never ran.
  if (m_button) m_button->releaseTimer();
}

void ChatAudioTableViewCell::build() {
  ChatBaseTableViewCell::build();
  m_bubble = std::make_shared<kit::ImageView>();
  m_bubble->setUserInteractionEnabled(true);
  m_button = std::make_shared<AudioButton>();
  // shared_from_this() needs a shared_ptr that already owns the cell, so build() cannot be called
  // from the constructor.
  m_button->m_delegate = std::static_pointer_cast<ChatAudioTableViewCell>(shared_from_this());
  m_button->setBackgroundColor(kit::Color::clear());
  m_bubble->addSubview(m_button);
  addSubview(m_bubble);
  m_duration = std::make_shared<kit::Label>();
  m_duration->setBackgroundColor(kit::Color::clear());
  m_duration->setTextColor(kit::Color::black());
  m_duration->setFont(kit::Font::boldSystem(12));
  addSubview(m_duration);
}

std::string ChatAudioTableViewCell::durationText(int seconds) { return std::to_string(seconds) + "\""; }

void ChatAudioTableViewCell::setValueDataWithMsg(ADTChatMessage& msg) {
  ChatBaseTableViewCell::setValueDataWithMsg(msg);
  // A reused row never shows the previous message's length.
  m_duration->setText({});
  // The player takes the name where the library keeps the file, also for a record
  // stored before received names kept their folder.
  const std::string name = chatVoiceFileName(msg.m_strMediaPath);
  const std::optional<std::string> file = name.empty() ? std::nullopt : std::optional<std::string>(name);
  if (msg.m_isFromSelf != 1) {
    m_duration->setTextAlignment(kit::TextAlignment::Left);
    const double top = msg.m_chatType == 1 ? nameBottom() : m_headView()->frame().y();
    m_bubble->setFrame({60, top, 80, 40});
    m_button->setDirection(false, m_bubble->bounds(), file);
    m_sendFailedIcon()->setHidden(true);
    // A received length below 1 leaves the label blank, as cleared above; the user's own message
    // would show 0".
    if (msg.m_duration < 1) return;
    m_duration->setText(durationText(msg.m_duration));
    m_duration->setFrame({m_bubble->frame().maxX() + 3, m_bubble->frame().maxY() - 15, 40, 20});
    return;
  }
  m_duration->setTextAlignment(kit::TextAlignment::Right);
  // On a screen 320 wide the bubble spans 190 to 270. The failure icon starts at 168, and the
  // right-aligned length ends at 188, 2 points before the bubble.
  m_bubble->setFrame({kit::Screen::mainBounds().width() - 130, m_headView()->frame().y(), 80, 40});
  m_button->setDirection(true, m_bubble->bounds(), file);
  m_sendFailedIcon()->setFrame({m_bubble->frame().x() - 22, nameBottom() + 3, 20, 20});
  m_sendFailedIcon()->setHidden(msg.m_messageStatus != ADTChatMessage::kStatusFailed);
  m_duration->setText(durationText(msg.m_duration));
  m_duration->setFrame({m_bubble->frame().x() - 42, m_bubble->frame().maxY() - 15, 40, 20});
}

void ChatAudioTableViewCell::reSendSucceed() { m_sendFailedIcon()->setHidden(true); }

void ChatAudioTableViewCell::AudioButtonLongPressed() {
  if (auto delegate = m_audioDelegate.lock()) delegate->ChatAudioTableViewCellLongPressed(*this);
}

}  // namespace hl
