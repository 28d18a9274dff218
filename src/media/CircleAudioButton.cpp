/*
 * Plays one voice note on a tap and animates its icon meanwhile. A tap finds the note's file or
 * has it downloaded, and both routes end in play(), which hands this button to the shared
 * PlayerManager as its delegate and then starts a repeating timer. The player's callbacks cancel
 * that timer. The button must be owned by a shared_ptr before it is tapped, and freshView() must
 * have set the upload time, since the file is looked up by it.
 */
#include "media/CircleAudioButton.h"

#include <filesystem>

#include "kit/ui/Screen.h"
#include "media/AudioButton.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// Frame 4 lies outside the animation, which cycles through frames 1 to 3.
constexpr const char* kCircleIdleImage = "chat_out_voice_playing_f4";

}  // namespace

CircleAudioButton::CircleAudioButton() {
  setUp();
  setImage(kit::Image::named(kCircleIdleImage));
  setBackgroundImage(kit::Image::named("box_voice_bg"));
}

CircleAudioButton::CircleAudioButton(const std::optional<std::string>& url, std::int32_t duration)
    : m_url(url), m_duration(duration) {
  setUp();
  m_durationLab->setText(std::to_string(duration));
}

void CircleAudioButton::setUp() {
  addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { clicked(); });
  m_durationLab = std::make_shared<kit::Label>();
  m_durationLab->setTextColor(kit::Color::whiteColor());
  m_durationLab->setFont(kit::Font::system(10));
  m_durationLab->setBackgroundColor(kit::Color::clear());
  addSubview(m_durationLab);
}

CircleAudioButton::~CircleAudioButton() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  PlayerManager& player = PlayerManager::sharedManager();
  // Another object may have become the delegate since, and its playback must go on, so the player
  // is stopped only while it still reports to this button.
  if (player.delegateIs(this)) {
    player.stopPlaying();
    player.setDelegate(nullptr);
  }
}

void CircleAudioButton::freshView(const kit::Rect& frame, const std::string& url, std::int32_t duration,
                                  const std::string& uploadTime) {
  m_time = uploadTime;
  // An empty address becomes nullopt, the one state clicked() tests before it plays or downloads.
  m_url = url.empty() ? std::nullopt : std::optional<std::string>(url);
  m_duration = duration;
  setFrame(frame);
  if (duration == 0) {
    m_durationLab->setText("");
    return;
  }
  const double size = 20;
  m_durationLab->setFrame(
      kit::Rect(frame.size.width / 2 + 10, (frame.size.height - size) / 2, size, size));
  m_durationLab->setText(std::to_string(duration) + "\"");
}

std::string CircleAudioButton::localPath() const { return LocalImageHelper::getPathWithAudioUrl(m_time); }

void CircleAudioButton::clicked() {
  if (!m_url) {
    PubllicMaskViewHelper::showTipViewWith(kInvalidUrlTip, kit::Screen::mainBounds().size.height / 2, 1);
    return;
  }
  const std::string path = localPath();
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) {
    play(path);
    return;
  }
  // The download can outlast the button, so its callback holds a weak pointer and does nothing
  // once the button is gone or no file was stored.
  std::weak_ptr<CircleAudioButton> weak = std::static_pointer_cast<CircleAudioButton>(shared_from_this());
  HttpConnctionManager::sharedInstance().downloadAudioFile(
      m_time, *m_url, [weak](const std::optional<std::string>& stored) {
        auto button = weak.lock();
        if (button && stored) button->play(*stored);
      });
}

void CircleAudioButton::play(const std::string& path) {
  PlayerManager::sharedManager().playAudioWithFileName(
      path, std::static_pointer_cast<CircleAudioButton>(shared_from_this()));
  startAnimation();
}

void CircleAudioButton::startAnimation() {
  // A second tap during playback would otherwise leave the first timer running with its id lost.
  stopAnimation();
  std::weak_ptr<CircleAudioButton> weak = std::static_pointer_cast<CircleAudioButton>(shared_from_this());
  m_timer = kit::RunLoop::main().every(AudioButton::kAnimationInterval, [weak] {
    if (auto button = weak.lock()) button->changeImage();
  });
}

void CircleAudioButton::stopAnimation() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
  // One step before the cycle: the first tick makes it 3, and 3 % 3 + 1 gives frame 1, followed by
  // 2 and 3.
  imageIndex_ = 2;
}

void CircleAudioButton::changeImage() {
  ++imageIndex_;
  setImage(kit::Image::named("chat_out_voice_playing_f" + std::to_string(imageIndex_ % 3 + 1)));
}

void CircleAudioButton::playingStoped() {
  stopAnimation();
  setImage(kit::Image::named(kCircleIdleImage));
}

}  // namespace hl
