#pragma once
// The platform's mail composer: a screen presented over the app with a subject and
// a body (plain or HTML) filled in; the user sends, saves a draft or cancels, or the
// sending fails, and the composer's delegate hears the result (the presenter
// dismisses it). Nothing is mailed anywhere: the user's choice is made by finish()
// (tests, the developer).
//
// Whether the device has a mail account is the setting "device.canSendMail" (true
// by default). Owned by its presenter; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class MailComposeViewController;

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
  static bool canSendMail();

  const std::string &subject() const { return m_subject; }
  void setSubject(std::string subject) { m_subject = std::move(subject); }
  const std::string &messageBody() const { return m_body; }
  bool isHTML() const { return m_isHTML; }
  void setMessageBody(std::string body, bool isHTML) {
    m_body = std::move(body);
    m_isHTML = isHTML;
  }
  const std::vector<std::string> &toRecipients() const { return m_recipients; }
  void setToRecipients(std::vector<std::string> recipients) { m_recipients = std::move(recipients); }

  std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return m_delegate; }
  void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> delegate) {
    m_delegate = std::move(delegate);
  }

  // The user's choice (a failure with its reason): the delegate hears it.
  void finish(MailComposeResult result, const std::string &error = {});

 private:
  std::string m_subject;
  std::string m_body;
  bool m_isHTML = false;
  std::vector<std::string> m_recipients;
  std::weak_ptr<MailComposeViewControllerDelegate> m_delegate;
};

}  // namespace kit
