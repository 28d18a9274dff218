#pragma once
// The teacher's sent comments, opened from the send menu. Its list comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class CommentListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "点评";

  CommentListViewController() = default;
  void viewDidLoad() override;
};

}  // namespace hl
