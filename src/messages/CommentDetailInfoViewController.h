#pragma once
// The teacher's comment detail: the homework detail for kind "3" under its own
// title. Opened by the comment mailbox with the message id. Owned by the navigation
// controller that shows it. Main thread only.
#include <string>

#include "messages/HomeworkDetailViewController.h"

namespace hl {

class CommentDetailInfoViewController : public HomeworkDetailViewController {
 public:
  static constexpr const char* kTitle = "点评详情";

 protected:
  std::string detailTitle() const override { return kTitle; }
  std::string detailKind() const override { return "3"; }
};

}  // namespace hl
