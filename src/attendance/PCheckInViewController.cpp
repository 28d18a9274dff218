/*
 * Runs a check-in page that draws its content in the header and footer of a one-section table
 * without rows. An answer for a month goes through parseCheckInData, which keeps the swipes by day
 * and gives the first swipes to the calendar; showCheckInDayInfo then copies the chosen day's
 * swipes into m_collectionArr, and a table reload builds a footer sized to them. Three dates must
 * stay in step: m_currrentMonth is the calendar page named in the bar, m_currentDate decides the
 * month to request and the day record, and m_infoDay picks the swipes to list. The month buttons
 * therefore move the date before they send.
 */
#include "attendance/PCheckInViewController.h"

#include <cmath>
#include <cstdlib>

#include "attendance/CheckInAnswers.h"
#include "attendance/ParentLeaveViewController.h"
#include "attendance/SignCollectionViewCell.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A colour text that cannot be read gives a clear colour, so drawing goes on without an error.
kit::Color pCheckInHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

std::string pCheckInFormat(const char* pattern, kit::Date date) { return kit::DateFormatter(pattern).format(date); }

}  // namespace

PCheckInViewController::PCheckInViewController() : m_currentDate(kit::Date::now()) {}

// Works on a zero-based month so that the year carry is a plain division. 31 January 2024 plus 1
// gives month 1, no carry, February, and the day is lowered from 31 to 29. January minus 1 gives
// month -1, one year back, December.
kit::Date PCheckInViewController::addingMonths(kit::Date date, int months) {
  kit::calendar::Components c = kit::calendar::components(date);
  int month = c.month - 1 + months;
  // Integer division rounds towards zero, so the negative branch takes off 11 first to round down:
  // -1 becomes -12 / 12 = -1, and -12 becomes -23 / 12 = -1, while -13 becomes -2.
  c.year += month >= 0 ? month / 12 : (month - 11) / 12;
  // The remainder of a negative number is negative or zero in C++; adding 12 and reducing again
  // brings it into 0 to 11 before the 1 is put back.
  c.month = (month % 12 + 12) % 12 + 1;
  // Needs the final year and month, because the length of February depends on both.
  c.day = std::min(c.day, kit::calendar::daysInMonth(c.year, c.month));
  return kit::calendar::dateFrom(c).value_or(date);
}

// An unset default, an empty one and "-100" all come out as no child. Callers test for that before
// they send, so none of these values reaches the platform.
std::optional<std::string> PCheckInViewController::currentChild() {
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  if (child.empty() || child == kNoChild) return std::nullopt;
  return child;
}

// --- Life cycle ----------------------------------------------------------------------------------

void PCheckInViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const double W = kit::Screen::mainBounds().width(), H = kit::Screen::mainBounds().height();
  // Goes out before the calendar and table exist, so the pointer tests in the request and parse
  // steps are needed. The month asked for comes from the date the constructor set.
  requestThisMonthKaoQinData(true);
  m_currentDate = kit::Date::now();

  // Whole-point columns keep the seven days equally wide, and the rest is split between both
  // sides. A width of 375 gives columns of 53, a calendar of 371 starting at x = 2, and a height
  // of 53 * 5 * 1.1 = 291.5.
  const double c = std::floor(W / 7);
  m_calendar = CheckInCalendarView::create(kit::Rect((W - 7 * c) / 2, kBarHeight, 7 * c, c * 5 * 1.1));
  // shared_from_this works only once a shared_ptr owns the page, so this wiring cannot move into
  // the constructor.
  auto self = std::static_pointer_cast<PCheckInViewController>(shared_from_this());
  m_calendar->setDelegate(std::static_pointer_cast<kit::CalendarDelegate>(self));
  m_calendar->setDataSource(std::static_pointer_cast<kit::CalendarDataSource>(self));
  m_calendar->setCalendarListDic(m_checkInDto.kqListDic);

  m_headView = std::make_shared<KJCalendarSelectorHeader>(kit::Rect(0, 0, W, kBarHeight));
  m_headView->delegate = std::static_pointer_cast<KJCalendarSelectorHeaderDelegate>(self);
  m_currrentMonth = m_calendar->currentPage();
  showMonthInBar();

  m_checkInTableView = std::make_shared<kit::TableView>(kit::Rect(0, kBarHeight + 24, W, H - 64));
  m_checkInTableView->setFrame(kit::Rect(0, 64, W, H - 64));
  m_checkInTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_checkInTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_checkInTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  view()->addSubview(m_checkInTableView);
  // parseCheckInData chooses today only while this is set, so it has to be true by the time the
  // first answer is parsed.
  m_firstCome = true;

  // "请假" on the bar's right opens the leave form for the current child.
  if (m_rightBtn) {
    // The qualified name matters: this class has its own kBarHeight of 40 for the month bar, which
    // hides the one of the base class.
    m_rightBtn->setFrame(kit::Rect(W - 60, BaseViewController::kBarHeight - 44, 50, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle(kLeaveTitle);
    m_rightBtn->setHidden(false);
  }
}

void PCheckInViewController::settingBtnClicked() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ParentLeaveViewController>(), true);
  }
}

void PCheckInViewController::backBtnToClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  // A parent screen that has since been destroyed locks to null and is treated like one that was
  // never set.
  if (auto parent = m_parentVc.lock()) {
    navigation->popToViewController(parent, true);
    return;
  }
  // Opened from the home-school page or a pop-up: one screen back.
  navigation->popViewController(true);
}

// Reads m_currrentMonth, so callers update that first. Without a month bar it does nothing.
void PCheckInViewController::showMonthInBar() {
  if (m_headView) m_headView->currentShowDate->setText(pCheckInFormat("yyyy年MM月", m_currrentMonth));
}

void PCheckInViewController::showRequestFailed() {
  removeAllWaitingView();
  PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), view(), 1);
}

// --- The month's records ----------------------------------------------------------------------------

void PCheckInViewController::requestThisMonthKaoQinData(bool send) {
  showWaitingView();
  const std::optional<std::string> child = currentChild();
  // With `send` false, or without a child, only the reload below happens.
  if (send && child) {
    auto self = std::static_pointer_cast<PCheckInViewController>(shared_from_this());
    // The month sent is that of m_currentDate, not of m_currrentMonth. Both callbacks hold the
    // page strongly, so it stays alive while the request keeps them, even after the user has gone
    // back.
    HttpConnctionManager::sharedInstance().parentGetKaoqinDataByMonth(
        pCheckInFormat("yyyyMM", m_currentDate), *child,
        [self](const kit::Json& answer) {
          self->removeAllWaitingView();
          // A refused request shows the platform's message and leaves the records of the last good
          // answer in place.
          if (checkin::readRet(answer) != 0) {
            PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
            return;
          }
          self->parseCheckInData(answer);
        },
        [self](auto&&...) { self->showRequestFailed(); });
  }
  if (m_checkInTableView) m_checkInTableView->reloadData();
  removeAllWaitingView();
}

// Replaces the stored days and calendar marks on each object answer; anything else is ignored and
// changes nothing. Only the first answer also picks a day. Later ones leave m_infoDay and the
// listed swipes alone, and those change when a day is tapped.
void PCheckInViewController::parseCheckInData(const kit::Json& answer) {
  if (!answer.is_object()) return;
  checkin::MonthSwipes month = checkin::readMonth(answer);
  m_kaoqinArr = std::move(month.days);
  kit::Json firsts = std::move(month.firsts);
  // A month without swipes clears the marks of the month shown before.
  if (m_calendar) m_calendar->setCalendarArr(std::move(firsts));
  if (m_firstCome) {
    // Both texts must be set before showCheckInDayInfo, which looks up m_infoDay and reloads the
    // footer that shows m_choosedDay. For 5 March 2024 they are "03月05日" and "20240305".
    m_currentDate = kit::Date::now();
    m_choosedDay = pCheckInFormat("MM月dd日", m_currentDate);
    m_infoDay = pCheckInFormat("yyyyMMdd", m_currentDate);
    showCheckInDayInfo();
    // The calendar marks today as chosen too, so its selection and the listed day agree.
    if (m_calendar) m_calendar->setSelectedDate(m_currentDate);
    m_firstCome = false;
  }
  if (m_calendar) m_calendar->reloadData();
  if (m_checkInTableView) m_checkInTableView->reloadData();
  // This is the grid of the footer built last; it is null until the table has asked for a footer.
  if (m_collection) m_collection->reloadData();
}

// Overwrites the listed swipes only when the day has some. For a day without swipes the old list
// stays, so a caller that changes the day has to empty m_collectionArr first.
void PCheckInViewController::showCheckInDayInfo() {
  if (!m_kaoqinArr.empty()) {
    kit::Json found = checkin::swipesOfDay(m_kaoqinArr, m_infoDay);
    if (!found.empty()) m_collectionArr = std::move(found);
  }
  if (m_checkInTableView) m_checkInTableView->reloadData();
}

void PCheckInViewController::setCurrentDate(kit::Date date) {
  if (date == m_currentDate) return;
  m_currentDate = date;
  if (m_checkInTableView) m_checkInTableView->reloadData();
}

// --- Calendar ---------------------------------------------------------------------------------------

std::optional<std::string> PCheckInViewController::subtitleForDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  (void)date;
  return std::nullopt;
}

bool PCheckInViewController::shouldSelectDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  (void)date;
  return true;
}

void PCheckInViewController::didSelectDate(kit::CalendarView& calendar, kit::Date date) {
  (void)calendar;
  m_currentDate = date;
  m_choosedDay = pCheckInFormat("MM月dd日", date);
  m_infoDay = pCheckInFormat("yyyyMMdd", date);
  // Emptied before the lookup; otherwise the swipes of the day chosen before would stand under the
  // new date when the new day has none.
  m_collectionArr = kit::Json::array();
  showCheckInDayInfo();
}

// Turning the calendar page passes false, so the table reloads without a request here. That reload
// asks for a new header, which writes the new month into the bar.
void PCheckInViewController::currentMonthDidChange(kit::CalendarView& calendar) {
  m_currrentMonth = calendar.currentPage();
  requestThisMonthKaoQinData(false);
}

// --- Month bar -----------------------------------------------------------------------------------------

void PCheckInViewController::perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) {
  (void)sender;
  // The year is carried too: one step back from January 2024 lands in December 2023.
  m_currrentMonth = addingMonths(m_currrentMonth, -1);
  m_calendar->setCurrentPage(m_currrentMonth);
  // Must precede the request, which formats its month from m_currentDate; otherwise the platform
  // would be asked for the month just left.
  m_currentDate = m_currrentMonth;
  showMonthInBar();
  requestThisMonthKaoQinData(true);
  m_checkInTableView->reloadData();
}

void PCheckInViewController::nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button& sender) {
  (void)sender;
  // Mirrors the step back, with the same order: page, date, label, request. December 2023 is
  // followed by January 2024.
  m_currrentMonth = addingMonths(m_currrentMonth, 1);
  m_calendar->setCurrentPage(m_currrentMonth);
  m_currentDate = m_currrentMonth;
  showMonthInBar();
  requestThisMonthKaoQinData(true);
  m_checkInTableView->reloadData();
}

// --- Table -----------------------------------------------------------------------------------------------

int PCheckInViewController::numberOfSectionsInTableView(kit::TableView& table) {
  (void)table;
  return 1;
}

int PCheckInViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0;
}

// Returns a pointer into the month record, not a copy, so use it at once and do not keep it while
// the records may be replaced.
const KqListDataModelDTO* PCheckInViewController::dayRecord() const {
  auto found = m_checkInDto.kqListDic.find(pCheckInFormat("yyyyMMdd", m_currentDate));
  return found == m_checkInDto.kqListDic.end() ? nullptr : &found->second;
}

std::shared_ptr<kit::TableViewCell> PCheckInViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  (void)indexPath;
  const KqListDataModelDTO* record = dayRecord();
  // A day without a record gets an empty state, which ends in the plain cell below and never
  // reaches the dereferences of `record`.
  const std::string state = record ? record->state : "";
  if (state != "1" && state != "2" && state != "3" && state != "4") return std::make_shared<kit::TableViewCell>();
  // Two identifiers keep two reuse pools, so a cell laid out as a photo row is not handed back for
  // a leave row.
  const char* identifier =
      state == "1" ? PCheckInTableViewCell::kPhotoCellIdentifier : PCheckInTableViewCell::kLeaveCellIdentifier;
  auto cell = std::dynamic_pointer_cast<PCheckInTableViewCell>(table.dequeueReusableCell(identifier));
  // Only a new cell gets its style and delegate; a reused one still has them from here.
  if (!cell) {
    cell = std::make_shared<PCheckInTableViewCell>(identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->delegate = std::static_pointer_cast<PCheckInTableViewCellDelegate>(
        std::static_pointer_cast<PCheckInViewController>(shared_from_this()));
  }
  if (state == "1") {
    cell->creatPCheckInTableViewCellLookPhotoItem(*record);
  } else {
    cell->creatPCheckInTableViewCellLeaveItem(*record);
  }
  return cell;
}

double PCheckInViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  const KqListDataModelDTO* record = dayRecord();
  const std::string state = record ? record->state : "";
  // Reads the same dayRecord as cellForRowAtIndexPath, so a row's height and its cell come from
  // one state. Change the two together.
  if (state == "1" || state == "3") return 50;
  if (state == "2") return 80;
  return 44;
}

std::shared_ptr<kit::View> PCheckInViewController::viewForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  const double W = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(
      kit::Rect(0, 0, W, m_calendar->frame().height() + m_headView->frame().height() + 22));
  header->setBackgroundColor(kit::Color::whiteColor());
  // The bar and calendar outlive the header and are moved into each new one, so the page and
  // selection survive a reload. Both must exist, which viewDidLoad ensures before it connects the
  // table.
  m_headView->removeFromSuperview();
  m_calendar->removeFromSuperview();
  header->addSubview(m_headView);
  header->addSubview(m_calendar);
  m_currrentMonth = m_calendar->currentPage();
  m_headView->currentShowDate->setFont(kit::Font::system(20));
  m_headView->currentShowDate->setTextColor(kit::Color::whiteColor());
  m_headView->setBackgroundColor(pCheckInHex("#66CCFF"));
  showMonthInBar();
  return header;
}

double PCheckInViewController::heightForHeaderInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return m_calendar->frame().height() + m_headView->frame().height();
}

kit::AttributedString PCheckInViewController::dayLabelText(const std::string& choosedDay) {
  // Accepts just the "MM月dd日" form, counted in characters, since the same text takes ten bytes in
  // UTF-8. Before a day is chosen the text is empty and the label stays blank.
  if (kit::text::length(choosedDay) != 6) return kit::AttributedString();
  kit::AttributedString text(choosedDay);
  kit::TextAttributes digits;
  digits.foregroundColor = pCheckInHex("#66CCFF");
  digits.font = kit::Font::system(26);
  // Start 3, length 2: in "03月05日" that is "05", the day number, which is enlarged and coloured.
  text.addAttributes(kit::TextRange{3, 2}, digits);
  return text;
}

std::shared_ptr<kit::View> PCheckInViewController::viewForFooterInSection(kit::TableView& table, int section) {
  const double W = kit::Screen::mainBounds().width();
  // Takes its height from heightForFooterInSection so that the frame and the height reported to
  // the table agree. With 4 swipes both are 80 + 4 * 60 = 320.
  auto footer = std::make_shared<kit::View>(kit::Rect(0, 0, W, heightForFooterInSection(table, section)));
  footer->setBackgroundColor(kit::Color::whiteColor());

  auto note = std::make_shared<kit::Label>(kit::Rect(0, 0, W, 30));
  note->setText(kNote);
  note->setTextAlignment(kit::TextAlignment::Left);
  note->setFont(kit::Font::system(16));
  note->setTextColor(pCheckInHex("#BFBFBF"));
  note->setBackgroundColor(pCheckInHex("#D9E9FC"));
  footer->addSubview(note);

  auto day = std::make_shared<kit::Label>(kit::Rect(30, 30, W - 30, 50));
  day->setAttributedText(dayLabelText(m_choosedDay));
  footer->addSubview(day);

  const std::size_t n = m_collectionArr.size();
  kit::CollectionViewFlowLayout layout;
  // Two items fit beside each other and a third does not: at a width of 375 each is 185.5,
  // together 371, and the inset takes 1 more.
  layout.setItemSize({W / 2 - 2, kRecordRowHeight});
  layout.setSectionInset(kit::EdgeInsets{0, 0, 0, 1});
  layout.setMinimumInteritemSpacing(0);
  layout.setMinimumLineSpacing(0);
  // Reserves one row height per swipe although two share a row, so the grid shows them without
  // scrolling: 4 swipes fill 120 of 240 points.
  m_collection = std::make_shared<kit::CollectionView>(
      kit::Rect(0, kFooterTop, W, kRecordRowHeight * static_cast<double>(n)), layout);
  m_collection->setBackgroundColor(kit::Color::whiteColor());
  m_collection->registerCell(SignCollectionViewCell::kReuseIdentifier,
                             [] { return std::make_shared<SignCollectionViewCell>(); });
  auto self = std::static_pointer_cast<PCheckInViewController>(shared_from_this());
  m_collection->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
  m_collection->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
  footer->addSubview(m_collection);
  return footer;
}

double PCheckInViewController::heightForFooterInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return kFooterTop + kRecordRowHeight * static_cast<double>(m_collectionArr.size());
}

void PCheckInViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
}

// --- Record grid --------------------------------------------------------------------------------------------

int PCheckInViewController::numberOfItemsInSection(kit::CollectionView& view, int section) {
  (void)view;
  (void)section;
  return static_cast<int>(m_collectionArr.size());
}

std::shared_ptr<kit::CollectionViewCell> PCheckInViewController::cellForItemAtIndexPath(
    kit::CollectionView& view, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SignCollectionViewCell>(
      view.dequeueReusableCell(SignCollectionViewCell::kReuseIdentifier, indexPath));
  if (!cell) return std::make_shared<kit::CollectionViewCell>();
  const auto item = static_cast<std::size_t>(indexPath.item());
  // The list can shrink after the grid has asked for its count, since choosing a day empties it;
  // the test keeps an old index from reading past the end.
  if (item < m_collectionArr.size()) cell->showRecord(m_collectionArr[item]);
  return cell;
}

// --- Leave rows --------------------------------------------------------------------------------------------

void PCheckInViewController::lookPhotoPCheckInTableViewCellDelegate(kit::Button& sender) { (void)sender; }

void PCheckInViewController::cancelLeavePCheckInTableViewCellDelegate(kit::Button& sender) {
  (void)sender;
  auto self = std::static_pointer_cast<PCheckInViewController>(shared_from_this());
  auto alert = std::make_shared<kit::AlertView>("取消请假提示", "是否确认取消请假",
                                                std::static_pointer_cast<kit::AlertViewDelegate>(self), "取消",
                                                std::vector<std::string>{"确定"});
  // clickedButtonAtIndex recognises this question by its tag, so another alert with the same
  // delegate needs a different one.
  alert->setTag(kCancelLeaveAlertTag);
  alert->show();
}

void PCheckInViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  if (alert.tag() != kCancelLeaveAlertTag || buttonIndex == alert.cancelButtonIndex()) return;
  // The day is read when the user confirms, from m_currentDate, and not when the question was
  // opened.
  cancelLeaveRequest(pCheckInFormat("yyyyMMdd", m_currentDate));
}

void PCheckInViewController::cancelLeaveRequest(const std::string& day) {
  const std::optional<std::string> child = currentChild();
  // Leaves before the waiting view is shown, so there is nothing to take down.
  if (!child) return;
  showWaitingView();
  auto self = std::static_pointer_cast<PCheckInViewController>(shared_from_this());
  // The leave form sends no class either; the platform finds the child's class.
  HttpConnctionManager::sharedInstance().cancelQingjia(
      *child, "", day,
      [self](const kit::Json& answer) {
        self->removeAllWaitingView();
        if (checkin::readRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          return;
        }
        // Asks for the month again so that the records come from the platform instead of being
        // edited locally.
        self->requestThisMonthKaoQinData(true);
      },
      [self](auto&&...) { self->showRequestFailed(); });
}

}  // namespace hl
