/*
 * Shows the two recipient lists on one shared base. On each appearance the base raises the mask,
 * calls the subclass's sendRequest and hands a successful answer to its parse, which replaces
 * memberStateListArr and reloads the table. The table then asks the subclass for row counts, cells
 * and heights, all read from that vector. Cells from stateCell have the controller as delegate, so
 * a tap on a row's button comes back to the base as a phone text, which is checked before it is
 * used.
 */
#include "messages/MemberStateViewControllers.h"

#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

std::shared_ptr<kit::Label> memberStateColumnTitle(const kit::Rect& frame, const char* text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setText(text);
  return label;
}

}  // namespace

// --- Shared ----------------------------------------------------------------------------------------

MemberStateListViewController::MemberStateListViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

void MemberStateListViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // shared_from_this works only once a shared_ptr owns the controller, so this wiring cannot move
  // into the constructor.
  auto self = std::static_pointer_cast<MemberStateListViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setBackgroundColor(kit::Color::clear());
  view()->setBackgroundColor(kit::Color::whiteColor());
}

void MemberStateListViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // The answer holds the list strongly, as every one-shot request does: a list left
  // while its request runs still takes the answer.
  auto self = std::static_pointer_cast<MemberStateListViewController>(shared_from_this());
  // Whichever callback runs has to lower this mask again, and both do so first; a new way out of
  // the request must do the same.
  PubllicMaskViewHelper::showMaskViewIn(std::nullopt);
  sendRequest(
      [self](const kit::Json& answer) {
        PubllicMaskViewHelper::hideMaskView();
        // Has to come before parse: a refused answer without "data" would parse to no rows and
        // empty the table.
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          return;
        }
        self->parse(answer);
      },
      [self]() {
        PubllicMaskViewHelper::hideMaskView();
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
      });
}

double MemberStateListViewController::heightForHeaderInSection(kit::TableView&, int) { return 44; }

// A tiny positive height instead of 0, because UIKit's grouped tables take 0 to mean their default
// footer gap.
double MemberStateListViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

std::shared_ptr<kit::View> MemberStateListViewController::viewForHeaderInSection(kit::TableView&, int) {
  const double w = kit::Screen::mainBounds().size.width;
  // A colour text that cannot be read falls back to clear, so the lines would vanish while the
  // titles still show.
  const kit::Color lineColour = Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::clear());
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 44));
  // The half-point offsets leave room for the divider. At w = 320 the titles span 0 to 159.5 and
  // 160.5 to 320, and the 1-wide line fills 159.5 to 160.5.
  header->addSubview(memberStateColumnTitle(kit::Rect(0, 5, w / 2 - 0.5, 44), "姓名"));
  header->addSubview(memberStateColumnTitle(kit::Rect(w / 2 + 0.5, 5, w / 2 - 0.5, 44), "状态"));
  auto vertical = std::make_shared<kit::ImageView>(kit::Rect(w / 2 - 0.5, 0, 1, 44));
  vertical->setBackgroundColor(lineColour);
  header->addSubview(vertical);
  auto under = std::make_shared<kit::ImageView>(kit::Rect(0, 43, w, 1));
  under->setBackgroundColor(lineColour);
  header->addSubview(under);
  return header;
}

std::shared_ptr<ReadAndReplyStateTableViewCell> MemberStateListViewController::stateCell(kit::TableView& table) {
  // The cast gives null when no cell is waiting and also when the waiting cell has another class;
  // both cases lead to a new cell.
  auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ReadAndReplyStateTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // Outside the branch above, so reused cells get their delegate as well as new ones.
  cell->setDelegate(std::static_pointer_cast<MemberStateListViewController>(shared_from_this()));
  return cell;
}

void MemberStateListViewController::sendMessageReadAndReplyStateTableViewCellDelegate(const std::string& phone) {
  // Checked before the device test, so an unusable number gets its tip even on a device that
  // cannot send texts.
  if (!memberstate::isDialable(phone)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kCannotCall), view(), 1);
    return;
  }
  if (!kit::MessageComposeViewController::canSendText()) return;
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setBody("");
  composer->setNavigationBarTintColor(kit::Color::black());
  composer->setRecipients({phone});
  // Needed for didFinishWithResult to be called, which is what closes the composer.
  composer->setMessageComposeDelegate(std::static_pointer_cast<MemberStateListViewController>(shared_from_this()));
  presentViewController(composer, true);
}

void MemberStateListViewController::callPhoneReadAndReplyStateTableViewCellDelegate(const std::string& phone) {
  if (!memberstate::isDialable(phone)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kCannotCall), view(), 1);
    return;
  }
  // The number is joined on without escaping, which relies on the check above having left only
  // digits and an optional leading "+".
  kit::Application::shared().openURL("tel://" + phone);
}

void MemberStateListViewController::didFinishWithResult(kit::MessageComposeViewController& controller,
                                                        kit::MessageComposeResult result) {
  // A failed send leaves the composer on screen; every other result, cancelling included, closes
  // it.
  if (result == kit::MessageComposeResult::Failed) return;
  controller.dismissViewController(true);
}

// --- Delivery list -----------------------------------------------------------------------------------

ReadedDetailViewController::ReadedDetailViewController() = default;

void ReadedDetailViewController::viewDidLoad() {
  MemberStateListViewController::viewDidLoad();
  setTitle("发送方式");
}

// dataMarkId and timeStr must be set before the list appears, since viewWillAppear sends at once.
// A timeStr of "2026-12-14 20:01:59" asks for month "202612", and one under seven characters sends
// an empty month.
void ReadedDetailViewController::sendRequest(Answer success, std::function<void()> failure) {
  HttpConnctionManager::sharedInstance().getMessageUnRePlyListNew(
      dataMarkId, memberstate::monthKey(timeStr), std::move(success),
      [failure = std::move(failure)](auto&&...) { failure(); });
}

void ReadedDetailViewController::parseMessageReadStatus(const kit::Json* answer) {
  // A null answer keeps the present rows, whereas an answer without a usable "data" list empties
  // them.
  if (answer == nullptr) return;
  memberStateListArr = memberstate::sendStates(*answer);
  tableView()->reloadData();
}

int ReadedDetailViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(memberStateListArr.size());
}

std::shared_ptr<kit::TableViewCell> ReadedDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = stateCell(table);
  // The cast turns a negative row into a huge number, so the single comparison below refuses both
  // ends of the range.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < memberStateListArr.size()) cell->creatSendStateCellItem(memberStateListArr[row]);
  return cell;
}

double ReadedDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return ReadAndReplyStateTableViewCell::kRowHeight;
}

// --- Reply list -----------------------------------------------------------------------------------

RepliedDetailViewController::RepliedDetailViewController() = default;

void RepliedDetailViewController::viewDidLoad() {
  MemberStateListViewController::viewDidLoad();
  setTitle("回复");
}

void RepliedDetailViewController::sendRequest(Answer success, std::function<void()> failure) {
  HttpConnctionManager::sharedInstance().getMessageUnRePlyList(
      dataMarkId, std::move(success), [failure = std::move(failure)](auto&&...) { failure(); });
}

void RepliedDetailViewController::parseMessageReplyStatus(const kit::Json* answer) {
  if (answer == nullptr) return;
  // Fresh records start with isSelected false, so each successful reload closes the strips that
  // were open.
  memberStateListArr = memberstate::readStates(*answer);
  tableView()->reloadData();
}

int RepliedDetailViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(memberStateListArr.size());
}

std::shared_ptr<kit::TableViewCell> RepliedDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = stateCell(table);
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row < memberStateListArr.size()) cell->creatReplyStateCellItem(memberStateListArr[row]);
  return cell;
}

double RepliedDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The range test must stay on the left: it keeps the index from being read for a row that is
  // gone, which then gets the closed height.
  const bool open = row < memberStateListArr.size() && memberStateListArr[row].isSelected;
  return open ? ReadAndReplyStateTableViewCell::kOpenRowHeight : ReadAndReplyStateTableViewCell::kRowHeight;
}

void RepliedDetailViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= memberStateListArr.size()) return;
  // Flips only the tapped row and leaves the others alone, so tapping rows 0 and 2 opens both
  // strips.
  memberStateListArr[row].isSelected = !memberStateListArr[row].isSelected;
  // The flag alone changes nothing on screen; the reload makes the table ask again for the row's
  // height and its cell.
  table.reloadData();
}

}  // namespace hl
