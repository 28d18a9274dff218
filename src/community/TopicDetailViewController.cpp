#include "community/TopicDetailViewController.h"

namespace hl {

void TopicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

std::shared_ptr<TopicDetailViewController> TopicDetailViewController::initWithParameterForClassroomPlus(
    topicListDTO topic, ShareInformationDTO shareInfo) {
  auto screen = std::make_shared<TopicDetailViewController>();
  screen->m_topic = std::move(topic);
  screen->m_shareInfo = std::move(shareInfo);
  return screen;
}

}  // namespace hl
