/*
 * Switches one view between two faces, recording a voice note and playing a recorded one, with
 * refresh() rebuilding the subviews from the stored path. Touches on the record button go out
 * through the weakly held delegate and are dropped when it is gone, while playback and clearing
 * the path are handled here. After changing the path or the length the owner must call refresh(),
 * because the setters leave the subviews as they were.
 */
#include "media/CircleUploadAudioView.h"

#include <filesystem>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

CircleUploadAudioView::CircleUploadAudioView(const kit::Rect& frame) : kit::View(frame) {
  m_clickBtn = std::make_shared<kit::Button>(kit::Rect(40, 10, 40, 40));
  m_clickBtn->setBackgroundImage(kit::Image::named("speech"));
  addSubview(m_clickBtn);
  refresh();
  enablelickTouchInAudioBtn();
}

CircleUploadAudioView::~CircleUploadAudioView() {
  m_delegate.reset();
  m_audioPath.reset();
}

void CircleUploadAudioView::refresh() {
  // A copy of the list, because removeFromSuperview() changes the view's own list during the loop.
  const std::vector<std::shared_ptr<kit::View>> subviews = this->subviews();
  // The record button is kept and merely hidden or shown below, so its touch actions survive a
  // refresh.
  for (const auto& view : subviews)
    if (view != m_clickBtn) view->removeFromSuperview();
  std::error_code ignored;
  if (!m_audioPath || !std::filesystem::is_regular_file(*m_audioPath, ignored)) {
    m_clickBtn->setHidden(false);
    auto icon = std::make_shared<kit::ImageView>(kit::Rect(10, 15, 10, 20));
    icon->setImage(kit::Image::named("bt_voice"));
    addSubview(icon);
    return;
  }
  m_clickBtn->setHidden(true);
  auto box = std::make_shared<kit::Button>(kit::Rect(15, 15, 80, bounds().size.height - 30));
  box->setImage(kit::Image::named("box_voice_bg"));
  box->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { startRecord(); });
  addSubview(box);
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(20, 18, 20, 20));
  icon->setImage(kit::Image::named("bt_voice_bg"));
  addSubview(icon);
  auto length = std::make_shared<kit::Label>(kit::Rect(50, 21, 20, 15));
  length->setTextColor(kit::Color::whiteColor());
  length->setFont(kit::Font::system(13));
  length->setBackgroundColor(kit::Color::clear());
  length->setText(std::to_string(m_audioDuration) + "\u201C");
  addSubview(length);
  auto remove = std::make_shared<kit::Button>(kit::Rect(70, 21, 17, 17));
  remove->setBackgroundImage(kit::Image::named("bt_voicedelete"));
  remove->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { deleteCurrentFile(); });
  addSubview(remove);
}

void CircleUploadAudioView::enablelickTouchInAudioBtn() {
  // Clears earlier registrations first, so that calling this twice does not make one press start
  // two recordings.
  disEnableTouchInAudioBtn();
  m_clickBtn->addAction(kit::controlEvent::TouchDown, [this](kit::Control&) { startRecord(); });
  m_clickBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& sender) { endRecord(sender); });
  m_clickBtn->addAction(kit::controlEvent::TouchDragEnter, [this](kit::Control&) { showWhiteTipView(); });
  m_clickBtn->addAction(kit::controlEvent::TouchDragExit, [this](kit::Control&) { showRedTipView(); });
  m_clickBtn->addAction(kit::controlEvent::TouchUpOutside, [this](kit::Control&) { cancelRecord(); });
}

void CircleUploadAudioView::disEnableTouchInAudioBtn() {
  // The mask names the same five events that enablelickTouchInAudioBtn() registers. An event added
  // there must be added here too, or it would stay active after disabling and be registered twice
  // after enabling again.
  m_clickBtn->removeActions(kit::controlEvent::TouchDown | kit::controlEvent::TouchUpInside |
                            kit::controlEvent::TouchDragEnter | kit::controlEvent::TouchDragExit |
                            kit::controlEvent::TouchUpOutside);
}

void CircleUploadAudioView::startRecord() {
  // Both the record button and the box end up here, and the path alone decides: without one the
  // delegate is asked to record, with one it is played.
  if (!m_audioPath) {
    if (auto delegate = m_delegate.lock()) delegate->startRecord();
    return;
  }
  PlayerManager::sharedManager().playAudioWithFileName(
      *m_audioPath, std::static_pointer_cast<CircleUploadAudioView>(shared_from_this()));
}

void CircleUploadAudioView::endRecord(kit::Control& sender) {
  sender.setHighlighted(!sender.isHighlighted());
  if (auto delegate = m_delegate.lock()) delegate->endRecordAndSend(nullptr);
}

void CircleUploadAudioView::cancelRecord() {
  if (auto delegate = m_delegate.lock()) delegate->cancenRecord();
}

void CircleUploadAudioView::showRedTipView() {
  if (auto delegate = m_delegate.lock()) delegate->setAudioRecprdingTipViewStateIn(true);
}

void CircleUploadAudioView::showWhiteTipView() {
  if (auto delegate = m_delegate.lock()) delegate->setAudioRecprdingTipViewStateIn(false);
}

void CircleUploadAudioView::deleteCurrentFile() {
  if (!m_audioPath) return;
  // The path goes first, since refresh() reads it and would otherwise rebuild the box. The
  // delegate hears last, when the record button is already back. The file itself is not removed
  // here.
  m_audioPath.reset();
  refresh();
  if (auto delegate = m_delegate.lock()) delegate->deleteFilePath();
}

}  // namespace hl
