#pragma once
// Small shared chat helpers. Stateless; any thread.
#include <string>

namespace hl {

class CommonTools {
 public:
  // The host of chat attachments: "http://" and the user default "OLSendIpAddress"
  // when that holds a non-empty text, else kDefaultChatAttachmentUrl.
  static std::string getChatAttachmentUrl();
  static constexpr const char* kDefaultChatAttachmentUrl = "http://127.0.0.1";
};

}  // namespace hl
