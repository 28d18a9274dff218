#pragma once
// The feedback page: a free text of at most 255 characters (UTF-16 units, as the
// platform counts them) sent to the platform as "sendMachineRecord"; after a
// successful send the page pops itself one second later.
//
// Pushed by the settings screen and owned by the navigation controller that shows
// it. Main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/TextView.h"

namespace hl {

class FeedbackViewController : public BaseViewController, public kit::TextViewDelegate {
 public:
  static constexpr const char* kTitle = "意见反馈";
  static constexpr const char* kSubmitTitle = "立即提交";
  static constexpr const char* kInvalidText = "提交内容不能为空或者大于255个字";
  static constexpr const char* kSuccessText = "提交反馈成功";
  static constexpr const char* kFailedText = "请求失败";
  static constexpr std::size_t kMaxLength = 255;

  FeedbackViewController();
  ~FeedbackViewController() override;

  // --- Life cycle ------------------------------------------------------------------------------
  void viewDidLoad() override;
  // The keyboard opens at once.
  void viewDidAppear(bool animated) override;

  // --- Sending ---------------------------------------------------------------------------------
  // Hides the keyboard, then sendBtnClicked.
  void submitFeedBackBtnAction();
  // Refuses an empty (or spaces only) or too long text, else sends it as typed.
  void sendBtnClicked();
  // Pops the page, animated.
  void feedBackSumbitSuccess();

  // --- Keeping the text within the limit (kit::TextViewDelegate) --------------------------------
  bool shouldChangeTextInRange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;
  void textViewDidChange(kit::TextView& view) override;
  void textViewScrollToBottom();

  // Lays the box, the text and the button out above a keyboard of that end frame.
  void keyboardWillShow(const kit::Notification& notification);

  std::shared_ptr<kit::TextView> input;
  std::shared_ptr<kit::View> inputBg;
  std::shared_ptr<kit::Label> m_numTipLab;
  std::shared_ptr<kit::Button> submitFeedBackBtn();

 private:
  void didReceiveAnswer(const kit::Json& answer);
  void showTip(const std::string& text);
  void setRemaining(long remaining);

  std::shared_ptr<kit::Button> m_submitFeedBackBtn;
};

}  // namespace hl
