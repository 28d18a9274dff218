/*
 * Checks the month bar's layout and images, then taps its buttons in a key window, first with no
 * delegate and then with one that records the calls in order.
 */
#include "attendance/KJCalendarSelectorHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace hl {
namespace {

class MonthBarRecorder : public KJCalendarSelectorHeaderDelegate {
 public:
  std::vector<std::string> taps;
  void perviousMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button&) override { taps.push_back("previous"); }
  void nextMothBtnActionKJCalendarSelectorHeaderDelegate(kit::Button&) override { taps.push_back("next"); }
};

class MonthBarTest : public kit::KeyWindowTest {};

TEST_F(MonthBarTest, TheButtonsStandSixtyPointsInAndTellTheDelegate) {
  // The label's width and the next button's x are derived from the main screen, not from this
  // frame, so the numbers below hold for a screen 320 wide.
  auto bar = std::make_shared<KJCalendarSelectorHeader>(kit::Rect(0, 0, 320, 40));
  EXPECT_EQ(bar->perviousMothBtn->frame(), kit::Rect(60, 5, 30, 30));
  EXPECT_EQ(bar->currentShowDate->frame(), kit::Rect(90, 0, 140, 40));
  EXPECT_EQ(bar->nextMonthBtn->frame(), kit::Rect(230, 5, 30, 30));
  EXPECT_EQ(bar->perviousMothBtn->image()->name(), "arrow_previous");
  EXPECT_EQ(bar->nextMonthBtn->image()->name(), "arrow_next");
  window->addSubview(bar);
  kit::UIDriver driver(window);
  ASSERT_TRUE(driver.tap(bar->nextMonthBtn)) << "no delegate: nothing happens";
  // The bar holds its delegate weakly; this local pointer keeps the recorder alive through the
  // taps.
  auto recorder = std::make_shared<MonthBarRecorder>();
  bar->delegate = recorder;
  ASSERT_TRUE(driver.tap(bar->perviousMothBtn));
  ASSERT_TRUE(driver.tap(bar->nextMonthBtn));
  // Exact equality also rules out a button that reports twice or calls the other button's method.
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"previous", "next"}));
}

}  // namespace
}  // namespace hl
