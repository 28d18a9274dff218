#pragma once
// One daily topic ("正文"): its web page, loaded by the signed page request, with the
// comment bar (topic variant) along the bottom, following the keyboard, and "分享"
// in the bar (the share menu) unless the topic came from a class-feed post. Return
// in the bar sends the comment with every space removed; the input is emptied only
// once the server took it. "全部评论" opens the comments page (closed to tourists).
// Pages not from the feed say "分享成功" whenever a share into classes succeeds,
// for as long as they live.
//
// A page made without a topic (the message centre's embedded list) loads nothing,
// shows its empty state and sends no comment.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "community/WriteCommentView.h"
#include "community/topicListDTO.h"
#include "feed/ShareInformationDTO.h"
#include "kit/web/WebView.h"
#include "ui/ShareMenu.h"

namespace hl {

class TopicDetailViewController : public BaseViewController, public WriteCommentViewDelegate, public kit::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "正文";
  static constexpr const char* kShareTitle = "分享";
  static constexpr const char* kShareSuccessText = ShareMenu::kShareSuccessText;
  static constexpr const char* kEmptyCommentTip = "评论不可为空";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr double kBarHeight = 60;

  // init — no topic; observes "SendShareSuccess".
  TopicDetailViewController();
  // initWithParameter:shareInfo: — from the topic list; observes "SendShareSuccess".
  static std::shared_ptr<TopicDetailViewController> initWithParameter(topicListDTO topic, ShareInformationDTO shareInfo);
  // initWithParameterForClassroomPlus:shareInfo: — a topic opened from a class-feed
  // post: no share button, no observation.
  static std::shared_ptr<TopicDetailViewController> initWithParameterForClassroomPlus(topicListDTO topic,
                                                                                      ShareInformationDTO shareInfo);

  const topicListDTO& topicListDto() const { return m_topic; }
  const topicListDTO& topic() const { return m_topic; }
  const ShareInformationDTO& shareSendInfo() const { return m_shareInfo; }
  const ShareInformationDTO& shareInfo() const { return m_shareInfo; }
  // Whether the page was given a topic (with an id).
  bool hasTopic() const { return !m_topic.topicId.empty(); }

  void viewDidLoad() override;

  std::shared_ptr<kit::WebView> topicConentView();
  std::shared_ptr<WriteCommentView> commentView();

  // --- The comment bar ------------------------------------------------------------------
  void allCommentBtnActionWriteCommentViewDelegate(kit::Button& sender) override;
  bool textViewWriteCommentViewDelegate(kit::TextView& textView, kit::TextRange range,
                                        const std::string& replacementText) override;

  // --- Sharing ----------------------------------------------------------------------------
  void shareToThirdPart();
  void shareBtnAction();
  // The SMS road of the share menu: a composer with the topic's address.
  void displaySMSComposerSheet();
  void sendShareSuccess();
  ShareMenu& shareMenu();

  // --- Keyboard ----------------------------------------------------------------------------
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

 private:
  void showTip(const std::string& text);
  void sendComment(const std::string& text);

  bool m_fromClassroomPlus = false;
  topicListDTO m_topic;
  ShareInformationDTO m_shareInfo;
  std::shared_ptr<kit::WebView> m_webView;
  std::shared_ptr<WriteCommentView> m_commentView;
  std::shared_ptr<ShareMenu> m_shareMenu;
};

// The comments of one topic ("评论"): a second web page, by the same signed request.
class TopicCommentListViewController : public BaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "评论";

  TopicCommentListViewController() = default;
  explicit TopicCommentListViewController(topicListDTO topic) : m_topic(std::move(topic)) {}

  const topicListDTO& topicListDto() const { return m_topic; }
  void viewDidLoad() override;
  std::shared_ptr<kit::WebView> topicCommentListView();

 private:
  topicListDTO m_topic;
  std::shared_ptr<kit::WebView> m_webView;
};

}  // namespace hl
