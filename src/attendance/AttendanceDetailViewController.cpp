/*
 * Runs a class's attendance screen for one day. The constructor turns the pupil dictionaries into
 * shared records and sorts them into three section lists; initView then builds the summary,
 * selection bar, table and hidden time panel. The section lists, the selection in tempArr and the
 * table's cells all point to the same records, so a tick is stored once, in isSelected, and
 * appears after a reload. A status button joins the selected ids and passes them to a hook, as the
 * time panel does with its day and time. The leave pop-up is built on first use and then kept.
 */
#include "attendance/AttendanceDetailViewController.h"

#include <algorithm>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color attendanceDetailHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// A null hex keeps the label's own text colour; the other arguments are applied in any case.
std::shared_ptr<kit::Label> attendanceDetailLabel(const kit::Rect& frame, double size, const char* hex,
                                                  kit::TextAlignment alignment = kit::TextAlignment::Left) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  if (hex) label->setTextColor(attendanceDetailHex(hex));
  label->setTextAlignment(alignment);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<kit::ImageView> attendanceDetailLine(const kit::Rect& frame) {
  auto line = std::make_shared<kit::ImageView>(frame);
  line->setBackgroundColor(attendanceDetailHex("#787878"));
  return line;
}

}  // namespace

// Input that is not an array leaves the screen with no pupils. An element that is not a dictionary
// still becomes a record, but one without a state, which no section takes up.
AttendanceDetailViewController::AttendanceDetailViewController(const kit::Json& students, AttendanceListModel classInfo,
                                                               kit::Date day)
    : classInfoDTO(std::move(classInfo)), currentDate(day) {
  if (students.is_array()) {
    for (const kit::Json& student : students) studentsArr.push_back(AttendanceDetailModel::initWithData(student));
  }
  groupingAttendanceDetailArr(studentsArr);
}

// The lists are emptied first, so a repeated call regroups rather than appends. For the same
// reason the argument must not be one of the three section lists, which would be cleared before it
// is read. Records with a state other than "1" to "4" join no section but stay in studentsArr.
void AttendanceDetailViewController::groupingAttendanceDetailArr(
    const std::vector<std::shared_ptr<AttendanceDetailModel>>& records) {
  QjArr.clear();
  QqAndCdArr.clear();
  DxArr.clear();
  for (const auto& record : records) {
    const std::string state = record->state.value_or("");
    if (state == "2") {
      QjArr.push_back(record);
    } else if (state == "3" || state == "4") {
      QqAndCdArr.push_back(record);
    } else if (state == "1") {
      DxArr.push_back(record);
    }
  }
}

void AttendanceDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  initView();
  rightBtnView();
}

void AttendanceDetailViewController::rightBtnView() {
  const double W = kit::Screen::mainBounds().width();
  // Without a bar button there is nothing to style, and the rest of the screen works on.
  if (!m_rightBtn) return;
  m_rightBtn->setHidden(false);
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle("上学设置");
  m_rightBtn->setTitleColor(kit::Color::whiteColor());
  m_rightBtn->titleLabel()->setFont(kit::Font::system(14));
  m_rightBtn->setFrame(kit::Rect(W - 70, 27, 70, 30));
}

void AttendanceDetailViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  auto self = shared_from(this);
  // The button handlers below capture this weak pointer. The controller owns the buttons and they
  // own their handlers, so a strong capture would keep the screen alive for good.
  std::weak_ptr<AttendanceDetailViewController> weak = self;

  // The summary panel.
  auto panel = std::make_shared<kit::View>(kit::Rect(0, 64, W, 165));
  panel->setBackgroundColor(attendanceDetailHex("f2f2f2"));
  view()->addSubview(panel);
  topView = std::make_shared<kit::View>(kit::Rect(0, 0, W, 115));
  topView->setBackgroundColor(kit::Color::whiteColor());
  panel->addSubview(topView);
  auto className = attendanceDetailLabel(kit::Rect(10, 5, 0, 0), 20, nullptr);
  className->setText(classInfoDTO.className.value_or(""));
  className->sizeToFit();
  topView->addSubview(className);
  // The pupil count starts 30 points after the class name, whose width is known only once
  // sizeToFit has run. The school name below takes its y from the same frame.
  auto count = attendanceDetailLabel(kit::Rect(className->frame().maxX() + 30, 5, 0, 0), 20, nullptr);
  count->setText(classInfoDTO.displayKqCount.value_or("") + "人");
  count->sizeToFit();
  topView->addSubview(count);
  auto school = attendanceDetailLabel(kit::Rect(10, className->frame().maxY(), W - 90, 15), 12, "#787878");
  school->setText(classInfoDTO.schoolName.value_or(""));
  topView->addSubview(school);
  auto day = attendanceDetailLabel(kit::Rect(W - 70, 10, 60, 20), 12, "#787878", kit::TextAlignment::Right);
  // 7 April 2015 reads "04月07日".
  day->setText(kit::DateFormatter("MM月dd日").format(currentDate));
  topView->addSubview(day);
  const double lineY = school->frame().maxY() + 5;
  topView->addSubview(attendanceDetailLine(kit::Rect(0, lineY, W, 0.5)));
  const struct {
    const char* caption;
    std::string value;
    const char* hex;
  } columns[] = {{"到校", classInfoDTO.displayKqDx.value_or(""), "#00ab4a"},
                 {"未到校", classInfoDTO.displayKqWDx.value_or(""), "#a5a5a5"},
                 {"迟到", classInfoDTO.displayKqCD.value_or(""), "#f16749"}};
  for (int i = 0; i < 3; ++i) {
    // Each column after the first starts half a point early, where its dividing line is drawn.
    // With a width of 300 the columns start at 0, 99.5 and 199.5, each 99 wide.
    const double x = i == 0 ? 0 : i * W / 3 - 0.5;
    auto caption =
        attendanceDetailLabel(kit::Rect(x, lineY + 10, W / 3 - 1, 15), 12, columns[i].hex, kit::TextAlignment::Center);
    caption->setText(columns[i].caption);
    topView->addSubview(caption);
    auto number = attendanceDetailLabel(kit::Rect(x, lineY + 25, W / 3 - 1, 35), 30, columns[i].hex,
                                        kit::TextAlignment::Center);
    number->setText(columns[i].value);
    topView->addSubview(number);
    if (i > 0) topView->addSubview(attendanceDetailLine(kit::Rect(x, lineY + 10, 0.5, 40)));
  }

  // The selection bar.
  midView = std::make_shared<kit::View>(kit::Rect(0, 125, W, 40));
  midView->setBackgroundColor(kit::Color::whiteColor());
  panel->addSubview(midView);
  allSelectedImageView = std::make_shared<kit::ImageView>(kit::Rect(10, 10, 20, 20));
  allSelectedImageView->setImage(kit::Image::named(kCheckOff));
  midView->addSubview(allSelectedImageView);
  allSelectedBtn = std::make_shared<kit::Button>(kit::Rect(10, 10, 55, 20));
  allSelectedBtn->setBackgroundColor(kit::Color::clear());
  allSelectedBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->allSelectedBtnClick();
  });
  auto allLabel = attendanceDetailLabel(kit::Rect(35, 10, 30, 20), 14, "#a5a5a5");
  allLabel->setText("全选");
  midView->addSubview(allLabel);
  // Added after the mark and the label, so that the clear button lies over both. Its span from 10
  // to 65 covers the mark (10 to 30) and the text (35 to 65).
  midView->addSubview(allSelectedBtn);
  const char* titles[] = {"签到", "请假", "缺勤", "迟到"};
  // Four buttons with 10-point gaps share what is left of x = 70. On a 320-wide screen each is 250
  // / 4 - 10 = 52.5 wide, they start at 70, 132.5, 195 and 257.5, and the last ends 10 before the
  // edge.
  const double bw = (W - 70) / 4 - 10;
  // The time panel finds the "请假" button by its index 1, so a second build must not append behind
  // old buttons.
  statusButtons.clear();
  for (int i = 0; i < 4; ++i) {
    auto button = std::make_shared<kit::Button>(kit::Rect(70 + i * (bw + 10), 5, bw, 30));
    button->setBackgroundImage(kit::Image::named("今日考勤4"));
    button->setTitle(titles[i]);
    button->setTitleColor(attendanceDetailHex("#2cc5fe"));
    button->titleLabel()->setFont(kit::Font::system(14));
    // The position doubles as the state code, i + 1: "签到" sends 1 and "迟到" sends 4. Reordering the
    // titles would change the codes sent. The index is captured by value because the loop variable
    // is gone when the tap comes.
    button->addAction(kit::controlEvent::TouchUpInside, [weak, i](kit::Control&) {
      if (auto s = weak.lock()) s->requestNetworkWithState(i + 1);
    });
    midView->addSubview(button);
    statusButtons.push_back(button);
  }

  // The pupils.
  tableView = std::make_shared<kit::TableView>(kit::Rect(0, 229, W, H - 229), kit::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(tableView);

  // The arrival-time panel, hidden.
  backView = std::make_shared<kit::View>(kit::Rect(0, 0, W, H - 216));
  backView->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.6));
  backView->setHidden(true);
  optionView = std::make_shared<kit::View>(kit::Rect(0, H - 276, W, 30));
  optionView->setBackgroundColor(attendanceDetailHex("f2f2f2"));
  auto sure = std::make_shared<kit::Button>(kit::Rect(20, 0, 60, 30));
  auto cancel = std::make_shared<kit::Button>(kit::Rect(W - 80, 0, 60, 30));
  sure->setTitle("设置");
  cancel->setTitle("取消");
  for (const auto& b : {sure, cancel}) {
    b->titleLabel()->setFont(kit::Font::system(20));
    b->setTitleColor(attendanceDetailHex("15aaef"));
    optionView->addSubview(b);
  }
  sure->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->sureBtnClick();
  });
  cancel->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->cancelBtnClick();
  });
  backView->addSubview(optionView);
  showView = std::make_shared<kit::View>(kit::Rect(0, H - 246, W, 30));
  showView->setBackgroundColor(kit::Color::whiteColor());
  auto caption = attendanceDetailLabel(kit::Rect(30, 4, W / 2 - 50, 20), 20, nullptr);
  caption->setText("到校时间:");
  showView->addSubview(caption);
  timeLabel = attendanceDetailLabel(kit::Rect(W / 2, 4, W / 2 - 50, 20), 20, nullptr, kit::TextAlignment::Right);
  showView->addSubview(timeLabel);
  showView->addSubview(attendanceDetailLine(kit::Rect(0, 29.5, W, 0.5)));
  backView->addSubview(showView);
  view()->addSubview(backView);
  // The picker is a child of the main view, not of backView, so each has to be shown, hidden and
  // brought to the front separately.
  datePicker = std::make_shared<kit::DatePicker>(kit::Rect(0, H - 216, W, 216));
  datePicker->setDatePickerMode(kit::DatePicker::Mode::Time);
  datePicker->setBackgroundColor(kit::Color::whiteColor());
  datePicker->setHidden(true);
  datePicker->addAction(kit::controlEvent::ValueChanged, [weak](kit::Control& sender) {
    if (auto s = weak.lock()) s->valueChanged(static_cast<kit::DatePicker&>(sender));
  });
  view()->addSubview(datePicker);

  // tempArr and allSelected describe the same selection and are reset together.
  tempArr.clear();
  allSelected = false;
}

// --- Selection ------------------------------------------------------------------------------------

std::vector<std::shared_ptr<AttendanceDetailModel>> AttendanceDetailViewController::shownRecords() const {
  // Walks studentsArr rather than joining the sections, which keeps the input order. The states
  // accepted here must match those that groupingAttendanceDetailArr sorts in; otherwise the
  // comparison behind "全选" counts pupils who have no row.
  std::vector<std::shared_ptr<AttendanceDetailModel>> out;
  for (const auto& record : studentsArr) {
    const std::string state = record->state.value_or("");
    if (state == "1" || state == "2" || state == "3" || state == "4") out.push_back(record);
  }
  return out;
}

void AttendanceDetailViewController::showAllMark() {
  // May be called before initView has made the mark; allSelected keeps its value either way.
  if (allSelectedImageView) allSelectedImageView->setImage(kit::Image::named(allSelected ? kCheckOn : kCheckOff));
}

// Expects isSelected to hold the new value already, as the cell sets it before calling. The search
// keeps a record from entering twice, which would upset the count compared below. With six records
// shown, the sixth tick turns "全选" on, and removing one tick turns it off again.
void AttendanceDetailViewController::selectedBtnClickDelegate(const std::shared_ptr<AttendanceDetailModel>& model) {
  if (model->isSelected) {
    if (std::find(tempArr.begin(), tempArr.end(), model) == tempArr.end()) tempArr.push_back(model);
  } else {
    tempArr.erase(std::remove(tempArr.begin(), tempArr.end(), model), tempArr.end());
  }
  // Records of an unknown state are not shown and cannot be selected, so the mark
  // compares with the records the sections show.
  allSelected = tempArr.size() == shownRecords().size();
  showAllMark();
  if (tableView) tableView->reloadData();
}

// A partial selection counts as not all selected, so the first press completes it and the second
// clears it. tempArr is replaced, not extended, so pupils ticked earlier do not appear twice.
void AttendanceDetailViewController::allSelectedBtnClick() {
  const auto shown = shownRecords();
  if (allSelected) {
    for (const auto& record : shown) record->isSelected = false;
    tempArr.clear();
  } else {
    tempArr = shown;
    for (const auto& record : shown) record->isSelected = true;
  }
  allSelected = !allSelected;
  showAllMark();
  if (tableView) tableView->reloadData();
}

// The ids follow tempArr: the order of ticking, or input order after "全选". Ticking pupil 3 and
// then pupil 1 gives "3,1". Records and selection stay as they are; the outcome is left to the
// hook.
void AttendanceDetailViewController::requestNetworkWithState(int state) {
  std::string ids;
  for (const auto& record : tempArr) {
    ids = ids.empty() ? record->studentId.value_or("") : ids + "," + record->studentId.value_or("");
  }
  // Tests the joined text rather than tempArr, so a lone selected record without an id also leads
  // to the tip.
  if (ids.empty()) {
    showMsg(kNoneSelected);
    return;
  }
  if (onStatusChange) onStatusChange(kit::DateFormatter("yyyy-MM-dd").format(currentDate), ids, state);
}

// --- Arrival time ---------------------------------------------------------------------------------

void AttendanceDetailViewController::arriveTimeBtnClick() {
  backView->setHidden(false);
  datePicker->setHidden(false);
  // The order matters: the backdrop comes forward first, then the picker, which thus ends up as
  // the frontmost view.
  view()->bringSubviewToFront(backView.get());
  view()->bringSubviewToFront(datePicker.get());
  // The "请假" button stays hidden while the panel is open; sureBtnClick and cancelBtnClick both
  // bring it back, and a further way of closing would have to do so too.
  if (statusButtons.size() > 1) statusButtons[1]->setHidden(true);
  showWaitingView();
}

void AttendanceDetailViewController::valueChanged(kit::DatePicker& picker) {
  // The label is also the only store of the chosen time: sureBtnClick hands its text on, so a
  // change of format here changes what the hook receives.
  timeLabel->setText(kit::DateFormatter("HH:mm").format(picker.date()));
}

void AttendanceDetailViewController::sureBtnClick() {
  backView->setHidden(true);
  datePicker->setHidden(true);
  if (statusButtons.size() > 1) statusButtons[1]->setHidden(false);
  showWaitingView();
  // The day has no dashes here, unlike the one for onStatusChange: 7 April 2015 goes out as
  // "20150407", not "2015-04-07".
  if (onArrivalTime) onArrivalTime(kit::DateFormatter("yyyyMMdd").format(currentDate), timeLabel->text());
}

// Closes the panel without calling the hook. The label keeps its text, so a time picked earlier is
// still there when the panel opens again.
void AttendanceDetailViewController::cancelBtnClick() {
  backView->setHidden(true);
  datePicker->setHidden(true);
  if (statusButtons.size() > 1) statusButtons[1]->setHidden(false);
}

// --- Leave detail ---------------------------------------------------------------------------------

void AttendanceDetailViewController::makeDetailPopup() {
  // Only builds the views. Those inside the backdrop start with empty frames, because their places
  // depend on the height of the reason, which setFrames receives later.
  const kit::Rect screen = kit::Screen::mainBounds();
  detailBackView = std::make_shared<kit::View>(screen);
  detailBackView->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.7));
  detailView = std::make_shared<kit::View>(kit::Rect());
  detailView->setBackgroundColor(kit::Color::whiteColor());
  detailBackView->addSubview(detailView);
  detailAvatar = std::make_shared<LumoImageView>(kit::Rect());
  detailAvatar->setCornerRadius(15);
  detailAvatar->setClipsToBounds(true);
  detailName = attendanceDetailLabel(kit::Rect(), 20, nullptr, kit::TextAlignment::Center);
  detailApplyDay = attendanceDetailLabel(kit::Rect(), 12, "#838383", kit::TextAlignment::Center);
  detailReason = attendanceDetailLabel(kit::Rect(), 16, nullptr);
  // Zero lifts the limit on lines, so a long reason can wrap within the height measured for it.
  detailReason->setNumberOfLines(0);
  detailLeaveTime = attendanceDetailLabel(kit::Rect(), 14, "#838383");
  detailLine = std::make_shared<kit::ImageView>(kit::Rect());
  detailLine->setBackgroundColor(attendanceDetailHex("#838383"));
  detailSureBtn = std::make_shared<kit::Button>(kit::Rect());
  detailSureBtn->setTitleColor(attendanceDetailHex("#00aeff"));
  std::weak_ptr<AttendanceDetailViewController> weak = shared_from(this);
  detailSureBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto s = weak.lock()) s->clickSureBtn();
  });
  for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{
           detailAvatar, detailName, detailApplyDay, detailReason, detailLeaveTime, detailLine, detailSureBtn}) {
    detailView->addSubview(v);
  }
  view()->addSubview(detailBackView);
}

void AttendanceDetailViewController::AttendanceDetailBtnClickDelegate(
    const std::shared_ptr<AttendanceDetailModel>& model) {
  // The pop-up is made once and refilled for later records, so each text below is set even when
  // the record has none; otherwise the previous pupil's would remain.
  if (!detailBackView) makeDetailPopup();
  detailBackView->setHidden(false);
  view()->bringSubviewToFront(detailBackView.get());
  // A first layout with a provisional height of 20. It gives detailView its width, which is still
  // zero after makeDetailPopup and is needed for measuring below.
  setFrames(20);
  const std::string pic = model->studentPic.value_or("");
  if (pic.empty()) {
    detailAvatar->setImage(kit::Image::named(AttendanceDetailTableViewCell::kDefaultHead));
  } else {
    detailAvatar->setImageForAllSDK(pic, kit::Image::named(AttendanceDetailTableViewCell::kDefaultHead));
  }
  detailName->setText(model->studentName.value_or(""));
  detailApplyDay->setText(model->applyDay());
  detailReason->setText(model->reason.value_or(""));
  detailLeaveTime->setText("请假时间:" + model->leaveTime.value_or(""));
  // Only "0" reads "确定"; other values read "已同意". The tap does the same in both cases: it closes
  // the pop-up.
  detailSureBtn->setTitle(model->isConfirm.value_or("") == "0" ? "确定" : "已同意");
  // This must equal the width setFrames gives the reason label, or the measured height would not
  // fit the wrapping. On a 320-wide screen the box is 280 and the text 240. The height of 1e7
  // stands for no limit.
  const double width = detailView->frame().width() - 40;
  setFrames(Size::ios67sizeWithFont(model->reason.value_or(""), kit::Font::system(16), kit::Size{width, 1e7}).height);
  leaveDTO = model;
}

// Stacks the views from top to bottom, each placed from the bottom edge of the one before, so the
// order of the lines is fixed and detailView comes last. For a reason 20 high: picture 10 to 40,
// name 50 to 70, day 75 to 90, reason 100 to 120, leave period 130 to 145, line at 155, button
// 155.5 to 195.5. The box is then 195.5 high, and a taller reason lengthens it by the difference.
void AttendanceDetailViewController::setFrames(double reasonHeight) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width() - 40;
  detailAvatar->setFrame(kit::Rect(W / 2 - 15, 10, 30, 30));
  detailName->setFrame(kit::Rect(20, detailAvatar->frame().maxY() + 10, W - 40, 20));
  detailApplyDay->setFrame(kit::Rect(20, detailName->frame().maxY() + 5, W - 40, 15));
  detailReason->setFrame(kit::Rect(20, detailApplyDay->frame().maxY() + 10, W - 40, reasonHeight));
  detailLeaveTime->setFrame(kit::Rect(20, detailReason->frame().maxY() + 10, W - 40, 15));
  detailLine->setFrame(kit::Rect(0, detailLeaveTime->frame().maxY() + 10, W, 0.5));
  detailSureBtn->setFrame(kit::Rect(20, detailLine->frame().maxY(), W - 40, 40));
  detailView->setFrame(kit::Rect(20, screen.height() / 4, W, detailSureBtn->frame().maxY()));
}

void AttendanceDetailViewController::clickSureBtn() {
  // Hidden rather than removed, so the next request finds it ready. The check covers a call before
  // the first pop-up.
  if (detailBackView) detailBackView->setHidden(true);
}

// --- Table ----------------------------------------------------------------------------------------

const std::vector<std::shared_ptr<AttendanceDetailModel>>& AttendanceDetailViewController::sectionRecords(
    int section) const {
  // The numbering must agree with AttendanceDetailTableViewCell::setModel, which picks the look by
  // the same index. Like there, whatever is neither 0 nor 1 counts as arrived.
  return section == 0 ? QjArr : section == 1 ? QqAndCdArr : DxArr;
}

// Fixed at three: an empty group keeps its section, so the indices of the others do not shift.
int AttendanceDetailViewController::numberOfSectionsInTableView(kit::TableView&) { return 3; }

int AttendanceDetailViewController::numberOfRowsInSection(kit::TableView&, int section) {
  return static_cast<int>(sectionRecords(section).size());
}

std::shared_ptr<kit::TableViewCell> AttendanceDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The three sections share one reuse identifier, so a row that showed a pupil on leave may come
  // back for one who arrived. This works because setModel resets what differs between sections.
  auto cell = std::dynamic_pointer_cast<AttendanceDetailTableViewCell>(table.dequeueReusableCell("all"));
  if (!cell) cell = std::make_shared<AttendanceDetailTableViewCell>("all");
  cell->delegate = std::static_pointer_cast<AttendanceDetailCellDelegate>(shared_from(this));
  const auto& records = sectionRecords(indexPath.section);
  // A row outside the list leaves the cell as it was dequeued instead of reading past the end.
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < records.size()) {
    cell->setModel(records[static_cast<std::size_t>(indexPath.row)], indexPath.section);
  }
  return cell;
}

double AttendanceDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 40; }

// Nearly zero rather than 0, which UIKit's grouped tables take as a request for the default
// height.
double AttendanceDetailViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.000001; }

double AttendanceDetailViewController::heightForFooterInSection(kit::TableView&, int section) {
  // A gap of 10 follows the first two sections, even when they are empty; the last gets
  // practically none.
  return section < 2 ? 10 : 0.000001;
}

}  // namespace hl
