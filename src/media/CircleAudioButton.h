#pragma once
// A round voice button with the note's length beside its icon. Its note is named by
// its upload time: the file "<time>.spx" of the voice folder is played when it is
// there, else downloaded under that name on the first tap and then played. No screen
// of the app makes it; the developer menu's voice page shows it.
//
// Owned by its superview; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "media/PlayerManager.h"

namespace hl {

class CircleAudioButton : public kit::Button, public PlayingDelegate {
 public:
  static constexpr const char* kInvalidUrlTip = "音频地址无效";

  CircleAudioButton();
  CircleAudioButton(const std::optional<std::string>& url, std::int32_t duration);  // initWithUrl:withDuration:
  ~CircleAudioButton() override;

  // The note: `uploadTime` names its file; an empty `url` is no address; a duration
  // of 0 shows no length.
  void freshView(const kit::Rect& frame, const std::string& url, std::int32_t duration, const std::string& uploadTime);
  // Plays the note, downloading it first when its file is missing.
  void clicked();
  void changeImage();

  void playingStoped() override;
  void previousPlayingStop() override { stopAnimation(); }
  void forcePriviousPlayerStop() override { playingStoped(); }

  // The file the note is kept in: "<voice folder>/<time>.spx", the time reduced to
  // one safe file name (as the download names it).
  std::string localPath() const;
  const std::optional<std::string>& url() const { return m_url; }
  const std::shared_ptr<kit::Label>& durationLabel() const { return m_durationLab; }
  bool isAnimating() const { return m_timer != 0; }

 private:
  void setUp();
  void play(const std::string& path);
  void startAnimation();
  void stopAnimation();

  std::optional<std::string> m_url;
  std::string m_time;
  std::int32_t m_duration{0};
  kit::TimerId m_timer{0};
  std::int32_t imageIndex_{2};
  std::shared_ptr<kit::Label> m_durationLab;
};

}  // namespace hl
