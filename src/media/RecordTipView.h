#pragma once
// The overlays of voice recording. RecordTipView is shown while the user holds the
// record button: the microphone level picture and the hint to slide up to cancel,
// turning red with the hint to let go once the finger has left the button.
// RoecordTimeTooShortTipView is shown for a recording that was too short (its owner
// removes it after 1.0 s). Both only display: their owners drive the recorder.
//
// Owned by the screen they are added to; main thread only.
#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

class RecordTipView : public kit::ImageView {
 public:
  static constexpr const char* kWhiteText = "手指上滑,取消发送";
  static constexpr const char* kRedText = "松开手指,取消发送";

  explicit RecordTipView(const kit::Rect& frame);

  // The finger is on the record button.
  void setWhiteState();
  // The finger has left it.
  void setRedState();
  // The level picture "record_animate_<index>", 0 to 10.
  void setVolumeIndex(long index);
  // The picture index for a recorder level: the level × 10 taken up to the next
  // whole number (0.0 gives 0, 1.0 gives 10).
  static long volumeIndexForLevel(float level);

  const std::shared_ptr<kit::ImageView>& tipIcon() const { return m_tipIcon; }
  const std::shared_ptr<kit::Label>& tipText() const { return m_tipText; }

 private:
  void placeIcon();

  std::shared_ptr<kit::ImageView> m_tipIcon;
  std::shared_ptr<kit::Label> m_tipText;
};

class RoecordTimeTooShortTipView : public kit::ImageView {
 public:
  static constexpr const char* kText = "时间过短,录音失败";

  explicit RoecordTimeTooShortTipView(const kit::Rect& frame);
};

}  // namespace hl
