#include "kit/ui/MessageComposeViewController.h"

#include "kit/foundation/Config.h"

namespace kit {

bool MessageComposeViewController::isAvailable() { return Config::shared().boolean("device.hasMessageComposer", true); }

bool MessageComposeViewController::canSendText() { return Config::shared().boolean("device.canSendText", true); }

void MessageComposeViewController::finish(MessageComposeResult result) {
  auto keep = shared_from_this();
  if (auto delegate = m_delegate.lock()) delegate->didFinishWithResult(*this, result);
}

}  // namespace kit
