#pragma once
// What an input bar tells its owner: the press-and-hold voice button (a recording
// starts, is cancelled, ends to be sent, and whether the finger is outside the
// button, which turns the recording tip red), and for the chat's bar the mode
// buttons, the text to send and the emoji keyboard handshake. Every method is
// optional (a no-op here). Main thread.
#include <string>

namespace hl {

class InputAndUploadViewDelegate {
 public:
  virtual ~InputAndUploadViewDelegate() = default;
  virtual void startRecord() {}
  virtual void cancenRecord() {}
  // `object` is always null from the bars.
  virtual void endRecordAndSend(const void* object) { (void)object; }
  virtual void setAudioRecprdingTipViewStateIn(bool isIn) { (void)isIn; }

  // The voice or picture button was tapped: its new selection.
  virtual void setUploadAudioBtnWithState(bool selected) { (void)selected; }
  virtual void setUploadPicBtnWithState(bool selected) { (void)selected; }
  // The send key with a text that is not empty (trimmed, emoji codes in place).
  // Whether the owner takes texts at all: a bar whose owner does not shows no
  // "empty" tip either.
  virtual bool takesComments() const { return false; }
  virtual void uploadComment(const std::string& text) { (void)text; }
  // Whether the emoji keyboard is the field's input view now.
  virtual bool isInputEmjiing() { return false; }
  virtual void setInputFlagToNo() {}
};

}  // namespace hl
