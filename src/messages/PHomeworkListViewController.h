#pragma once
// The parent's homework list. Its list comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class PHomeworkListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "作业";

  PHomeworkListViewController() = default;
  void viewDidLoad() override;
};

}  // namespace hl
