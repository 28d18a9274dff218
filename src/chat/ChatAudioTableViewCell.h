#pragma once
// The chat's voice row: an 80 × 40 bubble that is the play button itself (it draws
// the bubble of its side and plays through the chat bridge's voice player because
// its delegate is this row), and the length in seconds beside it ("5\"").
//
// Made with ChatBaseTableViewCell::create<ChatAudioTableViewCell>; owned by its
// table; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "chat/ChatBaseTableViewCell.h"
#include "media/AudioButton.h"

namespace hl {

class ChatAudioTableViewCell;

class ChatAudioTableViewCellDelegate {
 public:
  virtual ~ChatAudioTableViewCellDelegate() = default;
  virtual void ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) { (void)cell; }
};

class ChatAudioTableViewCell : public ChatBaseTableViewCell, public AudioButtonDelegate {
 public:
  explicit ChatAudioTableViewCell(std::string reuseIdentifier = "AUDIO_CELL")
      : ChatBaseTableViewCell(std::move(reuseIdentifier)) {}
  ~ChatAudioTableViewCell() override;

  void setValueDataWithMsg(ADTChatMessage& msg) override;
  void reSendSucceed() override;
  // "<seconds>\"".
  static std::string durationText(int seconds);

  // --- AudioButtonDelegate ----------------------------------------------------------------------
  void AudioButtonLongPressed() override;

  std::shared_ptr<ChatAudioTableViewCellDelegate> m_delegate() const { return m_audioDelegate.lock(); }
  void setM_delegate(std::weak_ptr<ChatAudioTableViewCellDelegate> delegate) { m_audioDelegate = std::move(delegate); }
  const std::shared_ptr<AudioButton>& m_audioBtn() const { return m_button; }
  const std::shared_ptr<kit::ImageView>& m_bubbleBackGroundView() const { return m_bubble; }
  const std::shared_ptr<kit::Label>& m_durationLab() const { return m_duration; }

 protected:
  void build() override;

 private:
  std::shared_ptr<AudioButton> m_button;
  std::shared_ptr<kit::ImageView> m_bubble;
  std::shared_ptr<kit::Label> m_duration;
  std::weak_ptr<ChatAudioTableViewCellDelegate> m_audioDelegate;
};

}  // namespace hl
