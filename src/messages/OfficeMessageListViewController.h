#pragma once
// The teacher's office messages, opened from the send menu. Its list comes with the home-school messages' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/BaseViewController.h"

namespace hl {

class OfficeMessageListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "办公短信";

  OfficeMessageListViewController() = default;
  void viewDidLoad() override;
};

}  // namespace hl
