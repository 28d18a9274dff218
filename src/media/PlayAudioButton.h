#pragma once
// The voice attachment button of the home-school composer and detail rows: one
// voice note as a bubble, from a local file (the composer's recording) or fetched
// once from its address (the detail). While idle an incoming note shows a small
// static voice icon ("sms_voice.png"); while it plays, the animation takes its place.
//
// Owned by its row; main thread only.
#include <memory>

#include "kit/ui/ImageView.h"
#include "media/AudioButton.h"

namespace hl {

class PlayAudioButton : public AudioButton {
 public:
  static constexpr const char* kStaticIconName = "sms_voice.png";

  PlayAudioButton() = default;

  void setDirection(bool isSelf, const kit::Rect& frame, const std::optional<std::string>& filePath) override;
  void setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url) override;

  void startPlayAudio() override;
  // Stops the animation only; the player goes on.
  void stopPlay() override;
  void playingStoped() override;
  void previousPlayingStop() override { stopAnimation(); }
  void forcePriviousPlayerStop() override { playingStoped(); }
  void longPress(kit::GestureRecognizer& recognizer) override { (void)recognizer; }

  // Null for outgoing notes.
  const std::shared_ptr<kit::ImageView>& staticIcon() const { return m_staticIcon; }

 private:
  // The incoming look: the static icon, made once.
  void setUpLook();

  std::shared_ptr<kit::ImageView> m_staticIcon;
};

}  // namespace hl
