#include "kit/ui/MailComposeViewController.h"

#include "kit/foundation/Config.h"

namespace kit {

bool MailComposeViewController::canSendMail() { return Config::shared().boolean("device.canSendMail", true); }

void MailComposeViewController::finish(MailComposeResult result, const std::string &error) {
  auto keep = shared_from_this();
  if (auto delegate = m_delegate.lock()) delegate->mailComposeControllerDidFinish(*this, result, error);
}

}  // namespace kit
