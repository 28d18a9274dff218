/*
 * Draws a voice note's bubble, starts its playback on a tap and cycles its icon while it sounds.
 * The path comes from a set-up call or from a download. A tap hands it to the chat's player when
 * the owner is a chat voice cell, and otherwise to the shared PlayerManager with the button as
 * delegate; their callbacks then stop the animation. A nonzero m_timer marks a running animation.
 * Callbacks hold weak references, so the button must be owned by a shared_ptr before it fetches or
 * plays.
 */
#include "media/AudioButton.h"

#include <filesystem>

#include "chat/ChatAudioTableViewCell.h"
#include "chat/IMServerManager.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "media/VoiceNoteDownloads.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

kit::ImagePtr audioButtonBubble(bool isSelf) {
  kit::ImagePtr bubble = kit::Image::named(isSelf ? "chat_out_bg@2x" : "chat_in_bg@2x");
  return bubble ? bubble->stretchable(17, 23) : nullptr;
}

// The error_code overload turns a file system error into false instead of an exception; a folder
// counts as missing too.
bool audioButtonFileExists(const std::optional<std::string>& path) {
  std::error_code ignored;
  return path && std::filesystem::is_regular_file(*path, ignored);
}

void audioButtonShowDeletedTip() {
  PubllicMaskViewHelper::showTipViewWith(AudioButton::kFileDeletedTip, kit::Screen::mainBounds().size.height / 2, 1);
}

}  // namespace

AudioButton::AudioButton() {
  imageIndex_ = 2;
  addLongPressGest();
  addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { selfClicked(); });
}

AudioButton::AudioButton(const kit::Rect& frame) : kit::Button(frame) {
  // The 0 lasts only until the first play: startAnimation goes through stopAnimation, which puts
  // the count back to 2.
  imageIndex_ = 0;
  addLongPressGest();
  addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { selfClicked(); });
}

AudioButton::~AudioButton() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_delegate.reset();
  PlayerManager& player = PlayerManager::sharedManager();
  // Compares by raw pointer, as no shared_ptr to this object can be had any more. The check keeps
  // a disappearing button from cutting off a note that another one is playing.
  if (player.delegateIs(this)) player.stopPlaying();
}

void AudioButton::addLongPressGest() {
  addGestureRecognizer(std::make_shared<kit::LongPressGestureRecognizer>(
      [this](kit::GestureRecognizer& recognizer) { longPress(recognizer); }));
}

std::shared_ptr<AudioButton> AudioButton::self() { return kit::shared_from(this); }

// --- Setting up ---------------------------------------------------------------------------------

void AudioButton::setDirectionIsFromSelf(bool isSelf, const std::optional<std::string>& filePath) {
  // Must come before frameImage, which picks the outgoing or incoming picture from it.
  m_isSelf = isSelf;
  m_path = filePath;
  setImage(frameImage(3));
  setBackgroundImage(audioButtonBubble(isSelf));
}

void AudioButton::setDirection(bool isSelf, const kit::Rect& frame, const std::optional<std::string>& filePath) {
  setDirectionIsFromSelf(isSelf, filePath);
  setFrame(frame);
}

void AudioButton::setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url) {
  // A new address empties m_path, so a tap before the file arrives shows the deleted-file tip.
  fetchUrl(url);
  setFrame(frame);
  m_isSelf = isSelf;
  setImage(frameImage(3));
  setBackgroundImage(audioButtonBubble(isSelf));
}

void AudioButton::setDirection(const kit::Rect& frame, const std::optional<std::string>& filePath) {
  m_path = filePath;
  setFrame(frame);
  m_isSelf = false;
  setImage(frameImage(3));
  setBackgroundImage(nullptr);
  setBackgroundColor(kit::Color::rgb255(0x00, 0x79, 0xFE));
  setCornerRadius(3);
}

void AudioButton::fetchUrl(const std::string& url) {
  // The same address again (a table reloading its rows): the button keeps its file.
  if (m_url == url) return;
  // Recorded before the fetch, because the answer is compared with it: if the button moves from
  // address A to B, A's late answer finds B here and is dropped.
  m_url = url;
  m_path.reset();
  std::weak_ptr<AudioButton> weak = self();
  VoiceNoteDownloads::shared().fetch(url, [weak, url](const std::optional<std::string>& path) {
    auto button = weak.lock();
    // Only the file of the address the button shows now.
    if (!button || button->m_url != url) return;
    if (path) button->downloadAudioFileSucceed(*path, nullptr);
    else button->downloadAudioFileFailed();
  });
}

void AudioButton::downloadAudioFileSucceed(const std::string& filePath, const kit::Json&) {
  m_path = filePath;
  if (auto owner = m_delegate.lock()) owner->audioDownloadFinish(filePath);
}

// --- Playing --------------------------------------------------------------------------------------

void AudioButton::startPlayAudio() {
  stopAnimation();
  if (!m_path) {
    audioButtonShowDeletedTip();
    return;
  }
  // An absent or expired owner gives null here, so such a button plays through the PlayerManager.
  if (std::dynamic_pointer_cast<ChatAudioTableViewCell>(m_delegate.lock())) {
    std::weak_ptr<AudioButton> weak = self();
    IMServerManager::sharedInstance().PlayAudio(*m_path, 0, [weak](bool playing) {
      // The button is locked inside the answer, on the loop thread, since its timer and images
      // belong to that thread.
      auto answer = [weak, playing] {
        auto button = weak.lock();
        if (!button) return;
        if (playing) button->startAnimation();
        else button->stopPlay();
      };
      if (kit::RunLoop::main().isLoopThread()) answer();
      else kit::RunLoop::main().post(answer);
    });
    return;
  }
  if (!audioButtonFileExists(m_path)) {
    audioButtonShowDeletedTip();
    return;
  }
  PlayerManager::sharedManager().playAudioWithFileName(*m_path, self());
  // Started last, so a stop callback made while the player switches notes cannot cancel the new
  // animation.
  startAnimation();
}

// The player is shared, so this ends its current note whoever started it. The icon stays on its
// last frame; playingStoped is what restores the idle one.
void AudioButton::stopPlay() {
  PlayerManager& player = PlayerManager::sharedManager();
  player.stopPlaying();
  player.setDelegate(nullptr);
  stopAnimation();
  setSelected(false);
}

void AudioButton::startAnimation() {
  // Cancels an earlier timer, so a repeated start never leaves two running.
  stopAnimation();
  std::weak_ptr<AudioButton> weak = self();
  m_timer = kit::RunLoop::main().every(kAnimationInterval, [weak] {
    if (auto button = weak.lock()) button->changeImage();
  });
}

void AudioButton::stopAnimation() {
  if (m_timer) kit::RunLoop::main().cancel(m_timer);
  m_timer = 0;
  imageIndex_ = 2;
}

kit::ImagePtr AudioButton::frameImage(int frame) const {
  return kit::Image::named(std::string(m_isSelf ? "chat_out_voice_playing_f" : "chat_in_voice_playing_f") +
                           std::to_string(frame));
}

void AudioButton::changeImage() {
  // From the idle count 2 the ticks give 3, 4, 5, 6, and the remainder plus one gives frames 1, 2,
  // 3, 1.
  ++imageIndex_;
  setImage(frameImage(imageIndex_ % 3 + 1));
}

void AudioButton::setNewPath(const std::optional<std::string>& path) {
  PlayerManager& player = PlayerManager::sharedManager();
  if (player.isPlaying()) player.stopPlaying();
  m_path = path;
}

void AudioButton::playingStoped() {
  stopAnimation();
  setImage(frameImage(3));
}

// Unlike playingStoped, leaves the icon on the frame it had reached.
void AudioButton::previousPlayingStop() { stopAnimation(); }

void AudioButton::longPress(kit::GestureRecognizer& recognizer) {
  if (recognizer.state() != kit::GestureState::Ended) return;
  if (auto owner = m_delegate.lock()) owner->AudioButtonLongPressed();
}

}  // namespace hl
