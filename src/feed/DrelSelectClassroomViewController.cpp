/*
 * Shows the classes as table rows under a header with an all-classes switch, and turns a choice
 * into joined ids and names. The records are the one store of the choice: a row tap and the header
 * switch both write `unSelected` and end in changed(), which reloads the table so that the rows
 * are drawn from the records again, then hands the list to the delegate. m_isSelectAll only sums
 * up the records and has to be brought up to date before changed() runs. classroomSummary needs no
 * screen and works on whatever list it is given.
 */
#include "feed/DrelSelectClassroomViewController.h"

#include <utility>

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "ui/UIColorExpanded.h"

namespace hl {

ClassroomSummary classroomSummary(const SharedClassList& classroomList) {
  ClassroomSummary summary;
  // Counts the chosen records. A null record is skipped here but still counts in the list's size,
  // so a list that holds one is not summed up as all classes.
  std::size_t chosen = 0;
  // With 3/A chosen, 5/B not chosen and 7/C chosen, ids becomes "3,7" and names "A,C".
  for (const auto& record : classroomList) {
    if (!record || record->unSelected) continue;
    ++chosen;
    const std::string id = record->classroomIdStr.value_or("");
    const std::string name = record->classNameStr.value_or("");
    if (!summary.ids.empty()) {
      summary.ids += "," + id;
      summary.names += "," + name;
    } else {
      summary.ids = id;
      summary.names = name;
    }
  }
  // "全部班级" when every class is chosen, counted by the records: a class name with
  // a "," in it must neither make a partial choice read as all classes nor hide a
  // full one.
  if (!classroomList.empty() && chosen == classroomList.size()) summary.names = "全部班级";
  return summary;
}

DrelSelectClassroomViewController::DrelSelectClassroomViewController(const std::string& nibName,
                                                                     const std::string& bundle,
                                                                     SharedClassList classroomList)
    : m_classroomList(std::move(classroomList)) {
  (void)nibName;
  (void)bundle;
  // The flag starts as true and a single unchosen record lowers it, so an empty list leaves it
  // true.
  for (const auto& record : m_classroomList) {
    if (record && record->unSelected) m_isSelectAll = false;
  }
}

void DrelSelectClassroomViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("选择班级");
  // Below the screen's own bar, which keeps the title and the back button in view:
  // the back button is the only way out of the chooser.
  const kit::Rect screen = kit::Screen::mainBounds();
  m_selectClassroomTable = mGeneralTableView();
  // The height shrinks by the same kBarHeight the table is moved down, which keeps its lower edge
  // on the screen's.
  m_selectClassroomTable->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
  view()->addSubview(m_selectClassroomTable);
  m_selectClassroomTable->reloadData();
}

int DrelSelectClassroomViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_classroomList.size());
}

std::shared_ptr<kit::TableViewCell> DrelSelectClassroomViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is made below.
  auto cell = std::dynamic_pointer_cast<SelectClassroomTableViewCell>(
      table.dequeueReusableCell(SelectClassroomTableViewCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<SelectClassroomTableViewCell>();
    // Set only when a cell is made; a reused cell keeps it.
    cell->delegate = std::dynamic_pointer_cast<SelectClassroomTableViewCellDelegate>(kit::shared_from(this));
  }
  const int row = indexPath.row;
  // A row outside the list gets a cell that is not filled in, instead of an access past the end.
  if (row < 0 || row >= static_cast<int>(m_classroomList.size())) return cell;
  const auto& record = m_classroomList[static_cast<std::size_t>(row)];
  cell->classroomName->setText(record->classNameStr.value_or(""));
  // The tag is how the tap handler finds the record again. It has to be set on every pass, since a
  // reused cell may still carry another row's number.
  cell->selectBtn->setTag(row);
  cell->selectBtn->setSelected(!record->unSelected);
  return cell;
}

double DrelSelectClassroomViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return kHeaderHeight;
}

std::shared_ptr<kit::View> DrelSelectClassroomViewController::viewForHeaderInSection(kit::TableView& table,
                                                                                    int section) {
  (void)table;
  (void)section;
  const double width = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  auto label = std::make_shared<kit::Label>(kit::Rect(25, 2, 100, 40));
  label->setText(kAllLabel);
  header->addSubview(label);
  // Placed from the right edge: on a screen 375 wide the button runs from 290 to 330.
  auto button = std::make_shared<kit::Button>(kit::Rect(width - 85, 2, 40, 40));
  button->setImage(kit::Image::named("Add_Recipient_Image_Nomarl"));
  button->setImage(kit::Image::named("Add_Recipient_Image_Press.png"), kit::controlState::Selected);
  // This pass can only lower the flag. Raising it is left to the two tap handlers.
  for (const auto& record : m_classroomList) {
    if (record && record->unSelected) m_isSelectAll = false;
  }
  button->setSelected(m_isSelectAll);
  // The action is stored in a button inside this controller's own table, so a strong reference
  // here could keep the controller alive through its own views.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
    auto self = std::dynamic_pointer_cast<DrelSelectClassroomViewController>(weak.lock());
    if (auto* b = dynamic_cast<kit::Button*>(&control); self && b) self->selectallBtnAction(*b);
  });
  header->addSubview(button);
  // Held weakly because the header owns the button: once that header is gone, selectAllButton()
  // returns null.
  m_selectAllButton = button;
  auto line = std::make_shared<kit::View>(kit::Rect(0, 39.2, width, 0.5));
  // The fallback is nearly the same grey: BC is 188, and 188 / 255 is about 0.74.
  line->setBackgroundColor(Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::white(0.74)));
  header->addSubview(line);
  return header;
}

void DrelSelectClassroomViewController::selectBtnActionSelectClassroomTableViewCellDelegate(kit::Button& button) {
  const long tag = button.tag();
  if (tag < 0 || tag >= static_cast<long>(m_classroomList.size())) return;
  // The button's state is the new one already, so it is copied inverted: selected means unSelected
  // = false.
  m_classroomList[static_cast<std::size_t>(tag)]->unSelected = !button.isSelected();
  // Worked out afresh from all records, since one tap can complete the full choice or break it:
  // with two of three classes chosen, tapping the third gives true.
  m_isSelectAll = true;
  for (const auto& record : m_classroomList) {
    if (record->unSelected) m_isSelectAll = false;
  }
  changed();
}

void DrelSelectClassroomViewController::selectallBtnAction(kit::Button& button) {
  // Unlike a row's button, this one is flipped here; the flag and the records then follow its new
  // state.
  button.setSelected(!button.isSelected());
  m_isSelectAll = button.isSelected();
  for (const auto& record : m_classroomList) record->unSelected = !button.isSelected();
  changed();
}

void DrelSelectClassroomViewController::changed() {
  // The table is null until viewDidLoad has run, and a delegate that no longer exists is passed
  // over.
  if (m_selectClassroomTable) m_selectClassroomTable->reloadData();
  if (auto opener = delegate.lock()) opener->selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(m_classroomList);
}

}  // namespace hl
