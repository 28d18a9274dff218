/*
 * Fetches the waiting friend requests, shows them as rows and sends the user's decision on one. A
 * row's button copies its request into m_current and raises an alert; the alert's button leads to
 * decide(), which sends the answer and, on success, starts the fetch again. The rows are read
 * straight from m_requests, so it is replaced before reloadDeals() runs. Callbacks hold the page
 * by shared pointer, so it must itself be owned by one.
 */
#include "contacts/AddNewFriendsViewController.h"

#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/RemindUnDataView.h"

namespace hl {
namespace {

constexpr const char* kNewFriendsCell = "spe";

}  // namespace

AddNewFriendsViewController::AddNewFriendsViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, false) {}

void AddNewFriendsViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setBackgroundColor(kit::Color::whiteColor());
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  initView();
}

void AddNewFriendsViewController::initView() { setTitle(kTitle); }

void AddNewFriendsViewController::requestData(bool isRefresh) {
  if (isRefresh) {
    initData();
  } else {
    // The list has no later pages here, so loading more only reaches reloadDeals(), as the fetch
    // does when it ends.
    reloadDeals();
  }
}

void AddNewFriendsViewController::initData() {
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().newGetWaitApproveFriendList(
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        // A refused answer leaves m_requests as it was, so rows already shown stay.
        if (!envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
        } else {
          const kit::Json* data = DictArrayForKey(answer, "data");
          // Without a "data" array the list becomes empty rather than keeping old rows; the
          // reminder view then takes the table's place.
          self->m_requests = data ? *data : kit::Json::array();
          const bool none = self->m_requests.empty();
          self->tableView()->setHidden(none);
          self->remindUnDataView()->setHidden(!none);
        }
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->showTip(kLoadFailed);
        self->reloadDeals();
      });
}

bool AddNewFriendsViewController::cellBtnActionClassListTableViewCellDelegate(kit::Button& sender,
                                                                             const std::string&) {
  const int row = sender.tag();
  // The list may have been replaced by a shorter one since the row was drawn: with 3 requests, tag
  // 3 is ignored.
  if (row < 0 || row >= static_cast<int>(m_requests.size())) return true;
  // A copy, not an index: a refresh while the alert is open cannot change which request is
  // decided.
  m_current = m_requests[static_cast<std::size_t>(row)];
  auto alert = std::make_shared<kit::AlertView>(kAlertTitle, "",
                                                std::static_pointer_cast<kit::AlertViewDelegate>(shared_from(this)),
                                                "取消", std::vector<std::string>{"添加", "拒绝"});
  alert->show();
  return true;
}

void AddNewFriendsViewController::clickedButtonAtIndex(kit::AlertView&, int buttonIndex) {
  // "取消" is button 0 and matches neither line, so nothing is sent.
  if (buttonIndex == 1) decide("1");
  if (buttonIndex == 2) decide("2");
}

void AddNewFriendsViewController::decide(const std::string& isApprove) {
  // A request without a user id is answered with an empty one; the platform refuses it.
  const std::string friendId = DictStringForKey(m_current, "userId").value_or("");
  // The callbacks capture this flag so that the waiting view is removed just where it was shown,
  // and the tip fits the decision.
  const bool refusing = isApprove == "2";
  if (refusing) showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().approveFriendInvitation(
      friendId, isApprove,
      [self, refusing](const kit::Json& answer) {
        if (refusing) self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        self->showTip(refusing ? "已拒绝" : "添加成功");
        // The answered request is not removed locally; the new fetch replaces the whole list.
        self->requestData(true);
      },
      [self, refusing](const RequestOperationPtr&, const PlatformError&) {
        if (refusing) self->removeWaitingView();
        self->showTip("请求失败");
      });
}

int AddNewFriendsViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_requests.size());
}

std::shared_ptr<kit::TableViewCell> AddNewFriendsViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                       const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kNewFriendsCell));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kNewFriendsCell);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // A reused cell goes through here as well, so its button reports to this page.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_requests.size())) {
    cell->friendWaitAuditListViewItem(m_requests[static_cast<std::size_t>(indexPath.row)], indexPath);
  }
  return cell;
}

double AddNewFriendsViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

void AddNewFriendsViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
