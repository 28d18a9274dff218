/*
 * Builds one page out of a month calendar, four contact buttons and a table of fixed sample rows.
 * Everything is set up in viewDidLoad, with the page itself as delegate of the calendar, the table
 * and the row cells. The month buttons go through stepMonth, which changes the date, reloads the
 * grid and rewrites the title together, while a tapped day comes back through gridView. The table
 * methods each ask sampleRecords for a fresh list, so they agree only because that list is the
 * same every time.
 */
#include "attendance/AttendanceWidgetsViewController.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// The button keeps `action` for as long as it lives, so a caller inside the page should capture
// the page weakly.
std::shared_ptr<kit::Button> attendanceWidgetButton(const std::string& title, const kit::Rect& frame,
                                                    std::function<void()> action) {
  auto button = std::make_shared<kit::Button>(frame);
  button->setTitle(title);
  button->setTitleColor(kit::Color::whiteColor());
  // Black stands in when the hex text gives no colour, so the white title stays readable.
  button->setBackgroundColor(Expanded::colorWithHexString("#66CCFF").value_or(kit::Color::black()));
  button->titleLabel()->setFont(kit::Font::system(14));
  button->setCornerRadius(4);
  button->addAction(kit::controlEvent::TouchUpInside, [action = std::move(action)](kit::Control&) { action(); });
  return button;
}

}  // namespace

void AttendanceWidgetsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("考勤部件");
  const double W = kit::Screen::mainBounds().width(), H = kit::Screen::mainBounds().height();
  // The page must already be held by a shared pointer when its view loads, or there is nothing to
  // share here.
  auto self = std::static_pointer_cast<AttendanceWidgetsViewController>(shared_from_this());
  // The page holds its view, the view its buttons and the buttons their closures. A strong pointer
  // in a closure would close that ring and keep the page alive for good.
  std::weak_ptr<AttendanceWidgetsViewController> weak = self;

  m_calendar = CalendarViewController::initWithFrame(kit::Rect((W - 280) / 2, 70, 280, 180), view());
  m_calendar->delegate = std::static_pointer_cast<CalendarViewControllerDelegate>(self);
  m_calendar->weekendColor = kit::Color::rgb255(0xF1, 0x91, 0x49);
  m_calendar->cellSeperatorColor = kit::Color::white(0.9);
  m_calendar->cellSelectedColor = Expanded::colorWithHexString("#66CCFF");
  m_calendar->date = SimpleDate(kit::Date::now());
  m_calendar->loadCalendarView();

  m_monthLabel = std::make_shared<kit::Label>(kit::Rect(90, 255, W - 180, 28));
  m_monthLabel->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(m_monthLabel);
  view()->addSubview(attendanceWidgetButton("上月", kit::Rect(20, 255, 60, 28), [weak] {
    if (auto s = weak.lock()) s->stepMonth(-1);
  }));
  view()->addSubview(attendanceWidgetButton("下月", kit::Rect(W - 80, 255, 60, 28), [weak] {
    if (auto s = weak.lock()) s->stepMonth(1);
  }));
  // Moves by no month, but writes the first title. It must follow the creation of m_monthLabel,
  // which stepMonth uses without a null test.
  stepMonth(0);

  m_processor = CommunicationActionProcessor::initWithTelnum("13900000001");
  m_processor->vc = self;
  m_processor->telnums = {"13900000001"};
  m_processor->textContent = "明天早上八点到校，请按时刷卡。";
  // The 50 points are two margins and three gaps of 10. With W = 375 each button is 81.25 wide and
  // the last one ends at 365.
  const double w = (W - 50) / 4;
  const char* titles[] = {"拨号", "短信", "邮件", "邮件地址"};
  for (int i = 0; i < 4; ++i) {
    // `i` is captured by value, so each button keeps its own number. The order of `titles` must
    // match the tests on `i` below.
    view()->addSubview(attendanceWidgetButton(titles[i], kit::Rect(10 + i * (w + 10), 290, w, 30), [weak, i] {
      auto s = weak.lock();
      if (!s) return;
      if (i == 0) s->m_processor->call();
      if (i == 1) s->m_processor->textMessageInsideApp();
      if (i == 2) s->m_processor->displayComposerSheet();
      if (i == 3) s->m_processor->sendEmail();
    }));
  }

  // Starts 6 points under the contact buttons, which end at 290 + 30 = 320, and fills the rest of
  // the screen.
  m_rows = std::make_shared<kit::TableView>(kit::Rect(0, 326, W, H - 326));
  m_rows->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_rows->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_rows->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(m_rows);
}

// At most one of the two loops runs: -2 calls lastMonth twice, 2 calls nextMonth twice, and 0
// leaves the date alone. The steps work on a local date, so the calendar is loaded once, for the
// final month, however many months are crossed.
void AttendanceWidgetsViewController::stepMonth(int months) {
  SimpleDate date = m_calendar->date;
  for (; months < 0; ++months) date = date.lastMonth();
  for (; months > 0; --months) date = date.nextMonth();
  m_calendar->date = date;
  m_calendar->loadCalendarView();
  m_monthLabel->setText(std::to_string(date.year) + "年" + std::to_string(date.month) + "月");
}

void AttendanceWidgetsViewController::gridView(kit::GridView& grid, kit::GridViewCell& didSelectCell, int atIndex) {
  (void)grid;
  (void)atIndex;
  // The cast is unchecked, so the grid that reports here must hold CalendarCell objects only.
  auto& cell = static_cast<CalendarCell&>(didSelectCell);
  // Leaves before the notification goes out, so tapping an unavailable day does not disturb the
  // present selection.
  if (!cell.available) return;
  // Posted before select(), so that whatever cells do on receiving it, the tapped one ends up
  // selected.
  kit::NotificationCenter::defaultCenter().post(CalendarCell::kUnselectNotification, &cell);
  cell.select();
}

// The records cover the row variants: state "1" takes the photo layout and other states the leave
// layout, with canEdit, photo and reason filled or empty in turn.
std::vector<KqListDataModelDTO> AttendanceWidgetsViewController::sampleRecords() {
  struct Sample {
    const char *state, *canEdit, *photo, *reason;
  } samples[] = {{"1", "", "photo.jpg", ""},
                 {"2", "0", "photo.jpg", "发烧请假一天"},
                 {"2", "1", "", "家中有事"},
                 {"3", "", "photo.jpg", ""},
                 {"3", "", "", ""}};
  std::vector<KqListDataModelDTO> records;
  for (const Sample& s : samples) {
    KqListDataModelDTO record;
    record.state = s.state;
    record.canEdit = s.canEdit;
    record.photo = s.photo;
    record.reason = s.reason;
    records.push_back(record);
  }
  return records;
}

int AttendanceWidgetsViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(sampleRecords().size());
}

std::shared_ptr<kit::TableViewCell> AttendanceWidgetsViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // at() throws for a row outside the list; numberOfRowsInSection keeps the table within it.
  const KqListDataModelDTO record = sampleRecords().at(static_cast<std::size_t>(indexPath.row));
  // A new cell is made for each request, so no content from another row has to be cleared. The
  // identifier and the filling method below must follow the same test on the state.
  auto cell = std::make_shared<PCheckInTableViewCell>(record.state == "1" ? PCheckInTableViewCell::kPhotoCellIdentifier
                                                                          : PCheckInTableViewCell::kLeaveCellIdentifier);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  // Goes down to this class first, because the static cast to the delegate interface needs a type
  // that derives from it.
  cell->delegate = std::static_pointer_cast<PCheckInTableViewCellDelegate>(
      std::static_pointer_cast<AttendanceWidgetsViewController>(shared_from_this()));
  if (record.state == "1") {
    cell->creatPCheckInTableViewCellLookPhotoItem(record);
  } else {
    cell->creatPCheckInTableViewCellLeaveItem(record);
  }
  return cell;
}

double AttendanceWidgetsViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // The five sample rows come to 50 + 80 + 80 + 50 + 50 = 310 points.
  return sampleRecords().at(static_cast<std::size_t>(indexPath.row)).state == "2" ? 80 : 50;
}

void AttendanceWidgetsViewController::lookPhotoPCheckInTableViewCellDelegate(kit::Button& sender) {
  (void)sender;
  showMsg("查看照片");
}

// Shows a message only: the sample list is not changed, and the sender is not traced back to its
// row.
void AttendanceWidgetsViewController::cancelLeavePCheckInTableViewCellDelegate(kit::Button& sender) {
  (void)sender;
  showMsg("取消请假");
}

}  // namespace hl
