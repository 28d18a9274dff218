#pragma once
// The chat rows with their bubbles: text with emoji pictures, a local picture, and
// the answer row no screen makes. (The voice row is ChatAudioTableViewCell.) Each
// fills the base row first, then sizes and places its bubble on the message's side.
// Made with ChatBaseTableViewCell::create<Cell>; the delegates are weak. Main thread.
#include <memory>
#include <string>

#include "chat/ChatBaseTableViewCell.h"
#include "chat/ReceivedImageview.h"
#include "kit/ui/ImageView.h"
#include "ui/RichTextView.h"

namespace hl {

class ChatTextTableViewCell;
class ChatPictureTableViewCell;
class ChatAnswerAtTableViewCell;

class ChatTextTableViewCellDelegate {
 public:
  virtual ~ChatTextTableViewCellDelegate() = default;
  virtual void ChatTextTableViewCellLongPressed(ChatTextTableViewCell& cell) { (void)cell; }
};

class ChatPictureTableViewCellDelegate {
 public:
  virtual ~ChatPictureTableViewCellDelegate() = default;
  virtual void ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) { (void)cell; }
  virtual void onSeeCurrentImageIdBigPic(const std::string& url) { (void)url; }
  virtual void hideKeyBoard() {}
  virtual void OnWatchFullScreenMap(ChatPictureTableViewCell& cell) { (void)cell; }
};

class ChatAnswerAtTableViewCellDelagate {
 public:
  virtual ~ChatAnswerAtTableViewCellDelagate() = default;
  virtual void onSeeInfo(const std::string& msgId) { (void)msgId; }
};

class ChatTextTableViewCell : public ChatBaseTableViewCell {
 public:
  static constexpr double kTextWidth = 180;
  static constexpr double kMinTextWidth = 60;
  // The width of the tail on the left of "chat_in_bg".
  static constexpr double kReceivedBubbleTail = 6;

  using ChatBaseTableViewCell::ChatBaseTableViewCell;

  void setValueDataWithMsg(ADTChatMessage& msg) override;
  void reSendSucceed() override;
  // An own text's send state: the spinner while sending (0), the failed icon (-1).
  void setMessageStatus(int status) override;
  void handleLongPress(kit::GestureRecognizer& recognizer) override;
  // The size of a shown text: system font 16 at 180 points, character wrapping,
  // at least 60 wide.
  static kit::Size getSizeWithContent(const std::string& text);

  std::shared_ptr<ChatTextTableViewCellDelegate> m_delegate() const { return m_textDelegate.lock(); }
  void setM_delegate(std::weak_ptr<ChatTextTableViewCellDelegate> delegate) { m_textDelegate = std::move(delegate); }
  const std::shared_ptr<RichTextView>& m_content() const { return m_text; }
  const std::shared_ptr<kit::ImageView>& m_bubbleBackGroundView() const { return m_bubble; }

 protected:
  void build() override;

 private:
  std::shared_ptr<RichTextView> m_text;
  std::shared_ptr<kit::ImageView> m_bubble;
  std::weak_ptr<ChatTextTableViewCellDelegate> m_textDelegate;
};

class ChatPictureTableViewCell : public ChatBaseTableViewCell, public ReceivedImageviewDelegate {
 public:
  static constexpr const char* kFailImage = "app_fail_image";

  using ChatBaseTableViewCell::ChatBaseTableViewCell;

  void setValueDataWithMsg(ADTChatMessage& msg) override;
  void reSendSucceed() override;
  void setMessageStatus(int status) override;
  // The picture got its address after the upload.
  void updatePicUrl(const std::string& url);
  // The message's picture in the upload folder: named by the message body once the
  // media path is an address, else by the media path; always one name in the folder.
  static std::string localPicturePath(const ADTChatMessage& msg);
  void startResend() {}

  // --- ReceivedImageviewDelegate ----------------------------------------------------------------
  void longPressedInReceivedImageview() override;
  void onSeeCurrentImageIdBigPic(const std::string& url) override;
  void hideKeyboard() override;
  void OnWatchFullScreenMap() override;

  std::shared_ptr<ChatPictureTableViewCellDelegate> m_delegate() const { return m_pictureDelegate.lock(); }
  void setM_delegate(std::weak_ptr<ChatPictureTableViewCellDelegate> delegate) {
    m_pictureDelegate = std::move(delegate);
  }
  const std::shared_ptr<ReceivedImageview>& m_imageView() const { return m_picture; }
  const std::shared_ptr<kit::ImageView>& m_bubbleBackGroundView() const { return m_bubble; }

 protected:
  void build() override;

 private:
  std::shared_ptr<ReceivedImageview> m_picture;
  std::shared_ptr<kit::ImageView> m_bubble;
  std::weak_ptr<ChatPictureTableViewCellDelegate> m_pictureDelegate;
};

class ChatAnswerAtTableViewCell : public ChatBaseTableViewCell {
 public:
  using ChatBaseTableViewCell::ChatBaseTableViewCell;

  void setValueDataWithMsg(ADTChatMessage& msg) override;
  void bubbleTapped();

  std::shared_ptr<ChatAnswerAtTableViewCellDelagate> m_delegate() const { return m_answerDelegate.lock(); }
  void setM_delegate(std::weak_ptr<ChatAnswerAtTableViewCellDelagate> delegate) {
    m_answerDelegate = std::move(delegate);
  }
  const std::shared_ptr<kit::Label>& m_contentLab() const { return m_label; }
  const std::shared_ptr<kit::ImageView>& m_bubbleBackGroundView() const { return m_bubble; }

 protected:
  void build() override;

 private:
  std::shared_ptr<kit::Label> m_label;
  std::shared_ptr<kit::ImageView> m_bubble;
  std::weak_ptr<ChatAnswerAtTableViewCellDelagate> m_answerDelegate;
};

}  // namespace hl
