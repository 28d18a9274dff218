#include "messages/SendNotificationViewController.h"

#include "kit/ui/NavigationController.h"
#include "messages/ComposerAnswers.h"
#include "messages/NotificationListViewController.h"

namespace hl {

SendNotificationViewController::SendNotificationViewController() {
  smsMessageTypeStr = "2";
  sendTypeStr = "TZ";
}

void SendNotificationViewController::viewDidLoad() {
  HomeworkViewController::viewDidLoad();
  setTitle(kTitle);
}

void SendNotificationViewController::configureToolBar(toolBarView& bar) {
  bar.setToolBarBtnNumber(5);
  bar.setToolBarBtnImageArr({kit::Image::named("Add_Photo_Image"), kit::Image::named("Add_Send_Voice_Image"),
                             kit::Image::named("Add_Model_Image"), kit::Image::named("Send_Timing_Image"),
                             kit::Image::named("jxhd_tab_vote")});
  bar.setToolBarBtnNames({"图片", "语音", "模板", "定时", "投票"});
}

void SendNotificationViewController::toolBarBtnActionDelegate(int index) {
  if (index != 4) {
    HomeworkViewController::toolBarBtnActionDelegate(index);
    return;
  }
  auto vote = std::make_shared<VoteViewController>();
  vote->delegate = std::static_pointer_cast<VoteViewControllerDelegate>(
      std::static_pointer_cast<SendNotificationViewController>(shared_from_this()));
  if (initialvoteOptionArr && !initialvoteOptionArr->empty()) vote->setVoteOptionsArr(*initialvoteOptionArr);
  if (auto navigation = navigationController()) navigation->pushViewController(vote, true);
}

std::optional<std::string> SendNotificationViewController::toJSONData(const kit::Json& voteOptionArr) {
  return composer::voteJson(voteOptionArr);
}

void SendNotificationViewController::doneBtnActionVoteViewControllerDelegate(
    kit::Button&, const kit::Json& voteOptionArr, const std::vector<std::string>& options) {
  auto json = toJSONData(voteOptionArr);
  if (!json) return;
  initialvoteOptionArr = options;
  voteJsonStr = *json;
}

std::shared_ptr<kit::ViewController> SendNotificationViewController::makeHistoryList() {
  return std::make_shared<NotificationListViewController>();
}

}  // namespace hl
