#pragma once
// The voice widget of the question input bar: a record button while there is no
// recording, and once there is one, a box with its length (a tap plays it) and a
// delete button. The widget only forwards touches: its owner (the delegate) drives
// the recorder and its overlay, then sets the recording's path and length and calls
// refresh().
//
// Owned by its superview; main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/View.h"
#include "media/PlayerManager.h"

namespace hl {

class CircleUploadAudioViewDelegate {
 public:
  virtual ~CircleUploadAudioViewDelegate() = default;
  virtual void startRecord() {}
  virtual void cancenRecord() {}
  // Always null here.
  virtual void endRecordAndSend(const void* msg) { (void)msg; }
  virtual void deleteFilePath() {}
  virtual void setUploadAudioBtnWithState(bool state) { (void)state; }
  // True: the finger left the record button (the overlay turns red).
  virtual void setAudioRecprdingTipViewStateIn(bool state) { (void)state; }
  virtual void sendAudioWithMsg(const void* msg) { (void)msg; }
};

class CircleUploadAudioView : public kit::View, public PlayingDelegate {
 public:
  explicit CircleUploadAudioView(const kit::Rect& frame);
  ~CircleUploadAudioView() override;

  // Shows the record button when there is no file at the recording's path, else the
  // box, the length and the delete button.
  void refresh();
  void enablelickTouchInAudioBtn();
  void disEnableTouchInAudioBtn();

  // --- Touches ------------------------------------------------------------------------------
  // The record button pressed: recording starts; with a recording, the box plays it.
  void startRecord();
  void endRecord(kit::Control& sender);
  void cancelRecord();
  void showRedTipView();
  void showWhiteTipView();
  void deleteCurrentFile();

  void playingStoped() override {}
  void previousPlayingStop() override {}

  // --- Properties -----------------------------------------------------------------------------
  const std::shared_ptr<kit::Button>& clickBtn() const { return m_clickBtn; }
  std::int32_t audioDuration() const { return m_audioDuration; }
  void setAudioDuration(std::int32_t seconds) { m_audioDuration = seconds; }
  const std::optional<std::string>& audioPath() const { return m_audioPath; }
  void setAudioPath(std::optional<std::string> path) { m_audioPath = std::move(path); }
  void setDelegate(std::weak_ptr<CircleUploadAudioViewDelegate> delegate) { m_delegate = std::move(delegate); }

 private:
  std::shared_ptr<kit::Button> m_clickBtn;
  std::int32_t m_audioDuration{0};
  std::optional<std::string> m_audioPath;
  std::weak_ptr<CircleUploadAudioViewDelegate> m_delegate;
};

}  // namespace hl
