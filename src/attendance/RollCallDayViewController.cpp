/*
 * Runs one page on which a teacher marks today's children and sends the result. Class choices from
 * the page before, the title menu or a notification meet in selectClass, which empties the page,
 * takes a new number from m_selection and requests the children. The answer passes through
 * didReceiveMembers to fillRollCall, which sets the list, the counts and the grid. A tap on a cell
 * remembers the child in m_currentStudent and opens a sheet whose answer changes the mark and both
 * counts. confirm then sends what m_studentInfos holds, with the photo path if one was uploaded,
 * and checkRecord moves on to the monthly page. viewDidLoad must build the views before the first
 * selectClass, since that call already writes to them.
 */
#include "attendance/RollCallDayViewController.h"

#include <cmath>

#include "attendance/CommunicationActionProcessor.h"
#include "attendance/CreateKaoqinClient.h"
#include "attendance/GetKaoqinMembersClient.h"
#include "attendance/RollCallDayGridViewCell.h"
#include "attendance/RollCallDayPhotoViewController.h"
#include "attendance/RollCallMarks.h"
#include "attendance/RollCallMonthViewController.h"
#include "attendance/RollCallSearchViewController.h"
#include "attendance/SendRollCallPicClient.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// The layout's geometry: the chart panel over the grid, the buttons below the page.
constexpr double kRollCallChartPanelHeight = 214;
constexpr double kRollCallGridHeight = 300;  // six rows of 50 points
constexpr double kRollCallRingRadius = 64;
constexpr double kRollCallRingWidth = 11;
constexpr double kRollCallButtonBarHeight = 56;

// Pads with zeros, so month 3 is written 03 and the text has ten characters for a four-digit year.
// snprintf cuts anything longer to fit the 16 bytes.
std::string rollCallDateText(const SimpleDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", date.year, date.month, date.day);
  return text;
}

// The result is dereferenced at once, so hex has to be a text that colorWithHexString can turn
// into a colour.
kit::Color rollCallColour(const char* hex) { return *Expanded::colorWithHexString(hex); }

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

RollCallDayViewController::RollCallDayViewController(std::vector<MyClassListDTO> classInfos, std::size_t classIndex,
                                                     std::weak_ptr<kit::ViewController> homeSchoolVc,
                                                     bool fromRollCallMonth)
    : m_classInfos(std::move(classInfos)),
      m_classIndex(classIndex),
      m_homeSchoolVc(std::move(homeSchoolVc)),
      m_isFromRollCallMonth(fromRollCallMonth) {}

// The address of m_observer is the key under which viewDidLoad registers its observers, so one
// call removes them together. The value of the char does not matter.
RollCallDayViewController::~RollCallDayViewController() {
  kit::NotificationCenter::defaultCenter().removeObserver(&m_observer);
}

// Needs the page to be owned by a shared_ptr already, so it cannot be used in the constructor or
// the destructor. This is why delegates and handlers are set up from viewDidLoad on.
std::shared_ptr<RollCallDayViewController> RollCallDayViewController::self() {
  return std::static_pointer_cast<RollCallDayViewController>(shared_from_this());
}

void RollCallDayViewController::viewDidLoad() {
  // The base set-up goes first because the steps below work on members inherited from it, such as
  // m_rightBtn and navigationBG.
  BaseViewController::viewDidLoad();
  // 1. Data: the day is taken once, now.
  m_studentInfos.clear();
  // The date label, the members request and the confirmation all read this value, so a page left
  // open past midnight stays with the day on which it was opened.
  m_date = SimpleDate(kit::Date::now());
  m_imageUrl.clear();
  m_classNames.clear();
  // A class without a name still gets an entry, an empty one. Menu rows are used directly as
  // indexes into m_classInfos, so both lists must keep the same length and order.
  for (const MyClassListDTO& info : m_classInfos) m_classNames.push_back(info.classNameStr.value_or(""));

  // 2. Navigation bar: "添加图片" and the class title with its button.
  setTitle("");
  const double width = kit::Screen::mainBounds().width();
  m_rightBtn->setHidden(false);
  m_rightBtn->setTitle(kAddPicTitle);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setImage(nullptr);
  m_rightBtn->setFrame(kit::Rect(width - 100, 20, 100, 44));
  // The button is inherited and may carry an action already; without this a tap could run that one
  // as well as addPic.
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  // The page owns these controls, so a handler holding it strongly would form a cycle and the
  // destructor would not run. The handlers lock this weak pointer and do nothing once the page is
  // gone.
  std::weak_ptr<RollCallDayViewController> weak = self();
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->addPic();
  });
  const kit::Rect bar = navigationBG->frame();
  classLabel = std::make_shared<kit::Label>(kit::Rect(90, 8, bar.width() - 180, bar.height()));
  classLabel->setBackgroundColor(kit::Color::clear());
  classLabel->setTextColor(kit::Color::whiteColor());
  classLabel->setTextAlignment(kit::TextAlignment::Center);
  classLabel->setFont(kit::Font::boldSystem(21));
  view()->addSubview(classLabel);
  // The label shows the title and this clear button, laid over the same frame, takes the tap for
  // it.
  auto titleButton = std::make_shared<kit::Button>(classLabel->frame());
  titleButton->setBackgroundColor(kit::Color::clear());
  titleButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->switchClass();
  });
  view()->addSubview(titleButton);

  // Creates dateLabel, chartBg, chartPanel and gridView, which the steps below use, so it cannot
  // be moved further down.
  RollCallDayViewControllerLayout();

  // 3. The date label.
  dateLabel->setText("今日考勤：" + rollCallDateText(m_date));

  // 4. The ring and the totals label over the chart background.
  ringView = std::make_shared<CSView>(chartBg->frame());
  ringView->setBackgroundColor(kit::Color::clear());
  ringView->setFillColor(kit::Color::clear());
  ringView->setShowsLegend(false);
  ringView->setStartAngle(270);
  ringView->setLineWidth(kRollCallRingWidth);
  ringView->setRadius(kRollCallRingRadius);
  // Leaves taps on the ring to the chart panel beneath it, where they fold the menu.
  ringView->setUserInteractionEnabled(false);
  chartPanel->addSubview(ringView);
  totalsLabel = std::make_shared<kit::Label>(chartBg->frame());
  totalsLabel->setTextAlignment(kit::TextAlignment::Center);
  totalsLabel->setBackgroundColor(kit::Color::clear());
  totalsLabel->setNumberOfLines(0);
  chartPanel->addSubview(totalsLabel);

  // 5. The grid: 6 × 3, no margin, vertical, its own scrolling off; a tap on it folds
  //    the menu without taking the touch from the cells.
  gridView->setNumberOfRowsPerPage(kGridRows);
  gridView->setNumberOfColumnsPerPage(kGridColumns);
  gridView->setCellMargin(0);
  gridView->setLayoutStyle(kit::GridLayoutStyle::Vertical);
  // The page scrolls as a whole in outerScrollView. For long classes didFinishLoading makes the
  // grid taller instead of letting it scroll inside.
  gridView->setScrollEnabled(false);
  gridView->setDataSource(std::static_pointer_cast<kit::GridViewDataSource>(self()));
  gridView->setDelegate(std::static_pointer_cast<kit::GridViewDelegate>(self()));
  auto fold = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto me = weak.lock()) me->foldMenu();
  });
  fold->setCancelsTouchesInView(false);
  gridView->addGestureRecognizer(fold);
  // Must be read before the first selectClass and while the grid still has its starting height of
  // 300. resetGrid returns to this height, and didFinishLoading divides it by 6 rows to get 50
  // points a row.
  m_originGridViewHeight = gridView->frame().height();

  // 6. Counts.
  m_leaveNum = 0;
  m_absenceNum = 0;
  addTotalNum("0", "0", "0");

  // 7. The class handed in.
  if (!m_classInfos.empty()) selectClass(m_classIndex);
  view()->setBackgroundColor(kit::Color::whiteColor());

  // 8. The notifications (until the page is destroyed).
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  // The notification carries the photo's new path. A payload that is not a text leaves the path
  // empty, which makes addPic open the camera again rather than the photo page.
  center.addObserver(&m_observer, RollCallDayPhotoViewController::kChangeRollCallPhoto,
                     [weak](const kit::Notification& n) {
                       auto me = weak.lock();
                       if (!me) return;
                       me->m_imageUrl = n.userInfo.is_string() ? n.userInfo.get<std::string>() : std::string();
                       me->m_uploadedImage = RollCallDayPhotoViewController::storedPhoto();
                     });
  // Makes the handler for either counter. The posted number is added, so it has to be a change and
  // not a new total: with 3 on leave, a payload of -1 gives 2. The grid is reloaded because cells
  // read a child's state when they are made.
  auto countObserver = [weak](bool leave) {
    return [weak, leave](const kit::Notification& n) {
      auto me = weak.lock();
      if (!me || !n.userInfo.is_number_integer()) return;
      (leave ? me->m_leaveNum : me->m_absenceNum) += n.userInfo.get<int>();
      me->redrawTotals();
      me->gridView->reloadData();
    };
  };
  center.addObserver(&m_observer, RollCallMarks::kUpDateRollCallLeave, countObserver(true));
  center.addObserver(&m_observer, RollCallMarks::kUpDateRollCallAbsence, countObserver(false));
  center.addObserver(&m_observer, kSwitchClassNotification, [weak](const kit::Notification& n) {
    auto me = weak.lock();
    if (!me || me->m_classInfos.empty() || !n.userInfo.is_number_integer()) return;
    const long long row = n.userInfo.get<long long>();
    // A negative row is stopped before the cast to an unsigned type; a row past the end is refused
    // by selectClass.
    if (row >= 0) me->selectClass(static_cast<std::size_t>(row));
  });
}

void RollCallDayViewController::RollCallDayViewControllerLayout() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  std::weak_ptr<RollCallDayViewController> weak = self();

  outerScrollView = std::make_shared<kit::ScrollView>(
      kit::Rect(0, 64, w, screen.height() - 64 - kRollCallButtonBarHeight));
  // Starts at 214 + 300 = 514 points; didFinishLoading replaces the height once the number of rows
  // is known.
  outerScrollView->setContentSize({w, kRollCallChartPanelHeight + kRollCallGridHeight});
  outerScrollView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self()));
  view()->addSubview(outerScrollView);

  chartPanel = std::make_shared<kit::View>(kit::Rect(0, 0, w, kRollCallChartPanelHeight));
  auto touch = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto me = weak.lock()) me->chartPanelTouched();
  });
  chartPanel->addGestureRecognizer(touch);
  outerScrollView->addSubview(chartPanel);
  chartBg = std::make_shared<kit::View>(kit::Rect((w - 160) / 2, 10, 160, 160));
  chartBg->setBackgroundColor(kit::Color::clear());
  // The ring's track: a light ring under the ring's slices, of their radius and width,
  // so that the clear share (those present) still shows as the rest of the ring.
  const double trackSide = 2 * kRollCallRingRadius + kRollCallRingWidth;
  // With radius 64 and width 11 the side is 139, which leaves (160 - 139) / 2 = 10.5 points around
  // the track and centres it in chartBg. Half the side, 69.5, is the radius plus half the line
  // width, so a change to either constant moves the track along with the ring.
  auto track = std::make_shared<kit::View>(
      kit::Rect((160 - trackSide) / 2, (160 - trackSide) / 2, trackSide, trackSide));
  track->setBackgroundColor(kit::Color::clear());
  track->setCornerRadius(trackSide / 2);
  track->setBorderWidth(kRollCallRingWidth);
  track->setBorderColor(rollCallColour("#E8EEF1"));
  track->setUserInteractionEnabled(false);
  chartBg->addSubview(track);
  chartPanel->addSubview(chartBg);

  dateLabel = std::make_shared<kit::Label>(kit::Rect(10, 180, w - 120, 30));
  dateLabel->setFont(kit::Font::system(15));
  dateLabel->setTextColor(rollCallColour("#5e5e5e"));
  chartPanel->addSubview(dateLabel);
  searchPanel = std::make_shared<kit::Button>(kit::Rect(w - 105, 183, 95, 26));
  searchPanel->setTitle(kSearchTitle);
  searchPanel->setTitleColor(rollCallColour("#60CDF6"));
  searchPanel->titleLabel()->setFont(kit::Font::system(14));
  searchPanel->setBorderWidth(1);
  searchPanel->setBorderColor(rollCallColour("#60CDF6"));
  searchPanel->setCornerRadius(13);
  searchPanel->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->jumpToSearch();
  });
  chartPanel->addSubview(searchPanel);

  gridView = std::make_shared<kit::GridView>(kit::Rect(0, kRollCallChartPanelHeight, w, kRollCallGridHeight));
  outerScrollView->addSubview(gridView);

  // The 45 points are three gaps of 15: left, middle and right. On a width of 375 each button is
  // 165 wide, and the second starts at 30 + 165 = 195.
  const double buttonWidth = (w - 45) / 2;
  // The bar is 56 high and the buttons 36, so starting 10 points into it leaves 10 points below
  // them.
  const double y = screen.height() - kRollCallButtonBarHeight + 10;
  recordButton = std::make_shared<kit::Button>(kit::Rect(15, y, buttonWidth, 36));
  recordButton->setTitle(kRecordTitle);
  recordButton->setBackgroundImage(kit::Image::named("rollcall_record_btn"));
  recordButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->checkRecord(true);
  });
  confirmButton = std::make_shared<kit::Button>(kit::Rect(30 + buttonWidth, y, buttonWidth, 36));
  confirmButton->setTitle(kConfirmTitle);
  confirmButton->setBackgroundImage(kit::Image::named("rollcall_confirm_btn"));
  confirmButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->confirmRollCallClicked();
  });
  for (const auto& button : {recordButton, confirmButton}) {
    button->setTitleColor(kit::Color::whiteColor());
    view()->addSubview(button);
  }
}

// --- Class menu ----------------------------------------------------------------------------------

void RollCallDayViewController::switchClass() {
  if (m_classMenu) m_classMenu->removeFromSuperview();
  const kit::Rect label = classLabel->frame();
  // A new menu is made on each call, so whether the list was open has to be read from the old one
  // before it is replaced. That decides between folding and opening.
  const bool wasShowing = m_classMenu && m_classMenu->showList();
  m_classMenu = std::make_shared<DropDownMenu>(
      kit::Rect((view()->frame().width() - label.width()) / 2, 60, label.width(), label.height()), 300, 0, 40,
      m_classNames, 0.5, std::static_pointer_cast<DropDownMenuDelegate>(self()));
  view()->addSubview(m_classMenu);
  if (wasShowing) {
    m_classMenu->coilup();
  } else {
    m_classMenu->dropdown();
  }
}

// May be called at any time: before the first tap on the title there is no menu, and a folded one
// is left alone.
void RollCallDayViewController::foldMenu() {
  if (m_classMenu && m_classMenu->showList()) m_classMenu->coilup();
}

void RollCallDayViewController::scrollViewWillBeginDragging(kit::ScrollView&) { foldMenu(); }

void RollCallDayViewController::selectMenu(DropDownMenu&, const kit::IndexPath& AtIndexPath) {
  if (AtIndexPath.row >= 0) selectClass(static_cast<std::size_t>(AtIndexPath.row));
}

void RollCallDayViewController::selectClass(std::size_t row) {
  if (row >= m_classInfos.size()) return;
  // Has to be worked out before the index is overwritten. m_selectedClassIndex starts at 0, so a
  // first choice of row 0 would look like no change; the test for number 0 makes it count as a
  // switch.
  const bool switched = row != m_selectedClassIndex || m_selection.newest() == 0;
  m_selectedClassIndex = row;
  classLabel->setText(m_classInfos[row].classNameStr.value_or(""));
  // The earlier class's children, counts and photo go at once: nothing of them may
  // be confirmed under this class's id.
  clearRollCall();
  // Choosing the same class again keeps its photo. On a switch the path, the picture and the
  // stored copy go together, so that addPic and confirm start without a photo for the new class.
  if (switched && !m_imageUrl.empty()) {
    m_imageUrl.clear();
    m_uploadedImage = nullptr;
    RollCallDayPhotoViewController::forgetStoredPhoto();
  }
  loadRollCall();
  // This and the notification below run for each accepted choice, even of the same row, and do not
  // wait for the children. A listener cannot take the notification as a sign that the list is
  // loaded.
  kit::UserDefaults::standard().setString(HomeAndeSchoolViewController::lastClassKey(), selectedClassId());
  kit::NotificationCenter::defaultCenter().post(kSelectClassNotification, this, static_cast<long long>(row));
}

// Gives an empty text both for an index outside the list and for a class without an id, so a
// caller cannot tell the two apart.
std::string RollCallDayViewController::selectedClassId() const {
  return m_selectedClassIndex < m_classInfos.size() ? m_classInfos[m_selectedClassIndex].classroomIdStr.value_or("")
                                                    : std::string();
}

// --- Loading --------------------------------------------------------------------------------------

void RollCallDayViewController::clearRollCall() {
  m_studentInfos.clear();
  // A sheet may still be open for a child of the earlier list. With no current student its answer
  // marks nobody and leaves the new class's counts alone.
  m_currentStudent.reset();
  m_leaveNum = 0;
  m_absenceNum = 0;
  addTotalNum("0", "0", "0");
  resetGrid();
}

void RollCallDayViewController::loadRollCall() {
  // Taking a number makes it the newest one. If class A got 1 and class B then got 2, A's late
  // answer still carries 1, fails isNewest and does not touch B's page.
  const std::uint64_t selection = m_selection.next();
  const std::string classId = selectedClassId();
  // The waiting views of this page stay until their answers, taking the touches: marks
  // given before the children arrive, a second confirmation, or one sent before the
  // photo's path is back would each send a roll call other than the one meant.
  showWaitNotHideView();
  // Held strongly, unlike in the control handlers: the page stays alive until the request has
  // answered, even if it was popped meanwhile.
  auto me = self();
  GetKaoqinMembersClient::sharedClient().getKaoqin(
      classId, m_date.dayString(),
      [me, selection, classId](const GetKaoqinMembersRet& ret) {
        // Comes before the check for the newest choice, because a dropped answer must take its
        // waiting view away too.
        me->removeWaitingView();
        if (!me->m_selection.isNewest(selection)) return;  // a later choice owns the page
        me->didReceiveMembers(classId, ret);
      },
      [me](const PlatformError&) { me->showError(); });
}

void RollCallDayViewController::didReceiveMembers(const std::string&, const GetKaoqinMembersRet& ret) {
  // The order of the tests matters. An empty class is recognised by its code and its exact text, a
  // day already taken by a part of the message whatever the code, and after these "0" leads to the
  // children.
  if (ret.ret == "-1" && ret.msg == kNoPupilsText) {
    showMsg(ret.msg);
    clearRollCall();
    addTotalNum(std::to_string(m_studentInfos.size()), "0", "0");
    return;
  }
  // checkRecord sets this flag, so while it stays set an answer for a day already taken no longer
  // opens the monthly page. It falls to the tests below, which show the children for "0" and
  // otherwise the message.
  if (!kit::UserDefaults::standard().boolForKey(kMonthPushedKey) && ret.msg.find(kTakenText) != std::string::npos) {
    checkRecord(false);
    return;
  }
  if (ret.ret == "0") {
    fillRollCall(ret.data);
    return;
  }
  // The list was emptied when the class was chosen, so after a refused request the grid stays
  // empty and confirm has nothing to send.
  showMsg(ret.msg);
}

void RollCallDayViewController::fillRollCall(const RollCallStudentList& children) {
  m_studentInfos = children;
  // Both counts are taken afresh from the children's states, since an answer may bring marks with
  // it. Later marks adjust the counts by differences.
  m_leaveNum = RollCallMarks::countInState(m_studentInfos, kRollCallLeave);
  m_absenceNum = RollCallMarks::countInState(m_studentInfos, kRollCallAbsent);
  addTotalNum(std::to_string(m_studentInfos.size()), std::to_string(m_absenceNum), std::to_string(m_leaveNum));
  resetGrid();
}

// --- Grid ---------------------------------------------------------------------------------------------

void RollCallDayViewController::resetGrid() {
  // Must be set before reloadData, as it tells didFinishLoading to fit the heights. Reloads after
  // a mark leave it false and so keep the layout as it is.
  m_isGridViewReloading = true;
  // didFinishLoading left the rows and the inner height fitted to the earlier class. Both go back
  // to the starting shape so that the new list is laid out from 6 rows in 300 points.
  gridView->setNumberOfRowsPerPage(kGridRows);
  gridView->setNumberOfColumnsPerPage(kGridColumns);
  kit::Rect inner = gridView->scrollView()->frame();
  inner.size.height = m_originGridViewHeight;
  gridView->scrollView()->setFrame(inner);
  gridView->reloadData();
}

int RollCallDayViewController::numberOfCellsInGridView(kit::GridView&) {
  const int n = static_cast<int>(m_studentInfos.size());
  // Rounds up to whole rows: 7 children give (7 + 2) / 3 * 3 = 9 cells, the last two blank, and no
  // children give none.
  return (n + kGridColumns - 1) / kGridColumns * kGridColumns;
}

std::shared_ptr<kit::GridViewCell> RollCallDayViewController::cellAtIndex(kit::GridView& grid, int index) {
  auto cell = std::make_shared<RollCallDayGridViewCell>(grid.frameForCellAtIndex(index));
  // Cells that fill up the last row have no child behind them and stay without a name or state.
  if (index >= 0 && static_cast<std::size_t>(index) < m_studentInfos.size()) {
    cell->nameLabel->setText(m_studentInfos[index]->name);
    cell->setState(m_studentInfos[index]->state);
  }
  return cell;
}

void RollCallDayViewController::didFinishLoading(kit::GridView& grid) {
  if (!m_isGridViewReloading) return;
  // Cleared before the sizes change, so that if one of the calls below reports loading again, that
  // report returns at once.
  m_isGridViewReloading = false;
  // With 20 children this is (20 + 2) / 3 = 7 rows, or 350 points at 50 a row, and the page's
  // content becomes 214 + 350 = 564 points high.
  const int rows = static_cast<int>((m_studentInfos.size() + kGridColumns - 1) / kGridColumns);
  const double rowHeight = m_originGridViewHeight / kGridRows;
  const double contentHeight = rows * rowHeight;
  // An empty class has 0 rows; the grid is still given one row per page.
  grid.setNumberOfRowsPerPage(std::max(rows, 1));
  const double w = view()->frame().width();
  outerScrollView->setContentSize({w, chartPanel->frame().height() + contentHeight});
  kit::Rect inner = grid.scrollView()->frame();
  inner.size.height = contentHeight;
  grid.scrollView()->setFrame(inner);
  // From 6 rows on the grid's frame takes the full content height, so the last rows lie inside it
  // and can be reached by scrolling the page. With fewer rows the frame is left as it is.
  if (m_originGridViewHeight <= contentHeight) {
    kit::Rect frame = grid.frame();
    frame.size.height = contentHeight;
    grid.setFrame(frame);
  }
}

void RollCallDayViewController::didSelectCell(kit::GridView&, kit::GridViewCell& cell, int index) {
  foldMenu();
  // The blank cells at the end of the last row can be tapped too, but have no child.
  if (index < 0 || static_cast<std::size_t>(index) >= m_studentInfos.size()) return;
  auto* rollCell = dynamic_cast<RollCallDayGridViewCell*>(&cell);
  if (!rollCell) return;
  // A second tap on a selected cell takes the selection back and opens no sheet.
  if (rollCell->selected) {
    rollCell->cellUnselect();
    return;
  }
  rollCell->cellSelected();
  m_currentStudent = m_studentInfos[index];
  auto sheet = std::make_shared<kit::ActionSheet>("", std::static_pointer_cast<kit::ActionSheetDelegate>(self()),
                                                  RollCallMarks::kCancel, "",
                                                  RollCallMarks::sheetButtons(*m_currentStudent));
  sheet->showInView(view());
}

void RollCallDayViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  // Posted before the button is looked at, so the cell's background is restored whichever button
  // closed the sheet.
  kit::NotificationCenter::defaultCenter().post(RollCallDayGridViewCell::kRestoreBgNotification, this);
  // The buttons depend on the child's state, so the answer is told by its title and not by its
  // position.
  const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
  if (m_currentStudent) {
    if (title == RollCallMarks::kCall) {
      m_commProcessor = CommunicationActionProcessor::initWithTelnum(m_currentStudent->phone);
      m_commProcessor->call();
    } else {
      // mark changes the child and returns what changed, and applyChanges carries that over to
      // both counters. An empty result means that the grid has nothing new to show.
      const auto changes = RollCallMarks::mark(*m_currentStudent, title);
      RollCallMarks::applyChanges(changes, m_leaveNum, m_absenceNum);
      if (!changes.empty()) gridView->reloadData();
    }
  }
  redrawTotals();
}

// --- Totals -------------------------------------------------------------------------------------------

void RollCallDayViewController::redrawTotals() {
  addTotalNum(m_totalNum, std::to_string(m_absenceNum), std::to_string(m_leaveNum));
}

void RollCallDayViewController::addTotalNum(const std::string& total, const std::string& absenceNum,
                                            const std::string& leaveNum) {
  // Kept as text because redrawTotals shows it again when just the marks change, and confirm sends
  // it as it stands.
  m_totalNum = total;
  totalsLabel->setAttributedText(RollCallMarks::dayTotalsText(total, absenceNum, leaveNum));
  // Leaves come before absences here, the reverse of this method's own parameters. Both are plain
  // numbers, so the compiler would not notice a swap.
  const RollCallMarks::RingShares shares =
      RollCallMarks::ringShares(total, std::atoi(leaveNum.c_str()), std::atoi(absenceNum.c_str()));
  std::vector<CSPercentageColor> slices;
  // Without shares the slices stay empty, and the light track alone is seen.
  if (!shares.empty) {
    slices.emplace_back("", rollCallColour("#ed7554"), shares.leave);
    slices.emplace_back("", rollCallColour("#f7b551"), shares.absence);
    slices.emplace_back("", kit::Color::clear(), shares.rest);
  }
  ringView->setPercentageColorArray(std::move(slices));
}

// --- Confirming -----------------------------------------------------------------------------------

void RollCallDayViewController::confirmRollCallClicked() {
  foldMenu();
  auto alert = std::make_shared<kit::AlertView>(kConfirmQuestion, "",
                                                std::static_pointer_cast<kit::AlertViewDelegate>(self()), "取消",
                                                std::vector<std::string>{"确认"});
  // Held weakly, just to recognise the alert when it answers; the page does not keep it alive.
  m_confirmAlert = alert;
  alert->show();
}

void RollCallDayViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  // Button 1 is "确认", after "取消" at 0. An alert that is gone locks to null, which never equals the
  // address of the one answering.
  if (&alert != m_confirmAlert.lock().get() || buttonIndex != 1) return;
  confirm();
}

void RollCallDayViewController::confirm() {
  if (m_selectedClassIndex >= m_classInfos.size()) return;
  // Until the chosen class's children have arrived there is nothing of its own to send.
  if (m_studentInfos.empty()) {
    showMsg(kEmptyListText);
    return;
  }
  const std::string data = RollCallMarks::dataText(m_studentInfos);
  // Counted from the same list as the data text, not read from the running counters, so the
  // numbers sent agree with the marks sent.
  const std::string leave = std::to_string(RollCallMarks::countInState(m_studentInfos, kRollCallLeave));
  const std::string absence = std::to_string(RollCallMarks::countInState(m_studentInfos, kRollCallAbsent));
  showWaitNotHideView();
  auto me = self();
  CreateKaoqinClient::sharedClient().createKaoqin(
      selectedClassId(), m_imageUrl, m_totalNum, leave, absence, m_date.dayString(), data,
      [me](const CreateKaoqinRet& ret) {
        me->removeWaitingView();
        // On a refusal the marks stay on the page, and the teacher can confirm again.
        if (ret.ret != "0") {
          me->showMsg(ret.msg);
          return;
        }
        me->showMsg(kUploadedText);
        // The captured pointer keeps the page alive for the second during which the message shows
        // before the monthly page follows.
        kit::RunLoop::main().after(1.0, [me] { me->checkRecord(false); });
      },
      [me](const PlatformError&) { me->showError(); });
}

// --- Photo -------------------------------------------------------------------------------------------

void RollCallDayViewController::addPic() {
  foldMenu();
  // The path decides, not the picture: during an upload or after a failed one m_uploadedImage may
  // be set while the path is still empty, and then the camera opens.
  if (m_imageUrl.empty()) {
    rollCallOpenCamera(*this, std::static_pointer_cast<kit::ImagePickerControllerDelegate>(self()));
    return;
  }
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<RollCallDayPhotoViewController>(m_uploadedImage), true);
  }
}

void RollCallDayViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                              const MediaInfo& info) {
  rollCallLightStatusBar();
  picker.dismissViewController(false);
  // A picker answer without an original image uploads nothing and leaves the earlier photo in
  // place.
  if (info.originalImage) uploadPicture(info.originalImage);
}

void RollCallDayViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  rollCallLightStatusBar();
  picker.dismissViewController(true);
}

void RollCallDayViewController::uploadPicture(const kit::ImagePtr& picture) {
  m_uploadedImage = picture;
  showWaitNotHideView();
  auto me = self();
  // Reads the current number without taking a new one. A photo is not a choice of class, and
  // next() here would make a members answer still on its way look outdated.
  const std::uint64_t selection = m_selection.newest();
  SendRollCallPicClient::sharedClient().sendPic(
      picture,
      [me, selection](const SendPicRet& ret) {
        me->removeWaitingView();
        if (ret.ret != "0") {
          me->showMsg(ret.msg);
          return;
        }
        // Taken for a class the teacher has since left: it is not this class's photo.
        if (!me->m_selection.isNewest(selection)) return;
        // From here on confirm sends this path and addPic opens the photo page instead of the
        // camera.
        me->m_imageUrl = ret.path;
        me->showMsg(kPhotoUploadedText);
      },
      [me](const PlatformError&) { me->showError(); });
}

// --- Search, record and back ---------------------------------------------------------------------

void RollCallDayViewController::chartPanelTouched() { foldMenu(); }

void RollCallDayViewController::jumpToSearch() {
  foldMenu();
  if (m_studentInfos.empty()) {
    showMsg(kEmptyListText);
    return;
  }
  if (auto nav = navigationController()) {
    nav->pushViewController(std::make_shared<RollCallSearchViewController>(m_studentInfos), true);
  }
}

void RollCallDayViewController::checkRecord(bool fromRecordButton) {
  foldMenu();
  if (m_selectedClassIndex >= m_classInfos.size()) return;
  // Set before the navigation is tried, so it also holds when the page has no navigation
  // controller and nothing is opened.
  kit::UserDefaults::standard().setBool(kMonthPushedKey, true);
  auto nav = navigationController();
  if (!nav) return;
  // The monthly page is already below this one in that case, so going back to it avoids stacking a
  // second.
  if (m_isFromRollCallMonth) {
    nav->popViewController(true);
    return;
  }
  nav->pushViewController(std::make_shared<RollCallMonthViewController>(m_classInfos, m_selectedClassIndex,
                                                                        !fromRecordButton, m_homeSchoolVc, true),
                          true);
}

void RollCallDayViewController::backBtnToClicked() {
  auto nav = navigationController();
  if (!nav) return;
  // Going straight to the home-school page skips any pages in between, such as the monthly one. If
  // that page no longer exists, one step back is taken instead.
  if (auto home = m_homeSchoolVc.lock()) {
    nav->popToViewController(home, true);
  } else {
    nav->popViewController(true);
  }
}

}  // namespace hl
