/*
 * Searches the children by name and marks or calls the one tapped. A search replaces searchResult
 * with matching records, from which the grid draws its cells. A tap stores the child in
 * m_currentStudent and opens a sheet; the sheet's answer comes back later and acts on that stored
 * child, either calling the family or marking the record. Marks that change counts are posted as
 * notifications, and the grid is then reloaded.
 */
#include "attendance/RollCallSearchViewController.h"

#include "attendance/CommunicationActionProcessor.h"
#include "attendance/RollCallDayGridViewCell.h"
#include "attendance/RollCallMarks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "ui/UIColorExpanded.h"

namespace hl {

// Needs a shared_ptr that already owns the page, so it can't be used in the constructor; the
// delegates are therefore set from viewDidLoad.
std::shared_ptr<RollCallSearchViewController> RollCallSearchViewController::self() {
  return std::static_pointer_cast<RollCallSearchViewController>(shared_from_this());
}

void RollCallSearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Must come before the grid settings below, because it creates gridView.
  RollCallSearchViewControllerLayout();
  gridView->setNumberOfRowsPerPage(kGridRows);
  gridView->setNumberOfColumnsPerPage(kGridColumns);
  gridView->setCellMargin(0);
  gridView->setLayoutStyle(kit::GridLayoutStyle::Paged);
  gridView->setDataSource(std::static_pointer_cast<kit::GridViewDataSource>(self()));
  gridView->setDelegate(std::static_pointer_cast<kit::GridViewDelegate>(self()));
}

void RollCallSearchViewController::RollCallSearchViewControllerLayout() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  // On a width of 320 the field spans 10 to 240 and the button 250 to 310, leaving gaps of 10.
  searchField = std::make_shared<kit::TextField>(kit::Rect(10, 74, w - 90, 32));
  searchField->setPlaceholder("输入学生姓名");
  searchField->setBorderWidth(1);
  searchField->setBorderColor(*Expanded::colorWithHexString("#BCBCBC"));
  searchField->setCornerRadius(4);
  // The text keeps clear of the rounded border.
  auto inset = std::make_shared<kit::View>(kit::Rect(0, 0, kSearchFieldInset, 32));
  // The inset takes no touches of its own, as it is only there for spacing.
  inset->setUserInteractionEnabled(false);
  searchField->setLeftView(inset);
  searchField->setLeftViewMode(kit::TextFieldViewMode::Always);
  searchField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self()));
  view()->addSubview(searchField);
  searchButton = std::make_shared<kit::Button>(kit::Rect(w - 70, 74, 60, 32));
  searchButton->setTitle("搜索");
  searchButton->setTitleColor(kit::Color::whiteColor());
  searchButton->setBackgroundColor(*Expanded::colorWithHexString("#60CDF6"));
  searchButton->setCornerRadius(4);
  // The page owns the button and the button keeps the action, so a strong pointer here would keep
  // the page alive for good.
  std::weak_ptr<RollCallSearchViewController> weak = self();
  searchButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->search();
  });
  view()->addSubview(searchButton);
  gridView = std::make_shared<kit::GridView>(kit::Rect(0, 116, w, screen.height() - 116));
  view()->addSubview(gridView);
}

// --- Searching --------------------------------------------------------------------------------------

void RollCallSearchViewController::search() {
  searchField->resignFirstResponder();
  const std::string text = searchField->text();
  // An empty text leaves the earlier result and the grid as they were.
  if (text.empty()) {
    showMsg(kEmptyText);
    return;
  }
  searchResult = RollCallMarks::search(studentInfos, text);
  if (searchResult.empty()) showMsg(kNothingFound);
  // Reloaded even when nothing was found, so that the previous search's children disappear.
  gridView->reloadData();
}

bool RollCallSearchViewController::textFieldShouldReturn(kit::TextField&) {
  search();
  return true;
}

// --- Grid ---------------------------------------------------------------------------------------------

int RollCallSearchViewController::numberOfCellsInGridView(kit::GridView&) {
  const int n = static_cast<int>(searchResult.size());
  // Rounds up to whole rows: 4 children give (4 + 2) / 3 * 3 = 6 cells, and none give 0.
  return (n + kGridColumns - 1) / kGridColumns * kGridColumns;
}

std::shared_ptr<kit::GridViewCell> RollCallSearchViewController::cellAtIndex(kit::GridView& grid, int index) {
  auto cell = std::make_shared<RollCallDayGridViewCell>(grid.frameForCellAtIndex(index));
  // The cells that fill up the last row have no child and get neither name nor state.
  if (index >= 0 && static_cast<std::size_t>(index) < searchResult.size()) {
    cell->nameLabel->setText(searchResult[index]->name);
    cell->setState(searchResult[index]->state);
  }
  return cell;
}

void RollCallSearchViewController::didSelectCell(kit::GridView&, kit::GridViewCell& cell, int index) {
  // Taps on those filler cells are ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= searchResult.size()) return;
  auto* rollCell = dynamic_cast<RollCallDayGridViewCell*>(&cell);
  if (!rollCell) return;
  // A tap on a cell that is already selected only takes the selection back and opens no sheet.
  if (rollCell->selected) {
    rollCell->cellUnselect();
    return;
  }
  rollCell->cellSelected();
  // Held by shared pointer, not by index, so it still names the same child if searchResult is
  // replaced before the sheet answers.
  m_currentStudent = searchResult[index];
  auto sheet = std::make_shared<kit::ActionSheet>("", std::static_pointer_cast<kit::ActionSheetDelegate>(self()),
                                                  RollCallMarks::kCancel, "",
                                                  RollCallMarks::sheetButtons(*m_currentStudent));
  sheet->showInView(view());
}

void RollCallSearchViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  // Posted before any return, so it goes out whichever button was pressed.
  center.post(RollCallDayGridViewCell::kRestoreBgNotification, this);
  if (!m_currentStudent) return;
  // The button is recognised by its title, so the choice doesn't depend on the order of the
  // sheet's buttons.
  const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
  if (title == RollCallMarks::kCall) {
    m_commProcessor = CommunicationActionProcessor::initWithTelnum(m_currentStudent->phone);
    m_commProcessor->call();
    return;
  }
  // Marks the record shared with the daily page; each returned change names the notification to
  // post and the amount its count moves by.
  const auto changes = RollCallMarks::mark(*m_currentStudent, title);
  for (const RollCallMarks::CountChange& change : changes) center.post(change.notification, this, change.delta);
  if (!changes.empty()) gridView->reloadData();
}

}  // namespace hl
