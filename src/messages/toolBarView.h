#pragma once
// The composers' bottom bar: a row of equal image buttons, each with its name under
// it, and at the right end a send area with the word "发送". Button taps and the send
// go to `delegate`; the second button (index 1) is also the press-and-hold voice
// button and reports its touches to `voiceDelegate`. The owner sets the number of
// buttons, their images and names and the delegates, then lays the bar out once
// with creatToolBarViewItem. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/View.h"
#include "ui/InputAndUploadViewDelegate.h"

namespace hl {

class toolBarViewDelegate {
 public:
  virtual ~toolBarViewDelegate() = default;
  // A button was tapped (touch up inside); `index` is its tag.
  virtual void toolBarBtnActionDelegate(int index) { (void)index; }
  // The send area was touched (on touch down).
  virtual void sendBtnClicked() {}
};

class toolBarView : public kit::View {
 public:
  toolBarView();
  explicit toolBarView(const kit::Rect& frame);

  // Lays out the buttons and the send area from the properties (once).
  void creatToolBarViewItem();

  // The voice button's touches, as the bar wires them to button 1.
  void toolBarBtnAction(kit::Control& button);
  void sendSMS();
  void startRecord();
  void showRedTipView();
  void showWhiteTipView();
  void cancelRecord();
  // Flips the button's highlight and ends the recording to be sent; nothing is wired
  // to it.
  void endRecord(kit::Button& button);
  // Takes the recording touches off the voice button (after a timed-out recording
  // the finger still on it starts nothing); a tap still reports index 1.
  void disEnableTouchInAudioBtn();
  // Wires the recording touches to the voice button again.
  void enableTouchInAudioBtn();

  // --- Properties -----------------------------------------------------------------------
  std::shared_ptr<kit::Button> toolBarBtn() const { return m_toolBarBtn; }
  const std::vector<kit::ImagePtr>& toolBarBtnImageArr() const { return m_images; }
  void setToolBarBtnImageArr(std::vector<kit::ImagePtr> images) { m_images = std::move(images); }
  const std::vector<kit::ImagePtr>& toolBarBtnSelectedImageArr() const { return m_selectedImages; }
  void setToolBarBtnSelectedImageArr(std::vector<kit::ImagePtr> images) { m_selectedImages = std::move(images); }
  const std::vector<std::string>& toolBarBtnNames() const { return m_names; }
  void setToolBarBtnNames(std::vector<std::string> names) { m_names = std::move(names); }
  int toolBarBtnNumber() const { return m_number; }
  void setToolBarBtnNumber(int number) { m_number = number; }
  std::weak_ptr<toolBarViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<toolBarViewDelegate> delegate) { m_delegate = std::move(delegate); }
  std::weak_ptr<InputAndUploadViewDelegate> voiceDelegate() const { return m_voiceDelegate; }
  void setVoiceDelegate(std::weak_ptr<InputAndUploadViewDelegate> delegate) { m_voiceDelegate = std::move(delegate); }

  // The send area's width for a screen width: W × 1.2 / 6.2.
  static double sendWidthFor(double screenWidth) { return screenWidth * 1.2 / 6.2; }

  // The send area's button (tests and the composers' checks).
  std::shared_ptr<kit::Button> sendButton() const { return m_sendButton; }

 private:
  std::shared_ptr<kit::Button> m_toolBarBtn;
  std::shared_ptr<kit::Button> m_sendButton;
  std::vector<kit::ImagePtr> m_images;
  std::vector<kit::ImagePtr> m_selectedImages;
  std::vector<std::string> m_names;
  int m_number = 0;
  std::weak_ptr<toolBarViewDelegate> m_delegate;
  std::weak_ptr<InputAndUploadViewDelegate> m_voiceDelegate;
  std::vector<kit::Control::ActionId> m_voiceActions;
};

}  // namespace hl
