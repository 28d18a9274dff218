/*
 * Fetches one test's results for a class once at load, turns each element of the answer into a row
 * of scoreDetailListArr and lets the table draw straight from that vector. viewDidLoad wires the
 * table and the order button and starts the request; a good answer goes to parseMessageReadStatus,
 * which refills the vector. The parser and scoreSortenAction share sorteTpye: a tap reverses the
 * rows already there, and the parser reverses rows that arrive while the flag is set. Both end
 * with reloadData, because the table has no other way to learn that the vector changed.
 */
#include "scores/ScoreDetailViewController.h"

#include <algorithm>
#include <utility>

#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "messages/ReadAndReplyStateTableViewCell.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// The hex text and the fallback are the same grey (BC is 11 x 16 + 12 = 188), so the lines look
// alike whether or not the text parses.
kit::Color scoreDetailLineColour() {
  return Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::rgb255(188, 188, 188));
}

}  // namespace

// The page takes its own copies of the test and the two ids, so the caller may clear or refill its
// list while this page is open.
ScoreDetailViewController::ScoreDetailViewController(ScoreStatisticsDTO scoreDto_, std::string subjectId_,
                                                     std::string classroomId_)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false),
      scoreDto(std::move(scoreDto_)),
      subjectId(std::move(subjectId_)),
      classroomId(std::move(classroomId_)) {}

void ScoreDetailViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  scoreDetailListArr.clear();
  const double W = kit::Screen::mainBounds().width();
  // shared_from_this needs a shared_ptr that already owns the page, so this wiring cannot move
  // into the constructor.
  auto self = std::static_pointer_cast<ScoreDetailViewController>(shared_from_this());
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::clear());

  // Started after the data source is set, since a good answer ends in reloadData and the table
  // then asks this page for its rows.
  requestResults();

  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 80, 20, 80, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle(kHighToLow);
    m_rightBtn->setHidden(false);
    // Earlier tap actions go first, so that a tap runs only the reversal added below.
    m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
    // The page holds the button and the button holds the action; a strong pointer here would close
    // that ring and keep the page alive for good.
    std::weak_ptr<ScoreDetailViewController> weak = self;
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->scoreSortenAction();
    });
  }
}

// No waiting view: the list page fetches once, and its tip or its rows tell the outcome.
void ScoreDetailViewController::requestResults() {
  // Both callbacks hold the page itself, so its view and rows still exist when the answer comes,
  // even if the page was popped meanwhile.
  auto self = std::static_pointer_cast<ScoreDetailViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getStuResultList(
      scoreDto.scoreId, subjectId, classroomId,
      [self](const kit::Json& answer) {
        // `ret` is compared as text, and one that yields no text becomes "" and fails like any
        // other code. The rows are then left as they were.
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          return;
        }
        self->parseMessageReadStatus(&answer);
      },
      [self](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
      });
}

// Replaces the whole list with the answer's rows; a null answer leaves list and table untouched.
void ScoreDetailViewController::parseMessageReadStatus(const kit::Json* answer) {
  if (answer == nullptr) return;
  scoreDetailListArr.clear();
  for (const kit::Json& element :
       DictArrayFirstRows(DictArrayForKey(*answer, "data"), kScorePupilsPerClass, "pupils for a class score list")) {
    ScoreDetailDTO row;
    row.encodeFromDictionary(element);
    scoreDetailListArr.push_back(std::move(row));
  }
  // The order the button shows holds for rows that arrive after a tap.
  if (sorteTpye) std::reverse(scoreDetailListArr.begin(), scoreDetailListArr.end());
  tableView()->reloadData();
}

// Turns the present order round without comparing scores, so a second tap restores the first
// order: "95", "80", "缺考" becomes "缺考", "80", "95" and then goes back. With no rows yet the flag
// still flips, and the parser applies it later.
void ScoreDetailViewController::scoreSortenAction() {
  // Reads the flag before it flips: at false the title becomes kLowToHigh and the flag then turns
  // true. In the other order the title would name the opposite of what is shown.
  if (m_rightBtn) m_rightBtn->setTitle(sorteTpye ? kHighToLow : kLowToHigh);
  sorteTpye = !sorteTpye;
  std::reverse(scoreDetailListArr.begin(), scoreDetailListArr.end());
  tableView()->reloadData();
}

// --- Table ----------------------------------------------------------------------------------------

int ScoreDetailViewController::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int ScoreDetailViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(scoreDetailListArr.size());
}

std::shared_ptr<kit::TableViewCell> ScoreDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  static constexpr const char* kIdentifier = "readAndReplyStateCell";
  // The cast also gives null when there is no cell to reuse, so one test covers both cases.
  auto cell = std::dynamic_pointer_cast<ReadAndReplyStateTableViewCell>(table.dequeueReusableCell(kIdentifier));
  if (!cell) {
    cell = std::make_shared<ReadAndReplyStateTableViewCell>(kit::TableViewCellStyle::Default, kIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // The sign is tested before the cast, because a negative row would turn into a huge unsigned
  // index. A row outside the list still gets a cell, only without new content.
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < scoreDetailListArr.size()) {
    cell->creatScoreDetailCellItem(scoreDetailListArr[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double ScoreDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

double ScoreDetailViewController::heightForHeaderInSection(kit::TableView&, int) { return kRowHeight; }

// Above zero but far below a pixel, so the footer takes no visible room.
double ScoreDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 0.000001; }

std::shared_ptr<kit::View> ScoreDetailViewController::viewForHeaderInSection(kit::TableView&, int) {
  const double W = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, W, 44));
  header->setBackgroundColor(kit::Color::clear());
  auto nameLabel = std::make_shared<kit::Label>(kit::Rect(0, 5, W / 2 - 0.5, 34));
  nameLabel->setText("姓名");
  nameLabel->setTextColor(kit::Color::black());
  nameLabel->setTextAlignment(kit::TextAlignment::Center);
  header->addSubview(nameLabel);
  auto middle = std::make_shared<kit::View>(kit::Rect(nameLabel->frame().maxX(), 0, 1, 44));
  middle->setBackgroundColor(scoreDetailLineColour());
  header->addSubview(middle);
  auto resultLabel = std::make_shared<kit::Label>(kit::Rect(middle->frame().maxX(), 5, W / 2 - 0.5, 34));
  resultLabel->setText("分数");
  resultLabel->setTextColor(kit::Color::black());
  resultLabel->setTextAlignment(kit::TextAlignment::Center);
  header->addSubview(resultLabel);
  // Starts at 43 and is 1 high, so it closes the header at its lower edge, 44.
  auto bottom = std::make_shared<kit::View>(kit::Rect(0, 43, W, 1));
  bottom->setBackgroundColor(scoreDetailLineColour());
  header->addSubview(bottom);
  return header;
}

}  // namespace hl
