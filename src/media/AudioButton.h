#pragma once
// A voice note shown as a speech bubble with a loudspeaker icon: a tap plays the
// note through the player manager and animates the icon in three frames every 0.3 s
// until playing stops. The chat's voice cells use it as it is; when the owner is a
// chat voice cell, playing goes through the chat's instant-messaging player
// instead. PlayAudioButton refines it for the home-school voice rows.
//
// Owned by its cell; main thread only (the player manager and the downloads answer
// on the main run loop).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "media/PlayerManager.h"
#include "platform/HttpConnctionManagerDelegate.h"

namespace kit {
class GestureRecognizer;
}

namespace hl {

class AudioButtonDelegate {
 public:
  virtual ~AudioButtonDelegate() = default;
  virtual void AudioButtonLongPressed() {}
  // The note's download finished; the file is at `path`.
  virtual void audioDownloadFinish(const std::string& path) { (void)path; }
};

class AudioButton : public kit::Button, public PlayingDelegate, public HttpConnctionManagerDelegate {
 public:
  static constexpr double kAnimationInterval = 0.3;
  static constexpr const char* kFileDeletedTip = "音频文件已被删除";

  // The idle step is 2, so the first tick shows frame 1.
  AudioButton();
  // As above, starting the animation count at 0.
  explicit AudioButton(const kit::Rect& frame);
  ~AudioButton() override;

  // --- Setting up -----------------------------------------------------------------------------
  // The note's side (true: the user's own, outgoing) and local file; the idle icon
  // and the bubble of that side.
  void setDirectionIsFromSelf(bool isSelf, const std::optional<std::string>& filePath);
  virtual void setDirection(bool isSelf, const kit::Rect& frame, const std::optional<std::string>& filePath);
  // A note at an address, fetched into the voice folder (once per address: a button
  // set up again with the same address keeps its file); the path is set when the
  // file is there.
  virtual void setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url);
  // The plain blue form with the incoming icon.
  void setDirection(const kit::Rect& frame, const std::optional<std::string>& filePath);
  void setAudioUrl(const std::string& url) { (void)url; }

  // --- Playing --------------------------------------------------------------------------------
  void selfClicked() { startPlayAudio(); }
  virtual void startPlayAudio();
  // Stops the player and the animation.
  virtual void stopPlay();
  // One animation step.
  virtual void changeImage();
  // Stops a playing note, then takes the new path.
  void setNewPath(const std::optional<std::string>& path);
  void releaseTimer() { stopPlay(); }

  // --- PlayingDelegate ------------------------------------------------------------------------
  void playingStoped() override;
  void previousPlayingStop() override;
  void forcePriviousPlayerStop() override { playingStoped(); }

  // --- Downloads ------------------------------------------------------------------------------
  void downloadAudioFileSucceed(const std::string& filePath, const kit::Json& withReturnDic) override;
  void downloadAudioFileFailed() override {}

  virtual void longPress(kit::GestureRecognizer& recognizer);

  // --- State ----------------------------------------------------------------------------------
  bool isSelf() const { return m_isSelf; }
  const std::optional<std::string>& path() const { return m_path; }
  const std::optional<std::string>& url() const { return m_url; }
  std::int32_t imageIndex() const { return imageIndex_; }
  bool isAnimating() const { return m_timer != 0; }

  // The owning cell.
  std::weak_ptr<AudioButtonDelegate> m_delegate;

 protected:
  // Frame 1, 2 or 3 of the animation in the button's direction.
  kit::ImagePtr frameImage(int frame) const;
  void startAnimation();
  void stopAnimation();
  // Starts fetching `url` unless it is the address already set up.
  void fetchUrl(const std::string& url);
  std::shared_ptr<AudioButton> self();

  bool m_isSelf{false};
  std::optional<std::string> m_path;
  std::optional<std::string> m_url;
  kit::TimerId m_timer{0};
  std::int32_t imageIndex_{2};

 private:
  void addLongPressGest();
};

}  // namespace hl
