/*
 * Draws a homework list from sample data kept in memory, in a table of its own while the base
 * class's table stays hidden. The table's callbacks read homeworkArr(), which builds the rows on
 * first use, so no load step has to come before them. numberOfRowsInSection also serves as the
 * range check for filling a cell and for deleting, so a bad section or row is caught in one place.
 * A delete changes the stored rows first and then has the whole table read them again.
 */
#include "messages/ParentHomeworkViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"
#include "votes/ParentVoteViewController.h"

namespace hl {
namespace {

// Falls back to black when the string gives no colour, so callers need not test an optional.
kit::Color parentHomeworkHex(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

}  // namespace

// --- The row ---------------------------------------------------------------------------------------

ParentHomeworkTableViewCell::ParentHomeworkTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double W = kit::Screen::mainBounds().width();
  // The frames chain from this label: subject spans x 10 to 80, so sender starts at 80, and the
  // content starts at y 20 + 20 = 40. Resizing subject shifts the labels placed from its edges.
  subject = std::make_shared<kit::Label>(kit::Rect(10, 20, 70, 20));
  sender = std::make_shared<kit::Label>(kit::Rect(subject->frame().maxX(), 20, 100, 20));
  homeworkContent = std::make_shared<kit::Label>(kit::Rect(10, subject->frame().maxY(), W - 20, 60));
  homeworkContent->setNumberOfLines(0);
  // Ends at 99.6 + 0.4 = 100, the bottom edge of a row of kRowHeight; change the two together.
  lineBG = std::make_shared<kit::ImageView>(kit::Rect(0, 99.6, W, 0.4));
}

// Fills the views the constructor made, so a reused cell needs no new labels. Each label is set on
// every call, which keeps a former row's text from staying behind.
void ParentHomeworkTableViewCell::createHomeworkItem(const kit::Json& row) {
  // A row that is no object, or that lacks the key, gives an empty text.
  auto text = [&](const char* key) { return row.is_object() && row.contains(key) ? row[key].get<std::string>() : ""; };
  sender->setText(text("sender"));
  subject->setText(text("subject"));
  homeworkContent->setText(text("content"));
  lineBG->setBackgroundColor(parentHomeworkHex("#999999"));
  for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{subject, sender, homeworkContent, lineBG}) {
    contentView()->addSubview(v);
  }
}

// --- The screen ------------------------------------------------------------------------------------

ParentHomeworkViewController::ParentHomeworkViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

const std::vector<std::shared_ptr<std::vector<kit::Json>>>& ParentHomeworkViewController::homeworkArr() {
  // The test is on the outer list, which keeps its three entries even when the shared rows are all
  // deleted, so the samples do not come back after the last delete.
  if (m_homeworkArr.empty()) {
    auto rows = std::make_shared<std::vector<kit::Json>>(std::vector<kit::Json>{
        {{"subject", "［语文］"}, {"sender", "王老师"}, {"content", "朗读课文第三课三遍，背诵第二段。"}},
        {{"subject", "［数学］"}, {"sender", "李老师"}, {"content", "完成练习册第十二页口算题。"}},
    });
    m_homeworkArr = {rows, rows, rows};
  }
  return m_homeworkArr;
}

void ParentHomeworkViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // shared_from_this() needs the controller to be owned by a shared_ptr already. The cast down to
  // this class comes first because the delegate interfaces below are reached from it.
  auto me = std::static_pointer_cast<ParentHomeworkViewController>(shared_from_this());
  const kit::Rect screen = kit::Screen::mainBounds();
  setTitle("作业");
  tableView()->setHidden(true);
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  parentHomeworkTableView =
      std::make_shared<kit::TableView>(kit::Rect(0, top, screen.width(), screen.height()), kit::TableViewStyle::Plain);
  parentHomeworkTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  parentHomeworkTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  parentHomeworkTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  parentHomeworkTableView->setShowsVerticalScrollIndicator(false);
  searchBar = std::make_shared<kit::SearchBar>(kit::Rect(0, 0, screen.width(), 44));
  searchBar->setShowsCancelButton(true);
  searchBar->setBackgroundColor(parentHomeworkHex("#4fc1e9"));
  searchBar->setDelegate(std::static_pointer_cast<kit::SearchBarDelegate>(me));
  searchBar->setKeyboardType(kit::KeyboardType::ASCIICapable);
  searchBar->setPlaceholder("请输入搜索内容");
  parentHomeworkTableView->setTableHeaderView(searchBar);
  view()->addSubview(parentHomeworkTableView);
}

int ParentHomeworkViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(homeworkArr().size());
}

int ParentHomeworkViewController::numberOfRowsInSection(kit::TableView&, int section) {
  const auto& sections = homeworkArr();
  // An unknown section counts as 0 rows, so callers that compare a row with this count reject it
  // too.
  if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return 0;
  return static_cast<int>(sections[static_cast<std::size_t>(section)]->size());
}

std::shared_ptr<kit::TableViewCell> ParentHomeworkViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ParentHomeworkTableViewCell>(table.dequeueReusableCell("homework"));
  if (!cell) cell = std::make_shared<ParentHomeworkTableViewCell>("homework");
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  // For a bad section the count is 0 and the test fails before homeworkArr() is indexed; the cell
  // is then returned unfilled.
  if (indexPath.row < numberOfRowsInSection(table, indexPath.section) && indexPath.row >= 0) {
    cell->createHomeworkItem(
        (*homeworkArr()[static_cast<std::size_t>(indexPath.section)])[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double ParentHomeworkViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

double ParentHomeworkViewController::heightForHeaderInSection(kit::TableView&, int) { return kHeaderHeight; }

std::shared_ptr<kit::View> ParentHomeworkViewController::viewForHeaderInSection(kit::TableView&, int section) {
  const double W = kit::Screen::mainBounds().width();
  auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, W, 60));
  bar->setBackgroundColor(parentHomeworkHex("#3bafda"));
  // Centres the 20-point label in the header height: (35 - 20) / 2 = 7.5 points from the top.
  auto date = std::make_shared<kit::Label>(kit::Rect(0, (kHeaderHeight - 20) / 2, W, 20));
  date->setTextAlignment(kit::TextAlignment::Center);
  date->setTextColor(kit::Color::whiteColor());
  // Sections 1 and 2 both show the earlier date.
  date->setText(section == 0 ? "2014.12.12" : "2014.12.11");
  bar->addSubview(date);
  return bar;
}

void ParentHomeworkViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ParentVoteViewController>(), true);
  }
}

bool ParentHomeworkViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return true; }

std::string ParentHomeworkViewController::titleForDeleteConfirmationButton(kit::TableView&, const kit::IndexPath&) {
  return "删除";
}

void ParentHomeworkViewController::commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style,
                                                      const kit::IndexPath& indexPath) {
  if (style != kit::CellEditingStyle::Delete || indexPath.row < 0 ||
      indexPath.row >= numberOfRowsInSection(table, indexPath.section)) {
    return;
  }
  auto& rows = *homeworkArr()[static_cast<std::size_t>(indexPath.section)];
  // The list is const, but its entries point to arrays that can change, so this erases from the
  // stored data. Deleting row 0 of section 1 takes the counts from 2, 2, 2 to 1, 1, 1.
  rows.erase(rows.begin() + indexPath.row);
  // The sections share the array: the row has left every one of them.
  table.reloadData();
}

}  // namespace hl
