/*
 * Lists office messages one box at a time, reusing the paging, month and search of the base list
 * and supplying its own request, cells, detail and composer. The box in sendOrRecieveType is the
 * shared state: the request, the cell text, the detail's bar and the base's box type all follow
 * it. A press on the bottom bar comes back through the two delegate methods to switchBox, which
 * sets the box and asks for the list again.
 */
#include "messages/OfficeMessageListViewController.h"

#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "messages/MailboxAnswers.h"
#include "messages/OfficeMessageDetailViewController.h"
#include "messages/SendOfficeMessageViewController.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

double officeListGap() { return kit::Device::systemVersionNumber() >= 7.0 ? 0 : 20; }

}  // namespace

OfficeMessageListViewController::OfficeMessageListViewController() { smsMessageTypeStr = "1"; }

void OfficeMessageListViewController::viewDidLoad() {
  HomeworkListViewController::viewDidLoad();
  bottomView()->creatOfficeMessageListBottomViewItem();
}

kit::Rect OfficeMessageListViewController::listFrame() const {
  kit::Rect frame = HomeworkListViewController::listFrame();
  frame.size.height -= kBottomBarHeight;
  return frame;
}

// Made on the first call, which is viewDidLoad's. It needs a page already held by a shared_ptr,
// because shared_from_this supplies the delegate, so it can't be called from the constructor.
std::shared_ptr<ParentDetailBottomView> OfficeMessageListViewController::bottomView() {
  if (!m_bottomView) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_bottomView = std::make_shared<ParentDetailBottomView>(
        kit::Rect(0, screen.height() - kBottomBarHeight - officeListGap(), screen.width(), kBottomBarHeight));
    m_bottomView->setDelegate(std::static_pointer_cast<OfficeMessageListViewController>(shared_from_this()));
    view()->addSubview(m_bottomView);
  }
  return m_bottomView;
}

void OfficeMessageListViewController::sendListRequest(const std::string& page, Answer success, Failure failure) {
  // The base's failure callback takes no arguments, so the wrapper drops whatever the request
  // reports.
  HttpConnctionManager::sharedInstance().getOfficeMessageList(currentSelectDate, page, sendOrRecieveType, keyValueStr,
                                                              smsMessageTypeStr, "", std::move(success),
                                                              [failure = std::move(failure)](auto&&...) { failure(); });
}

std::shared_ptr<kit::TableViewCell> OfficeMessageListViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<HomeworkListTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The row is checked against the current list; a row past its end leaves the cell with whatever
  // it held before.
  if (row < homeworkListArr.size()) cell->officeMessageItem(table, homeworkListArr[row], sendOrRecieveType);
  return cell;
}

std::shared_ptr<kit::ViewController> OfficeMessageListViewController::makeDetail(
    const HomeworkListOutboxListDTO& item) {
  return std::make_shared<OfficeMessageDetailViewController>(item.dataMarkId.value_or(""),
                                                             sendOrRecieveType == kReceivedBox, sendOrRecieveType);
}

std::shared_ptr<kit::ViewController> OfficeMessageListViewController::makeComposer() {
  auto composer = std::make_shared<SendOfficeMessageViewController>();
  composer->isShowRecipientList = true;
  return composer;
}

std::string OfficeMessageListViewController::deleteKind(const HomeworkListOutboxListDTO&) const {
  return smsMessageTypeStr;
}

bool OfficeMessageListViewController::deleteSucceeded(const kit::Json& answer) const {
  return mailbox::retTextIsZero(answer);
}

// Compares the text of the box, not the pointer. The box must be stored before requestData,
// because sendListRequest reads it: for "2", replyBtn is selected, callPhoneBtn is not, and page 1
// of box "2" is requested.
void OfficeMessageListViewController::switchBox(const char* box) {
  const bool sent = std::string(box) == kSentBox;
  bottomView()->replyBtn()->setSelected(sent);
  bottomView()->callPhoneBtn()->setSelected(!sent);
  sendOrRecieveType = box;
  requestData(true);
}

void OfficeMessageListViewController::replyBtnActionDelegate(kit::Button&) { switchBox(kSentBox); }

void OfficeMessageListViewController::callPhoneBtnActionDelegate(kit::Button&) { switchBox(kReceivedBox); }

}  // namespace hl
