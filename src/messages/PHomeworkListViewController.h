#pragma once
// The parent's mailboxes of received home-school messages for the current child,
// one month at a time: the teacher's mailbox (month bar, paging, swipe delete,
// answers for a list left since dropped, deletes following the message's id) asking
// the parent's form of the list: the current child's id and the page size below.
// On its own it is the homework mailbox; PNotificationListViewController is the
// notice or comment mailbox. The score mailbox refines it the same way: set
// smsMessageTypeStr and pageSize after construction, set the title after
// viewDidLoad, override the row, selection and back hooks.
//
// Back returns to parentVc when the opener gave one, else pops this screen.
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "messages/HomeworkListViewController.h"

namespace hl {

class PHomeworkListViewController : public HomeworkListViewController {
 public:
  static constexpr const char* kTitle = "作业";

  PHomeworkListViewController() = default;

  // The tab-bar controller to go back to; null when the opener gives none.
  void setParentVc(std::shared_ptr<kit::ViewController> controller) { parentVc = std::move(controller); }
  void backBtnToClicked() override;
  // A parent writes no messages here: the right button opens nothing.
  void settingBtnClicked() override {}

  std::string pageSize = kPageSize;  // rows per page
  std::shared_ptr<kit::ViewController> parentVc;

 protected:
  void sendListRequest(const std::string& page, Answer success, Failure failure) override;
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
  // The frame's waiting view, which hides itself after half a second.
  void showListWaitingView() override { showWaitingView(); }
  // A delete is done only when "ret" reads "0": an answer without one leaves the row.
  bool deleteSucceeded(const kit::Json& answer) const override;
};

// The notice mailbox (kinds "2,10", "通知") or the comment mailbox ("3", "点评").
class PNotificationListViewController : public PHomeworkListViewController {
 public:
  // initWithSmsMessageType: the kinds asked for, comma-separated.
  explicit PNotificationListViewController(std::string kinds);

 protected:
  std::string mailboxTitle() const override;
  void fillCell(kit::TableView& table, HomeworkListTableViewCell& cell, const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
};

}  // namespace hl
