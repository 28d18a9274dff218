/*
 * Checks the statistics row by filling real cells and reading back frames, fonts and texts. Screen
 * size and system version are set through the shared Config before a fill, since the fill reads
 * them, and the fixture resets Config after each test. Tests that set no screen count on the
 * default width of 320. The last test puts the cell in a window and taps its button, to follow a
 * touch through to the delegate.
 */
#include "scores/ScoreStatisticsTableViewCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/foundation/Config.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// Only the name, which may be cut, and the average, which is measured, vary between tests. The
// record is filled from a dictionary rather than field by field.
ScoreStatisticsDTO statisticsRowRecord(const std::string& name, const std::string& average) {
  ScoreStatisticsDTO record;
  record.encodeFromDictionary({{"id", "7"},
                               {"date", "2026-05-04"},
                               {"name", name},
                               {"type", "0"},
                               {"typeName", "日常测验"},
                               {"max", "100"},
                               {"min", "55"},
                               {"average", average}});
  return record;
}

class ScoreStatisticsRowTest : public ::testing::Test {
 protected:
  // Config is shared by the whole process, so a screen or version left set would change the layout
  // in later tests.
  void TearDown() override { kit::Config::shared().reset(); }
};

TEST_F(ScoreStatisticsRowTest, RowLaysItselfOutForTheScreen) {
  struct Case {
    double W, H;
    double nameW;
    kit::Font scoreFont, averageFont;
  };
  // One case on each side of the width rule: 320 gets the short name and plain 14-point scores,
  // 375 the longer name and the bold fonts.
  const Case cases[] = {
      {320, 568, 205, kit::Font::system(14), kit::Font::system(14)},
      {375, 667, 225, kit::Font::boldSystem(17), kit::Font::boldSystem(16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W);
    kit::Config::shared().set("device.screenWidth", c.W);
    kit::Config::shared().set("device.screenHeight", c.H);
    auto cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, "statistics");
    cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("数学第一次测验", "88.5"));
    // The formula is written out again here so that a change to the cell's own helpers shows up as
    // a failure. For H = 568 it gives 118.33 and 19.58.
    const double rowH = c.H * 5 / 24, lineH = (rowH * 3 / 4 - 30) / 3;
    EXPECT_DOUBLE_EQ(ScoreStatisticsTableViewCell::lineHeight(c.H), lineH);
    EXPECT_EQ(cell->testNameLabel()->frame(), kit::Rect(15, 10, c.nameW, lineH));
    EXPECT_EQ(cell->testTimeLabel()->frame(), kit::Rect(15, 20 + lineH, c.nameW, lineH));
    EXPECT_EQ(cell->testTypeLabel()->frame(), kit::Rect(15, 30 + 2 * lineH, c.nameW - 50, lineH));
    EXPECT_EQ(cell->testMaxScoreLabel()->frame(), kit::Rect(c.W - 120, 10, 110, lineH));
    // The left edge is the kind's right edge: 170 at width 320, leaving 140, and 190 at width 375,
    // leaving 175.
    EXPECT_EQ(cell->testMinScoreLabel()->frame(),
              kit::Rect(15 + c.nameW - 50, 30 + 2 * lineH, c.W - 10 - (15 + c.nameW - 50), lineH));
    const kit::Rect button = cell->checkAllPersonScoreBtn()->frame();
    // The cell reaches this top by adding line after line, so the sum may differ from the product
    // in its last bits; hence a tolerance. The next check sets the top to 0 and compares the other
    // three values.
    EXPECT_NEAR(button.minY(), 40 + 3 * lineH, 1e-9);
    EXPECT_EQ(kit::Rect(button.minX(), 0, button.width(), button.height()), kit::Rect(20, 0, c.W - 30, rowH / 4 - 20));
    EXPECT_EQ(cell->separatedLine()->frame(), kit::Rect(0, rowH - 0.5, c.W, 0.5));
    EXPECT_EQ(cell->testMaxScoreLabel()->font(), c.scoreFont);
    EXPECT_EQ(cell->testAverageScoreLabel()->font(), c.averageFont);
    EXPECT_EQ(cell->testMinScoreLabel()->font(), c.averageFont);
    EXPECT_EQ(cell->testNameLabel()->font(), kit::Font::boldSystem(16));
    EXPECT_EQ(cell->testMaxScoreLabel()->text(), "最高分: 100");
    EXPECT_EQ(cell->testAverageScoreLabel()->text(), "均分: 88.5");
    EXPECT_EQ(cell->testMinScoreLabel()->text(), "最低分: 55");
    EXPECT_EQ(cell->testTimeLabel()->text(), "2026-05-04");
    EXPECT_EQ(cell->testTypeLabel()->text(), "日常测验");
  }
}

// Both boxes end 10 from the edge. At width 320 the older one starts at 220 and is 90 wide, the
// newer at 200 and 110 wide. Version 7.0 itself is a case because the newer box starts there.
TEST_F(ScoreStatisticsRowTest, HighestScoreFrameFollowsTheSystemVersion) {
  struct Case {
    const char* version;
    double W, H;
    kit::Rect expected;  // without its height
  };
  const Case cases[] = {
      {"6.1", 320, 480, kit::Rect(220, 10, 90, 0)},   {"6.1", 320, 568, kit::Rect(220, 10, 90, 0)},
      {"6.1", 375, 667, kit::Rect(275, 10, 90, 0)},   {"7.0", 320, 568, kit::Rect(200, 10, 110, 0)},
      {"8.0", 375, 667, kit::Rect(255, 10, 110, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.H));
    kit::Config::shared().set("device.systemVersion", c.version);
    kit::Config::shared().set("device.screenWidth", c.W);
    kit::Config::shared().set("device.screenHeight", c.H);
    auto cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, "statistics");
    cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("测验", "80"));
    const kit::Rect frame = cell->testMaxScoreLabel()->frame();
    // The height depends on H, so it is blanked here and compared with lineHeight on its own.
    EXPECT_EQ(kit::Rect(frame.minX(), frame.minY(), frame.width(), 0), c.expected);
    EXPECT_DOUBLE_EQ(frame.height(), ScoreStatisticsTableViewCell::lineHeight(c.H));
    // The lines under it do not move with the version.
    EXPECT_DOUBLE_EQ(cell->testAverageScoreLabel()->frame().maxX(), c.W - 10);
    EXPECT_DOUBLE_EQ(cell->testAverageScoreLabel()->frame().minY(), frame.maxY() + 10);
  }
}

// Twelve and thirteen characters stand on either side of the cut. The Chinese names take several
// bytes a character, so a count by bytes would cut the first one too.
TEST_F(ScoreStatisticsRowTest, NamesOfThirteenCharactersOrMoreAreCut) {
  EXPECT_EQ(ScoreStatisticsTableViewCell::shownName("一二三四五六七八九十一二"), "一二三四五六七八九十一二");
  EXPECT_EQ(ScoreStatisticsTableViewCell::shownName("一二三四五六七八九十一二三"), "一二三四五六七八九十一二...");
  EXPECT_EQ(ScoreStatisticsTableViewCell::shownName("abcdefghijklmnop"), "abcdefghijkl...");
  EXPECT_EQ(ScoreStatisticsTableViewCell::shownName(""), "");
  auto cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, "statistics");
  // An empty average is still shown, as its prefix alone.
  cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("一二三四五六七八九十一二三", ""));
  EXPECT_EQ(cell->testNameLabel()->text(), "一二三四五六七八九十一二...");
  EXPECT_EQ(cell->testAverageScoreLabel()->text(), "均分: ");
}

TEST_F(ScoreStatisticsRowTest, AverageIsMeasuredAtMostAHundredWideEndingTenFromTheEdge) {
  auto cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, "statistics");
  cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("测验", "9"));
  const kit::Rect shortFrame = cell->testAverageScoreLabel()->frame();
  EXPECT_LT(shortFrame.width(), 100);
  EXPECT_GT(shortFrame.width(), 0);
  EXPECT_DOUBLE_EQ(shortFrame.maxX(), 320 - 10);
  // The same cell is filled again, so the width has to be worked out anew. The long value stops at
  // 100 wide and spans 210 to 310.
  cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("测验", "88.123456789012345678"));
  const kit::Rect longFrame = cell->testAverageScoreLabel()->frame();
  EXPECT_DOUBLE_EQ(longFrame.width(), 100);
  EXPECT_DOUBLE_EQ(longFrame.maxX(), 320 - 10);
}

class ScoreStatisticsRowDelegate : public ScoreStatisticsTableViewCellDelegate {
 public:
  // Counts calls, so a tap reported twice would show.
  void checkAllPersonScoreBtnActionScoreStatisticsTableViewCellDelegate(kit::Button&) override { ++calls; }
  int calls = 0;
};

TEST_F(ScoreStatisticsRowTest, ScoreTableLinkIsDisabledOnEveryFill) {
  auto cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, "statistics");
  auto delegate = std::make_shared<ScoreStatisticsRowDelegate>();
  cell->setDelegate(delegate);
  // Enabled by hand before the fill, so the check below proves that the fill itself disables the
  // button.
  cell->checkAllPersonScoreBtn()->setEnabled(true);
  cell->creatScoreStatisticeTableViewCellItem(statisticsRowRecord("测验", "80"));
  EXPECT_FALSE(cell->checkAllPersonScoreBtn()->isEnabled());
  EXPECT_EQ(cell->checkAllPersonScoreBtn()->title(), "分数表 >");
  // A finger on the disabled button reaches no action (the touch falls through to the
  // row); enabled, the same tap tells the delegate.
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  // Touches are found by position, so the cell needs a real frame in the window: full width and
  // the row height for 568.
  cell->setFrame(kit::Rect(0, 0, 320, 568 * 5 / 24.0));
  window->addSubview(cell);
  kit::UIDriver driver(window);
  driver.tap(cell->checkAllPersonScoreBtn());
  EXPECT_EQ(delegate->calls, 0);
  cell->checkAllPersonScoreBtn()->setEnabled(true);
  ASSERT_TRUE(driver.tap(cell->checkAllPersonScoreBtn()));
  EXPECT_EQ(delegate->calls, 1);
  // Each tap tells a delegate that is there...
  ASSERT_TRUE(driver.tap(cell->checkAllPersonScoreBtn()));
  EXPECT_EQ(delegate->calls, 2);
  // ...and the row does not keep its delegate alive: once its owner lets it go, a tap
  // has no one to tell.
  std::weak_ptr<ScoreStatisticsRowDelegate> told = delegate;
  delegate.reset();
  EXPECT_TRUE(told.expired()) << "the row keeps its delegate";
  // The button's action still runs here; it finds no delegate and must simply return.
  ASSERT_TRUE(driver.tap(cell->checkAllPersonScoreBtn()));
  window->setHidden(true);
}

}  // namespace
}  // namespace hl
