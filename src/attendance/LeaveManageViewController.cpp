/*
 * Shows leave requests as a grouped table with one section per request, below a button that
 * approves them all. The table callbacks and both approval paths read leaveArr; the approvals
 * reach approvalDelegate as a list of request ids. requestData only moves the page counter and
 * lets reloadDeals run on the next turn of the run loop. The section count doubles as the place
 * where the empty notice is shown or hidden.
 */
#include "attendance/LeaveManageViewController.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"

namespace hl {

LeaveManageViewController::LeaveManageViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false) {}

void LeaveManageViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  auto self = shared_from(this);
  auto table = tableView();
  // The table starts 5 points below the approve-all button, which ends at 69 + 30 = 99.
  table->setFrame(kit::Rect(0, 104, screen.width(), screen.height() - 104));
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  allAgreeBtn = std::make_shared<kit::Button>(kit::Rect(20, 69, 80, 30));
  allAgreeBtn->setTitle(kAllAgree);
  allAgreeBtn->titleLabel()->setFont(kit::Font::system(14));
  allAgreeBtn->setTitleColor(Expanded::colorWithHexString("#2cc5fe").value_or(kit::Color::black()));
  allAgreeBtn->setBackgroundImage(kit::Image::named("今日考勤4"));
  // The controller owns the button and the button owns this handler, so a strong pointer here
  // would keep the controller alive for good.
  std::weak_ptr<LeaveManageViewController> weak = self;
  allAgreeBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto screen = weak.lock()) screen->allAgreeBtnClick(static_cast<kit::Button&>(sender));
  });
  view()->addSubview(allAgreeBtn);
  wordLbl = std::make_shared<kit::Label>(kit::Rect(allAgreeBtn->frame().maxX() + 10, 74, 150, 20));
  wordLbl->setText(kAllAgreeHint);
  wordLbl->setFont(kit::Font::system(11));
  wordLbl->setTextColor(Expanded::colorWithHexString("#a5a5a5").value_or(kit::Color::black()));
  view()->addSubview(wordLbl);
  leaveArr.clear();
}

void LeaveManageViewController::requestData(bool refresh) {
  if (refresh) {
    showWaitingView();
    page = 1;
  } else {
    // Counts on from the last refresh: page 1 after a pull-down, then 2, 3 and so on with each
    // pull-up.
    ++page;
  }
  // Nothing is fetched, so the controls end on the next turn instead of spinning.
  std::weak_ptr<LeaveManageViewController> weak = shared_from(this);
  // The weak pointer lets the controller go away before that turn comes; the reload is then
  // skipped.
  kit::RunLoop::main().after(0, [weak] {
    if (auto self = weak.lock()) self->reloadDeals();
  });
}

// The ids go out in list order and include requests already approved. A request without an id adds
// "", and an empty list still reaches the delegate as an empty vector, so the receiver has to cope
// with both.
void LeaveManageViewController::allAgreeBtnClick(kit::Button&) {
  std::vector<std::string> ids;
  for (const auto& request : leaveArr) ids.push_back(request.applyId.value_or(""));
  if (auto d = approvalDelegate.lock()) d->approveLeaves(ids);
}

void LeaveManageViewController::LeaveManageBtnClickDelegate(const LeaveManageModel& model) {
  showWaitingView();
  // The same call as for all requests, with a list of one.
  if (auto d = approvalDelegate.lock()) d->approveLeaves({model.applyId.value_or("")});
}

int LeaveManageViewController::numberOfSectionsInTableView(kit::TableView& table) {
  // An empty list says so over the table, as the other lists do; "全部同意" above it
  // stays in view.
  auto empty = remindUnDataView();
  empty->setFrame(table.frame());
  // The notice only says so: a finger on it still pulls the list beneath it down
  // to refresh or up for more.
  empty->setUserInteractionEnabled(false);
  // Set on every count, so the notice goes away again as soon as leaveArr has a request.
  empty->setHidden(!leaveArr.empty());
  if (leaveArr.empty()) view()->bringSubviewToFront(empty.get());
  // One section per request, so the header height can serve as the gap between cards;
  // indexPath.section, not row, is therefore the index into leaveArr.
  return static_cast<int>(leaveArr.size());
}

int LeaveManageViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> LeaveManageViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                     const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<LeaveManageTableViewCell>(table.dequeueReusableCell("LeaveManageCell"));
  if (!cell) cell = std::make_shared<LeaveManageTableViewCell>("LeaveManageCell");
  // Set for new and reused cells alike, since a new cell has no delegate.
  cell->delegate = std::static_pointer_cast<LeaveManageTableViewCellDelegate>(shared_from(this));
  // The section is checked before the cast to size_t is used as an index: a negative value would
  // turn into a huge one.
  if (indexPath.section >= 0 && static_cast<std::size_t>(indexPath.section) < leaveArr.size()) {
    cell->setModel(leaveArr[static_cast<std::size_t>(indexPath.section)]);
  }
  return cell;
}

double LeaveManageViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The fallback of 55 equals the height of a card without a reason.
  if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= leaveArr.size()) return 55;
  // setModel lays the card out with this same function, so a change to the row height must be made
  // there and not here.
  return LeaveManageTableViewCell::heightForText(leaveArr[static_cast<std::size_t>(indexPath.section)].reason);
}

double LeaveManageViewController::heightForHeaderInSection(kit::TableView&, int) { return 10; }

// Practically nothing, which leaves the 10-point header as the gap between cards.
double LeaveManageViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

}  // namespace hl
