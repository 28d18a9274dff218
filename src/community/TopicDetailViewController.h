#pragma once
// A topic's detail page. Its page comes with the topic screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/BaseViewController.h"

namespace hl {

class TopicDetailViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "话题详情";

  TopicDetailViewController() = default;
  void viewDidLoad() override;
};

}  // namespace hl
