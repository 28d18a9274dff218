#pragma once
// The chat's input bar and what lies under it:
//   InputAndUploadView: the voice switch, the picture button, the text window with
//     the growing text field (or, in voice mode, the hold-to-talk button) and the
//     send key. It keeps no message of its own: the text to send comes from the
//     shared input buffer, every event goes to the delegate (the chat view).
//   ChatBgScrollerView: the window around the text field.
//   SelectFileView, ButtonInSelectFileView: the panel with "照片" and "拍照".
//   IMRecordTipView: a recording overlay nothing shows (the chat uses RecordTipView).
// Made with create(); owned by the chat view; delegates are weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RichTextInput.h"
#include "kit/ui/ScrollView.h"
#include "ui/InputAndUploadViewDelegate.h"

namespace hl {

class ChatBgScrollerView : public kit::ScrollView {
 public:
  using kit::ScrollView::ScrollView;
};

class InputAndUploadView : public kit::View, public kit::TextViewDelegate {
 public:
  static constexpr int kMaxLength = 300;
  static constexpr int kGrowthUnits = 17;
  static constexpr const char* kSendTitle = "发送";
  static constexpr const char* kSpeakTitle = "按住 说话";
  static constexpr const char* kEmptyTip = "输入不能为空";

  // The chat's bar.
  static std::shared_ptr<InputAndUploadView> create(const kit::Rect& frame);
  // The two layouts nothing uses: voice and text without the picture button, and
  // a text-only bar with the emoji button and "评论".
  static std::shared_ptr<InputAndUploadView> createInputTextAndAudio(const kit::Rect& frame);
  static std::shared_ptr<InputAndUploadView> createOnlyInputText(const kit::Rect& frame);
  explicit InputAndUploadView(const kit::Rect& frame);

  // --- Modes -------------------------------------------------------------------------------------
  bool audioBtnState() const;
  void setAudioBtnState(bool selected);
  bool pictureBtnState() const;
  void setPicBtnSeletedStatus(bool selected);
  void setSendBtnIsHidden(bool hidden);
  void disEnableTouchInAudioBtn();
  void enablelickTouchInAudioBtn();
  void hideKeyboard();
  // Unused entry points of the other layouts.
  void setDymanicInputType();
  void adjustView() {}
  void setInputText(const std::string& text);
  void showKeyboard();

  // --- Parts -------------------------------------------------------------------------------------
  std::shared_ptr<InputAndUploadViewDelegate> m_delegate() const { return m_barDelegate.lock(); }
  void setM_delegate(std::weak_ptr<InputAndUploadViewDelegate> delegate) { m_barDelegate = std::move(delegate); }
  const std::shared_ptr<kit::RichTextInput>& m_comment() const { return m_field; }
  const std::shared_ptr<kit::Button>& send_btn() const { return m_send; }
  const std::shared_ptr<ChatBgScrollerView>& m_scroller() const { return m_window; }
  const std::shared_ptr<kit::Button>& m_audio() const { return m_voice; }
  const std::shared_ptr<kit::Button>& m_pic() const { return m_picture; }
  const std::shared_ptr<kit::Button>& m_speakBtn() const { return m_speak; }

  // --- Events ------------------------------------------------------------------------------------
  void audioBtnClicked();
  void picBtnClicked();
  void sendBtnClicked();
  // Lays the field out for its text: scrolling once it passes 17 width units.
  void updateLayout();
  // Width units: the non-zero bytes of the text in UTF-16 (ASCII 1, most Chinese 2).
  static int convertToLength(const std::string& text);

  // --- The field's delegate ----------------------------------------------------------------------
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  void textViewDidChange(kit::TextView& view) override;

 private:
  enum class Layout { Chat, InputTextAndAudio, OnlyInputText };
  void build(Layout layout);
  void addHoldToTalkActions();
  void fieldTouched();

  std::shared_ptr<kit::Button> m_voice;
  std::shared_ptr<kit::Button> m_picture;
  std::shared_ptr<kit::Button> m_speak;
  std::shared_ptr<kit::RichTextInput> m_field;
  std::weak_ptr<InputAndUploadViewDelegate> m_barDelegate;
  std::shared_ptr<kit::Button> m_send;
  std::shared_ptr<ChatBgScrollerView> m_window;
  std::vector<kit::Control::ActionId> m_holdActions;
};

class ButtonInSelectFileView;

class ButtonInSelectFileViewDelegate {
 public:
  virtual ~ButtonInSelectFileViewDelegate() = default;
  virtual void clickedBtn(ButtonInSelectFileView& button) = 0;
};

class ButtonInSelectFileView : public kit::Button {
 public:
  static std::shared_ptr<ButtonInSelectFileView> create(const kit::Rect& frame, const std::string& imageName);
  explicit ButtonInSelectFileView(const kit::Rect& frame);

  ButtonInSelectFileViewDelegate* delegate() const { return m_delegate; }
  void setDelegate(ButtonInSelectFileViewDelegate* delegate) { m_delegate = delegate; }
  const std::shared_ptr<kit::ImageView>& imageView() const { return m_image; }
  // A tap on the picture.
  void imageTapped();

 private:
  std::shared_ptr<kit::ImageView> m_image;
  ButtonInSelectFileViewDelegate* m_delegate = nullptr;  // the panel, which outlives its buttons
};

class SelectFileViewDelegate {
 public:
  virtual ~SelectFileViewDelegate() = default;
  virtual void selectEmotionBtn() = 0;
  virtual void selectTakePhotoBtn() = 0;
  virtual void selectPhotoBtn() = 0;
  virtual void selectLocationBtn() = 0;
};

class SelectFileView : public kit::View, public ButtonInSelectFileViewDelegate {
 public:
  static std::shared_ptr<SelectFileView> create(const kit::Rect& frame);
  explicit SelectFileView(const kit::Rect& frame);

  std::shared_ptr<SelectFileViewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<SelectFileViewDelegate> delegate) { m_delegate = std::move(delegate); }
  // Flips the button at once and back after 0.1 s; its action runs 0.3 s after the tap.
  void clickedBtn(ButtonInSelectFileView& button) override;
  const std::shared_ptr<ButtonInSelectFileView>& photosButton() const { return m_photos; }
  const std::shared_ptr<ButtonInSelectFileView>& cameraButton() const { return m_camera; }

 private:
  void build();
  void runAction(int tag);

  std::weak_ptr<SelectFileViewDelegate> m_delegate;
  std::shared_ptr<ButtonInSelectFileView> m_photos;
  std::shared_ptr<ButtonInSelectFileView> m_camera;
};

class IMRecordTipView : public kit::ImageView {
 public:
  static constexpr const char* kWhiteText = "向上滑动 取消发送";
  static constexpr const char* kRedText = "松开手指,取消发送";

  explicit IMRecordTipView(const kit::Rect& frame);
  void setRedState();
  void setWhiteState();
  void setVolumeIndex(long index);

  const std::shared_ptr<kit::ImageView>& m_tipIcon() const { return m_icon; }
  const std::shared_ptr<kit::Label>& m_tipText() const { return m_text; }

 private:
  std::shared_ptr<kit::ImageView> m_icon;
  std::shared_ptr<kit::Label> m_text;
};

}  // namespace hl
