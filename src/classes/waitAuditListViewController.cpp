/*
 * Lists the class applications waiting for approval and accepts them one at a time. The mode flag
 * decides which request is sent, which of the two lists the answer fills and which list the table
 * shows. A parse method leaves the old rows in place when the platform reports a failure. Only the
 * one-class list is paged, with a cursor for the next page and a generation number that tells late
 * pages from current ones.
 */
#include "classes/waitAuditListViewController.h"

#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kWaitAuditCellIdentifier = "waitAuditViewCell";

// Appends the applications under `key`; the paging cursor moves to the last of them
// (its "id", else its "userId"), and stays where it was for an empty page.
template <class Record>
void waitAuditAppend(std::vector<Record>& list, std::string& lastId, const kit::Json& answer, const char* key) {
  const kit::Json* rows = DictArrayForKey(answer, key);
  // Without a list under `key`, both the rows and the cursor stay as they are.
  if (!rows) return;
  for (const kit::Json& row : *rows) {
    // The record is added before the type check, so every element gets a row; one that is no
    // object just cannot move the cursor.
    list.emplace_back().encodeFromDictionary(row);
    if (!row.is_object()) continue;
    const std::string id = DictStringForKey(row, "id").value_or(DictStringForKey(row, "userId").value_or(""));
    // A row without any id leaves the cursor on the row before it: ids "31", none, "28" move it to
    // "31" and then to "28".
    if (!id.empty()) lastId = id;
  }
}

}  // namespace

waitAuditListViewController::waitAuditListViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false) {}

void waitAuditListViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));
}

void waitAuditListViewController::requestData(bool isRefresh) {
  // The callbacks hold the controller itself, so it lives until the answer comes even if the
  // screen has been left.
  auto self = shared_from(this);
  auto failed = [self](const RequestOperationPtr&, const PlatformError&) {
    self->showTip(kFailedTip);
    self->reloadDeals();
  };
  if (!isRefresh) {
    loadMoreWaitAudit();
    return;
  }
  // Raised before the request goes out, so a further page still on its way is recognised as old. A
  // page asked at generation 3 is dropped if a refresh has made it 4 by the time it arrives.
  ++m_listGeneration;
  if (m_isAllWaitAudit) {
    HttpConnctionManager::sharedInstance().newGetWaitApproveFriendList(
        [self](const kit::Json& answer) {
          self->parseAllWaitAuditReturnList(answer);
          self->reloadDeals();
        },
        failed);
  } else {
    HttpConnctionManager::sharedInstance().classroomWaitAuditList(
        m_classDetailDto.classroomIDStr.value_or(""),
        [self](const kit::Json& answer) {
          self->parseWaitAuditReturnList(answer);
          self->reloadDeals();
        },
        failed);
  }
}

void waitAuditListViewController::loadMoreWaitAudit() {
  if (m_isAllWaitAudit) {
    // The applications to every class come whole with the first page of friend
    // requests (which the cursor pages, and this screen does not read).
    reloadDeals();
    return;
  }
  auto self = shared_from(this);
  // Copied now, to be compared in the answer with the member, which a refresh may have raised
  // meanwhile.
  const unsigned generation = m_listGeneration;
  HttpConnctionManager::sharedInstance().classroomWaitAuditList(
      m_classDetailDto.classroomIDStr.value_or(""), m_lastAuditId, kPageSize,
      [self, generation](const kit::Json& answer) {
        // A page of a list refreshed since would follow rows it does not belong after.
        if (self->m_listGeneration == generation) self->parseWaitAuditMoreList(answer);
        // Runs for a dropped page too, not only for one that was appended.
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->showTip(kFailedTip);
        self->reloadDeals();
      });
}

void waitAuditListViewController::parseWaitAuditReturnList(const kit::Json& answer) {
  // A refused refresh returns before the clear, keeping both the rows and the cursor usable for
  // the next pull-up.
  if (!envelope::retSucceeded(answer)) {
    showTip(envelope::msg(answer));
    return;
  }
  m_oneClassList.clear();
  // Back to the start before the rows are read, so an empty first page leaves "0" and not the
  // cursor of the old list.
  m_lastAuditId = "0";
  waitAuditAppend(m_oneClassList, m_lastAuditId, answer, "data");
}

void waitAuditListViewController::parseWaitAuditMoreList(const kit::Json& answer) {
  if (!envelope::retSucceeded(answer)) {
    showTip(envelope::msg(answer));
    return;
  }
  // No clear here: the rows follow those already listed, and the cursor moves on from where it
  // stood.
  waitAuditAppend(m_oneClassList, m_lastAuditId, answer, "data");
}

void waitAuditListViewController::parseAllWaitAuditReturnList(const kit::Json& answer) {
  if (!envelope::retSucceeded(answer)) {
    showTip(envelope::msg(answer));
    return;
  }
  // Only the applications to classes; the friend requests beside them are not read.
  m_allList.clear();
  // The helper needs a cursor, but this list is not paged; a local one keeps m_lastAuditId for the
  // one-class list.
  std::string unused;
  waitAuditAppend(m_allList, unused, answer, "data2");
}

bool waitAuditListViewController::cellBtnActionClassListTableViewCellDelegate(kit::Button& sender,
                                                                              const std::string& userId) {
  std::string classroomId;
  if (m_isAllWaitAudit) {
    const auto row = static_cast<std::size_t>(sender.tag());
    // The list may have been replaced since the button was drawn, so the row is checked first. A
    // row that no longer exists sends no request.
    if (sender.tag() < 0 || row >= m_allList.size()) return true;
    classroomId = m_allList[row].classroomId.value_or("");
  } else {
    // The one-class rows need no lookup, since they all belong to the class this screen was given.
    classroomId = m_classDetailDto.classroomIDStr.value_or("");
  }
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().approveJoinClassroom(
      classroomId, "1", userId,
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        self->showTip(kAcceptedTip);
        // The list is fetched again instead of removing the row, so a one-class list goes back to
        // its first page and later pages must be pulled up anew.
        self->requestData(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedTip); });
  // Returned as soon as the request is handed over; the outcome reaches the user only through the
  // tips.
  return true;
}

int waitAuditListViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_isAllWaitAudit ? m_allList.size() : m_oneClassList.size());
}

std::shared_ptr<kit::TableViewCell> waitAuditListViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kWaitAuditCellIdentifier));
  // Null both when no cell is waiting for reuse and when the waiting one is of another class;
  // either way a new one is made.
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kWaitAuditCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // Set on reused cells as well as on new ones.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The bounds check is made against the list of the current mode, the same one
  // numberOfRowsInSection() counts.
  if (m_isAllWaitAudit && row < m_allList.size()) {
    cell->classWaitAuditListViewItem(m_allList[row], indexPath);
  } else if (!m_isAllWaitAudit && row < m_oneClassList.size()) {
    cell->classWaitAuditListViewItem(m_oneClassList[row], indexPath);
  }
  return cell;
}

double waitAuditListViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

void waitAuditListViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
