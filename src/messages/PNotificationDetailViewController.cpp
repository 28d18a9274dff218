/*
 * Adds a vote bar to the message detail and keeps it in step with the loaded notice. Each
 * appearance requests the detail; parseDetailData then shows or hides the bar and sets the bottom
 * gap, and a tap on the bar pushes the vote screen with the loaded options and the message id.
 */
#include "messages/PNotificationDetailViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "votes/ParentVoteViewController.h"

namespace hl {

void PNotificationDetailViewController::viewDidLoad() {
  ParentMessageDetailViewController::viewDidLoad();
  joinVoteView();
}

void PNotificationDetailViewController::viewWillAppear(bool animated) {
  ParentMessageDetailViewController::viewWillAppear(animated);
  isRequest = false;
  requestDetail();  // at every appearance: a vote just taken shows
}

std::shared_ptr<ParentDetailBottomView> PNotificationDetailViewController::joinVoteView() {
  if (!m_joinVoteView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    // The top lies two bar heights above the screen's bottom and the bar is one high, which leaves
    // the lowest strip to the reply-and-call bar.
    m_joinVoteView = std::make_shared<ParentDetailBottomView>(
        kit::Rect(0, screen.height() - 2 * kBarHeight, screen.width(), kBarHeight));
    // shared_from_this needs a shared owner, so the bar cannot be made in the constructor. The bar
    // keeps the delegate weakly, so screen and bar do not own each other.
    m_joinVoteView->setDelegate(std::static_pointer_cast<ParentDetailBottomViewDelegate>(
        std::static_pointer_cast<PNotificationDetailViewController>(shared_from_this())));
    m_joinVoteView->creatParentBottomVoteItem();
    m_joinVoteView->setHidden(true);
    view()->addSubview(m_joinVoteView);
  }
  return m_joinVoteView;
}

bool PNotificationDetailViewController::voteIsOpen() const {
  const auto& detail = messageDetailHomeAndSchoolDto();
  return detail && detail->voteStatus == "0" && !detail->voteJson.empty();
}

void PNotificationDetailViewController::parseDetailData(const kit::Json& answer) {
  // The base goes first because voteIsOpen reads the detail it has parsed.
  ParentMessageDetailViewController::parseDetailData(answer);
  const bool open = voteIsOpen();
  joinVoteView()->setHidden(!open);
  // The gap matches the bars in view: two heights with the vote bar, one without.
  setBottomGap(open ? 2 * kBarHeight : kBarHeight);
}

void PNotificationDetailViewController::joinVoteBtnActionDelegate(kit::Button&) {
  const auto& detail = messageDetailHomeAndSchoolDto();
  auto navigation = navigationController();
  if (!detail || !navigation) return;  // nothing to vote on before the detail arrived
  auto vote = std::make_shared<ParentVoteViewController>();
  vote->setVoteOptionArr(detail->voteJson);
  vote->setMessageId(dataMarkId());
  navigation->pushViewController(vote, true);
}

}  // namespace hl
