#pragma once
// The score mailbox, "成绩信箱": the score messages (kind "4") that teachers sent to
// the current child's family, one month at a time, 20 a page, with swipe delete.
// A row shows the subject, the text and the day it arrived, and opens the score
// detail. It is the parent's mailbox with the score kind, rows and detail.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "messages/PHomeworkListViewController.h"

namespace hl {

class PScoreEmailListViewController : public PHomeworkListViewController {
 public:
  static constexpr const char* kTitle = "成绩信箱";
  static constexpr const char* kScorePageSize = "20";

  // initWithSmsMessageType: the kind asked for ("4" from the score page).
  explicit PScoreEmailListViewController(std::string smsMessageType);

  // Back pops one screen, to the score page (or to parentVc when an opener gave one).
  void backBtnToClicked() override;

 protected:
  std::string mailboxTitle() const override { return kTitle; }
  void fillCell(kit::TableView& table, HomeworkListTableViewCell& cell, const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
};

}  // namespace hl
