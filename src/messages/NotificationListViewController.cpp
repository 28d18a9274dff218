/*
 * Builds the two screens a notice mailbox opens. The detail takes its kind and id from the given
 * row; an unset kind is passed as an empty text, which the detail loads as "2".
 */
#include "messages/NotificationListViewController.h"

#include "messages/NotificationDetailViewController.h"
#include "messages/SendNotificationViewController.h"

namespace hl {

std::shared_ptr<kit::ViewController> NotificationListViewController::makeDetail(
    const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<NotificationDetailViewController>();
  detail->setSmsMessageType(item.messageType.value_or(""));
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

std::shared_ptr<kit::ViewController> NotificationListViewController::makeComposer() {
  return std::make_shared<SendNotificationViewController>();
}

}  // namespace hl
