/*
 * Fills one statistics row and lays it out by frames worked out from the current screen size. A
 * fill sets two columns of three lines, left for name, date and kind and right for the scores,
 * with the button and a hairline below. Lower frames are read off the ones above, so the order of
 * the layout calls matters. Each part comes from an accessor that makes it and adds it to the
 * content view on the first call, then returns that same part, so a refill adds no second copy.
 */
#include "scores/ScoreStatisticsTableViewCell.h"

#include <algorithm>
#include <utility>

#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "ui/NSStringSize.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A string that does not parse as a colour gives clear, so the part is drawn without that colour
// and the fill goes on.
kit::Color statisticsRowColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::clear());
}

std::shared_ptr<kit::Label> statisticsRowLabel(const kit::Font& font, const char* colour,
                                               kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>();
  label->setFont(font);
  label->setTextColor(statisticsRowColour(colour));
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

ScoreStatisticsTableViewCell::ScoreStatisticsTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

// The length is counted in characters, not bytes. A name of 12 stays whole; one of 13 becomes its
// first 12 plus three dots.
std::string ScoreStatisticsTableViewCell::shownName(const std::string& name) {
  if (kit::text::length(name) < 13) return name;
  return kit::text::substringTo(name, 12) + "...";
}

void ScoreStatisticsTableViewCell::creatScoreStatisticeTableViewCellItem(const ScoreStatisticsDTO& statistics) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  const double rowH = rowHeight(H), lineH = lineHeight(H);
  // Exactly 320 counts as narrow and gets 205.
  const double nameW = W > 320 ? 225 : 205;

  // The text is built before any frame because its measured width sets the average's frame. The
  // cap keeps a long value from spreading further left; the right edge stays 10 from the screen's
  // edge either way.
  const std::string averageText = "均分: " + statistics.scoreAverage;
  const double avgW = std::min(
      kMaxAverageWidth,
      Size::ios67sizeWithFont(averageText, kit::Font::system(16), kit::Size(kit::kUnboundedWidth, lineH)).width);

  testNameLabel()->setFrame(kit::Rect(15, 10, nameW, lineH));
  testTimeLabel()->setFrame(kit::Rect(15, testNameLabel()->frame().maxY() + 10, nameW, lineH));
  // This line is shared with the lowest score, so it is 50 narrower than the name.
  testTypeLabel()->setFrame(kit::Rect(15, testTimeLabel()->frame().maxY() + 10, nameW - 50, lineH));
  // Systems before 7 drew the highest score in a narrower box nearer the edge.
  const bool sevenOrLater = kit::Device::systemVersionNumber() >= 7.0;
  testMaxScoreLabel()->setFrame(
      sevenOrLater ? kit::Rect(W - 120, 10, 110, lineH) : kit::Rect(W - 100, 10, 90, lineH));
  testAverageScoreLabel()->setFrame(
      kit::Rect(W - avgW - 10, testMaxScoreLabel()->frame().maxY() + 10, avgW, lineH));
  // The lowest score takes what the kind leaves. At W = 320 the kind ends at 15 + 155 = 170,
  // leaving 140 up to the 10-point margin.
  const double minX = testTypeLabel()->frame().maxX();
  testMinScoreLabel()->setFrame(kit::Rect(minX, testAverageScoreLabel()->frame().maxY() + 10, W - 10 - minX, lineH));
  // The button's height, a quarter row less 20, leaves 10 above it and 10 below. At H = 568 it
  // runs from 98.75 to 108.33 in a row of 118.33.
  checkAllPersonScoreBtn()->setFrame(kit::Rect(20, testMinScoreLabel()->frame().maxY() + 10, W - 30, rowH / 4 - 20));
  separatedLine()->setFrame(kit::Rect(0, rowH - 0.5, W, 0.5));

  checkAllPersonScoreBtn()->setEnabled(false);
  // Narrow screens replace the bold 17 and 16 given when the labels were made.
  if (W <= 320) {
    for (const auto& label : {testMaxScoreLabel(), testAverageScoreLabel(), testMinScoreLabel()}) {
      label->setFont(kit::Font::system(14));
    }
  }

  testNameLabel()->setText(shownName(statistics.scoreName));
  testTypeLabel()->setText(statistics.scoreTypeName);
  testMaxScoreLabel()->setText("最高分: " + statistics.scoreMax);
  testTimeLabel()->setText(statistics.scoreDate);
  testAverageScoreLabel()->setText(averageText);
  testMinScoreLabel()->setText("最低分: " + statistics.scoreMin);
}

void ScoreStatisticsTableViewCell::checkAllPersonScoreBtnAction(kit::Button& button) {
  // The locked pointer keeps the delegate alive for the length of the call; with no delegate left
  // the tap is dropped.
  if (auto delegate = m_delegate.lock()) delegate->checkAllPersonScoreBtnActionScoreStatisticsTableViewCellDelegate(button);
}

// --- Parts ----------------------------------------------------------------------------------------

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testNameLabel() {
  if (!m_testNameLabel) {
    m_testNameLabel = statisticsRowLabel(kit::Font::boldSystem(16), "#464646", kit::TextAlignment::Left);
    contentView()->addSubview(m_testNameLabel);
  }
  return m_testNameLabel;
}

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testTimeLabel() {
  if (!m_testTimeLabel) {
    m_testTimeLabel = statisticsRowLabel(kit::Font::boldSystem(14), "#A8A8A8", kit::TextAlignment::Left);
    contentView()->addSubview(m_testTimeLabel);
  }
  return m_testTimeLabel;
}

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testTypeLabel() {
  if (!m_testTypeLabel) {
    m_testTypeLabel = statisticsRowLabel(kit::Font::system(15), "#454545", kit::TextAlignment::Left);
    contentView()->addSubview(m_testTypeLabel);
  }
  return m_testTypeLabel;
}

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testMaxScoreLabel() {
  if (!m_testMaxScoreLabel) {
    m_testMaxScoreLabel = statisticsRowLabel(kit::Font::boldSystem(17), "#F59055", kit::TextAlignment::Right);
    contentView()->addSubview(m_testMaxScoreLabel);
  }
  return m_testMaxScoreLabel;
}

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testAverageScoreLabel() {
  if (!m_testAverageScoreLabel) {
    m_testAverageScoreLabel = statisticsRowLabel(kit::Font::boldSystem(16), "#787878", kit::TextAlignment::Right);
    contentView()->addSubview(m_testAverageScoreLabel);
  }
  return m_testAverageScoreLabel;
}

std::shared_ptr<kit::Label> ScoreStatisticsTableViewCell::testMinScoreLabel() {
  if (!m_testMinScoreLabel) {
    m_testMinScoreLabel = statisticsRowLabel(kit::Font::boldSystem(16), "#787878", kit::TextAlignment::Right);
    contentView()->addSubview(m_testMinScoreLabel);
  }
  return m_testMinScoreLabel;
}

std::shared_ptr<kit::Button> ScoreStatisticsTableViewCell::checkAllPersonScoreBtn() {
  if (!m_checkAllPersonScoreBtn) {
    m_checkAllPersonScoreBtn = std::make_shared<kit::Button>();
    m_checkAllPersonScoreBtn->setTitle(kScoreTableTitle);
    m_checkAllPersonScoreBtn->setTitleColor(statisticsRowColour("#60CDF6"));
    m_checkAllPersonScoreBtn->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Right);
    m_checkAllPersonScoreBtn->setContentEdgeInsets(kit::EdgeInsets{0, 10, 0, 0});
    // The cell owns the button and the button its action, so a strong capture would be a cycle
    // that keeps the cell alive. shared_from_this needs a cell already held by a shared_ptr, so
    // this part cannot be made in the constructor.
    std::weak_ptr<ScoreStatisticsTableViewCell> weak =
        std::static_pointer_cast<ScoreStatisticsTableViewCell>(shared_from_this());
    m_checkAllPersonScoreBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      auto self = weak.lock();
      auto* button = dynamic_cast<kit::Button*>(&control);
      if (self && button) self->checkAllPersonScoreBtnAction(*button);
    });
    contentView()->addSubview(m_checkAllPersonScoreBtn);
  }
  return m_checkAllPersonScoreBtn;
}

std::shared_ptr<kit::ImageView> ScoreStatisticsTableViewCell::separatedLine() {
  if (!m_separatedLine) {
    m_separatedLine = std::make_shared<kit::ImageView>();
    m_separatedLine->setBackgroundColor(statisticsRowColour("#E1E1E1"));
    contentView()->addSubview(m_separatedLine);
  }
  return m_separatedLine;
}

}  // namespace hl
