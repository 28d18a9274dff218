/*
 * Provides the one process-wide input buffer and stores the words typed into it.
 */
#include "chat/InputContentInChatViewManger.h"

#include "kit/foundation/Text.h"

namespace hl {

InputContentInChatViewManger& InputContentInChatViewManger::sharedInstance() {
  static InputContentInChatViewManger* manager = new InputContentInChatViewManger();  // lives for the process
  return *manager;
}

void InputContentInChatViewManger::setCurrentWordContent(const std::string& text) {
  // Exactly 300 units pass; at 301 the earlier words stay, and nothing is cut to fit.
  if (kit::text::toUtf16(text).size() > kMaxLength) return;
  m_strInputContent = text;
}

}  // namespace hl
