/*
 * Shows one school as a three-section table: the name card, a row per class with its toggle, and
 * the leave button. The school's dictionary given to the constructor supplies the name and the ids
 * sent with the requests, while the classes come from the server into m_classes through
 * initData(). Building a class row copies the class id into its toggle, so a press can send the
 * request without looking the class up again. A join or leave the server accepts runs initData()
 * once more, and the rows are rebuilt from the fresh answer.
 */
#include "classes/SchoolDetailViewController.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// The white card of the name and class rows.
std::shared_ptr<kit::View> schoolDetailCard(double height) {
  // The card is 300 wide whatever the screen, and the class row's parts are placed inside it: the
  // name from 20 to 220 and the toggle from 230 to 290.
  auto card = std::make_shared<kit::View>(kit::Rect(10, 0, 300, height));
  card->setBackgroundColor(kit::Color::whiteColor());
  card->setCornerRadius(5);
  card->setBorderColor(kit::Color::white(0.6));
  card->setBorderWidth(0.5);
  return card;
}

// A class id as the toggle's tag: a whole decimal number, else 0.
std::int64_t schoolDetailClassTag(const std::string& text) {
  // Eighteen digits at most keep the sum below the 64-bit limit of about 9.22e18, so the loop
  // needs no overflow check.
  if (text.empty() || text.size() > 18) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    // One foreign character voids the whole id: "12a" and "-5" both give 0, not a partial number.
    if (c < '0' || c > '9') return 0;
    // "305" builds up as 3, 30, 305.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

SchoolDetailViewController::SchoolDetailViewController(kit::Json school)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false), m_school(std::move(school)) {}

// A key without a text gives an empty string, so callers pass the result on without checking it.
std::string SchoolDetailViewController::schoolText(const char* key) const {
  return DictStringForKey(m_school, key).value_or(std::string());
}

void SchoolDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setBackgroundColor(kit::Color::clear());
  auto light = std::make_shared<kit::View>();
  light->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  tableView()->setBackgroundView(light);
  // Comes last, when the table already has its data source, because the answer reloads the table.
  initData();
}

void SchoolDetailViewController::initData() {
  auto self = shared_from(this);
  // Both callbacks hold a strong reference, so the screen outlives a pop until the answer has been
  // handled.
  HttpConnctionManager::sharedInstance().getSchoolMembers(
      schoolText("schoolId"),
      [self](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) {
          const kit::Json* data = DictArrayForKey(answer, "data");
          // A successful answer without a "data" array empties the list; a refused one leaves the
          // classes already shown.
          self->m_classes = data ? *data : kit::Json::array();
        }
        self->tableView()->reloadData();
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->tableView()->reloadData(); });
}

// --- The toggles and the leave button -------------------------------------------------------------

void SchoolDetailViewController::isOpenBtnClicked(SchoolClassToggle& toggle) {
  // The direction is fixed before the request goes out, and the toggle keeps its look until the
  // server agrees.
  const bool join = !toggle.isSelected();
  // Held weakly because a reload builds new toggles, and the pressed one may be gone when the
  // answer arrives.
  std::weak_ptr<SchoolClassToggle> pressed = std::static_pointer_cast<SchoolClassToggle>(toggle.shared_from_this());
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().joinOrLogoutClass(
      join, std::to_string(toggle.classTag), schoolText("type"),
      [self, pressed](const kit::Json& answer) {
        // The server's message is shown for success and refusal alike, hence before the result is
        // checked.
        self->showTip(envelope::msg(answer));
        if (!envelope::retSucceeded(answer)) return;
        // Flips the pressed toggle at once; the refetch below then sets the rows by what the
        // server reports.
        if (auto button = pressed.lock()) button->setSelected(!button->isSelected());
        self->initData();
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedTip); });
}

void SchoolDetailViewController::logoutBtnClicked() {
  auto self = shared_from(this);
  // Here false means leaving, the counterpart of `join` above. The answer leads to a tip and
  // changes neither the table nor the navigation.
  HttpConnctionManager::sharedInstance().joinOrLogoutSchool(
      false, schoolText("schoolId"), [self](const kit::Json& answer) { self->showTip(envelope::msg(answer)); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kFailedTip); });
}

std::shared_ptr<SchoolClassToggle> SchoolDetailViewController::toggleOfRow(int row) const {
  // Besides a row out of range, a row whose cell has not been built yet can give null, as its slot
  // may be empty.
  if (row < 0 || static_cast<std::size_t>(row) >= m_toggles.size()) return nullptr;
  return m_toggles[static_cast<std::size_t>(row)];
}

// --- The table ----------------------------------------------------------------------------------------

int SchoolDetailViewController::numberOfSectionsInTableView(kit::TableView& table) {
  (void)table;
  return 3;
}

int SchoolDetailViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  // Sections 0 and 2 hold a single row, the name and the leave button.
  return section == 1 ? static_cast<int>(m_classes.size()) : 1;
}

std::shared_ptr<kit::TableViewCell> SchoolDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // Cells are made anew, not dequeued, so a rebuilt row also replaces its entry in m_toggles or
  // m_logoutBtn.
  auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "schoolDetailCell");
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->setBackgroundColor(kit::Color::clear());
  const double w = kit::Screen::mainBounds().width();
  // The screen keeps the toggles and the leave button, so a strong reference in their actions
  // would form a cycle.
  std::weak_ptr<SchoolDetailViewController> weak = shared_from(this);
  if (indexPath.section == 0) {
    // The name runs across the screen above the card, centred on the screen.
    auto card = schoolDetailCard(100);
    cell->contentView()->addSubview(card);
    auto name = std::make_shared<kit::Label>(kit::Rect(0, 30, w, 30));
    name->setText(schoolText("schoolName"));
    name->setTextAlignment(kit::TextAlignment::Center);
    name->setFont(kit::Font::system(20));
    name->setTextColor(kit::Color::black());
    cell->contentView()->addSubview(name);
  } else if (indexPath.section == 1) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end works on an empty object: no name, toggle off, tag 0.
    const kit::Json room = row < m_classes.size() ? m_classes[row] : kit::Json::object();
    auto card = schoolDetailCard(50);
    auto name = std::make_shared<kit::Label>(kit::Rect(20, 15, 200, 20));
    name->setText(DictStringForKey(room, "classroomName").value_or(""));
    name->setFont(kit::Font::system(16));
    name->setTextColor(kit::Color::black());
    card->addSubview(name);
    auto toggle = std::make_shared<SchoolClassToggle>(kit::Rect(230, 15, 60, 20), kit::ButtonType::Custom);
    toggle->setImage(kit::Image::named("join_clazz_default"), kit::controlState::Normal);
    toggle->setImage(kit::Image::named("join_clazz_open"), kit::controlState::Selected);
    toggle->setSelected(DictStringForKey(room, "isChoose").value_or("") == "1");
    toggle->classTag = schoolDetailClassTag(DictStringForKey(room, "classroomId").value_or(""));
    toggle->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      if (auto screen = weak.lock()) screen->isOpenBtnClicked(static_cast<SchoolClassToggle&>(control));
    });
    card->addSubview(toggle);
    // Rows may be built in any order: row 4 on an empty list makes five slots, with 0 to 3 null
    // until their cells are built.
    if (m_toggles.size() <= row) m_toggles.resize(row + 1);
    m_toggles[row] = toggle;
    cell->contentView()->addSubview(card);
  } else {
    m_logoutBtn = std::make_shared<kit::Button>(kit::Rect(20, 0, w - 40, 50), kit::ButtonType::Custom);
    m_logoutBtn->setTitle(kLeaveTitle);
    m_logoutBtn->setTitleColor(kit::Color::whiteColor());
    m_logoutBtn->setBackgroundImage(kit::Image::named("btn1"));
    m_logoutBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->logoutBtnClicked();
    });
    cell->contentView()->addSubview(m_logoutBtn);
  }
  return cell;
}

double SchoolDetailViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // The name and class rows are as high as their cards; the leave row adds 10 below its 50-high
  // button.
  if (indexPath.section == 0) return 100;
  return indexPath.section == 1 ? 50 : 60;
}

double SchoolDetailViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 10;
}

double SchoolDetailViewController::heightForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 10;
}

void SchoolDetailViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
