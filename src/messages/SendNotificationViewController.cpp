/*
 * Extends the homework composer with a vote. The fifth tool opens the vote screen, whose "done"
 * callback stores the result and reloads the form, and the form's row 4 then shows a small vote
 * bar with a remove button. Two fields carry the vote and change together: voteJsonStr decides
 * whether the bar is visible, and initialvoteOptionArr gives its count and refills the vote screen
 * when it is opened again.
 */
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
  // Count, images and names run in parallel, and the position is the index reported on a tap: "投票"
  // is last, at 4, which toolBarBtnActionDelegate tests for. Moving it means changing both.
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
  // shared_from_this yields a base pointer, so it is first cast down to this class and only then
  // to the delegate interface. The controller must already be owned by a shared_ptr.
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
  // Leaving before either field is written keeps the previous vote whole when the new one gives no
  // JSON.
  if (!json) return;
  initialvoteOptionArr = options;
  voteJsonStr = *json;
  reloadForm();
}

std::shared_ptr<kit::TableViewCell> SendNotificationViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = HomeworkViewController::cellForRowAtIndexPath(table, indexPath);
  if (indexPath.row != 4) return cell;
  // The bar is built on first use and kept; later passes only refresh its frame, text and
  // visibility.
  if (!voteView) {
    voteView = std::make_shared<kit::View>();
    voteView->setBackgroundColor(kit::Color::rgb255(0xE3, 0xF4, 0xFB));
    voteView->setCornerRadius(4);
    voteLabel = std::make_shared<kit::Label>(kit::Rect(20, 0, 88, 30));
    voteLabel->setFont(kit::Font::system(14));
    voteLabel->setBackgroundColor(kit::Color::clear());
    voteView->addSubview(voteLabel);
    removeVoteBtn = std::make_shared<kit::Button>(kit::Rect(110, 5, 20, 20));
    removeVoteBtn->setImage(kit::Image::named("Voice_Cancel_Image"));
    // The controller holds the bar, which holds the button and its action, so a strong pointer
    // here would form a cycle.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    removeVoteBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<SendNotificationViewController>(weak.lock())) {
        self->removeVoteBtnAction(static_cast<kit::Button&>(sender));
      }
    });
    voteView->addSubview(removeVoteBtn);
  }
  // Under the voice bubble when there is a voice, in its place otherwise.
  voteView->setFrame(kit::Rect(15, m_duration > 0 ? 54 : 14.5, 140, 30));
  const std::size_t count = initialvoteOptionArr ? initialvoteOptionArr->size() : 0;
  // Three options read "投票 3项"; with no stored options the count is 0, but the bar is then hidden.
  voteLabel->setText("投票 " + std::to_string(count) + "项");
  voteView->setHidden(voteJsonStr.empty());
  cell->contentView()->addSubview(voteView);
  return cell;
}

void SendNotificationViewController::removeVoteBtnAction(kit::Button&) {
  // Both fields go, so the bar disappears on reload and the vote screen next opens without the old
  // options.
  voteJsonStr.clear();
  initialvoteOptionArr.reset();
  reloadForm();
}

std::shared_ptr<kit::ViewController> SendNotificationViewController::makeHistoryList() {
  return std::make_shared<NotificationListViewController>();
}

}  // namespace hl
