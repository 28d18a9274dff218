#pragma once
// The teacher's mailbox of sent notices (both notice kinds): the homework mailbox
// with its own kinds and title; a row opens the notice detail, the right button the
// notice composer. Owned by the navigation controller that shows it. Main thread only.
#include "messages/HomeworkListViewController.h"

namespace hl {

class NotificationListViewController : public HomeworkListViewController {
 public:
  static constexpr const char* kTitle = "通知";

  NotificationListViewController() { smsMessageTypeStr = "2,10"; }

 protected:
  std::string mailboxTitle() const override { return kTitle; }
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeComposer() override;
};

}  // namespace hl
