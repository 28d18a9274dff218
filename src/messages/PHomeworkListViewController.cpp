/*
 * Turns the inherited mailbox into the parent's one by overriding its request, detail and back
 * hooks. sendListRequest combines the list's own state with the stored child id, and makeDetail
 * hands a row's dataMarkId to the screen that loads the message. In the notice variant
 * smsMessageTypeStr, fixed at construction, decides both the kinds requested and the title.
 */
#include "messages/PHomeworkListViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "messages/MailboxAnswers.h"
#include "messages/PHomeworkDetailViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/HttpConnctionManager.h"

namespace hl {

void PHomeworkListViewController::backBtnToClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  if (parentVc) {
    navigation->popToViewController(parentVc, true);
  } else {
    navigation->popViewController(true);
  }
}

void PHomeworkListViewController::sendListRequest(const std::string& page, Answer success, Failure failure) {
  // Read again for each request, so the next page or month follows a changed child; a missing id
  // goes out as empty text.
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  HttpConnctionManager::sharedInstance().getParentMessageList(
      currentSelectDate, page, boxType(), keyValueStr, smsMessageTypeStr, child, pageSize, std::move(success),
      [failure = std::move(failure)](auto&&...) { failure(); });
}

bool PHomeworkListViewController::deleteSucceeded(const kit::Json& answer) const {
  return mailbox::retTextIsZero(answer);
}

std::shared_ptr<kit::ViewController> PHomeworkListViewController::makeDetail(const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<PHomeworkDetailViewController>();
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

PNotificationListViewController::PNotificationListViewController(std::string kinds) {
  smsMessageTypeStr = std::move(kinds);
}

std::string PNotificationListViewController::mailboxTitle() const {
  // Only the exact text "3" means comments; "2,10" falls to the notice title.
  return smsMessageTypeStr == "3" ? "点评" : "通知";
}

void PNotificationListViewController::fillCell(kit::TableView& table, HomeworkListTableViewCell& cell,
                                               const HomeworkListOutboxListDTO& item) {
  cell.notificationItem(table, item);
}

std::shared_ptr<kit::ViewController> PNotificationListViewController::makeDetail(
    const HomeworkListOutboxListDTO& item) {
  // The row's own kind is passed, not the mailbox's list: a row of kind "10" opened from "2,10"
  // gives a detail of kind "10".
  auto detail = std::make_shared<PNotificationDetailViewController>(item.messageType.value_or(""));
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

}  // namespace hl
