#pragma once
// The teacher's homework list, opened from a homework conversation of the message centre. Its list comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class HomeworkListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "作业";

  HomeworkListViewController() = default;
  void viewDidLoad() override;
};

}  // namespace hl
