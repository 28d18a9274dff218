/*
 * Fills one table cell either as the trend chart or as a single exam row, depending on which creat
 * method is called. The views are made by accessors on first use and kept, so a reused cell only
 * gets new frames and texts. For the chart, the fill method stores the values and labels in m_data
 * and m_labels and makes the cell the graph's data source; the graph then gets its lines, colours,
 * durations and titles from the cell's methods.
 */
#include "scores/PScoreShowTableViewCell.h"

#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A colour text that cannot be read gives a clear colour, so the part is there but not visible.
kit::Color scoreRowColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

double scoreRowScreenWidth() { return kit::Screen::mainBounds().size.width; }

// The label is returned without a parent or a frame; the accessors add it and the fill methods
// place it.
std::shared_ptr<kit::Label> scoreRowLabel(const kit::Font& font, const kit::Color& colour,
                                          kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>();
  label->setFont(font);
  label->setTextColor(colour);
  label->setTextAlignment(alignment);
  return label;
}

// The durations of the first four lines; later lines take the chart's own.
constexpr double kScoreLineDurations[] = {1.0, 1.6, 2.2, 1.4};

}  // namespace

PScoreShowTableViewCell::PScoreShowTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// --- Trend row ------------------------------------------------------------------------------------

void PScoreShowTableViewCell::creatDailyTestItem(const PScoreStatisticsDTO* statistics,
                                                 const std::vector<std::string>* monthArr,
                                                 const std::vector<std::vector<double>>* scoreArr) {
  // With nothing to draw the cell is left exactly as it was, including any chart from an earlier
  // fill.
  if (!statistics || !monthArr || !scoreArr || monthArr->empty() || scoreArr->empty()) return;
  const double W = scoreRowScreenWidth();
  // This accessor has to run before the scroll view's, because it also adds the scale lines, and
  // views added later lie in front.
  dailyTestLabel()->setFrame(kit::Rect(20, 0, W - 40, 20));
  scoreShowScrollView()->setFrame(kit::Rect(0, 20, W, 200));
  const double n = static_cast<double>(monthArr->size());
  // The chart grows by 40 for each label: 5 labels give a width of 300, and 12 give 580, which
  // scrolls on a screen 320 wide.
  graph()->setFrame(kit::Rect(0, 0, 100 + 40 * n, 200));
  // Copied before drawing, since the data source methods answer from these members and not from
  // the caller's vectors.
  m_data = *scoreArr;
  m_labels = *monthArr;
  graph()->setDataSource(std::static_pointer_cast<PScoreShowTableViewCell>(shared_from_this()));
  // A reused cell keeps its graph, so it is reset before each drawing.
  graph()->reset();
  graph()->drawGraph();
  // The scroll range is the graph's own size, so this has to follow the graph's setFrame.
  scoreShowScrollView()->setContentSize(graph()->frame().size);
}

int PScoreShowTableViewCell::numberOfLines() { return static_cast<int>(m_data.size()); }

std::vector<double> PScoreShowTableViewCell::valuesForLineAtIndex(int index) {
  // The sign is tested first because a negative index cast to size_t would become a huge number.
  if (index < 0 || static_cast<std::size_t>(index) >= m_data.size()) return {};
  return m_data[static_cast<std::size_t>(index)];
}

std::optional<kit::Color> PScoreShowTableViewCell::colorForLineAtIndex(int index) {
  // The first line has a set colour; for later ones the empty result leaves the choice to the
  // chart.
  if (index == 0) return kit::Color::rgb255(26, 188, 156);
  return std::nullopt;
}

std::optional<double> PScoreShowTableViewCell::animationDurationForLineAtIndex(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kScoreLineDurations))) return std::nullopt;
  return kScoreLineDurations[index];
}

std::string PScoreShowTableViewCell::titleForLineAtIndex(int index) {
  // The index counts labels along the axis, not lines: one line with five months takes titles 0 to
  // 4.
  if (index < 0 || static_cast<std::size_t>(index) >= m_labels.size()) return {};
  return m_labels[static_cast<std::size_t>(index)];
}

// --- Exam row -------------------------------------------------------------------------------------

void PScoreShowTableViewCell::creatScoreListItem(const PScoreStatisticsDTO* statistics,
                                                 const PScoreExamlistDTO& exam) {
  (void)statistics;
  const double W = scoreRowScreenWidth();
  // The prefix is added whatever the value, so an exam without an average shows the prefix alone.
  const std::string average = "均分" + exam.everage;
  const std::string highest = "最高分" + exam.highest;
  // Has to match the font that the average and highest labels are made with, or the measured
  // widths would not fit their texts.
  const kit::Font font = kit::Font::system(14);
  // Measured with unbounded width so that the text stays on one line and its full width is
  // returned.
  const double wA = Size::ios67sizeWithFont(average, font, kit::Size(kit::kUnboundedWidth, 20)).width;
  const double wH = Size::ios67sizeWithFont(highest, font, kit::Size(kit::kUnboundedWidth, 20)).width;
  cellTitleLabel()->setFrame(kit::Rect(15, 10, 200, 20));
  scoreDateLabel()->setFrame(kit::Rect(15, 40, 200, 20));
  scoreLabel()->setFrame(kit::Rect(W - 115, 0, 100, 40));
  // Placed from the right edge, and before the average, which is placed from it. With W 320, wH 70
  // and wA 60, the highest score starts at 235 and the average at 235 - 60 - 5 = 170.
  highestScoreLabel()->setFrame(kit::Rect(W - wH - 15, 40, wH, 20));
  averageScoreLabel()->setFrame(kit::Rect(highestScoreLabel()->frame().x() - wA - 5, 40, wA, 20));
  // Ends at 62, just below the second text line, which ends at 60.
  divierLine()->setFrame(kit::Rect(0, 61.5, W, 0.5));
  cellTitleLabel()->setText(exam.name);
  scoreDateLabel()->setText(exam.date);
  scoreLabel()->setText(exam.score);
  averageScoreLabel()->setText(average);
  highestScoreLabel()->setText(highest);
}

// --- Parts ----------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> PScoreShowTableViewCell::dailyTestLabel() {
  if (!m_dailyTestLabel) {
    // The scale first, behind the chart: its nine lines fall on 100, 87.5 ... 0.
    const double W = scoreRowScreenWidth();
    // The lines run from y 32 to y 188, which is 12 to 168 inside the chart, whose scroll view
    // starts at 20. They belong to the content view, so they stay still while the chart scrolls,
    // and being made together with the label they are not added again on reuse.
    for (int i = 0; i < kScaleLines; ++i) {
      auto line = std::make_shared<kit::View>(kit::Rect(0, 32 + 19.5 * i, W, 0.5));
      line->setBackgroundColor(scoreRowColour("#F2F2F2"));
      contentView()->addSubview(line);
      m_scaleLines.push_back(line);
    }
    m_dailyTestLabel = scoreRowLabel(kit::Font::system(16), kit::Color::black(), kit::TextAlignment::Left);
    m_dailyTestLabel->setText("趋势");
    contentView()->addSubview(m_dailyTestLabel);
  }
  return m_dailyTestLabel;
}

std::shared_ptr<kit::ScrollView> PScoreShowTableViewCell::scoreShowScrollView() {
  if (!m_scoreShowScrollView) {
    m_scoreShowScrollView = std::make_shared<kit::ScrollView>();
    // This background and the graph's must both be clear, or they would hide the scale lines
    // behind them.
    m_scoreShowScrollView->setBackgroundColor(kit::Color::clear());
    m_scoreShowScrollView->setPagingEnabled(true);
    m_scoreShowScrollView->setShowsHorizontalScrollIndicator(false);
    m_scoreShowScrollView->setShowsVerticalScrollIndicator(false);
    contentView()->addSubview(m_scoreShowScrollView);
  }
  return m_scoreShowScrollView;
}

std::shared_ptr<kit::LineGraphView> PScoreShowTableViewCell::graph() {
  if (!m_graph) {
    m_graph = std::make_shared<kit::LineGraphView>();
    m_graph->setBackgroundColor(kit::Color::clear());
    m_graph->setLineWidth(1.0);
    // Going through the accessor creates the scroll view if it is not there yet, so the graph
    // always has a parent.
    scoreShowScrollView()->addSubview(m_graph);
  }
  return m_graph;
}

std::shared_ptr<kit::Label> PScoreShowTableViewCell::cellTitleLabel() {
  if (!m_cellTitleLabel) {
    m_cellTitleLabel = scoreRowLabel(kit::Font::system(16), kit::Color::black(), kit::TextAlignment::Left);
    contentView()->addSubview(m_cellTitleLabel);
  }
  return m_cellTitleLabel;
}

std::shared_ptr<kit::Label> PScoreShowTableViewCell::scoreDateLabel() {
  if (!m_scoreDateLabel) {
    m_scoreDateLabel = scoreRowLabel(kit::Font::system(12), scoreRowColour("#A8A8A8"), kit::TextAlignment::Left);
    contentView()->addSubview(m_scoreDateLabel);
  }
  return m_scoreDateLabel;
}

std::shared_ptr<kit::Label> PScoreShowTableViewCell::scoreLabel() {
  if (!m_scoreLabel) {
    // Right-aligned in a frame of fixed width, so scores of different lengths end at the same
    // distance from the edge.
    m_scoreLabel = scoreRowLabel(kit::Font::boldSystem(28), scoreRowColour("#60CDF6"), kit::TextAlignment::Right);
    contentView()->addSubview(m_scoreLabel);
  }
  return m_scoreLabel;
}

std::shared_ptr<kit::Label> PScoreShowTableViewCell::averageScoreLabel() {
  if (!m_averageScoreLabel) {
    m_averageScoreLabel = scoreRowLabel(kit::Font::system(14), scoreRowColour("#787878"), kit::TextAlignment::Right);
    contentView()->addSubview(m_averageScoreLabel);
  }
  return m_averageScoreLabel;
}

std::shared_ptr<kit::Label> PScoreShowTableViewCell::highestScoreLabel() {
  if (!m_highestScoreLabel) {
    m_highestScoreLabel = scoreRowLabel(kit::Font::system(14), scoreRowColour("#787878"), kit::TextAlignment::Right);
    contentView()->addSubview(m_highestScoreLabel);
  }
  return m_highestScoreLabel;
}

std::shared_ptr<kit::View> PScoreShowTableViewCell::divierLine() {
  if (!m_divierLine) {
    // Made without a frame; creatScoreListItem gives it its place and its half-point height.
    m_divierLine = std::make_shared<kit::View>();
    m_divierLine->setBackgroundColor(scoreRowColour("#E1E1E1"));
    contentView()->addSubview(m_divierLine);
  }
  return m_divierLine;
}

}  // namespace hl
