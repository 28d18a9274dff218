// The two day pages: the teacher's selector steps one day at a time and never past
// today (its next button hidden on today), each step and appearance hands the day to
// the loading hook, and the selector shows with no card; the parent's page shows the
// day it opened and its buttons do nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attendance/AttendanceParentViewController.h"
#include "attendance/AttendanceViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

class AttendanceDayPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::Application::shared().reset();
    m_window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    m_window->makeKeyAndVisible();
    m_home = std::make_shared<kit::ViewController>();
    m_navigation = std::make_shared<kit::NavigationController>(m_home);
    m_navigation->setNavigationBarHidden(true);
    m_window->setRootViewController(m_navigation);
    m_driver.settle();
  }
  void TearDown() override {
    m_window->setRootViewController(nullptr);
    kit::RunLoop::main().drain();
    kit::Application::shared().reset();
  }

  static std::string dayPagesDay(int daysFromToday) {
    kit::calendar::Components c = kit::calendar::components(kit::Date::now());
    c.day += daysFromToday;
    return kit::DateFormatter("yyyy-MM-dd").format(kit::calendar::dateFrom(c).value_or(kit::Date::now()));
  }

  // Taps `button` once the waiting view over the page has gone.
  void tapWhenFree(const std::shared_ptr<kit::Button>& button) {
    ASSERT_TRUE(m_driver.waitFor([&] {
      for (const auto& hud : m_driver.findAllOf<kit::ProgressHUD>()) {
        if (hud->isVisibleOnScreen()) return false;
      }
      return true;
    }));
    ASSERT_TRUE(m_driver.tap(button));
  }

  std::shared_ptr<kit::Window> m_window;
  std::shared_ptr<kit::ViewController> m_home;
  std::shared_ptr<kit::NavigationController> m_navigation;
  kit::UIDriver m_driver;
};

// Each day shown puts the waiting view over the page for half a second, and it takes
// the touches it covers: every tap waits for it to go, as a finger would.
TEST_F(AttendanceDayPagesTest, TheTeacherPageStepsDaysButNeverPastToday) {
  auto page = std::make_shared<AttendanceViewController>();
  std::vector<std::string> days;
  page->onChangedDate = [&](const std::string& day) { days.push_back(day); };
  m_navigation->pushViewController(page, false);
  m_driver.settle();
  ASSERT_EQ(days, std::vector<std::string>{dayPagesDay(0)});
  // The selector shows though there is no card.
  EXPECT_EQ(page->tableView->numberOfSections(), 0);
  EXPECT_NE(m_driver.findByText(kit::DateFormatter("MM月dd日").format(kit::Date::now())), nullptr);
  EXPECT_TRUE(page->headView->nextMonthBtn->isHidden());
  tapWhenFree(page->headView->perviousMothBtn);
  EXPECT_FALSE(page->headView->nextMonthBtn->isHidden());
  tapWhenFree(page->headView->perviousMothBtn);
  tapWhenFree(page->headView->nextMonthBtn);
  EXPECT_FALSE(page->headView->nextMonthBtn->isHidden());
  tapWhenFree(page->headView->nextMonthBtn);
  EXPECT_TRUE(page->headView->nextMonthBtn->isHidden());
  EXPECT_EQ(days, (std::vector<std::string>{dayPagesDay(0), dayPagesDay(-1), dayPagesDay(-2), dayPagesDay(-1),
                                            dayPagesDay(0)}));
  EXPECT_EQ(page->headView->currentShowDate->text(), kit::DateFormatter("MM月dd日").format(kit::Date::now()));
  // Appearing again hands the day again.
  auto other = std::make_shared<kit::ViewController>();
  m_navigation->pushViewController(other, false);
  m_driver.settle();
  m_navigation->popViewController(false);
  m_driver.settle();
  EXPECT_EQ(days.size(), 6u);
  EXPECT_EQ(days.back(), dayPagesDay(0));
}

TEST_F(AttendanceDayPagesTest, TheParentPageKeepsItsDay) {
  auto page = std::make_shared<AttendanceParentViewController>();
  m_navigation->pushViewController(page, false);
  m_driver.settle();
  const std::string shown = page->headView->currentShowDate->text();
  EXPECT_EQ(shown, kit::DateFormatter("MM月dd日").format(kit::Date::now()));
  ASSERT_TRUE(m_driver.tap(page->headView->perviousMothBtn));
  ASSERT_TRUE(m_driver.tap(page->headView->nextMonthBtn));
  EXPECT_EQ(page->headView->currentShowDate->text(), shown);
  EXPECT_EQ(page->titleLabel()->text(), "刷卡考勤");
}

}  // namespace
}  // namespace hl
