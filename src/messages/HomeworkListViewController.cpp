/*
 * Shows one month of messages and keeps the rows in step with answers that may come late or out of
 * order. Refreshes, pull-ups, month changes and searches all end in requestData, which sends
 * through the sendListRequest hook; the answer goes to the parse methods, which fill the array the
 * table methods read. The page number and the list generation tie an answer to the request it
 * belongs to. A delete takes its own path and edits the same array once the server has agreed.
 * Request callbacks hold the controller weakly, so an answer after its end does nothing.
 */
#include "messages/HomeworkListViewController.h"

#include <algorithm>

#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/HomeworkDetailViewController.h"
#include "messages/HomeworkViewController.h"
#include "messages/MailboxAnswers.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

bool mailboxNewSystem() { return kit::Device::systemVersionNumber() >= 7.0; }

}  // namespace

// Starts with the current month, in the form the list request takes, so the first load needs no
// choice on the month bar.
HomeworkListViewController::HomeworkListViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false),
      currentSelectDate(SelectMonthView::monthText(kit::Date::now(), "yyyyMM")) {}

HomeworkListViewController::~HomeworkListViewController() {
  // The table may be held elsewhere for longer than the controller, so it is detached from it
  // here.
  if (const auto& table = tableView()) {
    table->setDelegate({});
    table->setDataSource({});
  }
}

void HomeworkListViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(mailboxTitle());
  const kit::Rect screen = kit::Screen::mainBounds();
  // Needs the controller to be owned by a shared_ptr already, which is why the delegates are wired
  // here and not in the constructor.
  auto self = std::static_pointer_cast<HomeworkListViewController>(shared_from_this());
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));

  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setFrame(listFrame());

  searchBar = std::make_shared<kit::SearchBar>(kit::Rect(0, 0, screen.width(), 44));
  searchBar->setDelegate(std::static_pointer_cast<kit::SearchBarDelegate>(self));
  searchBar->setKeyboardType(kit::KeyboardType::ASCIICapable);
  searchBar->setPlaceholder("搜索");

  changeMonthView = std::make_shared<SelectMonthView>(kit::Rect(0, kMonthBarTop, screen.width(), kMonthBarHeight));
  changeMonthView->setBackgroundColor(kit::Color::whiteColor());
  changeMonthView->creatSelectMonthViewItem();
  changeMonthView->setDelegate(std::static_pointer_cast<SelectMonthViewDelegate>(self));
  view()->addSubview(changeMonthView);

  // The button lies over the list while the keyboard is up: the keyboard notifications show and
  // hide it, and its action ends the editing.
  auto hide = hiddenKeyboardBtn();
  hide->setFrame(view()->frame());
  table->addSubview(hide);
}

kit::Rect HomeworkListViewController::listFrame() const {
  const kit::Rect screen = kit::Screen::mainBounds();
  // The list starts at 64 + 40 = 104. On a screen 480 high it is 376 high from system version 7.0
  // on, and 356 before that.
  const double top = kMonthBarTop + kMonthBarHeight;
  return kit::Rect(0, top, screen.width(), screen.height() - top - (mailboxNewSystem() ? 0 : 20));
}

std::string HomeworkListViewController::boxType() const {
  // Select type "1" asks for box "2"; another type, or none stored, asks for box "1".
  return LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "2" : "1";
}

// --- Loading ---------------------------------------------------------------------------------

void HomeworkListViewController::sendListRequest(const std::string& page, Answer success, Failure failure) {
  // Month, box, search text and message type are read at the moment of sending, so callers change
  // them before they ask for data. The wrapper drops the transport's error arguments, since
  // Failure takes none.
  HttpConnctionManager::sharedInstance().getMessageList(currentSelectDate, page, boxType(), keyValueStr,
                                                        smsMessageTypeStr, std::move(success),
                                                        [failure = std::move(failure)](auto&&...) { failure(); });
}

void HomeworkListViewController::requestData(bool firstPage) {
  // Kept for the callbacks, so that an answer takes down the waiting view only if its own request
  // put one up.
  const bool waits = firstPage || waitsOnLoadMore();
  if (waits) showListWaitingView();
  // Moves on before the answer is there; pageMissed takes the step back if the page does not come.
  currentPage = firstPage ? 1 : currentPage + 1;
  // A pull-up keeps the generation, because its rows belong to the list already shown. Only a
  // refresh makes earlier requests stale.
  if (firstPage) ++m_listGeneration;
  const int asked = currentPage;
  const unsigned generation = m_listGeneration;
  std::weak_ptr<HomeworkListViewController> weak =
      std::static_pointer_cast<HomeworkListViewController>(shared_from_this());
  // A page that did not arrive is asked again by the next pull-up.
  auto pageMissed = [weak, firstPage, asked, generation] {
    auto self = weak.lock();
    // Steps back only while nothing newer has happened. If page 4 fails, currentPage returns to 3
    // and the next pull-up asks for 4 again; after a refresh in the meantime the new list's page
    // number must stay as it is.
    if (self && !firstPage && self->m_listGeneration == generation && self->currentPage == asked) {
      self->currentPage = asked - 1;
    }
  };
  sendListRequest(
      std::to_string(asked),
      [weak, firstPage, waits, pageMissed, generation](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        // Comes before the check of the return code, so a stale refusal shows no tip and leaves
        // the page number alone.
        if (self->m_listGeneration != generation) {
          // An answer for a month, box or search that has been left since: the rows
          // of the list asked for last stay.
          self->reloadDeals();
          if (waits) self->removeWaitingView();
          return;
        }
        // A refusal keeps the rows and shows the server's own message.
        if (mailbox::answerRet(answer) != 0) {
          pageMissed();
          PubllicMaskViewHelper::showTipViewWith(mailbox::answerMsg(answer), self->view(), 1);
        } else if (firstPage) {
          self->parseHomeworkListData(&answer);
        } else {
          self->parseHomeworkListLoadData(&answer);
        }
        self->reloadDeals();
        if (waits) self->removeWaitingView();
      },
      [weak, waits, pageMissed] {
        auto self = weak.lock();
        if (!self) return;
        // Safe to call for a stale request as well, since pageMissed compares the generation
        // itself.
        pageMissed();
        self->reloadDeals();
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        if (waits) self->removeWaitingView();
      });
}

void HomeworkListViewController::parseHomeworkListData(const kit::Json* answer) {
  if (answer == nullptr) return;
  // The old rows go only now that page 1 has arrived, so a failed refresh leaves them on screen.
  homeworkListArr.clear();
  parseHomeworkListLoadData(answer);
}

void HomeworkListViewController::parseHomeworkListLoadData(const kit::Json* answer) {
  if (answer == nullptr) return;
  // With three pages received, an empty page 4 puts currentPage back to 3. An empty first page
  // leaves it at 1.
  std::vector<HomeworkListOutboxListDTO> rows = mailbox::pageRows(*answer);
  // An empty later page is past the end of the list: the next pull-up asks the same
  // page again (it holds whatever arrived since), never one further on.
  if (rows.empty() && currentPage > 1) --currentPage;
  for (auto& row : rows) homeworkListArr.push_back(std::move(row));
  tableView()->reloadData();
}

// --- Month bar and search --------------------------------------------------------------------

void HomeworkListViewController::previousMonthBtnActionSelectMonthViewDelegate(kit::Date month) {
  // Has to be set before requestData, which sends it along. December 2026 becomes "202612".
  currentSelectDate = SelectMonthView::monthText(month, "yyyyMM");
  requestData(true);
}

void HomeworkListViewController::nextMonthBtnActionSelectMonthViewDelegate(kit::Date month) {
  currentSelectDate = SelectMonthView::monthText(month, "yyyyMM");
  requestData(true);
}

void HomeworkListViewController::searchBarTextDidEndEditing(kit::SearchBar& bar) {
  // One search may end the editing and press the search button too. Each then starts a refresh,
  // and the generation check lets only the later one fill the list.
  keyValueStr = bar.text();
  requestData(true);
}

void HomeworkListViewController::searchBarSearchButtonClicked(kit::SearchBar& bar) {
  keyValueStr = bar.text();
  requestData(true);
}

void HomeworkListViewController::searchBarCancelButtonClicked(kit::SearchBar&) {
  // An empty search text is sent from here on, until the next search.
  keyValueStr.clear();
  requestData(true);
}

// Typing sends nothing; the search waits for the end of editing or the search button.
void HomeworkListViewController::textDidChange(kit::SearchBar&, const std::string&) {}

void HomeworkListViewController::keyboardWasShown(const kit::Notification&) { hiddenKeyboardBtn()->setHidden(false); }

void HomeworkListViewController::keyboardWillBeHidden(const kit::Notification&) {
  hiddenKeyboardBtn()->setHidden(true);
}

void HomeworkListViewController::hiddenKeyboardBtnAction(kit::Button&) {
  // The search bar does not exist before viewDidLoad.
  if (searchBar) searchBar->endEditing(true);
}

// --- Table -----------------------------------------------------------------------------------

int HomeworkListViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(homeworkListArr.size());
}

std::shared_ptr<kit::TableViewCell> HomeworkListViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                      const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when it is of another class;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<HomeworkListTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  // An index past the rows returns the cell unfilled instead of reading outside the array.
  if (row < homeworkListArr.size()) fillCell(table, *cell, homeworkListArr[row]);
  return cell;
}

void HomeworkListViewController::fillCell(kit::TableView& table, HomeworkListTableViewCell& cell,
                                          const HomeworkListOutboxListDTO& item) {
  cell.homeworkItem(table, item);
}

double HomeworkListViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return HomeworkListTableViewCell::kRowHeight;
}

// Practically no height, yet not zero: grouped tables in UIKit take 0 as a request for the default
// gap.
double HomeworkListViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double HomeworkListViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

bool HomeworkListViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return true; }

std::string HomeworkListViewController::titleForDeleteConfirmationButton(kit::TableView&, const kit::IndexPath&) {
  return "删除";
}

void HomeworkListViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The unsigned cast turns a negative row into a huge number, so the single comparison below
  // rejects it too.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= homeworkListArr.size()) return;
  auto detail = makeDetail(homeworkListArr[row]);
  // Without a navigation controller, or with a null detail from makeDetail, the tap does nothing.
  if (auto navigation = navigationController(); navigation && detail) navigation->pushViewController(detail, true);
}

std::shared_ptr<kit::ViewController> HomeworkListViewController::makeDetail(const HomeworkListOutboxListDTO& item) {
  auto detail = std::make_shared<HomeworkDetailViewController>();
  // The detail gets only the message's id; an unset id is passed as an empty text.
  detail->setDataMarkId(item.dataMarkId.value_or(""));
  return detail;
}

void HomeworkListViewController::settingBtnClicked() {
  if (auto navigation = navigationController()) navigation->pushViewController(makeComposer(), true);
}

std::shared_ptr<kit::ViewController> HomeworkListViewController::makeComposer() {
  return std::make_shared<HomeworkViewController>();
}

std::string HomeworkListViewController::deleteKind(const HomeworkListOutboxListDTO& item) const {
  // Sends the row's own type and not the list's smsMessageTypeStr.
  return item.messageType.value_or("");
}

bool HomeworkListViewController::deleteSucceeded(const kit::Json& answer) const {
  return mailbox::answerRet(answer) == 0;
}

void HomeworkListViewController::commitEditingStyle(kit::TableView&, kit::CellEditingStyle style,
                                                    const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (style != kit::CellEditingStyle::Delete || row >= homeworkListArr.size()) return;
  // A reference into the array, good only until the request is sent. The callbacks capture a copy
  // of the id instead, because a reload before the answer would leave the reference dangling and
  // could change the row's index.
  const HomeworkListOutboxListDTO& item = homeworkListArr[row];
  const std::string messageId = item.dataMarkId.value_or("");
  showListWaitingView();
  std::weak_ptr<HomeworkListViewController> weak =
      std::static_pointer_cast<HomeworkListViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().deleteMessage(
      messageId, boxType(), deleteKind(item),
      [weak, messageId](const kit::Json& answer) {
        if (auto self = weak.lock()) self->deleteAnswered(messageId, answer);
      },
      [weak](auto&&...) {
        auto self = weak.lock();
        if (!self) return;
        // The message may still exist on the server, so its row stays.
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->removeAllWaitingView();
      });
}

void HomeworkListViewController::deleteAnswered(const std::string& messageId, const kit::Json& answer) {
  // The server's message is shown for a refusal as well as for a success.
  PubllicMaskViewHelper::showTipViewWith(mailbox::answerMsg(answer), view(), 1);
  if (deleteSucceeded(answer)) {
    // The rows may have been reloaded since the swipe: find the message by its id.
    auto it = std::find_if(homeworkListArr.begin(), homeworkListArr.end(),
                           [&](const HomeworkListOutboxListDTO& r) { return r.dataMarkId.value_or("") == messageId; });
    // Not found means that a reload has already dropped the row, so there is nothing to take out.
    if (it != homeworkListArr.end()) {
      const int row = static_cast<int>(it - homeworkListArr.begin());
      // The array shrinks before the table is told, since the table counts its rows from it.
      // Deleting index 2 of 10 leaves 9 rows, and then row 2 slides out.
      homeworkListArr.erase(it);
      tableView()->deleteRowsAtIndexPaths({kit::IndexPath::forRow(row, 0)}, kit::TableViewRowAnimation::Left);
    }
  }
  removeAllWaitingView();
}

}  // namespace hl
