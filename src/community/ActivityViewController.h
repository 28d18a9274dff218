#pragma once
// The activities page, opened from the message centre's activities entry. Its list comes with the activity screens' own work; opening an item counts the visit (tourists are refused first).
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/BaseViewController.h"

namespace hl {

class ActivityViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "精彩活动";

  ActivityViewController() = default;
  void viewDidLoad() override;

  static constexpr const char* kTouristText = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  // Opens one activity: tourists see the tip; others count the visit. False when refused.
  bool openActivity(const std::string& activityId);
};

}  // namespace hl
