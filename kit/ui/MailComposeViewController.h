#pragma once
// The platform's mail composer: a screen presented over the app with the
// recipients, a subject and a body (plain or HTML) filled in. It draws as the
// phone's own: the bar with the title "新邮件", "取消" and "发送", then the
// recipients' line, the editable subject and the editable body (an HTML body shows
// its text). "发送" reports Sent and "取消" Cancelled to the delegate (the presenter
// dismisses it; without a delegate the composer dismisses itself), and the composer
// logs one line with the result and the number of recipients, never the text.
// Nothing is mailed anywhere. finish() reports any result, a saved draft or the
// platform's failure with its reason included (tests, the developer).
//
// Whether the device has a mail account is the setting "device.canSendMail" (true
// by default). Owned by its presenter; the delegate is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class Button;
class Label;
class MailComposeViewController;
class TextField;
class TextView;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
 public:
  virtual ~MailComposeViewControllerDelegate() = default;
  // `error` is empty unless the result is Failed.
  virtual void mailComposeControllerDidFinish(MailComposeViewController &controller, MailComposeResult result,
                                              const std::string &error) = 0;
};

class MailComposeViewController : public ViewController {
 public:
  static constexpr const char *kTitle = "新邮件";
  static constexpr const char *kCancelTitle = "取消";
  static constexpr const char *kSendTitle = "发送";
  static constexpr const char *kRecipientsLabel = "收件人：";
  static constexpr const char *kSubjectLabel = "主题：";

  static bool canSendMail();

  // --- What is sent ---------------------------------------------------------------------
  // The subject and body as shown: what the person typed once the screen is up. A
  // body the person changed is plain text from then on.
  const std::string &subject() const;
  void setSubject(std::string subject);
  const std::string &messageBody() const;
  bool isHTML() const;
  void setMessageBody(std::string body, bool isHTML);
  const std::vector<std::string> &toRecipients() const { return m_recipients; }
  void setToRecipients(std::vector<std::string> recipients);

  std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return m_delegate; }
  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    m_delegate = std::move(delegate);
  }

  // The text an HTML body shows: its tags dropped, line breaks at <br> and block
  // ends, the common entities read.
  static std::string shownText(const std::string &html);

  // --- The screen ---------------------------------------------------------------------------
  void viewDidLoad() override;
  // The light bar takes the status bar's dark texts while it is shown; the style the
  // app had comes back as it goes.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  const std::shared_ptr<Button> &cancelButton() const { return m_cancel; }
  const std::shared_ptr<Button> &sendButton() const { return m_send; }
  const std::shared_ptr<TextField> &subjectField() const { return m_subjectField; }
  const std::shared_ptr<TextView> &bodyView() const { return m_bodyView; }

  // --- Results --------------------------------------------------------------------------------
  // What "发送" and "取消" do: the result, once (the buttons then stand still).
  void send();
  void cancel();
  // Reports the result (a failure with its reason) to the delegate, dismissing the
  // composer when there is none.
  void finish(MailComposeResult result, const std::string &error = {});

 private:
  std::optional<StatusBarStyle> m_statusBarStyleBefore;
  void choose(MailComposeResult result);
  std::string recipientsText() const;
  // Takes what the person typed into the subject and body.
  void readFields() const;

  mutable std::string m_subject;
  mutable std::string m_body;
  mutable bool m_isHTML = false;
  std::string m_shownBody;  // the body's text as put on the screen
  std::vector<std::string> m_recipients;
  std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
  bool m_chosen = false;
  std::shared_ptr<Button> m_cancel;
  std::shared_ptr<Button> m_send;
  std::shared_ptr<Label> m_recipientsLabel;
  std::shared_ptr<TextField> m_subjectField;
  std::shared_ptr<TextView> m_bodyView;
};

}  // namespace kit
