#pragma once
// One test of the teacher's score statistics: the test's name, date and kind on the
// left, the class's highest, average and lowest score on the right, and a link-style
// "分数表 >" along the bottom, which shows but is disabled. The row's height is set by
// its list (H x 5/24); the row lays itself out from the same formula. Parts are made
// on first use; every fill lays them out again for the current screen.
//
// Owned by its table; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "scores/ScoreRecords.h"

namespace hl {

class ScoreStatisticsTableViewCellDelegate {
 public:
  virtual ~ScoreStatisticsTableViewCellDelegate() = default;
  virtual void checkAllPersonScoreBtnActionScoreStatisticsTableViewCellDelegate(kit::Button& button) = 0;
};

class ScoreStatisticsTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kScoreTableTitle = "分数表 >";
  static constexpr double kMaxAverageWidth = 100;

  ScoreStatisticsTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  // The row height for a screen height, and the height of each text line in it.
  static double rowHeight(double screenHeight) { return screenHeight * 5 / 24; }
  static double lineHeight(double screenHeight) { return (rowHeight(screenHeight) * 3 / 4 - 30) / 3; }
  // A test name as shown: 13 characters or more become the first 12 and "...".
  static std::string shownName(const std::string& name);

  // creatScoreStatisticeTableViewCellItem:
  void creatScoreStatisticeTableViewCellItem(const ScoreStatisticsDTO& statistics);
  // Tells the delegate, when there is one; the button is disabled on every fill.
  void checkAllPersonScoreBtnAction(kit::Button& button);

  void setDelegate(std::weak_ptr<ScoreStatisticsTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Parts (made on first use) ----------------------------------------------------------
  std::shared_ptr<kit::Label> testNameLabel();
  std::shared_ptr<kit::Label> testTimeLabel();
  std::shared_ptr<kit::Label> testTypeLabel();
  std::shared_ptr<kit::Label> testMaxScoreLabel();
  std::shared_ptr<kit::Label> testAverageScoreLabel();
  std::shared_ptr<kit::Label> testMinScoreLabel();
  std::shared_ptr<kit::Button> checkAllPersonScoreBtn();
  std::shared_ptr<kit::ImageView> separatedLine();

 private:
  std::shared_ptr<kit::Label> m_testNameLabel, m_testTimeLabel, m_testTypeLabel, m_testMaxScoreLabel,
      m_testAverageScoreLabel, m_testMinScoreLabel;
  std::shared_ptr<kit::Button> m_checkAllPersonScoreBtn;
  std::shared_ptr<kit::ImageView> m_separatedLine;
  std::weak_ptr<ScoreStatisticsTableViewCellDelegate> m_delegate;
};

}  // namespace hl
