/*
 * Shows the roll call history as a table with one section for each month and up to four entries in
 * a row, and opens the details of a chosen entry. requestData asks for a page, didReceiveHistory
 * merges the answer into m_arrHistoryData and moves m_page, and reloadLater redraws after a short
 * delay. The table methods and OnCheckAllInfo read the same list by index, and since a refresh can
 * empty it, they check the section before use.
 */
#include "attendance/HistoryRollcallViewController.h"

#include "attendance/RollcallReviewViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

HistoryRollcallViewController::HistoryRollcallViewController(ADTIMGroup group)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, true, false), m_group(std::move(group)) {}

void HistoryRollcallViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  showTitle();
  titleLabel()->setTextColor(kit::Color::black());
  const kit::Color background = kit::Color::rgb255(248, 248, 240);
  if (navigationBG) navigationBG->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  useDarkBarContent();
  auto self = shared_from(this);
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::whiteColor());
}

void HistoryRollcallViewController::setGroup(ADTIMGroup group) {
  m_group = std::move(group);
  // Before the view is loaded only the group is stored; viewDidLoad puts up the title then.
  if (isViewLoaded()) showTitle();
}

// A teacher's history of the class, a parent's of the child.
void HistoryRollcallViewController::showTitle() {
  setTitle(LoginUserUtil::isTeacher() ? std::string(kTeacherTitle) : m_group.m_strChildName);
}

// --- Loading --------------------------------------------------------------------------------------

void HistoryRollcallViewController::requestData(bool refresh) {
  // The page number moves only with an answer that brought roll calls, so an empty
  // or failed pull-up asks the same page again next time.
  const int page = refresh ? 1 : m_page + 1;
  // The blocks hold the screen strongly, so it lives until the answer or the failure has been
  // handled. They also keep their own refresh and page, so an answer is booked to the request it
  // belongs to even if m_page has moved since.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getAbenseWith(
      m_group, page, kPageSize,
      [self, refresh, page](const kit::Json& answer) { self->didReceiveHistory(answer, refresh, page); },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(kFailed, self->view(), 1);
        self->reloadLater();
      });
}

// An error code leaves the list and the page as they were; only an answer with readable months can
// change them.
void HistoryRollcallViewController::didReceiveHistory(const kit::Json& answer, bool refresh, int page) {
  auto tip = [this](const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, view(), 1); };
  if (envelope::code(answer, "ret") != 0) {
    tip(envelope::msg(answer));
  } else if (auto months = historyMonthsOfAnswer(answer)) {
    bool any = false;
    // Months without entries do not count: an answer made only of such months is an empty page and
    // is not merged.
    for (const auto& month : *months) any = any || !month.m_arrComment.empty();
    // A refresh drops the old list even if the new answer is empty. m_page then stays 0, so the
    // next pull-up asks page 0 + 1 = 1 again; with entries it becomes 1 below and the next pull-up
    // asks page 2.
    if (refresh) {
      m_arrHistoryData.clear();
      m_page = 0;
    }
    if (any) {
      historyMergeMonths(m_arrHistoryData, std::move(*months));
      m_page = page;
    }
    // Judged by the whole list, so an empty pull-up under months already shown gives no tip.
    if (m_arrHistoryData.empty()) tip(kNoRecord);
  } else {
    tip(kNoRecord);
  }
  // Reached from every branch above, and the failure block does the same, so each request ends in
  // a reload.
  reloadLater();
}

// Holds the screen weakly, unlike the request blocks: a pending redraw is no reason to keep a
// closed screen alive.
void HistoryRollcallViewController::reloadLater() {
  std::weak_ptr<HistoryRollcallViewController> weak = shared_from(this);
  kit::RunLoop::main().after(kReloadDelay, [weak] {
    if (auto self = weak.lock()) self->reloadDeals();
  });
}

// path.row is taken as the entry's index within its month, not as the table's row: the sixth entry
// is row 5 here although it stands in table row 1. Paths outside the current list are ignored.
void HistoryRollcallViewController::OnCheckAllInfo(const kit::IndexPath& path) {
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= m_arrHistoryData.size()) return;
  const ADTCommentMonthInfo& month = m_arrHistoryData[static_cast<std::size_t>(path.section)];
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= month.m_arrComment.size()) return;
  const std::string kqid =
      DictStringForKey(month.m_arrComment[static_cast<std::size_t>(path.row)], "kaoqinStateId").value_or("");
  // Copied, because month refers into m_arrHistoryData, which a refresh may clear before the
  // answer arrives.
  const std::string monthKey = month.m_month;
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getAbenseWithKaoqinId(
      kqid,
      [self, monthKey](const kit::Json& answer) {
        if (envelope::code(answer, "ret") != 0) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // Without a navigation controller, as when the screen has been popped meanwhile, the
        // answer is dropped.
        if (auto navigation = self->navigationController()) {
          navigation->pushViewController(
              std::make_shared<RollcallReviewViewController>(historyDetailRows(answer), monthKey), true);
        }
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(kFailed, self->view(), 1);
      });
}

// --- Table ----------------------------------------------------------------------------------------

int HistoryRollcallViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(m_arrHistoryData.size());
}

int HistoryRollcallViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= m_arrHistoryData.size()) return 0;
  const std::size_t entries = m_arrHistoryData[static_cast<std::size_t>(section)].m_arrComment.size();
  // Rounds up to whole rows of four: 4 entries give 7 / 4 = 1 row, 5 give 8 / 4 = 2, and an empty
  // month gives 3 / 4 = 0.
  return static_cast<int>((entries + 3) / 4);
}

std::shared_ptr<kit::TableViewCell> HistoryRollcallViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(table.dequeueReusableCell("spe"));
  // The cast also gives null when there is no cell to reuse, so both cases end in a new cell.
  if (!cell) cell = std::make_shared<HistoryTableViewCell>("spe");
  cell->m_delegate = std::static_pointer_cast<HistoryTableViewCellDelegate>(shared_from(this));
  std::vector<kit::Json> entries;
  if (indexPath.section >= 0 && static_cast<std::size_t>(indexPath.section) < m_arrHistoryData.size()) {
    const auto& all = m_arrHistoryData[static_cast<std::size_t>(indexPath.section)].m_arrComment;
    // Table row r takes the entries from r * 4 on, at most four: with 6 entries, row 1 gets only
    // those at 4 and 5.
    for (std::size_t i = static_cast<std::size_t>(indexPath.row) * 4; i < all.size() && entries.size() < 4; ++i) {
      entries.push_back(all[i]);
    }
  }
  // Called even with few or no entries, since a reused cell may still hold those of another row.
  cell->setData(entries, indexPath.section, indexPath.row);
  return cell;
}

double HistoryRollcallViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return HistoryTableViewCell::kRowHeight;
}

// Must match the height of the view built in viewForHeaderInSection.
double HistoryRollcallViewController::heightForHeaderInSection(kit::TableView&, int) { return 40; }

// The label is 20 high at y 10, which centres it in the 40 of the header. A section outside the
// list still gets a header, with no text in its label.
std::shared_ptr<kit::View> HistoryRollcallViewController::viewForHeaderInSection(kit::TableView&, int section) {
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 40));
  header->setBackgroundColor(kit::Color::clear());
  auto label = std::make_shared<kit::Label>(kit::Rect(0, 10, 100, 20));
  label->setBackgroundColor(kit::Color::rgb255(143, 197, 221));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::whiteColor());
  label->setFont(kit::Font::system(14));
  if (section >= 0 && static_cast<std::size_t>(section) < m_arrHistoryData.size()) {
    label->setText(historyMonthHeader(m_arrHistoryData[static_cast<std::size_t>(section)].m_month));
  }
  header->addSubview(label);
  return header;
}

}  // namespace hl
