/*
 * Runs the attendance calendar in a key window and checks what its day cells show, then checks the
 * calendar's static helpers and the decoding of the month record. Days are offsets from the
 * current date, so the expectations do not depend on a fixed month. Storing swipe records does not
 * reload the calendar; the fixture's `cellFor` turns to the day's page, reloads and fetches the
 * cell, so records go in before it is called. One recorder serves as delegate and data source.
 */
#include "attendance/CheckInCalendarView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attendance/CheckInDataModel.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Adds whole days of 86400 seconds to noon of today, then cuts back to the start of the day
// reached. With offset -1 the sum is midnight + 43200 - 86400, noon yesterday; a clock change in
// between moves that to 11 or 13 o'clock, still the same day.
kit::Date checkInTestDay(int offsetDays) {
  kit::calendar::Components c = kit::calendar::components(kit::Date::now());
  c.hour = c.minute = c.second = 0;
  kit::Date start = *kit::calendar::dateFrom(c);
  // Noon avoids the daylight-saving edges; startOfDay brings it back.
  return kit::calendar::startOfDay(kit::Date{start.sinceEpoch + 43200 + offsetDays * 86400.0});
}

std::string checkInTestText(kit::Date d) { return kit::DateFormatter("yyyyMMdd").format(d); }

kit::Json checkInTestRecords(const std::vector<kit::Date>& days) {
  kit::Json records = kit::Json::array();
  for (kit::Date d : days) records.push_back({{"recordDay", checkInTestText(d)}, {"recordType", "0"}});
  return records;
}

const kit::Color kCheckInBlue = kit::Color::rgb255(0x66, 0xCC, 0xFF);

// Answers yes to every event question, so a calendar that asked would get an event; the counter
// shows whether it asked.
class CheckInCalendarRecorder : public kit::CalendarDelegate, public kit::CalendarDataSource {
 public:
  std::vector<std::string> selected;
  int eventsAsked = 0;
  void didSelectDate(kit::CalendarView&, kit::Date d) override { selected.push_back(checkInTestText(d)); }
  bool hasEventForDate(kit::CalendarView&, kit::Date) override {
    ++eventsAsked;
    return true;
  }
};

class CheckInCalendarTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    calendar = CheckInCalendarView::create(kit::Rect(6, 40, 308, 247.5));
    calendar->setDelegate(recorder);
    calendar->setDataSource(recorder);
    window->addSubview(calendar);
  }
  // Each call reloads, so a cell taken earlier may since show another day: finish with it or fetch
  // it again. The result is null when the day has no cell or the cell is of another class.
  std::shared_ptr<CheckInCalendarCell> cellFor(kit::Date d) {
    calendar->setCurrentPage(d);
    calendar->reloadData();
    return std::dynamic_pointer_cast<CheckInCalendarCell>(calendar->cellForDate(d));
  }

  // The calendar holds its delegate and data source weakly, so the fixture keeps the recorder
  // alive.
  std::shared_ptr<CheckInCalendarRecorder> recorder = std::make_shared<CheckInCalendarRecorder>();
  std::shared_ptr<CheckInCalendarView> calendar;
};

TEST_F(CheckInCalendarTest, TheSetUpOfTheAttendancePages) {
  std::vector<std::string> weekdays;
  for (auto& label : calendar->weekdayLabels()) weekdays.push_back(label->text());
  EXPECT_EQ(weekdays, (std::vector<std::string>{"日", "一", "二", "三", "四", "五", "六"}));
  EXPECT_EQ(calendar->weekdayTextColor(), kit::Color::rgb255(0x0C, 0xAD, 0xFE));
  EXPECT_EQ(calendar->weekdayFont(), kit::Font::system(15));
  EXPECT_FALSE(calendar->isScrollEnabled());
  EXPECT_EQ(calendar->appearance().cellStyle, 1);
  EXPECT_EQ(calendar->appearance().eventColor.patternImage, "calendar_choose_date_image.png");
  EXPECT_EQ(calendar->appearance().eventColor.alpha, 0.75);
  EXPECT_EQ(calendar->appearance().titleColors.count(kit::calendarState::Weekend), 0u);
}

// In the second case the list has a record for another day, so today keeps size 15 and the plain
// today state. In the last one the record enlarges the number to 20, but the future state comes
// before the swipe state, so the day stays light grey.
TEST_F(CheckInCalendarTest, TodayAndSwipeDaysTakeTheirTitlesColoursAndSizes) {
  const kit::Date today = checkInTestDay(0), tomorrow = checkInTestDay(1);
  struct Case {
    const char* what;
    kit::Date day;
    std::vector<kit::Date> records;
    const char* title;  // nullptr: the day number
    kit::Color colour;
    double size;
    int state;
  } cases[] = {
      {"today with a swipe", today, {today}, "今天", kCheckInBlue, 20, checkInState::TodayCheckedIn},
      {"today without", today, {tomorrow}, "今天", kit::Color::black(), 15, kit::calendarState::Today},
      {"a later day with a record", tomorrow, {tomorrow}, nullptr, kit::Color::white(2.0 / 3.0), 20,
       checkInState::Future},
  };
  for (const Case& c : cases) {
    calendar->setCalendarArr(checkInTestRecords(c.records));
    auto cell = cellFor(c.day);
    ASSERT_TRUE(cell) << c.what;
    if (c.title) {
      EXPECT_EQ(cell->titleLabel()->text(), c.title) << c.what;
    } else {
      EXPECT_EQ(cell->titleLabel()->text(), std::to_string(kit::calendar::components(c.day).day)) << c.what;
    }
    EXPECT_EQ(cell->titleLabel()->textColor(), c.colour) << c.what;
    EXPECT_EQ(cell->titleLabel()->font().pointSize, c.size) << c.what;
    EXPECT_EQ(cell->state(), c.state) << c.what;
    EXPECT_TRUE(cell->shapeView()->isHidden()) << "no background shows: " << c.what;
  }
  EXPECT_EQ(recorder->eventsAsked, 0) << "the event question is never asked";
}

// Forty days is more than the longest month, so both days lie before the current month and
// `cellFor` has to turn the page; the two may even lie in different months.
TEST_F(CheckInCalendarTest, APastSwipeDayIsBlueAndLargerAndOtherDaysKeepSizeFifteen) {
  const kit::Date past = checkInTestDay(-40), other = checkInTestDay(-41);
  calendar->setCalendarArr(checkInTestRecords({past}));
  auto swiped = cellFor(past);
  EXPECT_EQ(swiped->state(), checkInState::CheckedIn);
  EXPECT_EQ(swiped->titleLabel()->textColor(), kCheckInBlue);
  EXPECT_EQ(swiped->titleLabel()->font().pointSize, 20);
  EXPECT_TRUE(swiped->isCheckIn);
  EXPECT_FALSE(swiped->isTodayChecked);
  EXPECT_EQ(swiped->leaveSignImage, std::optional<std::string>("circle"));
  EXPECT_TRUE(swiped->leaveSignImageView()->isHidden()) << "the mark shows on the chosen day only";
  auto plain = cellFor(other);
  EXPECT_EQ(plain->state(), kit::calendarState::Normal);
  EXPECT_EQ(plain->titleLabel()->font().pointSize, 15);
  EXPECT_FALSE(plain->isCheckIn);
}

TEST_F(CheckInCalendarTest, NoRecordsMarkNothingAndReusedCellsForgetTheirFlags) {
  const kit::Date past = checkInTestDay(-40);
  calendar->setCalendarArr(checkInTestRecords({past}));
  ASSERT_TRUE(cellFor(past)->isCheckIn);
  // The first pass left flags, colour and size on a cell of this page. With the list emptied the
  // same day must come out plain, which fails if a reused cell keeps any of them.
  calendar->setCalendarArr(kit::Json::array());
  calendar->reloadData();
  auto cell = cellFor(past);
  EXPECT_FALSE(cell->isCheckIn);
  EXPECT_EQ(cell->titleLabel()->textColor(), kit::Color::black());
  EXPECT_EQ(cell->titleLabel()->font().pointSize, 15) << "the calendar's title font";
  EXPECT_FALSE(cell->leaveSignImage);
}

TEST_F(CheckInCalendarTest, PlaceholdersAreInvisibleAndCarryNoMark) {
  const kit::Date today = checkInTestDay(0);
  calendar->setCurrentPage(today);
  calendar->reloadData();
  auto cells = calendar->visibleDayCells();
  // Six rows of seven. Even with a whole week before its first day, a 31-day month ends by cell
  // 38, so the last cell belongs to the next month whatever the date.
  ASSERT_EQ(cells.size(), 42u);
  auto last = std::dynamic_pointer_cast<CheckInCalendarCell>(cells.back());
  ASSERT_TRUE(last->isPlaceholder()) << "the last row ends in the next month";
  EXPECT_EQ(last->state(), kit::calendarState::Placeholder);
  EXPECT_EQ(last->titleLabel()->textColor(), kit::Color::clear());
  // Set by hand so that there is a mark to hold back; without it the empty result would prove
  // nothing.
  last->leaveSignImage = "circle";
  EXPECT_FALSE(last->setImageForleaveSignImageView());
}

// No records are set here, so the circle comes from the selection alone, not from a swipe. Cells
// are fetched again after each tap, as a reload may have given the earlier ones to other days.
TEST_F(CheckInCalendarTest, TappingADayMovesTheCircleAndTappingItAgainDoesNothing) {
  const kit::Date first = checkInTestDay(-40), second = checkInTestDay(-39);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(cellFor(first)));
  EXPECT_EQ(recorder->selected, std::vector<std::string>{checkInTestText(first)});
  auto marked = cellFor(first);
  EXPECT_FALSE(marked->leaveSignImageView()->isHidden());
  EXPECT_EQ(marked->leaveSignImageView()->frame().size, (kit::Size{38, 38}));
  EXPECT_EQ(marked->leaveSignImageView()->image()->name(), "circle");
  ASSERT_TRUE(driver.tap(cellFor(first)));
  EXPECT_EQ(recorder->selected.size(), 1u);
  ASSERT_TRUE(driver.tap(cellFor(second)));
  EXPECT_EQ(recorder->selected.size(), 2u);
  EXPECT_TRUE(cellFor(first)->leaveSignImageView()->isHidden());
  EXPECT_FALSE(cellFor(second)->leaveSignImageView()->isHidden());
}

TEST_F(CheckInCalendarTest, TheHelpersNothingCalls) {
  const kit::Date day = checkInTestDay(-40), other = checkInTestDay(-41);
  const kit::Json records = checkInTestRecords({day});
  EXPECT_EQ(CheckInCalendarView::setTitleFontByInfo(records, day), 18);
  EXPECT_EQ(CheckInCalendarView::setTitleFontByInfo(records, other), 15);
  EXPECT_EQ(CheckInCalendarView::setTitleFontByInfo(kit::Json::array(), day), 0);
  EXPECT_EQ(CheckInCalendarView::getStateColor(records, day), kit::Color::rgb255(0, 122, 255));
  EXPECT_FALSE(CheckInCalendarView::getStateColor(records, other));
  // Keyed with dashes, "yyyy-MM-dd", unlike the "yyyyMMdd" of the swipe records; a key in the
  // other form would count as not found and give "circle".
  std::map<std::string, KqListDataModelDTO> byDay;
  KqListDataModelDTO empty, filled;
  filled.day = "x";
  byDay[kit::DateFormatter("yyyy-MM-dd").format(day)] = empty;
  byDay[kit::DateFormatter("yyyy-MM-dd").format(other)] = filled;
  EXPECT_FALSE(CheckInCalendarView::getAttendanceStateImage(byDay, day));
  EXPECT_EQ(CheckInCalendarView::getAttendanceStateImage(byDay, other), std::optional<std::string>("circle"));
  EXPECT_EQ(CheckInCalendarView::getAttendanceStateImage(byDay, checkInTestDay(-50)),
            std::optional<std::string>("circle"))
      << "a date not found is not the empty day";
  // Matching is exact: "sun" differs in case and "Monday" is not the three-letter form, so both
  // give an empty text.
  EXPECT_EQ(CheckInCalendarView::convertStringWithArray({"Sun", "Sat", "Wed", "sun", "Monday"}),
            (std::vector<std::string>{"日", "六", "三", "", ""}));
}

// Two of the three objects share the day 20150401, so the list has 3 entries and the map 2, with
// state "3" from the later one. The text entry at the end is dropped.
TEST(CheckInDataModelTest, DayRecordsInOrderAndByDayTheLaterOneWinning) {
  CheckInDataModel model;
  model.encodeFromDictionary(kit::Json{{"today", "20150407"},
                                       {"displayKqState", 1},
                                       {"kqList",
                                        {{{"day", "20150401"}, {"state", 2}, {"reason", "病假"}},
                                         {{"day", "20150402"}, {"state", "1"}, {"photo", nullptr}},
                                         {{"day", "20150401"}, {"state", "3"}, {"canEdit", "0"}},
                                         "not a record"}}});
  EXPECT_EQ(model.todayDate, std::optional<std::string>("20150407"));
  EXPECT_EQ(model.displayKqState, "1");
  EXPECT_EQ(model.displayKqPhoto, "");
  ASSERT_EQ(model.kqList.size(), 3u);
  EXPECT_EQ(model.kqList[0].state, "2") << "a number reads as its text";
  EXPECT_EQ(model.kqList[0].reason, "病假");
  EXPECT_EQ(model.kqList[1].photo, "");
  ASSERT_EQ(model.kqListDic.size(), 2u);
  EXPECT_EQ(model.kqListDic.at("20150401").state, "3");
  CheckInDataModel missing;
  // A text in place of the list is ignored, and the missing "today" stays unset rather than empty.
  missing.encodeFromDictionary(kit::Json{{"kqList", "none"}});
  EXPECT_FALSE(missing.todayDate);
  EXPECT_TRUE(missing.kqList.empty());
  CheckInDataModel untouched;
  untouched.encodeFromDictionary(kit::Json());
  EXPECT_TRUE(untouched.kqListDic.empty());
}

}  // namespace
}  // namespace hl
