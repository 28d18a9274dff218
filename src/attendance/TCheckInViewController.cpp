/*
 * Shows a class's swipes for one day in a table without rows: the section header carries the month
 * bar and the calendar, the footer the TCheckInDetailView. Opening the page, picking a class and
 * picking a day all lead to getKaiqinList, which empties the lists and sends a numbered request.
 * parseCheckInData then fills the lists, measures the footer, marks the calendar and reloads the
 * table. m_classID and m_currentDate say what to ask for and must be set before the request.
 */
#include "attendance/TCheckInViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "attendance/CheckInAnswers.h"
#include "attendance/LeaveManageViewController.h"
#include "attendance/PCheckInViewController.h"
#include "attendance/StudentKaiqinViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color tCheckInHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

std::string tCheckInFormat(const char* pattern, kit::Date date) { return kit::DateFormatter(pattern).format(date); }

}  // namespace

TCheckInViewController::TCheckInViewController() : m_currentDate(kit::Date::now()) {}

// The bar and the calendar have to exist before the table gets its delegate, because the header
// methods use both without a null check.
void TCheckInViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double W = kit::Screen::mainBounds().width(), H = kit::Screen::mainBounds().height();
  m_classroomListArr =
      sqliteADO::queryUserAllClassListWithUserId(kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""));
  // The first class is the one shown at the start. With no classes m_classID stays empty, and
  // getKaiqinList then sends nothing.
  if (!m_classroomListArr.empty()) {
    m_classroomDto = m_classroomListArr.front();
    m_classID = m_classroomDto.classroomIdStr.value_or("");
    setTitle(m_classroomDto.classNameStr.value_or(""));
  }
  m_currentDate = kit::Date::now();

  // Whole-point columns avoid uneven day cells; the rest is split between both sides. A width of
  // 320 gives columns of 45, a calendar 315 wide with a margin of 2.5, and a height of 45 × 5 ×
  // 1.1 = 247.5.
  const double c = std::floor(W / 7);
  m_calendar = CheckInCalendarView::create(kit::Rect((W - 7 * c) / 2, kBarHeight, 7 * c, c * 5 * 1.1));
  auto self = std::static_pointer_cast<TCheckInViewController>(shared_from_this());
  m_calendar->setDelegate(std::static_pointer_cast<kit::CalendarDelegate>(self));
  m_calendar->setDataSource(std::static_pointer_cast<kit::CalendarDataSource>(self));
  m_calendar->setCalendarListDic(m_checkInDto.kqListDic);

  m_headView = std::make_shared<KJCalendarSelectorHeader>(kit::Rect(0, 0, W, kBarHeight));
  m_headView->delegate = std::static_pointer_cast<KJCalendarSelectorHeaderDelegate>(self);
  // Taken from the calendar, so the bar starts on the month the calendar really shows.
  m_currrentMonth = m_calendar->currentPage();
  showMonthInBar();

  m_checkInTableView = std::make_shared<kit::TableView>(kit::Rect(0, 64, W, H - 64));
  m_checkInTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_checkInTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_checkInTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  view()->addSubview(m_checkInTableView);

  m_rightBtn->setFrame(kit::Rect(W - 80, navigationBG->frame().height() - 44, 70, 44));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle("切换班级");
  m_rightBtn->titleLabel()->setFont(kit::Font::system(17));

  getKaiqinList();
  // Gives the footer the height of its fixed parts and empty lists, so it has room before an
  // answer arrives.
  setFootHightWithInfo();
}

void TCheckInViewController::backBtnToClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TCheckInViewController::showMonthInBar() {
  if (m_headView) m_headView->currentShowDate->setText(tCheckInFormat("yyyy年MM月", m_currrentMonth));
}

// --- The day's records -------------------------------------------------------------------------------

void TCheckInViewController::getKaiqinList() {
  // Emptying everything before asking keeps the former class's or day's children from standing
  // under the new choice while the request runs or after it fails.
  showWaitingView();
  m_unsignList.clear();
  m_signList.clear();
  m_unsignListed = m_signListed = 0;
  m_studentDetailArr = kit::Json::array();
  m_recordCountList = kit::Json::array();
  // Whatever was asked before is for another class or day now.
  const std::uint64_t request = m_dayRequest.next();
  // A teacher without classes has nothing to ask for.
  if (m_classID.empty()) {
    // The waiting view shown above has to end here. An older request still under way cannot do it:
    // the number was already raised, so its answer is ignored.
    removeAllWaitingView();
    return;
  }
  // The callbacks keep the page alive until the request is done with them.
  auto self = std::static_pointer_cast<TCheckInViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().teacherGetKaoqinDataByDay(
      tCheckInFormat("yyyyMMdd", m_currentDate), m_classID,
      [self, request](const kit::Json& answer) {
        // A late answer for a class or day asked before: the newer request's answer
        // fills the page and ends the waiting views.
        if (!self->m_dayRequest.isNewest(request)) return;
        self->removeAllWaitingView();
        // With a ret other than 0 only the server's text is shown, and the lists stay empty as
        // cleared.
        if (checkin::readRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "desc"), self->view(), 1);
          return;
        }
        self->parseCheckInData(answer);
      },
      [self, request](auto&&...) {
        // A late failure is dropped like a late answer, or it would end the newer request's
        // waiting view and show a tip for a choice already left.
        if (!self->m_dayRequest.isNewest(request)) return;
        self->removeAllWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
      });
}

// Expects lists already emptied by getKaiqinList: an empty list in the answer is not copied, so
// the cleared one and its count of 0 stand.
void TCheckInViewController::parseCheckInData(const kit::Json& answer) {
  if (!answer.is_object()) return;
  checkin::ClassDay day = checkin::readClassDay(answer);
  if (!day.unsignList.empty()) {
    m_unsignList = std::move(day.unsignList);
    // The listed count travels with its list, as the list may hold only the first of the children;
    // the footer's header shows the larger number.
    m_unsignListed = day.unsignListed;
  }
  m_studentDetailArr = std::move(day.studentDetailArr);
  if (!day.signList.empty()) {
    m_signList = std::move(day.signList);
    m_signListed = day.signListed;
  }
  // Must come after both lists are filled and before the reload, since the table takes the
  // footer's height from m_footerHight.
  setFootHightWithInfo();
  // Starts from an empty model, so an answer without "data" clears the calendar's marks instead of
  // leaving those of the answer before.
  m_checkInDto = CheckInDataModel();
  auto data = answer.find("data");
  if (data != answer.end()) m_checkInDto.encodeFromDictionary(*data);
  m_calendar->setCalendarListDic(m_checkInDto.kqListDic);
  m_checkInTableView->reloadData();
}

void TCheckInViewController::setFootHightWithInfo() {
  // Measured with the screen's width, the same width viewForFooterInSection gives the footer.
  // Another width could wrap the tags differently and make the height wrong.
  m_footerHight = TCheckInDetailView::heightFor(m_unsignList, m_signList, kit::Screen::mainBounds().width());
}

// --- Class switch -------------------------------------------------------------------------------------

std::vector<std::string> TCheckInViewController::classroomNameArr(const std::vector<MyClassListDTO>& classes) {
  std::vector<std::string> names;
  // A class without a name still adds an empty text. Skipping it would shift the rows against
  // m_classroomListArr, which sureBtnActionDelegate reads by row.
  for (const MyClassListDTO& c : classes) names.push_back(c.classNameStr.value_or(""));
  return names;
}

void TCheckInViewController::settingBtnClicked() {
  const double W = kit::Screen::mainBounds().width(), H = kit::Screen::mainBounds().height();
  // Each opening replaces the picker opened before.
  if (m_classroomListView) m_classroomListView->removeFromSuperview();
  // The count handed over is capped at 3: two classes pass 2, seven pass 3. The full list of names
  // still goes in below.
  m_classroomListView = SelectClassroomView::initWithFrameForClassroomPlusChangeAboutKaoqin(
      kit::Rect(0, 64, W, H), static_cast<long>(std::min<std::size_t>(m_classroomListArr.size(), 3)));
  m_classroomListView->setDataSource(classroomNameArr(m_classroomListArr));
  m_classroomListView->setRowHeight(44);
  m_classroomListView->setIsLabelCenter(true);
  m_classroomListView->setLabelFont(kit::Font::system(16));
  m_classroomListView->setLabelColor(tCheckInHex("#454545"));
  m_classroomListView->setBackgroundColor(kit::Color::clear());
  m_classroomListView->setDelegate(
      std::static_pointer_cast<SelectClassroomViewDelegate>(std::static_pointer_cast<TCheckInViewController>(shared_from_this())));
  view()->addSubview(m_classroomListView);
}

void TCheckInViewController::sureBtnActionDelegate(kit::Button& sender, const kit::IndexPath& didSelectRowAtIndexPath) {
  (void)sender;
  const auto row = static_cast<std::size_t>(didSelectRowAtIndexPath.row);
  // The sign is tested on the row itself, because the conversion to an unsigned type would hide
  // it.
  if (didSelectRowAtIndexPath.row < 0 || row >= m_classroomListArr.size()) return;
  m_classroomDto = m_classroomListArr[row];
  const std::string id = m_classroomDto.classroomIdStr.value_or("");
  kit::UserDefaults::standard().setString(kClassKey, id);
  // Set before getKaiqinList, which reads it for the request. m_currentDate is left alone, so the
  // new class is shown for the day already chosen.
  m_classID = id;
  setTitle(m_classroomDto.classNameStr.value_or(""));
  getKaiqinList();
}

// --- Month bar and calendar ---------------------------------------------------------------------------

void TCheckInViewController::perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) {
  (void)sender;
  // Turning the month moves only the page and the bar. The chosen day and its lists stay, and no
  // request is sent.
  m_currrentMonth = PCheckInViewController::addingMonths(m_currrentMonth, -1);
  m_calendar->setCurrentPage(m_currrentMonth);
  showMonthInBar();
  // The reload asks for the header again, which puts the bar and the calendar into a new view.
  m_checkInTableView->reloadData();
}

void TCheckInViewController::nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) {
  (void)sender;
  m_currrentMonth = PCheckInViewController::addingMonths(m_currrentMonth, 1);
  m_calendar->setCurrentPage(m_currrentMonth);
  showMonthInBar();
  m_checkInTableView->reloadData();
}

std::optional<std::string> TCheckInViewController::subtitleForDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  (void)date;
  return std::nullopt;
}

bool TCheckInViewController::shouldSelectDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  (void)date;
  return true;
}

// Asks again even when the same day is tapped, so a tap also serves as a refresh.
void TCheckInViewController::didSelectDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  if (!(date == m_currentDate)) {
    m_currentDate = date;
    m_checkInTableView->reloadData();
  }
  m_unsignList.clear();
  m_signList.clear();
  m_unsignListed = m_signListed = 0;
  m_studentDetailArr = kit::Json::array();
  // Until new lists are measured the footer counts as 0 high, which heightForFooterInSection turns
  // into 20.
  m_footerHight = 0;
  getKaiqinList();
  m_checkInTableView->reloadData();
}

void TCheckInViewController::currentMonthDidChange(kit::CalendarView& calendar) {
  // Keeps the stored month in step with the calendar's page, so the month buttons step on from the
  // month in view.
  m_currrentMonth = calendar.currentPage();
}

bool TCheckInViewController::hasEventForDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  return kit::calendar::components(date).day == 3;
}

// --- Footer -----------------------------------------------------------------------------------------------

void TCheckInViewController::detailView(TCheckInDetailView& view, const kit::IndexPath& clickItemAtPath) {
  (void)view;
  // The grid's item doubles as the index into m_studentDetailArr, so the records must stand in the
  // same order as the names in m_signList.
  const auto item = static_cast<std::size_t>(clickItemAtPath.item());
  if (clickItemAtPath.item() < 0 || item >= m_studentDetailArr.size()) return;
  auto page = std::make_shared<StudentKaiqinViewController>();
  // Called before the push, so the child and the day are there when the new page builds its
  // labels.
  page->setWithInfoDic(m_studentDetailArr[item], m_currentDate);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void TCheckInViewController::leaveManageBtnActionDelegate(TCheckInDetailView& view) {
  (void)view;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<LeaveManageViewController>(), true);
  }
}

// --- Table ------------------------------------------------------------------------------------------------

int TCheckInViewController::numberOfSectionsInTableView(kit::TableView& table) {
  (void)table;
  // One section is needed although it has no rows: the header and footer belonging to it carry the
  // whole page.
  return 1;
}

int TCheckInViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0;
}

std::shared_ptr<kit::View> TCheckInViewController::viewForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  const double W = kit::Screen::mainBounds().width();
  // Its height is the same sum heightForHeaderInSection returns; the two have to stay equal, or
  // the calendar would overlap the footer or leave a gap.
  auto header = std::make_shared<kit::View>(
      kit::Rect(0, 0, W, m_calendar->frame().height() + m_headView->frame().height()));
  header->setBackgroundColor(kit::Color::whiteColor());
  // Bar and calendar are single objects moved into each new header, so the calendar keeps its page
  // and marks through a reload.
  m_headView->removeFromSuperview();
  m_calendar->removeFromSuperview();
  header->addSubview(m_headView);
  header->addSubview(m_calendar);
  // Read back from the calendar before the bar is written, so the text follows the page even if it
  // turned since the last time.
  m_currrentMonth = m_calendar->currentPage();
  m_headView->currentShowDate->setFont(kit::Font::system(20));
  m_headView->currentShowDate->setTextColor(kit::Color::whiteColor());
  m_headView->setBackgroundColor(tCheckInHex("#66CCFF"));
  showMonthInBar();
  return header;
}

double TCheckInViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return m_headView->frame().height() + m_calendar->frame().height();
}

std::shared_ptr<kit::View> TCheckInViewController::viewForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // Each call builds a new footer from the stored lists, so nothing kept in an earlier footer view
  // survives a reload.
  m_footerView = std::make_shared<TCheckInDetailView>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), m_footerHight));
  m_footerView->m_delegate =
      std::static_pointer_cast<TCheckInDetailViewDelegate>(std::static_pointer_cast<TCheckInViewController>(shared_from_this()));
  // Both counts must be set before the next call, which writes them into the section titles.
  m_footerView->unsignedListed = m_unsignListed;
  m_footerView->signedListed = m_signListed;
  m_footerView->setViewWithUnsignedListArray(m_unsignList, m_signList, m_studentDetailArr);
  return m_footerView;
}

double TCheckInViewController::heightForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  // Leaves 20 points free below the footer's last button.
  return m_footerHight + 20;
}

}  // namespace hl
