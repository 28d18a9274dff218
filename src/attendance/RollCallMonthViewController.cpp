/*
 * Runs the monthly roll-call page of a class: a calendar with day states, the totals and photo of
 * the chosen day, and a row per child in the day's list. Choosing a class leads to a month
 * request, whose answer fills the calendar and, for the current month, asks for today; picking a
 * date asks for that day. Numbered requests let an answer through only while it is the newest of
 * its kind. Day answers refill the rows, the totals and the photo address, from which the table's
 * header and cells are built.
 */
#include "attendance/RollCallMonthViewController.h"

#include "attendance/GetKaoqinByDateClient.h"
#include "attendance/GetKaoqinByMonthClient.h"
#include "attendance/RollCallDayViewController.h"
#include "attendance/RollCallMarks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/HomeAndeSchoolViewController.h"
#include "ui/DetailImageViewController.h"

namespace hl {
namespace {

// Two dates lie in the same month when these texts are equal; the same text is sent in the month
// request.
std::string rollCallMonthText(kit::Date date) { return kit::DateFormatter("yyyyMM").format(date); }

}  // namespace

RollCallMonthViewController::RollCallMonthViewController(std::vector<MyClassListDTO> classInfos,
                                                         std::size_t classIndex, bool fromConfirmRecord,
                                                         std::weak_ptr<kit::ViewController> homeSchoolVc,
                                                         bool fromRollCallDay)
    : m_classInfos(std::move(classInfos)),
      m_classIndex(classIndex),
      m_isFromRollCallDay(fromRollCallDay),
      m_fromConfirmRecord(fromConfirmRecord),
      m_homeSchoolVc(std::move(homeSchoolVc)) {
  // Kept in step with m_classInfos, with an empty name where there is none, so that a menu row is
  // also the index of its class.
  for (const MyClassListDTO& info : m_classInfos) m_classNames.push_back(info.classNameStr.value_or(""));
}

// Works only once a shared pointer owns the page, so it cannot be used in the constructor.
std::shared_ptr<RollCallMonthViewController> RollCallMonthViewController::self() {
  return std::static_pointer_cast<RollCallMonthViewController>(shared_from_this());
}

// --- View ----------------------------------------------------------------------------------------

void RollCallMonthViewController::viewDidLoad() {
  // The base goes first: m_rightBtn and navigationBG are used right after it.
  PCheckInViewController::viewDidLoad();
  setTitle("");
  // No leave form here: the class's month has no "请假".
  m_rightBtn->setHidden(true);
  const kit::Rect bar = navigationBG->frame();
  classLabel = std::make_shared<kit::Label>(kit::Rect(90, 8, bar.width() - 180, bar.height()));
  classLabel->setBackgroundColor(kit::Color::clear());
  classLabel->setTextColor(kit::Color::whiteColor());
  classLabel->setTextAlignment(kit::TextAlignment::Center);
  classLabel->setFont(kit::Font::boldSystem(21));
  view()->addSubview(classLabel);
  // A clear button with the label's frame, added after it and so lying on top, takes the touch
  // that opens the class menu.
  auto titleButton = std::make_shared<kit::Button>(classLabel->frame());
  titleButton->setBackgroundColor(kit::Color::clear());
  // The page holds its view, which holds the button and its action; a strong pointer in the action
  // would close that circle and keep the page alive.
  std::weak_ptr<RollCallMonthViewController> weak = self();
  titleButton->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->switchClass();
  });
  view()->addSubview(titleButton);
  RollCallMonthInfoLayout();
}

// Builds the strip with the totals and the photo button but does not add it to the page:
// viewForHeaderInSection places it below the calendar when the day has something to show.
void RollCallMonthViewController::RollCallMonthInfoLayout() {
  const double w = kit::Screen::mainBounds().width();
  rollCallInfoView = std::make_shared<kit::View>(kit::Rect(0, 0, w, 64));
  rollCallInfoView->setBackgroundColor(kit::Color::whiteColor());
  rollCallInfoLabel = std::make_shared<kit::Label>(kit::Rect(10, 7, w - 70, 50));
  rollCallInfoLabel->setNumberOfLines(0);
  rollCallInfoView->addSubview(rollCallInfoLabel);
  imagePanel = std::make_shared<kit::Button>(kit::Rect(w - 52, 12, 40, 40));
  imagePanel->setImage(kit::Image::named("rollcall_photo_icon"));
  std::weak_ptr<RollCallMonthViewController> weak = self();
  imagePanel->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->checkPhoto();
  });
  rollCallInfoView->addSubview(imagePanel);
}

void RollCallMonthViewController::viewDidAppear(bool animated) {
  PCheckInViewController::viewDidAppear(animated);
  // The class handed in is chosen once; a class chosen in the menu stays when the
  // page comes on screen again.
  if (!m_classId && !m_classNames.empty()) chooseClass(m_classIndex, false);
  addTotalNum("0", "0", "0");
  // Asks again each time the page appears. The first choice of class above passes fromMenu = false
  // and so makes no request of its own; this one serves it.
  requestThisMonthKaoQinData(true);
}

// --- Class menu -----------------------------------------------------------------------------------

void RollCallMonthViewController::switchClass() {
  // A new menu is made on each tap. The old one is taken off the page but still held, so the next
  // line can ask whether its list was open; the new menu then closes or opens accordingly.
  if (m_classMenu) m_classMenu->removeFromSuperview();
  const bool wasShowing = m_classMenu && m_classMenu->showList();
  const kit::Rect label = classLabel->frame();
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

void RollCallMonthViewController::selectMenu(DropDownMenu&, const kit::IndexPath& AtIndexPath) {
  // A negative row is dropped before the cast, which would turn it into a huge index.
  if (AtIndexPath.row >= 0) chooseClass(static_cast<std::size_t>(AtIndexPath.row), true);
}

// Makes the class at this row the current one. The id is set before a request starts, because the
// requests read m_classId, and earlier requests are dropped so that a late answer for the old
// class cannot fill the page.
void RollCallMonthViewController::chooseClass(std::size_t row, bool fromMenu) {
  if (row >= m_classInfos.size()) return;
  m_classId = m_classInfos[row].classroomIdStr.value_or("");
  classLabel->setText(m_classInfos[row].classNameStr.value_or(""));
  // What was asked for the class shown until now belongs to it, not to this one.
  m_monthRequest.dropEarlier();
  m_dayRequest.dropEarlier();
  if (fromMenu) {
    // Remembered until a day answer arrives: if that answer says the roll has not been taken,
    // requestDay leaves this page for the daily one.
    m_isRequestForClassSwitch = true;
    const kit::Date today = kit::Date::now();
    // With the current month already on the calendar there is no month change to wait for, so the
    // request is made directly.
    if (rollCallMonthText(m_calendar->currentPage()) == rollCallMonthText(today)) {
      requestThisMonthKaoQinData(true);
    } else {
      // The calendar's month-change report asks for the month.
      m_calendar->setCurrentPage(today);
    }
  }
  // requestDay reads this id back when it has to find the class for the daily page.
  kit::UserDefaults::standard().setString(HomeAndeSchoolViewController::lastClassKey(), *m_classId);
  kit::NotificationCenter& center = kit::NotificationCenter::defaultCenter();
  center.post(RollCallDayViewController::kSelectClassNotification, this, static_cast<long long>(row));
  center.post(RollCallDayViewController::kSwitchClassNotification, this, static_cast<long long>(row));
}

// --- Month ------------------------------------------------------------------------------------------

void RollCallMonthViewController::clearCheckInTableView() {
  // Empties what belongs to the shown day. Rows and their cached cells go together and before the
  // reload, so the table cannot pair an old cell with a new list.
  m_imageUrl.clear();
  addTotalNum("0", "0", "0");
  m_dayRollcallInfo.clear();
  m_cells.clear();
  m_checkInTableView->reloadData();
  m_calendar->setSelectedDate(std::nullopt);
}

void RollCallMonthViewController::requestThisMonthKaoQinData(bool) {
  // The base asks while its view loads, before a class is chosen: nothing to ask then.
  if (!m_classId || !m_calendar) return;
  clearCheckInTableView();
  const std::string month = rollCallMonthText(m_currrentMonth);
  // A new month (or class) clears the day shown: earlier day answers are stale too.
  const std::uint64_t request = m_monthRequest.next();
  m_dayRequest.dropEarlier();
  // The callbacks hold the page strongly, so it stays alive for as long as they are kept, even
  // after it has left the screen.
  auto me = self();
  GetKaoqinByMonthClient::sharedClient().getKaoqin(
      *m_classId, month,
      [me, request](const GetKaoqinByMonthRet& ret) {
        if (!me->m_monthRequest.isNewest(request)) return;
        // Both "0" and "-1" go on to fill the calendar; another code leaves it as it was, without
        // a message.
        if (ret.ret != "0" && ret.ret != "-1") return;
        std::map<std::string, KqListDataModelDTO> days;
        for (const auto& [day, state] : RollCallMarks::dayStates(ret.data.kqList)) {
          KqListDataModelDTO record;
          record.state = state;
          days[day] = record;
        }
        me->m_calendar->setCalendarListDic(std::move(days));
        me->m_calendar->reloadData();
        const kit::Date today = kit::Date::now();
        // Only the current month gets a day by itself. In another month the totals stay at 0 and
        // the list stays empty until a date is picked.
        if (rollCallMonthText(me->m_currrentMonth) == rollCallMonthText(today)) {
          me->m_calendar->setSelectedDate(today);
          me->requestDay(today);
        }
      },
      [me, request](const PlatformError&) {
        // A failure of an outdated request is not shown, since a newer one has taken its place.
        if (me->m_monthRequest.isNewest(request)) me->showError();
      });
}

// --- Day ------------------------------------------------------------------------------------------------

void RollCallMonthViewController::didSelectDate(kit::CalendarView&, kit::Date date) { requestDay(date); }

// Asks for one day of the current class. The photo address is cleared at once, so that a tap
// during the wait cannot open the photo of the day before.
void RollCallMonthViewController::requestDay(kit::Date date) {
  if (!m_classId) return;
  const std::string day = kit::DateFormatter("yyyyMMdd").format(date);
  m_imageUrl.clear();
  const std::uint64_t request = m_dayRequest.next();
  auto me = self();
  GetKaoqinByDateClient::sharedClient().getKaoqin(
      *m_classId, day,
      [me, request](const GetKaoqinByDateRet& ret) {
        // Only the answer for the class and day asked last is the page's.
        if (!me->m_dayRequest.isNewest(request)) return;
        // Recognised by the wording of the message, not by the code in ret.
        const bool notTaken = ret.msg.find(kNotTakenText) != std::string::npos;
        if (me->m_isRequestForClassSwitch && notTaken) {
          // Cleared before leaving, so one class switch causes at most one move to the daily page.
          me->m_isRequestForClassSwitch = false;
          kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, false);
          auto nav = me->navigationController();
          if (!nav) return;
          // Opened from the daily page, this page simply goes back to it; chooseClass has already
          // posted the new class row. Otherwise a new daily page is pushed for the stored class.
          if (me->m_isFromRollCallDay) {
            nav->popViewController(true);
            return;
          }
          const auto stored =
              kit::UserDefaults::standard().stringForKey(HomeAndeSchoolViewController::lastClassKey());
          // Falls back to the first class if the stored id is missing or matches none.
          std::size_t index = 0;
          for (std::size_t i = 0; i < me->m_classInfos.size(); ++i) {
            if (stored && me->m_classInfos[i].classroomIdStr == *stored) index = i;
          }
          nav->pushViewController(
              std::make_shared<RollCallDayViewController>(me->m_classInfos, index, me->m_homeSchoolVc, true), true);
          return;
        }
        // The switch has been answered without a move, so a "not taken" day picked later only
        // shows as empty.
        me->m_isRequestForClassSwitch = false;
        if (ret.ret == "0") {
          me->m_imageUrl = ret.data.displayKqPhoto;
          // addTotalNum takes total, absence, leave, so displayKqQq lands in the absence place and
          // displayKqQj in the leave place.
          me->addTotalNum(ret.data.displayKqCount, ret.data.displayKqQq, ret.data.displayKqQj);
          me->m_dayRollcallInfo = ret.data.kqList;
          // Cells are cached by row number, so they must be dropped whenever the list is replaced;
          // otherwise row 0 would still show the previous day's child.
          me->m_cells.clear();
        } else if (notTaken) {
          me->m_imageUrl.clear();
          // Without a total and a photo address, dayHasSomethingToShow is false and the header
          // loses its strip.
          me->m_totalNum.reset();
          me->m_dayRollcallInfo = ret.data.kqList;
          me->m_cells.clear();
        } else {
          me->showMsg(ret.msg);
          // Returns before the reload, so the rows and totals stay as they are under the message.
          return;
        }
        me->m_checkInTableView->reloadData();
      },
      [me, request](const PlatformError&) {
        if (!me->m_dayRequest.isNewest(request)) return;
        me->m_isRequestForClassSwitch = false;
        me->showError();
      });
}

// Sets the text and the remembered total together; the total decides whether the strip is shown,
// so "0" sets a text that stays hidden unless there is a photo.
void RollCallMonthViewController::addTotalNum(const std::string& total, const std::string& absenceNum,
                                              const std::string& leaveNum) {
  m_totalNum = total;
  rollCallInfoLabel->setAttributedText(RollCallMarks::monthTotalsText(total, absenceNum, leaveNum));
}

bool RollCallMonthViewController::dayHasSomethingToShow() const {
  // A total of "12" is enough by itself, and so is a photo with the total "0". An unset, empty or
  // "0" total without a photo hides the strip.
  return (m_totalNum && *m_totalNum != "0" && !m_totalNum->empty()) || !m_imageUrl.empty();
}

// --- Table -----------------------------------------------------------------------------------------------

int RollCallMonthViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_dayRollcallInfo.size());
}

std::shared_ptr<kit::TableViewCell> RollCallMonthViewController::cellForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_dayRollcallInfo.size()) return std::make_shared<kit::TableViewCell>();
  while (m_cells.size() <= row) m_cells.push_back(nullptr);
  // A row is built the first time it is asked for and then kept, with the controls and height it
  // was made with.
  if (!m_cells[row]) m_cells[row] = std::make_shared<RollCallMonthCell>(*m_dayRollcallInfo[row]);
  return m_cells[row]->cell;
}

double RollCallMonthViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_dayRollcallInfo.size()) return 0;
  // The table may ask for a height before the cell exists. Building it through
  // cellForRowAtIndexPath fills the cache, so the height and the cell shown come from the same
  // object.
  if (row >= m_cells.size() || !m_cells[row]) cellForRowAtIndexPath(table, indexPath);
  return m_cells[row]->height();
}

std::shared_ptr<kit::View> RollCallMonthViewController::viewForHeaderInSection(kit::TableView& table, int section) {
  auto header = PCheckInViewController::viewForHeaderInSection(table, section);
  if (!header) return header;
  header->setBackgroundColor(kit::Color::whiteColor());
  kit::Rect frame = header->frame();
  // The same method answers the table's question about the height, so the frame and the space
  // reserved for it agree.
  frame.size.height = heightForHeaderInSection(table, section);
  header->setFrame(frame);
  // One strip serves every header that is built, so it is taken out of the old one first and stays
  // out if the day has nothing to show.
  rollCallInfoView->removeFromSuperview();
  if (dayHasSomethingToShow()) {
    kit::Rect info = rollCallInfoView->frame();
    // Starts at the calendar's bottom edge, the extra space that heightForHeaderInSection adds.
    info.origin.y = m_calendar->frame().maxY();
    info.size.width = view()->frame().width();
    rollCallInfoView->setFrame(info);
    header->addSubview(rollCallInfoView);
  }
  imagePanel->setHidden(m_imageUrl.empty());
  return header;
}

double RollCallMonthViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  const double base = PCheckInViewController::heightForHeaderInSection(table, section);
  // Uses the same condition as viewForHeaderInSection. If the two differed, the strip would lie
  // over the rows or leave a 64-point gap.
  return base + (dayHasSomethingToShow() ? rollCallInfoView->frame().height() : 0);
}

// --- Photo and back ----------------------------------------------------------------------------------------

void RollCallMonthViewController::checkPhoto() {
  // The button can still be on screen while a new day is being asked for, when the address is
  // already cleared; the tap then brings a message.
  if (m_imageUrl.empty()) {
    showMsg(kNoPhotoText);
    return;
  }
  presentViewController(DetailImageViewController::initWith({m_imageUrl}, 0), true);
}

void RollCallMonthViewController::backBtnToClicked() {
  kit::UserDefaults::standard().setBool(RollCallDayViewController::kMonthPushedKey, false);
  auto nav = navigationController();
  if (!nav) return;
  // The home page is held weakly and may be gone; then the page goes back a single step. While it
  // lives, going straight to it skips the pages in between.
  if (auto home = m_homeSchoolVc.lock()) {
    nav->popToViewController(home, true);
  } else {
    nav->popViewController(true);
  }
}

}  // namespace hl
