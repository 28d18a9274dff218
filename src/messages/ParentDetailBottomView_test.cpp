// The detail bottom bar: its four layouts, the score test selection and the
// delegate calls of each button.
#include "messages/ParentDetailBottomView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"

namespace hl {
namespace {

// Overrides three of the five delegate methods; the call and vote methods keep their empty base
// bodies, so taps on those buttons leave no entry.
class BottomBarRecorder : public ParentDetailBottomViewDelegate {
 public:
  void replyBtnActionDelegate(kit::Button&) override { calls.push_back("reply"); }
  void dailyExamBtnActionDelegate(kit::Button&) override { calls.push_back("daily"); }
  void phaseExamBtnActionDelegate(kit::Button&) override { calls.push_back("phase"); }
  std::vector<std::string> calls;
};

TEST(ParentDetailBottomViewTest, LayoutsFollowTheBarsOwnSize) {
  // The first frame starts at y 518 while the buttons are expected at 0, so an origin leaking into
  // the layout would show. The second, 200 by 80, rules out fixed screen sizes: halves of 99.5 and
  // a vote button of 160 by 70.
  for (const kit::Rect& frame : {kit::Rect(0, 518, 320, 50), kit::Rect(0, 0, 200, 80)}) {
    auto bar = std::make_shared<ParentDetailBottomView>(frame);
    const double w = frame.size.width, h = frame.size.height;
    bar->creatParentDetailBottomViewItem();
    EXPECT_EQ(bar->replyBtn()->frame(), kit::Rect(0, 0, w / 2 - 0.5, h));
    EXPECT_EQ(bar->callPhoneBtn()->frame(), kit::Rect(w / 2 + 0.5, 0, w / 2 - 0.5, h));
    bar->creatParentBottomVoteItem();
    EXPECT_EQ(bar->joinVoteBtn()->frame(), kit::Rect(20, 5, w - 40, h - 10));
    EXPECT_EQ(bar->joinVoteBtn()->currentTitle(), "参与投票");
  }
  // A separate bar, because the office layout retitles the same reply and call buttons.
  auto office = std::make_shared<ParentDetailBottomView>(kit::Rect(0, 0, 320, 50));
  office->creatOfficeMessageListBottomViewItem();
  EXPECT_EQ(office->replyBtn()->currentTitle(), "发件箱");
  EXPECT_EQ(office->callPhoneBtn()->currentTitle(), "收件箱");
  EXPECT_TRUE(office->replyBtn()->isSelected());
  EXPECT_FALSE(office->callPhoneBtn()->isSelected());
}

class ParentDetailBottomViewOnScreen : public kit::KeyWindowTest {};

TEST_F(ParentDetailBottomViewOnScreen, ScoreTestSelectionAndDelegateCalls) {
  auto bar = std::make_shared<ParentDetailBottomView>(kit::Rect(0, 200, 320, 120));
  window->addSubview(bar);
  kit::UIDriver driver(window);
  // The bar holds its delegate weakly, so this local pointer is what keeps the recorder alive
  // through the taps.
  auto recorder = std::make_shared<BottomBarRecorder>();
  bar->setDelegate(recorder);
  bar->creatPScoreShowViewItem();
  EXPECT_TRUE(bar->isSelectDailyBtn());
  // The strip takes the last 30 of the bar's 120 points, so it starts at 90.
  EXPECT_EQ(bar->childrenScoreProportionView()->frame().origin.y, 90);
  ASSERT_TRUE(driver.tap(bar->dailyExamBtn()));  // already selected: still told
  EXPECT_TRUE(bar->dailyExamBtn()->isSelected());
  // This tap does change the selection, so the flag and both buttons must switch together.
  ASSERT_TRUE(driver.tap(bar->phaseExamBtn()));
  EXPECT_FALSE(bar->isSelectDailyBtn());
  EXPECT_TRUE(bar->phaseExamBtn()->isSelected());
  EXPECT_FALSE(bar->dailyExamBtn()->isSelected());
  // Buttons whose method the delegate leaves alone do nothing.
  bar->creatParentDetailBottomViewItem();
  // The call and reply buttons are first created by the layout just above, after the score
  // buttons, and so are added over them.
  ASSERT_TRUE(driver.tap(bar->callPhoneBtn()));
  ASSERT_TRUE(driver.tap(bar->replyBtn()));
  // Four taps give three entries: the call tap came before the reply tap but left nothing between
  // "phase" and "reply".
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"daily", "phase", "reply"}));
}

}  // namespace
}  // namespace hl
