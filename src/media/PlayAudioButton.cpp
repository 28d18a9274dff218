/*
 * Switches a voice button between its idle and playing looks. Outgoing notes use the button's own
 * image; incoming ones have a separate icon view, blanked before the base class starts playback
 * and put back by playingStoped().
 */
#include "media/PlayAudioButton.h"

namespace hl {

void PlayAudioButton::setDirection(bool isSelf, const kit::Rect& frame, const std::optional<std::string>& filePath) {
  m_isSelf = isSelf;
  m_path = filePath;
  setFrame(frame);
  setUpLook();
}

void PlayAudioButton::setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url) {
  fetchUrl(url);
  m_isSelf = isSelf;
  setFrame(frame);
  setUpLook();
}

void PlayAudioButton::setUpLook() {
  // Outgoing notes return before the icon is made, hence the null checks elsewhere.
  if (m_isSelf) {
    setImage(kit::Image::named("chat_out_voice_playing_f4"));
    return;
  }
  // Setting the direction again reuses the icon instead of stacking a second one.
  if (!m_staticIcon) {
    m_staticIcon = std::make_shared<kit::ImageView>(kit::Rect(59, 7, 15, 15));
    m_staticIcon->setImage(kit::Image::named(kStaticIconName));
    addSubview(m_staticIcon);
  }
}

void PlayAudioButton::startPlayAudio() {
  if (m_staticIcon) m_staticIcon->setImage(nullptr);
  AudioButton::startPlayAudio();
  // Nothing plays (no file, the tip shown): the idle icon comes back.
  if (!isAnimating() && m_staticIcon && !PlayerManager::sharedManager().delegateIs(this))
    m_staticIcon->setImage(kit::Image::named(kStaticIconName));
}

void PlayAudioButton::stopPlay() {
  stopAnimation();
  setImage(frameImage(3));
}

void PlayAudioButton::playingStoped() {
  stopAnimation();
  if (m_staticIcon) m_staticIcon->setImage(kit::Image::named(kStaticIconName));
  setImage(nullptr);
}

}  // namespace hl
