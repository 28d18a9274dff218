/*
 * Builds the screens the inherited mailbox asks for, one for an existing invitation and one for a
 * new one.
 */
#include "classes/InvitationListViewController.h"

#include "classes/InvitationDetailInfoViewController.h"
#include "classes/SendInvitationViewController.h"

namespace hl {

std::shared_ptr<kit::ViewController> InvitationListViewController::makeDetail(const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<InvitationDetailInfoViewController>();
  // A record without a mark id gives the detail an empty one.
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

std::shared_ptr<kit::ViewController> InvitationListViewController::makeComposer() {
  return std::make_shared<SendInvitationViewController>();
}

}  // namespace hl
