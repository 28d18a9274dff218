#pragma once
// The composing page of the group-send screen: a text view with its placeholder, a
// picture slot, a voice slot and the send button. It passes what its parts report on
// to its delegate and knows nothing of sending.
//
// Owned by its superview; the delegates are weak. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"
#include "media/CircleUploadAudioView.h"

namespace hl {

class CircleUploadPicViewDelegate {
 public:
  virtual ~CircleUploadPicViewDelegate() = default;
  virtual void OnDeleteCurrentPicPath() = 0;
  virtual void OnSelectPic() {}
};

// The picture slot: the image "camera" until a picture is chosen, then the picture;
// a tap either asks for a picture or offers to delete the one shown.
class CircleUploadPicView : public kit::View {
 public:
  static constexpr const char* kDeleteTitle = "删除此图片";
  explicit CircleUploadPicView(const kit::Rect& frame);

  // Shows the picture of the file, or "camera" for none.
  void updatePath(const std::optional<std::string>& path);
  void clickBtn();
  const std::optional<std::string>& m_path() const { return m_picture; }
  const std::shared_ptr<kit::Button>& button() const { return m_button; }
  void setM_delegate(std::weak_ptr<CircleUploadPicViewDelegate> delegate) { m_delegate = std::move(delegate); }

 private:
  std::shared_ptr<kit::Button> m_button;
  std::optional<std::string> m_picture;
  std::weak_ptr<CircleUploadPicViewDelegate> m_delegate;
};

class SendMsgViewDelegate : public CircleUploadAudioViewDelegate {
 public:
  virtual void OnSendAllMsg() = 0;
  virtual void OnSelectPic() {}
  virtual void OnDeleteCurrentPicPath() {}
};

class SendMsgView : public kit::View,
                    public kit::TextViewDelegate,
                    public CircleUploadPicViewDelegate,
                    public CircleUploadAudioViewDelegate {
 public:
  static constexpr const char* kPlaceholder = "请输入发送内容";
  static std::shared_ptr<SendMsgView> create(const kit::Rect& frame);
  explicit SendMsgView(const kit::Rect& frame);

  // The text as typed (the placeholder while nothing was typed).
  std::string contentOfWritten() const;
  void updatePic(const std::optional<std::string>& path);
  void updateAudio(const std::optional<std::string>& path, std::int32_t seconds);
  void clearInput();
  void hideKeyBoard();

  const std::shared_ptr<kit::TextView>& inputText() const { return m_text; }
  const std::shared_ptr<CircleUploadPicView>& picUpload() const { return m_picture; }
  const std::shared_ptr<CircleUploadAudioView>& audioView() const { return m_voice; }
  const std::shared_ptr<kit::Button>& sendButton() const { return m_send; }
  void setM_delegate(std::weak_ptr<SendMsgViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- The parts' reports ------------------------------------------------------------------------
  void textViewDidBeginEditing(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  void OnDeleteCurrentPicPath() override;
  void OnSelectPic() override;
  void startRecord() override;
  void cancenRecord() override;
  void endRecordAndSend(const void* msg) override;
  void deleteFilePath() override;
  void setAudioRecprdingTipViewStateIn(bool state) override;

 private:
  void build();

  std::shared_ptr<kit::TextView> m_text;
  std::shared_ptr<CircleUploadPicView> m_picture;
  std::shared_ptr<CircleUploadAudioView> m_voice;
  std::shared_ptr<kit::Button> m_send;
  std::weak_ptr<SendMsgViewDelegate> m_delegate;
};

}  // namespace hl
