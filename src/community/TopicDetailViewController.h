#pragma once
// A topic's detail page. Its page comes with the topic screens' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/BaseViewController.h"
#include "community/topicListDTO.h"
#include "feed/ShareInformationDTO.h"

namespace hl {

class TopicDetailViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "话题详情";

  TopicDetailViewController() = default;
  // initWithParameterForClassroomPlus:shareInfo: — a topic opened from a class-feed
  // post, with what sharing it again would carry.
  static std::shared_ptr<TopicDetailViewController> initWithParameterForClassroomPlus(topicListDTO topic,
                                                                                      ShareInformationDTO shareInfo);
  const topicListDTO& topic() const { return m_topic; }
  const ShareInformationDTO& shareInfo() const { return m_shareInfo; }
  void viewDidLoad() override;

 private:
  topicListDTO m_topic;
  ShareInformationDTO m_shareInfo;
};

}  // namespace hl
