#pragma once
// The platform's text-message composer: a screen presented over the app with the
// recipients and body filled in. It draws as the phone's own: the bar with the
// title "新信息" and "取消", the recipients' line, and the editable body with "发送"
// beside it. "发送" reports Sent and "取消" Cancelled to the delegate (the presenter
// dismisses it; without a delegate the composer dismisses itself), and the composer
// logs one line with the result and the number of recipients, never the text.
// Nothing is sent anywhere. finish() reports any result, the platform's failure
// included (tests, the developer).
//
// Whether the platform has a composer and whether the device can send texts are
// settings ("device.hasMessageComposer", "device.canSendText"; both true by
// default). Owned by its presenter; the delegate is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class Button;
class Label;
class MessageComposeViewController;
class TextView;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void didFinishWithResult(MessageComposeViewController &controller, MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController {
 public:
  static constexpr const char *kTitle = "新信息";
  static constexpr const char *kCancelTitle = "取消";
  static constexpr const char *kSendTitle = "发送";
  static constexpr const char *kRecipientsLabel = "收件人：";

  static bool isAvailable();
  static bool canSendText();

  // --- What is sent ---------------------------------------------------------------------
  // The body as shown: what the person typed once the screen is up.
  const std::string &body() const;
  void setBody(std::string body);
  const std::vector<std::string> &recipients() const { return m_recipients; }
  void setRecipients(std::vector<std::string> recipients);

  std::weak_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return m_delegate; }
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    m_delegate = std::move(delegate);
  }

  // --- The screen ---------------------------------------------------------------------------
  // The tint of the bar's items: the colour "取消" is drawn in (the phone's blue unless
  // the presenter tints the bar).
  const Color &navigationBarTintColor() const { return m_barTint; }
  void setNavigationBarTintColor(const Color &color);
  void viewDidLoad() override;
  // The light bar takes the status bar's dark texts while it is shown; the style the
  // app had comes back as it goes.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  const std::shared_ptr<Button> &cancelButton() const { return m_cancel; }
  const std::shared_ptr<Button> &sendButton() const { return m_send; }
  const std::shared_ptr<TextView> &bodyView() const { return m_bodyView; }
  const std::shared_ptr<Label> &recipientsLabel() const { return m_recipientsLabel; }

  // --- Results --------------------------------------------------------------------------------
  // What "发送" and "取消" do: the result, once (the buttons then stand still).
  void send();
  void cancel();
  // Reports `result` to the delegate (dismissing the composer when there is none).
  void finish(MessageComposeResult result);

 private:
  std::optional<StatusBarStyle> m_statusBarStyleBefore;
  Color m_barTint = Color::rgb255(0, 122, 255);
  void choose(MessageComposeResult result);
  std::string recipientsText() const;

  mutable std::string m_body;
  std::vector<std::string> m_recipients;
  std::weak_ptr<MessageComposeViewControllerDelegate> m_delegate;
  bool m_chosen = false;  // a button has reported its result
  std::shared_ptr<Button> m_cancel;
  std::shared_ptr<Button> m_send;
  std::shared_ptr<TextView> m_bodyView;
  std::shared_ptr<Label> m_recipientsLabel;
};

}  // namespace kit
