#pragma once
// The one-line comment bar along the bottom of a screen: a bordered input with its
// grey placeholder "写评论" (shown again only when editing ends with nothing typed)
// and, by variant, nothing else (photo: the feed screens handle the text through
// the input's delegate), the all-comments button on the left (topic: the page sends
// on return) or its own "发送" on the right (plain: the bar sends the topic comment
// itself). The share button exists only once something asks for it.
//
// Owned by its screen, which it holds weakly as `parentVc` and `delegate`, as it
// holds nothing else of the screen. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/View.h"

namespace hl {

class BaseViewController;

// What the bar tells its screen; every operation is optional.
class WriteCommentViewDelegate {
 public:
  virtual ~WriteCommentViewDelegate() = default;
  virtual void shareBtnActionWriteCommentViewDelegate(kit::Button& sender) { (void)sender; }
  // The bar's own send was taken; the answer's new comment count.
  virtual void commentSendSuccess(const std::string& commentNum) { (void)commentNum; }
  virtual void allCommentBtnActionWriteCommentViewDelegate(kit::Button& sender) { (void)sender; }
  // Asked before every change of the input; the input's answer.
  virtual bool textViewWriteCommentViewDelegate(kit::TextView& textView, kit::TextRange range,
                                                const std::string& replacementText) {
    (void)textView;
    (void)range;
    (void)replacementText;
    return true;
  }
};

class WriteCommentView : public kit::View, public kit::TextViewDelegate {
 public:
  static constexpr const char* kPlaceholder = "写评论";
  static constexpr const char* kSendTitle = "发送";
  static constexpr const char* kAllCommentTitle = "全部评论";
  static constexpr const char* kEmptyCommentTip = "评论不可为空";

  enum class Variant { Plain, Photo, Topic };

  // initWithFrame: — the input and "发送".
  static std::shared_ptr<WriteCommentView> initWithFrame(const kit::Rect& frame);
  // initWithFrameForPhoto: — the input alone, on a light grey strip.
  static std::shared_ptr<WriteCommentView> initWithFrameForPhoto(const kit::Rect& frame);
  // initWithFrameForTopic: — "全部评论" and the input.
  static std::shared_ptr<WriteCommentView> initWithFrameForTopic(const kit::Rect& frame);
  WriteCommentView(const kit::Rect& frame, Variant variant) : kit::View(frame), m_variant(variant) {}

  Variant variant() const { return m_variant; }

  // --- Controls, made on first use -------------------------------------------------------
  std::shared_ptr<kit::TextView> inputTextView();
  std::shared_ptr<kit::Label> writeCommentLabel();
  std::shared_ptr<kit::Button> sendBtn();
  std::shared_ptr<kit::Button> allCommentBtn();
  std::shared_ptr<kit::Button> shareBtn();
  // Whether a control was made (the getters make it).
  bool hasSendBtn() const { return m_sendBtn != nullptr; }
  bool hasAllCommentBtn() const { return m_allCommentBtn != nullptr; }
  bool hasShareBtn() const { return m_shareBtn != nullptr; }

  const std::string& topicId() const { return m_topicId; }
  void setTopicId(std::string topicId) { m_topicId = std::move(topicId); }
  std::shared_ptr<BaseViewController> parentVc() const { return m_parentVc.lock(); }
  void setParentVc(std::weak_ptr<BaseViewController> parent) { m_parentVc = std::move(parent); }
  void setDelegate(std::weak_ptr<WriteCommentViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Actions --------------------------------------------------------------------------
  void shareBtnAction(kit::Button& sender);
  void allCommentBtnAction(kit::Button& sender);
  // Sends the input as typed as a new comment on `topicId`.
  void sendBtnAction(kit::Button& sender);
  void creatCommentViewItem() {}

  void textViewDidBeginEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;

 private:
  Variant m_variant;
  std::shared_ptr<kit::TextView> m_inputTextView;
  std::shared_ptr<kit::Label> m_writeCommentLabel;
  std::shared_ptr<kit::Button> m_sendBtn;
  std::shared_ptr<kit::Button> m_allCommentBtn;
  std::shared_ptr<kit::Button> m_shareBtn;
  std::string m_topicId;
  std::weak_ptr<BaseViewController> m_parentVc;
  std::weak_ptr<WriteCommentViewDelegate> m_delegate;
};

}  // namespace hl
