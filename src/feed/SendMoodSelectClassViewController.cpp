/*
 * Lets the user tick classes and hands the choice on as one notice. The constructor loads the
 * classes and builds every row: the all-classes row is at index 0, and class i of `tablist` is at
 * i + 1 in `cells`. A tap on row 0 reaches the class rows through that row's own notice, while the
 * way back, from class rows to row 0, is worked out here. The ticks live only in the cells, where
 * confirm reads them.
 */
#include "feed/SendMoodSelectClassViewController.h"

#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"

namespace hl {

SendMoodSelectClassViewController::SendMoodSelectClassViewController() {
  const std::string userId = std::to_string(LoginUserUtil::loginUserId());
  tablist = sqliteADO::queryMyManageClassWithNameSchoolNameOrClassLevel(std::nullopt, userId);
  // Joined classes are appended after the managed ones, and the rows and the confirmed ids follow
  // that order.
  auto joined = sqliteADO::queryMyjoinedClassWithNameSchoolNameOrClassLevel(std::nullopt, userId);
  tablist.insert(tablist.end(), joined.begin(), joined.end());
  // Having no class id is what makes confirm pass over this row. Its `classname` stays empty; the
  // visible text is set on the label alone.
  cells.push_back(std::make_unique<SendMoodSelectCell>(std::nullopt, ""));
  // The all-classes row speaks for the others.
  cells.front()->isSelectAllCell = true;
  cells.front()->classNameLabel->setText("全部班级");
  for (const MyClassListDTO& record : tablist) {
    cells.push_back(std::make_unique<SendMoodSelectCell>(record.classroomIdStr, record.classNameStr.value_or("")));
  }
}

void SendMoodSelectClassViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  m_rightBtn->setFrame(kit::Rect(screen.width() - 100, 20, 100, 44));
  m_rightBtn->setTitle(kConfirmTitle);
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // Clears earlier actions so that a touch runs confirm alone.
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<SendMoodSelectClassViewController>(weak.lock())) self->confirm();
  });
  tableView = mGeneralTableView();
  tableView->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  view()->addSubview(tableView);
  tableView->reloadData();
}

int SendMoodSelectClassViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(cells.size());
}

std::shared_ptr<kit::TableViewCell> SendMoodSelectClassViewController::cellForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= cells.size()) {
    return std::make_shared<kit::TableViewCell>();
  }
  // Each row keeps its own cell view for as long as the page lives, instead of sharing reused
  // ones, so its icon stays right while scrolling.
  return cells[static_cast<std::size_t>(indexPath.row)]->cell;
}

double SendMoodSelectClassViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return SendMoodSelectCell::kRowHeight;
}

void SendMoodSelectClassViewController::didSelectRowAtIndexPath(kit::TableView& table,
                                                                const kit::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= cells.size()) return;
  SendMoodSelectCell& row = *cells[static_cast<std::size_t>(indexPath.row)];
  // For the all-classes row this call also updates the class rows, through the notice it posts.
  row.setSelected(!row.isSelected());
  // A class unticked leaves "all classes" unticked; every class ticked ticks it.
  if (!row.isSelectAllCell) {
    bool all = true;
    // Starts at 1 to leave out the all-classes row itself. With three classes and two ticked,
    // ticking the third makes `all` true; unticking any one makes it false again.
    for (std::size_t i = 1; i < cells.size(); ++i) all = all && cells[i]->isSelected();
    // setSelected would be wrong here: row 0 would announce its new state, and unticking one class
    // would untick them all.
    cells.front()->setAllSelectState(all);
  }
}

void SendMoodSelectClassViewController::confirm() {
  std::string ids;
  kit::Json names = kit::Json::array();
  for (const auto& row : cells) {
    // A ticked all-classes row adds nothing itself; its effect is already in the ticks of the
    // class rows.
    if (!row->isSelected() || !row->classid) continue;
    if (!ids.empty()) ids += ",";
    ids += *row->classid;
    names.push_back(row->classname);
  }
  if (!names.empty()) {
    // Ids travel as one comma-joined text and names as an array, in the same order: classes 12 "A"
    // and 15 "B" give ["12,15", ["A", "B"]]. With nothing ticked no notice is posted, and the page
    // still closes.
    kit::NotificationCenter::defaultCenter().post(kSendMoodSelectClassFinish, this, kit::Json::array({ids, names}));
  }
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
