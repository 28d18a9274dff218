#pragma once
// The content of a message waiting to be forwarded, kept in the user default
// KEY_FORWARD_MSG. Class operations only; main thread, as the user defaults are.
#include <string>

namespace hl {

class ForwardMsgUtil {
 public:
  static constexpr const char* kForwardKey = "KEY_FORWARD_MSG";
  // Whether a content to forward is stored.
  static bool isForwarding();
  // The stored content ("" when none).
  static std::string contentForward();
  static void setForward(const std::string& content);
  static void removeForward();
};

}  // namespace hl
