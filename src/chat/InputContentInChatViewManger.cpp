#include "chat/InputContentInChatViewManger.h"

namespace hl {

InputContentInChatViewManger& InputContentInChatViewManger::sharedInstance() {
  static InputContentInChatViewManger* manager = new InputContentInChatViewManger();  // lives for the process
  return *manager;
}

}  // namespace hl
