#include "community/TopicListViewController.h"

#include "community/CommunityCounts.h"

namespace hl {

void TopicListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

void TopicListViewController::openTopic(const std::string& topicId) { community::countTopicVisit(topicId); }

}  // namespace hl
