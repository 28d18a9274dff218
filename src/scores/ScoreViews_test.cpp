// The score pages' views on their own: the subject strip's titles and selection,
// the strip's arrows, the trend row's chart and scale, the exam row's measured
// labels, the empty-state view and the score detail's content row.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "scores/NoScoreDataView.h"
#include "scores/PScoreEmailDetailViewController.h"
#include "scores/PScoreShowTableViewCell.h"
#include "scores/PScoreShowViewController.h"
#include "scores/SubjectSelectionScrollView.h"

namespace hl {
namespace {

// Ids count from 1 while positions count from 0, so the subject at position 3 has id "4" and a
// mix-up of the two would show.
std::vector<SubjectListDTO> scoreViewSubjects(const std::vector<std::string>& names) {
  std::vector<SubjectListDTO> subjects;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SubjectListDTO subject;
    subject.subjectId = std::to_string(i + 1);
    subject.subjectName = names[i];
    subjects.push_back(subject);
  }
  return subjects;
}

// Keeps the tags in the order they arrive, so a second report of the same tap would appear as an
// extra entry.
class ScoreViewSubjectRecorder : public SubjectSelectionScrollViewDelegate {
 public:
  void subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) override {
    tags.push_back(button.tag());
  }
  std::vector<int> tags;
};

// Four characters stay whole and five become four and dots, so "Music" shows as "Musi...". The
// limit is counted in characters for Chinese and Latin names alike, and an empty name stays empty.
TEST(ScoreViewsTest, SubjectTitlesOfFiveCharactersOrMoreShowFourAndDots) {
  const std::pair<std::string, std::string> cases[] = {
      {"数学", "数学"}, {"思想品德", "思想品德"}, {"信息技术课", "信息技术..."}, {"综合实践活动", "综合实践..."},
      {"Music", "Musi..."}, {"", ""},
  };
  for (const auto& [name, title] : cases) EXPECT_EQ(SubjectSelectionScrollView::subjectTitle(name), title) << name;
}

class ScoreViewsOnScreen : public kit::KeyWindowTest {};

TEST_F(ScoreViewsOnScreen, TheStripSelectsTheTappedSubjectAloneAndTellsItsDelegate) {
  auto shown = std::make_shared<SubjectSelectionScrollView>(kit::Rect(0, 100, 320, 20),
                                                            scoreViewSubjects({"语文", "数学", "英语", "科学", "音乐"}));
  window->addSubview(shown);
  SubjectSelectionScrollView& strip = *shown;
  const auto& buttons = strip.subjectButtons();
  ASSERT_EQ(buttons.size(), 5u);
  // Buttons stand 80 apart and are 79 wide, so five of them make a content width of 400.
  EXPECT_EQ(buttons[1]->frame(), kit::Rect(80, 0, 79, 20));
  EXPECT_EQ(strip.contentSize(), kit::Size(400, 20));
  EXPECT_TRUE(buttons[0]->isSelected());
  auto recorder = std::make_shared<ScoreViewSubjectRecorder>();
  strip.setDelegateSubject(recorder);
  kit::UIDriver driver(window);
  // The fourth button spans 240 to 319, inside the 320-wide strip, so it can be tapped without
  // scrolling first.
  ASSERT_TRUE(driver.tap(buttons[3]));
  for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->isSelected(), i == 3) << i;
  // The tag reported is the button's position, 3, and not the subject's id, "4".
  EXPECT_EQ(recorder->tags, std::vector<int>{3});
}

// Ten plain rows, for a list a finger can scroll.
class ScoreViewTenRows : public kit::TableViewDataSource {
 public:
  int numberOfRowsInSection(kit::TableView&, int) override { return 10; }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
    return std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "row");
  }
};

// The page is the scroll delegate of both the strip and a table, so its callbacks must tell the
// two apart. Each case first scrolls the table and expects no change, then moves the strip to its
// end and back and reads the arrows after each move.
TEST_F(ScoreViewsOnScreen, TheArrowsChangeOnlyWhenAScrollOfTheStripEnds) {
  struct Case {
    std::vector<std::string> subjects;
    double end;  // the offset of the strip's end
    bool nextAtEnd;
  };
  // The end offset is the content width less the 320 on show. Three subjects take 240 and cannot
  // scroll, so the end is 0; six take 480, so it is 160.
  const Case cases[] = {
      {{"语文", "数学", "英语"}, 0, true},  // narrower than the screen: no arrow once a scroll ends
      {{"语文", "数学", "英语", "科学", "音乐", "美术"}, 160, true},
  };
  kit::UIDriver driver(window);
  auto rows = std::make_shared<ScoreViewTenRows>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subjects.size());
    auto page = std::make_shared<PScoreShowViewController>();
    // Plain views serve as the arrows, as only their hidden state is read. They must be in place
    // before the state is set on them.
    page->nextBtn = std::make_shared<kit::View>();
    page->previousBtn = std::make_shared<kit::View>();
    page->setNPBtnShowState();
    // The strip and a list with the page as their scroll delegate, as the page has them.
    auto strip = std::make_shared<SubjectSelectionScrollView>(kit::Rect(0, 100, 320, 20), scoreViewSubjects(c.subjects));
    strip->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(page));
    window->addSubview(strip);
    auto table = std::make_shared<kit::TableView>(kit::Rect(0, 200, 320, 100), kit::TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(page));
    window->addSubview(table);
    driver.settle();
    // Until the first scroll of the strip: right arrow shown, left hidden.
    EXPECT_FALSE(page->hiddenNextBtn);
    EXPECT_TRUE(page->hiddenPreviousBtn);
    // A list's scroll ending does not touch them.
    ASSERT_TRUE(driver.drag(table, {0, -60}));
    // Time is moved on so that the scroll can come to rest, since the arrows are judged when a
    // scroll ends.
    driver.advance(2);
    EXPECT_FALSE(page->nextBtn->isHidden());
    EXPECT_FALSE(page->hiddenNextBtn);

    // A finger moves the strip to its end (a strip narrower than the screen springs
    // back where it was).
    auto moveStrip = [&](double x) {
      return strip->contentOffset().x == x ? driver.drag(strip, {x > 0 ? -40.0 : 40.0, 0})
                                           : driver.scrollTo(strip, {x, 0});
    };
    ASSERT_TRUE(moveStrip(c.end));
    driver.advance(2);
    EXPECT_EQ(strip->contentOffset().x, c.end);
    // Both arrows follow the resting offset. At 160 the six-subject strip hides the next arrow and
    // shows the previous one; the three-subject strip rests at 0, start and end at once, and hides
    // both.
    EXPECT_EQ(page->hiddenNextBtn, c.nextAtEnd);
    EXPECT_EQ(page->hiddenPreviousBtn, c.end <= 0);
    EXPECT_EQ(page->nextBtn->isHidden(), c.nextAtEnd);
    ASSERT_TRUE(moveStrip(0));
    driver.advance(2);
    EXPECT_EQ(strip->contentOffset().x, 0);
    EXPECT_TRUE(page->hiddenPreviousBtn);
    // Back at the start only the longer strip has something to the right, so only there does the
    // next arrow return.
    EXPECT_EQ(page->hiddenNextBtn, c.end <= 0);
    EXPECT_TRUE(page->previousBtn->isHidden());
    // The next case puts its views at the same frames, so the old ones must go or they could take
    // its touches.
    strip->removeFromSuperview();
    table->removeFromSuperview();
  }
}

// Values alternate between 0 and 100, starting with 0, so that the points fall on the bottom and
// top lines of the scale. One exam therefore has no point at 100.
std::shared_ptr<PScoreShowTableViewCell> scoreViewTrendRow(int exams) {
  auto cell = std::make_shared<PScoreShowTableViewCell>(PScoreShowTableViewCell::kCurveIdentifier);
  PScoreStatisticsDTO statistics;
  std::vector<std::string> labels;
  std::vector<double> values;
  for (int i = 0; i < exams; ++i) {
    labels.push_back("03-" + std::to_string(10 + i));
    values.push_back(i % 2 ? 100 : 0);
  }
  const std::vector<std::vector<double>> lines{values};
  cell->creatDailyTestItem(&statistics, &labels, &lines);
  return cell;
}

TEST(ScoreViewsTest, TheTrendRowScalesItsChartAndScrollsItPageByPage) {
  for (int exams : {1, 8}) {
    SCOPED_TRACE(exams);
    auto cell = scoreViewTrendRow(exams);
    // One exam gives 140, which is narrower than the 320-wide scroller; eight give 420, which is
    // wider.
    const double width = 100 + 40.0 * exams;
    EXPECT_EQ(cell->graph()->frame(), kit::Rect(0, 0, width, 200));
    EXPECT_EQ(cell->scoreShowScrollView()->frame(), kit::Rect(0, 20, 320, 200));
    EXPECT_EQ(cell->scoreShowScrollView()->contentSize(), kit::Size(width, 200));
    EXPECT_TRUE(cell->scoreShowScrollView()->isPagingEnabled());
    EXPECT_EQ(cell->dailyTestLabel()->text(), "趋势");
    // Stops the test on a wrong count, because the next lines index the first label.
    ASSERT_EQ(cell->graph()->labels().size(), static_cast<std::size_t>(exams));
    EXPECT_EQ(cell->graph()->labels()[0]->frame(), kit::Rect(40, 188, 40, 12));
    EXPECT_EQ(cell->graph()->labels()[0]->text(), "03-10");
    // The nine scale lines: 100 on the top one, 0 on the bottom one (the chart
    // stands 20 points down in the row).
    ASSERT_EQ(cell->scaleLines().size(), 9u);
    EXPECT_EQ(cell->scaleLines().front()->frame(), kit::Rect(0, 32, 320, 0.5));
    // Nine lines have eight gaps of 19.5, so the scale runs from 32 down to 188 and each gap
    // stands for 12.5 marks.
    EXPECT_EQ(cell->scaleLines().back()->frame().y(), 32 + 19.5 * 8);
    const auto& points = cell->graph()->lines()[0].points;
    // Points are in the chart's coordinates and the lines in the row's, hence the 20 added. A
    // score of 0 lies at 168 in the chart and 188 in the row.
    EXPECT_EQ(points[0].y + 20, cell->scaleLines().back()->frame().y());
    if (exams > 1) {
      EXPECT_EQ(points[1].y + 20, cell->scaleLines().front()->frame().y());
    }
    EXPECT_EQ(cell->colorForLineAtIndex(0), kit::Color::rgb255(0x1A, 0xBC, 0x9C));
    EXPECT_EQ(cell->animationDurationForLineAtIndex(2), 2.2);
    // Index 4 has no duration at all, which is not the same as a duration of 0.
    EXPECT_FALSE(cell->animationDurationForLineAtIndex(4));
  }
  // Eight exams are wider than the screen: the last exam's label lies past the first
  // page and inside the second, 100 points on (the drag test below goes there).
  auto wide = scoreViewTrendRow(8);
  const kit::Rect lastLabel = wide->graph()->labels().back()->frame();
  const double pageWidth = wide->scoreShowScrollView()->frame().width();
  EXPECT_GT(lastLabel.maxX(), pageWidth);
  EXPECT_LE(lastLabel.maxX(), wide->scoreShowScrollView()->contentSize().width);
  EXPECT_EQ(wide->scoreShowScrollView()->contentSize().width - pageWidth, 100);
  // One exam fits the first page: nothing to scroll to.
  auto narrow = scoreViewTrendRow(1);
  EXPECT_LE(narrow->graph()->labels().back()->frame().maxX(), pageWidth);
}

// The scroller pages by its own width of 320, yet only 100 points are left to scroll, so the
// second page stops at offset 100 and not at 320.
TEST(ScoreViewsTest, APagedDragTakesEightExamsToTheirSecondPageAndBack) {
  // The 420-point chart in its 320-point scroller: the second page is the chart's
  // last 320 points (offset 100), reached by a drag past half a page.
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto cell = scoreViewTrendRow(8);
  cell->setFrame(kit::Rect(0, 0, 320, PScoreShowViewController::kTrendRowHeight));
  window->addSubview(cell);
  kit::UIDriver driver(window);
  auto scroller = cell->scoreShowScrollView();
  struct Drag {
    double dx;
    double landsAt;
  };
  // The drags run in sequence, each from where the last one landed. From 0, -60 is short of half a
  // page (160) and springs back, while -200 and -170 pass it and land at 100. From 100, another
  // -60 has nowhere further to go, and 120 or 400 returns to 0.
  const Drag drags[] = {{-60, 0}, {-200, 100}, {-60, 100}, {120, 0}, {-170, 100}, {400, 0}};
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.dx);
    ASSERT_TRUE(driver.drag(scroller, {d.dx, 0}));
    EXPECT_EQ(scroller->contentOffset(), kit::Point(d.landsAt, 0));
  }
  // The last drag in the table ended on the first page, so this one brings the second back for the
  // label check.
  ASSERT_TRUE(driver.drag(scroller, {-200, 0}));
  // The last exam's label stands whole inside the scroller's bounds.
  const kit::Rect last = cell->graph()->labels().back()->frame();
  EXPECT_GE(last.minX(), scroller->contentOffset().x);
  EXPECT_LE(last.maxX(), scroller->contentOffset().x + 320);
  window->setHidden(true);
}

// The row is first filled with three exams and then given an empty label list, once with
// statistics and once with null. Values without labels must not redraw the chart, so the three
// labels and the width of 100 + 3 x 40 = 220 remain.
TEST(ScoreViewsTest, ATrendWithoutLabelsLeavesTheRowAsItWas) {
  auto cell = scoreViewTrendRow(3);
  PScoreStatisticsDTO statistics;
  const std::vector<std::string> none;
  const std::vector<std::vector<double>> lines{{1, 2}};
  cell->creatDailyTestItem(&statistics, &none, &lines);
  cell->creatDailyTestItem(nullptr, &none, &lines);
  EXPECT_EQ(cell->graph()->labels().size(), 3u);
  EXPECT_EQ(cell->graph()->frame().width(), 220);
}

TEST(ScoreViewsTest, TheExamRowsMeasuredLabelsMoveLeftTogether) {
  auto cell = std::make_shared<PScoreShowTableViewCell>(PScoreShowTableViewCell::kExamIdentifier);
  PScoreExamlistDTO exam;
  // The average is read from the key "everage", so the spelling here has to match. The score is
  // given as a number and the other values as strings, and both kinds end up as label text.
  exam.encodeFromDictionary(
      {{"name", "数学第1次测验"}, {"date", "2026-05-04"}, {"score", 92}, {"everage", "81.5"}, {"highest", "98"}});
  cell->creatScoreListItem(nullptr, exam);
  const kit::Rect shortHighest = cell->highestScoreLabel()->frame();
  const kit::Rect shortAverage = cell->averageScoreLabel()->frame();
  // The highest score is fixed at its right end, 305, and the average ends 5 before it. The
  // highest label's width therefore decides where both begin.
  EXPECT_EQ(shortHighest.maxX(), 320 - 15);
  EXPECT_EQ(shortAverage.maxX() + 5, shortHighest.x());
  EXPECT_EQ(cell->averageScoreLabel()->text(), "均分81.5");
  EXPECT_EQ(cell->highestScoreLabel()->text(), "最高分98");
  EXPECT_EQ(cell->scoreLabel()->text(), "92");
  EXPECT_EQ(cell->scoreLabel()->font(), kit::Font::boldSystem(28));
  EXPECT_EQ(cell->scoreLabel()->frame(), kit::Rect(205, 0, 100, 40));

  // The same cell is filled again with a longer text, so the frames must be measured anew rather
  // than kept from the first fill.
  exam.highest = "99.5（满分100，附加题10）";
  cell->creatScoreListItem(nullptr, exam);
  const kit::Rect longHighest = cell->highestScoreLabel()->frame();
  const kit::Rect longAverage = cell->averageScoreLabel()->frame();
  EXPECT_GT(longHighest.width(), shortHighest.width());
  EXPECT_LT(longHighest.x(), shortHighest.x());
  EXPECT_EQ(longHighest.maxX(), 320 - 15);
  EXPECT_LT(longAverage.x(), shortAverage.x());
  // The average's own text has not changed, so it keeps its width and only shifts left, with the
  // gap of 5 intact.
  EXPECT_EQ(longAverage.width(), shortAverage.width());
  EXPECT_EQ(longAverage.maxX() + 5, longHighest.x());
}

TEST(ScoreViewsTest, TheEmptyStateCentresItsPictureAndText) {
  NoScoreDataView empty(kit::Rect(0, 0, 320, 355));
  // The picture is centred across the width: (320 - 90) / 2 = 115. It ends at 205, and the text
  // starts 19 below it over the full width, so the label's own alignment has to centre the words.
  EXPECT_EQ(empty.noScoreImageView()->frame(), kit::Rect(115, 100, 90, 105));
  EXPECT_EQ(empty.noScoreLabel()->frame(), kit::Rect(0, 224, 320, 30));
  EXPECT_EQ(empty.noScoreLabel()->text(), "暂时没有数据");
  EXPECT_EQ(empty.noScoreLabel()->font(), kit::Font::system(18));
}

// A short text gets the floor of 60 and a long one its wrapped height, so both sides of the rule
// are covered.
TEST(ScoreViewsTest, TheScoreDetailsContentRowIsTheTextsHeightAtLeastSixty) {
  auto detail = std::make_shared<PScoreEmailDetailViewController>();
  EXPECT_EQ(detail->contentRowHeight("92分"), 60);
  std::string text;
  for (int i = 0; i < 12; ++i) text += "李明本次数学测验成绩优秀，继续保持。";
  // The expected height is measured with 18-point text wrapped at 320 - 70 = 250. The assertion
  // after it makes sure that the text really exceeds the floor; otherwise the last check would not
  // test the measured case.
  const double measured = kit::measureText(text, kit::Font::system(18), 320 - 70, kit::LineBreak::WordWrap).height;
  ASSERT_GT(measured, 60);
  EXPECT_EQ(detail->contentRowHeight(text), measured);
}

}  // namespace
}  // namespace hl
