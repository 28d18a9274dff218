/*
 * Adapts the inherited mailbox to score messages by overriding its hooks for the title, the row
 * filling and the detail screen, and by setting the kind and page size in the constructor. Loading
 * and paging stay with the base class.
 */
#include "scores/PScoreEmailListViewController.h"

#include "kit/ui/NavigationController.h"
#include "scores/PScoreEmailDetailViewController.h"

namespace hl {

PScoreEmailListViewController::PScoreEmailListViewController(std::string smsMessageType) {
  // Both members belong to the base class, so they are assigned in the body; an initialiser list
  // cannot name them.
  smsMessageTypeStr = std::move(smsMessageType);
  pageSize = kScorePageSize;
}

void PScoreEmailListViewController::backBtnToClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  if (parentVc) {
    navigation->popToViewController(parentVc, true);
  } else {
    navigation->popViewController(true);
  }
}

void PScoreEmailListViewController::fillCell(kit::TableView& table, HomeworkListTableViewCell& cell,
                                             const HomeworkListOutboxListDTO& item) {
  cell.scoreEmailListItem(table, item);
}

std::shared_ptr<kit::ViewController> PScoreEmailListViewController::makeDetail(const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<PScoreEmailDetailViewController>();
  // A row without a mark id still opens the detail, with an empty id.
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

}  // namespace hl
