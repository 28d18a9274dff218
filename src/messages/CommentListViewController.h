#pragma once
// The teacher's mailbox of sent comments: the homework mailbox with kind "3" and its
// own title; a row opens the comment detail, the right button the comment composer.
// Owned by the navigation controller that shows it. Main thread only.
#include "messages/HomeworkListViewController.h"

namespace hl {

class CommentListViewController : public HomeworkListViewController {
 public:
  static constexpr const char* kTitle = "点评";

  CommentListViewController() { smsMessageTypeStr = "3"; }

 protected:
  std::string mailboxTitle() const override { return kTitle; }
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeComposer() override;
};

}  // namespace hl
