/*
 * Exercises the calendar in a key window on a fixed month, April 2015, so that the expected items
 * can be worked out by hand. A recorder acts as data source and delegate and keeps what it hears;
 * the fixture shows the month, delivers the queued month report and then clears the count of month
 * changes. The cases read cells from the middle page, send taps and drags through a UI driver, and
 * drain the main run loop where a report is expected later.
 */
#include "kit/ui/CalendarView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace kit {
namespace {

// The result is dereferenced without a check, so the parts must name a real date.
Date calendarTestDay(int year, int month, int day) {
  calendar::Components c;
  c.year = year;
  c.month = month;
  c.day = day;
  return *calendar::dateFrom(c);
}

// Turns a date into text of fixed width, 7 April 2015 into "20150407", so a failed comparison
// prints a readable day.
std::string calendarTestText(Date date) { return DateFormatter("yyyyMMdd").format(date); }

// Its answers depend on the day of the month alone, so placeholders get them too: 3 May has an
// event just as 3 April has.
class CalendarRecorder : public CalendarDataSource, public CalendarDelegate {
 public:
  bool allow = true;
  int eventsAsked = 0;
  int monthChanges = 0;
  std::vector<std::string> selected;

  std::optional<std::string> subtitleForDate(CalendarView&, Date date) override {
    if (calendar::components(date).day == 15) return std::string("mid");
    return std::nullopt;
  }
  bool hasEventForDate(CalendarView&, Date date) override {
    ++eventsAsked;
    return calendar::components(date).day == 3;
  }
  bool shouldSelectDate(CalendarView&, Date) override { return allow; }
  void didSelectDate(CalendarView&, Date date) override { selected.push_back(calendarTestText(date)); }
  void currentMonthDidChange(CalendarView&) override { ++monthChanges; }
};

// The calendar's links to its data source and delegate are weak; the fixture's shared pointer
// keeps the recorder alive during a test.
class CalendarViewTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    calendar = std::make_shared<CalendarView>(Rect(6, 40, 308, 247.5));
    calendar->setDataSource(recorder);
    calendar->setDelegate(recorder);
    calendar->setCurrentPage(calendarTestDay(2015, 4, 7));
    window->addSubview(calendar);
    // Moving to April queues a month report. It has to be delivered before the count is cleared,
    // or it would arrive inside a test and be counted there.
    RunLoop::main().drain();
    recorder->monthChanges = 0;
  }
  // Finds a cell of the current month, which is section 1. The calendar is laid out before its
  // collection view so that the cells are placed for its present size. With Sunday first, 1 April
  // 2015 is item 3, so day d of April is item d + 2. The result is null when the item is not on
  // screen.
  std::shared_ptr<CalendarDayCell> cellAt(int item) {
    calendar->layoutIfNeeded();
    calendar->collectionView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<CalendarDayCell>(
        calendar->collectionView()->cellForItemAtIndexPath(IndexPath::forItem(item, 1)));
  }

  std::shared_ptr<CalendarRecorder> recorder = std::make_shared<CalendarRecorder>();
  std::shared_ptr<CalendarView> calendar;
};

TEST_F(CalendarViewTest, APageHoldsSixWeeksFromTheFirstWeekdayWithTheNeighboursAsPlaceholders) {
  // 1 April 2015 is a Wednesday: three days after Sunday, two after Monday. With Monday first the
  // page starts on 30 March, and item 41, its last, is 41 days later, 10 May.
  struct Case {
    int firstWeekday, item;
    const char* day;
    bool placeholder;
  } cases[] = {{1, 0, "20150329", true},  {1, 3, "20150401", false}, {1, 32, "20150430", false},
               {1, 33, "20150501", true}, {2, 0, "20150330", true},  {2, 2, "20150401", false},
               {2, 41, "20150510", true}};
  for (const Case& c : cases) {
    calendar->setFirstWeekday(c.firstWeekday);
    auto cell = cellAt(c.item);
    ASSERT_TRUE(cell) << c.item;
    EXPECT_EQ(calendarTestText(cell->date()), c.day) << "first weekday " << c.firstWeekday << ", item " << c.item;
    EXPECT_EQ(cell->isPlaceholder(), c.placeholder) << c.day;
    EXPECT_EQ(cell->state() == calendarState::Placeholder, c.placeholder) << c.day;
  }
}

TEST_F(CalendarViewTest, TheWeekdayRowStartsAtTheFirstWeekdayInItsColour) {
  calendar->setWeekdayTitles({"日", "一", "二", "三", "四", "五", "六"});
  calendar->setWeekdayTextColor(Color::rgb255(0x0C, 0xAD, 0xFE));
  // The setting is read while the calendar is built and kept in it, so it can be reset before the
  // checks without changing the new calendar.
  Config::shared().set("locale.firstWeekday", 2);
  auto monday = std::make_shared<CalendarView>(Rect(0, 0, 280, 200));
  Config::shared().reset();
  EXPECT_EQ(monday->firstWeekday(), 2) << "the user's calendar";
  monday->setWeekdayTitles(calendar->weekdayTitles());
  std::vector<std::string> shown;
  for (auto& label : monday->weekdayLabels()) shown.push_back(label->text());
  // Titles are handed over Sunday first whatever the first weekday is; only the labels are
  // rotated, here by one.
  EXPECT_EQ(shown, (std::vector<std::string>{"一", "二", "三", "四", "五", "六", "日"}));
  EXPECT_EQ(calendar->weekdayLabels()[0]->text(), "日");
  EXPECT_EQ(calendar->weekdayLabels()[0]->textColor(), Color::rgb255(0x0C, 0xAD, 0xFE));
}

TEST_F(CalendarViewTest, ColoursComeFromTheDictionariesUnderTheCellsStateKey) {
  CalendarAppearance& look = calendar->editAppearance();
  look.titleColors = {{calendarState::Normal, Color::black()}, {calendarState::Placeholder, Color::clear()}};
  // Cells already on screen keep the look they were configured with, so they must be built again
  // to show the new colours.
  calendar->reloadData();
  auto sunday = cellAt(7);  // 5 April 2015, a Sunday
  EXPECT_EQ(sunday->state(), calendarState::Normal) << "no weekend key, no weekend state";
  EXPECT_EQ(sunday->titleLabel()->textColor(), Color::black());
  EXPECT_EQ(cellAt(33)->titleLabel()->textColor(), Color::clear());
  calendar->editAppearance().titleColors[calendarState::Weekend] = Color::rgb255(255, 0, 0);
  calendar->reloadData();
  EXPECT_EQ(cellAt(7)->state(), calendarState::Weekend);
  EXPECT_EQ(cellAt(7)->titleLabel()->textColor(), Color::rgb255(255, 0, 0));
  EXPECT_EQ(cellAt(6)->state(), calendarState::Weekend) << "4 April, a Saturday";
  EXPECT_EQ(cellAt(5)->state(), calendarState::Normal) << "3 April, a Friday";
}

TEST_F(CalendarViewTest, TodayIsMarkedOnTheCurrentMonth) {
  calendar->setCurrentPage(Date::now());
  auto today = calendar->cellForDate(calendar->today());
  // The lookup covers the current page only, which is why the page is moved to the present month
  // first.
  ASSERT_TRUE(today);
  EXPECT_TRUE(today->isToday());
  EXPECT_EQ(today->state(), calendarState::Today);
  EXPECT_FALSE(today->shapeView()->isHidden()) << "today takes its background colour";
}

TEST_F(CalendarViewTest, SubtitlesAndEventsComeFromTheDataSource) {
  EXPECT_GT(recorder->eventsAsked, 0);
  // 15 April is item 17, the one day of the month that gets a subtitle.
  EXPECT_EQ(cellAt(17)->subtitleLabel()->text(), "mid");
  EXPECT_FALSE(cellAt(17)->subtitleLabel()->isHidden());
  EXPECT_FALSE(cellAt(5)->eventView()->isHidden()) << "3 April";
  EXPECT_TRUE(cellAt(6)->eventView()->isHidden());
}

TEST_F(CalendarViewTest, ATapSelectsADayOfTheMonthOnceAndOnlyWhenTheDelegateAllows) {
  UIDriver driver(window);
  // The driver's result tells that the tap was delivered, not that a day was selected: it is true
  // for the refused taps below as well.
  ASSERT_TRUE(driver.tap(cellAt(12)));  // 10 April
  EXPECT_EQ(recorder->selected, std::vector<std::string>{"20150410"});
  ASSERT_TRUE(calendar->selectedDate());
  EXPECT_EQ(calendarTestText(*calendar->selectedDate()), "20150410");
  ASSERT_TRUE(driver.tap(cellAt(12)));
  EXPECT_EQ(recorder->selected.size(), 1u) << "the selected day again";
  // Item 1 is 30 March, shown on April's page.
  ASSERT_TRUE(driver.tap(cellAt(1)));
  EXPECT_EQ(recorder->selected.size(), 1u) << "a placeholder";
  recorder->allow = false;
  ASSERT_TRUE(driver.tap(cellAt(13)));
  EXPECT_EQ(recorder->selected.size(), 1u) << "refused by the delegate";
  EXPECT_EQ(calendarTestText(*calendar->selectedDate()), "20150410");
}

TEST_F(CalendarViewTest, AMonthChangeIsReportedLaterOnTheMainQueue) {
  calendar->setCurrentPage(calendarTestDay(2015, 5, 20));
  // The page changes at once and is kept as the first day of its month; only the report waits for
  // the run loop.
  EXPECT_EQ(calendarTestText(calendar->currentPage()), "20150501");
  EXPECT_EQ(recorder->monthChanges, 0);
  RunLoop::main().drain();
  EXPECT_EQ(recorder->monthChanges, 1);
  // 2 May leads to the same first day as 20 May, so there is no change to report.
  calendar->setCurrentPage(calendarTestDay(2015, 5, 2));
  RunLoop::main().drain();
  EXPECT_EQ(recorder->monthChanges, 1) << "the same month";
}

TEST_F(CalendarViewTest, PagesMoveByASwipeOnlyWhenScrollingIsOn) {
  UIDriver driver(window);
  calendar->setScrollEnabled(false);
  EXPECT_FALSE(driver.drag(calendar->collectionView(), {-200, 0}));
  driver.settle();
  EXPECT_EQ(calendarTestText(calendar->currentPage()), "20150401");
  calendar->setScrollEnabled(true);
  EXPECT_TRUE(driver.drag(calendar->collectionView(), {-200, 0}));
  driver.advance(1.0);
  driver.settle();
  EXPECT_EQ(calendarTestText(calendar->currentPage()), "20150501");
  EXPECT_EQ(recorder->monthChanges, 1);
  // After the swipe the pages are centred again on May, one page width in, so there is a month to
  // swipe to on both sides.
  EXPECT_EQ(calendar->collectionView()->contentOffset().x, calendar->collectionView()->bounds().width())
      << "the current month stays the middle page";
}

}  // namespace
}  // namespace kit
