#pragma once
// What an input bar tells its owner about a press-and-hold voice button: a
// recording starts, is cancelled, ends to be sent, and whether the finger is outside
// the button (the recording tip turns red). Every method is optional (a no-op here).
// Main thread.
namespace hl {

class InputAndUploadViewDelegate {
 public:
  virtual ~InputAndUploadViewDelegate() = default;
  virtual void startRecord() {}
  virtual void cancenRecord() {}
  // `object` is always null from the composers' bar.
  virtual void endRecordAndSend(const void* object) { (void)object; }
  virtual void setAudioRecprdingTipViewStateIn(bool isIn) { (void)isIn; }
};

}  // namespace hl
