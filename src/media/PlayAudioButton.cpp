#include "media/PlayAudioButton.h"

#include "platform/HttpConnctionManager.h"

namespace hl {

void PlayAudioButton::setDirection(bool isSelf, const kit::Rect& frame, const std::string& filePath) {
  m_isSelf = isSelf;
  m_path = filePath;
  setFrame(frame);
}

void PlayAudioButton::setDirectionWithUrl(bool isSelf, const kit::Rect& frame, const std::string& url) {
  m_isSelf = isSelf;
  m_url = url;
  setFrame(frame);
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.setDelegate(std::static_pointer_cast<PlayAudioButton>(kit::shared_from(this)));
  kit::net::HttpRequest request;
  request.url = url;
  manager.downloadAudioFiel(std::move(request));
}

void PlayAudioButton::downloadAudioFileSucceed(const std::string& filePath, const kit::Json&) {
  m_path = filePath;
  if (auto owner = m_delegate.lock()) owner->audioDownloadFinish(filePath);
}

}  // namespace hl
