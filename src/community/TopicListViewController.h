#pragma once
// The topic list, opened from the message centre's topics entry. Its list comes with the topic screens' own work; opening a topic counts the visit.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/BaseViewController.h"

namespace hl {

class TopicListViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "今日话题";

  TopicListViewController() = default;
  void viewDidLoad() override;

  // Opens one topic: counts the visit.
  void openTopic(const std::string& topicId);
};

}  // namespace hl
