#pragma once
// The one row class of the parent's score page, used in one of two ways:
// - the trend row: "趋势", nine pale scale lines and a sideways-paging chart of the
//   child's standing over the exams of the first page (the row is the chart's data
//   source: one turquoise line);
// - the exam row: name, date and score of one exam with the class average and the
//   class's best score, measured and right-aligned side by side.
// Parts are made on first use; a fill rewrites what it lays out.
//
// Owned by its table. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Label.h"
#include "kit/ui/LineGraphView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "scores/PScoreRecords.h"

namespace hl {

class PScoreShowTableViewCell : public kit::TableViewCell, public kit::LineGraphDataSource {
 public:
  static constexpr const char* kCurveIdentifier = "pScoreStatisticsCurve";
  static constexpr const char* kExamIdentifier = "pScoreStatistics";
  static constexpr int kScaleLines = 9;

  explicit PScoreShowTableViewCell(std::string reuseIdentifier);

  // --- Fills -------------------------------------------------------------------------
  // Lays out and draws the trend row; acts only with a record and two lists that
  // are not empty, else the row stays as it was.
  void creatDailyTestItem(const PScoreStatisticsDTO* statistics, const std::vector<std::string>* monthArr,
                          const std::vector<std::vector<double>>* scoreArr);
  // Lays out and fills the exam row; only the exam is read.
  void creatScoreListItem(const PScoreStatisticsDTO* statistics, const PScoreExamlistDTO& exam);

  // --- The chart's data source ---------------------------------------------------------
  int numberOfLines() override;
  std::vector<double> valuesForLineAtIndex(int index) override;
  std::optional<kit::Color> colorForLineAtIndex(int index) override;
  std::optional<double> animationDurationForLineAtIndex(int index) override;
  std::string titleForLineAtIndex(int index) override;

  // --- Parts (made on first use) ----------------------------------------------------------
  std::shared_ptr<kit::Label> dailyTestLabel();
  std::shared_ptr<kit::ScrollView> scoreShowScrollView();
  std::shared_ptr<kit::LineGraphView> graph();
  std::shared_ptr<kit::Label> cellTitleLabel();
  std::shared_ptr<kit::Label> scoreDateLabel();
  std::shared_ptr<kit::Label> scoreLabel();
  std::shared_ptr<kit::Label> averageScoreLabel();
  std::shared_ptr<kit::Label> highestScoreLabel();
  std::shared_ptr<kit::View> divierLine();
  const std::vector<std::shared_ptr<kit::View>>& scaleLines() const { return m_scaleLines; }

 private:
  std::vector<std::vector<double>> m_data;
  std::vector<std::string> m_labels;
  std::shared_ptr<kit::Label> m_dailyTestLabel;
  std::shared_ptr<kit::ScrollView> m_scoreShowScrollView;
  std::shared_ptr<kit::LineGraphView> m_graph;
  std::shared_ptr<kit::Label> m_cellTitleLabel, m_scoreDateLabel, m_scoreLabel, m_averageScoreLabel,
      m_highestScoreLabel;
  std::shared_ptr<kit::View> m_divierLine;
  std::vector<std::shared_ptr<kit::View>> m_scaleLines;
};

}  // namespace hl
