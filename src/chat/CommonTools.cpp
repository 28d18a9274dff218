/*
 * Reads the attachment host anew at each call, so a changed default counts from the next call.
 */
#include "chat/CommonTools.h"

#include "kit/foundation/UserDefaults.h"

namespace hl {

std::string CommonTools::getChatAttachmentUrl() {
  std::string host = kit::UserDefaults::standard().stringForKey("OLSendIpAddress").value_or("");
  if (host.empty()) return kDefaultChatAttachmentUrl;
  return "http://" + host;
}

}  // namespace hl
