/*
 * Shows one office message and, if asked for, a bar with reply and call buttons under it. The base
 * screen drives the loading: it gets its request from sendDetailRequest, its header row from
 * fillHeader and word of the answer through detailDidArrive, which enables the bar. Reply and call
 * then read the sender from the loaded detail.
 */
#include "messages/OfficeMessageDetailViewController.h"

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MemberStateRecords.h"
#include "messages/SendOfficeMessageViewController.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// Subtracted from both the bar's top and the table's height, so the two stay flush on systems
// before 7.0 as well.
double officeDetailGap() { return kit::Device::systemVersionNumber() >= 7.0 ? 0 : 20; }

}  // namespace

OfficeMessageDetailViewController::OfficeMessageDetailViewController(std::string dataMarkId, bool isShowBottomView,
                                                                     std::string sendOrRecieveType)
    : m_sendOrRecieveType(std::move(sendOrRecieveType)), m_isShowBottomView(isShowBottomView) {
  setDataMarkId(std::move(dataMarkId));
}

void OfficeMessageDetailViewController::viewDidLoad() {
  TeacherMessageDetailViewController::viewDidLoad();
  if (!m_isShowBottomView) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  const double d = officeDetailGap();
  bottomView()->setFrame(kit::Rect(0, screen.height() - kBottomBarHeight - d, screen.width(), kBottomBarHeight));
  bottomView()->creatParentDetailBottomViewItem();
  // The detail may already be there or not, so the first state comes from the pointer;
  // detailDidArrive switches the buttons on later.
  bottomView()->setReplyAndCallEnabled(messageDetailHomeAndSchoolDto() != nullptr);
  // 64 + (height - 64 - kBottomBarHeight - d) is the bar's top, so the table ends where the bar
  // begins and no row lies under it.
  tableView()->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64 - kBottomBarHeight - d));
}

std::shared_ptr<ParentDetailBottomView> OfficeMessageDetailViewController::bottomView() {
  // Creates and attaches the bar on first use, so callers check m_isShowBottomView first.
  // shared_from_this needs the screen to be held by a shared_ptr by then.
  if (!m_bottomView) {
    m_bottomView = std::make_shared<ParentDetailBottomView>();
    m_bottomView->setDelegate(std::static_pointer_cast<OfficeMessageDetailViewController>(shared_from_this()));
    view()->addSubview(m_bottomView);
  }
  return m_bottomView;
}

void OfficeMessageDetailViewController::sendDetailRequest(Answer success, Failure failure) {
  // The generic lambda accepts whatever the request passes on failure and drops it, because
  // failure is called without arguments.
  HttpConnctionManager::sharedInstance().getOfficeMessageDetail(
      dataMarkId(), m_sendOrRecieveType, "1", "", std::move(success),
      [failure = std::move(failure)](auto&&...) { failure(); });
}

void OfficeMessageDetailViewController::fillHeader(CommentDetailTableViewCell& cell) {
  // Only "1" and "2" fill the cell; with another type it is left as it came.
  if (m_sendOrRecieveType == "1") {
    cell.creatPCommentDetailSendPersonCellItem(messageDetailHomeAndSchoolDto().get());
  } else if (m_sendOrRecieveType == "2") {
    cell.creatCommentDetailSendPersonCellItem(messageDetailHomeAndSchoolDto().get());
  }
}

void OfficeMessageDetailViewController::detailDidArrive() {
  if (m_isShowBottomView) bottomView()->setReplyAndCallEnabled(true);
}

// "回复" waits for the detail: the reply is addressed to the sender the detail names,
// and a composer opened before (or after a refused or failed detail) would have no
// recipient and send a reply to nobody. The bar shows both buttons inactive until then.
void OfficeMessageDetailViewController::replyBtnActionDelegate(kit::Button&) {
  const auto& detail = messageDetailHomeAndSchoolDto();
  if (!detail) return;
  auto composer = std::make_shared<SendOfficeMessageViewController>();
  // The composer's recipients are user ids: the sender's, not the sender's phone.
  composer->setReplyTo(detail->sendUserId, detail->sendName, detail->userGroupIds, detail->userGroupTypes,
                       dataMarkId());
  if (auto navigation = navigationController()) navigation->pushViewController(composer, true);
}

void OfficeMessageDetailViewController::callPhoneBtnActionDelegate(kit::Button&) {
  // A music player, a tablet or the simulator places no calls.
  if (kit::Device::modelCannotCall()) {
    auto alert = std::make_shared<kit::AlertView>(kCannotCall, "本机器不支持拨打电话!",
                                                  std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
    return;
  }
  // Without a detail the number is an empty text and goes through the same isDialable check, so a
  // null detail is never dereferenced.
  const auto& detail = messageDetailHomeAndSchoolDto();
  const std::string phone = detail ? detail->sendPhone : "";
  if (!memberstate::isDialable(phone)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kCannotCall), view(), 1);
    return;
  }
  kit::Application::shared().openURL("tel://" + phone);
}

}  // namespace hl
