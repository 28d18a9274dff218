#pragma once
// The voice attachment button of the home-school composer and detail rows: one
// voice note as a bubble, from a local file or downloaded once from its address
// (the path is kept when the download lands). So far it carries the note for its
// row; playing it through the player manager comes with the voice play buttons.
//
// Owned by its row; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "platform/HttpConnctionManagerDelegate.h"

namespace hl {

class AudioButtonDelegate {
 public:
  virtual ~AudioButtonDelegate() = default;
  virtual void AudioButtonLongPressed() {}
  // The note's download finished; the file is at `path`.
  virtual void audioDownloadFinish(const std::string& path) { (void)path; }
};

class PlayAudioButton : public kit::Button, public HttpConnctionManagerDelegate {
 public:
  PlayAudioButton() = default;

  // A local note (the composer's recording); `isSelf` picks the bubble's side.
  void setDirection(bool isSelf, const kit::Rect& frame, const std::string& filePath);
  // A note at an address: downloaded into the voice folder (the button becomes the
  // request manager's delegate); the path is set when the download succeeds.
  void setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url);

  void downloadAudioFileSucceed(const std::string& filePath, const kit::Json& withReturnDic) override;
  void downloadAudioFileFailed() override {}

  bool isSelf() const { return m_isSelf; }
  const std::optional<std::string>& path() const { return m_path; }
  const std::optional<std::string>& url() const { return m_url; }

  std::weak_ptr<AudioButtonDelegate> m_delegate;

 private:
  bool m_isSelf = false;
  std::optional<std::string> m_path;
  std::optional<std::string> m_url;
};

}  // namespace hl
