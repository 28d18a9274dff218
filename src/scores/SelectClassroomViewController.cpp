/*
 * Shows a list of classes and reports the tapped one. The constructor makes only the bare table;
 * viewDidLoad places it, connects it to this object, fills classroomListArr and then reloads. The
 * table's callbacks read that array for the row count, the row contents and the id handed to the
 * delegate, so a change to the array needs another reload to keep rows and data in step.
 */
#include "scores/SelectClassroomViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "scores/SelectClassroomListTableViewCell.h"
#include "store/sqliteADO.h"
#include "ui/UIColorExpanded.h"

namespace hl {

SelectClassroomViewController::SelectClassroomViewController() {
  m_table = std::make_shared<kit::TableView>(kit::Rect(), kit::TableViewStyle::Plain);
  m_table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_table->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::clear()));
}

void SelectClassroomViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  // The table starts where the bar ends and takes the rest of the screen. Without a navigationBG
  // view, kBarHeight stands in for its bottom edge, here and for the button below.
  const double barBottom = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // shared_from_this needs an existing shared_ptr owner, which an object under construction does
  // not have yet. That is why the table is connected here and not in the constructor.
  auto self = std::static_pointer_cast<SelectClassroomViewController>(shared_from_this());
  m_table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_table->setFrame(kit::Rect(0, barBottom, screen.width(), screen.height() - barBottom));
  view()->addSubview(m_table);
  classroomListArr = sqliteADO::queryUserAllClassListWithUserId(
      kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""));
  if (auto back = backBtn()) {
    // Subtracting the button's own 44 points rests it on the bar's bottom edge: a bar 64 points
    // high puts it at y = 20.
    back->setFrame(kit::Rect(0, (navigationBG ? navigationBG->frame().height() : kBarHeight) - 44, 70, 44));
    back->setImage(nullptr);
    back->setBackgroundImage(nullptr);
    back->setTitle(kCancel);
  }
  m_table->reloadData();
}

int SelectClassroomViewController::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int SelectClassroomViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(classroomListArr.size());
}

std::shared_ptr<kit::TableViewCell> SelectClassroomViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when the table has no cell to reuse and when the cell is of another
  // type; either way a new one is made below.
  auto cell = std::dynamic_pointer_cast<SelectClassroomListTableViewCell>(
      table.dequeueReusableCell(SelectClassroomListTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<SelectClassroomListTableViewCell>();
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < classroomListArr.size()) {
    cell->creatSelectClassroomListItem(classroomListArr[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double SelectClassroomViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return SelectClassroomListTableViewCell::kRowHeight;
}

double SelectClassroomViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double SelectClassroomViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

void SelectClassroomViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The lock keeps the delegate alive for the length of the call. A delegate that is already gone
  // is skipped, and the tap then only closes the chooser.
  auto delegate = selectDelegate.lock();
  if (delegate && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < classroomListArr.size()) {
    delegate->selectedSomeOneClassroom(indexPath,
                                       classroomListArr[static_cast<std::size_t>(indexPath.row)].classroomIdStr.value_or(""));
  }
  // The pop comes after the delegate call, so the choice is delivered while the chooser is still
  // on the navigation stack.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
