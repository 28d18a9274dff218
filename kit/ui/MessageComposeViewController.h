#pragma once
// The platform's text-message composer: a screen presented over the app with
// the recipients and body filled in; the user sends or cancels and the
// composer's delegate hears the result (the presenter dismisses it). Nothing is
// sent anywhere: the user's choice is made by finish() (tests, the developer).
//
// Whether the platform has a composer and whether the device can send texts are
// settings ("device.hasMessageComposer", "device.canSendText"; both true by
// default). Owned by its presenter; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/ViewController.h"

namespace kit {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
 public:
  virtual ~MessageComposeViewControllerDelegate() = default;
  virtual void didFinishWithResult(MessageComposeViewController &controller, MessageComposeResult result) = 0;
};

class MessageComposeViewController : public ViewController {
 public:
  static bool isAvailable();
  static bool canSendText();

  const std::string &body() const { return m_body; }
  void setBody(std::string body) { m_body = std::move(body); }
  const std::vector<std::string> &recipients() const { return m_recipients; }
  void setRecipients(std::vector<std::string> recipients) { m_recipients = std::move(recipients); }

  std::weak_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return m_delegate; }
  void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
    m_delegate = std::move(delegate);
  }

  // The user's choice: the delegate hears `result`.
  void finish(MessageComposeResult result);

 private:
  std::string m_body;
  std::vector<std::string> m_recipients;
  std::weak_ptr<MessageComposeViewControllerDelegate> m_delegate;
};

}  // namespace kit
