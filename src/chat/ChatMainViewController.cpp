#include "chat/ChatMainViewController.h"

#include <utility>

namespace hl {

ChatMainViewController::ChatMainViewController(ADTChatMessage message) : m_message(std::move(message)) {}

}  // namespace hl
