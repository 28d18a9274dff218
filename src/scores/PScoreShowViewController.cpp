/*
 * Drives the score page from two kinds of request. The subject answer builds the strip and picks
 * the first subject; requestData then asks for exams with the current child, subject and test
 * type, and the answer either replaces the exam list or extends it. The table reads examListArr,
 * monthArr, scoreArr and childrenResultDTO directly, so a parse method fills them before it
 * reloads the table. Changing subject or test type updates the stored selection first and then
 * requests a first page. Callbacks hold the page weakly and do nothing once it is gone.
 */
#include "scores/PScoreShowViewController.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "platform/HttpConnctionManager.h"
#include "scores/PScoreEmailListViewController.h"
#include "scores/PScoreShowTableViewCell.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A string that yields no colour becomes clear, so callers always have a colour to set.
kit::Color scorePageColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// The child id of no child, as the home-school pages store it.
constexpr const char* kScorePageNoChild = "-100";

}  // namespace

PScoreShowViewController::PScoreShowViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false) {}

// The target is held weakly, so it is locked before use; if it was not set or no longer exists,
// the page stays where it is. Popping to a named controller also removes any others stacked
// between it and this page.
void PScoreShowViewController::backBtnToClicked() {
  auto target = parentVc();
  if (!target) return;
  if (auto navigation = navigationController()) navigation->popToViewController(target, true);
}

// --- View -----------------------------------------------------------------------------------------

void PScoreShowViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  view()->setBackgroundColor(scorePageColour("#F2F2F2"));
  if (m_bgView) m_bgView->setHidden(true);
  auto self = std::static_pointer_cast<PScoreShowViewController>(shared_from_this());

  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);

  // The bar starts 20 points below the subject strip, which covers y = 64 to 64 + H/12. With H =
  // 480 the strip ends at 104, the bar runs from 124 to 199, and the list gets the remaining 281
  // points.
  bottomView = std::make_shared<ParentDetailBottomView>(kit::Rect(0, H / 12 + 84, W, 75));
  bottomView->setBackgroundColor(kit::Color::whiteColor());
  bottomView->creatPScoreShowViewItem();
  bottomView->setDelegate(std::static_pointer_cast<ParentDetailBottomViewDelegate>(self));
  view()->addSubview(bottomView);

  const double top = bottomView->frame().maxY();
  const kit::Rect listFrame(0, top, W, H - top);
  table->setFrame(listFrame);
  // It shares the table's frame because the two replace each other; setNoScoreDataViewInSelf shows
  // one and hides the other.
  noScoreDataView = std::make_shared<NoScoreDataView>(listFrame);
  noScoreDataView->setHidden(true);
  view()->addSubview(noScoreDataView);

  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 80, 20, 80, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle(kMailboxTitle);
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->setHidden(false);
    // Actions already on the button are removed first, so that a tap runs the mailbox action
    // alone.
    m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
    // The page holds the button and the button holds this action, so a strong capture would form a
    // cycle and keep the page alive.
    std::weak_ptr<PScoreShowViewController> weak = self;
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->scoreEmailBtnAction();
    });
  }
  // Sent after the views are made, because the answer shows, hides and fills them.
  requestSubjects();
}

// --- Subjects -------------------------------------------------------------------------------------

void PScoreShowViewController::requestSubjects() {
  std::weak_ptr<PScoreShowViewController> weak = std::static_pointer_cast<PScoreShowViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getSubjectList(
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        // A missing "ret" counts as a refusal, like any value other than "0". A refusal shows the
        // server's message and leaves the subjects as they were; setNoSubjectData then decides
        // whether the page has anything to show.
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        } else {
          self->parseSubjectListData(&answer);
        }
        self->setNoSubjectData();
        self->reloadDeals();
      },
      [weak](auto&&...) {
        auto self = weak.lock();
        if (!self) return;
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->reloadDeals();
        self->setNoSubjectData();
      });
}

// Rebuilds the subject list together with the strip and arrows that depend on it, then selects the
// first subject and requests its exams. Null leaves everything as it was. An empty list still
// builds the strip but sends no request; the caller follows up with setNoSubjectData for that
// case.
void PScoreShowViewController::parseSubjectListData(const kit::Json* answer) {
  if (answer == nullptr) return;
  subjectArr.clear();
  for (const kit::Json& element :
       DictArrayFirstRows(DictArrayForKey(*answer, "data"), kScoreSubjectsPerSchool, "subjects")) {
    SubjectListDTO subject;
    subject.encodeFromDictionary(element);
    subjectArr.push_back(std::move(subject));
  }
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  auto self = std::static_pointer_cast<PScoreShowViewController>(shared_from_this());

  // The parts of an earlier answer are taken out first; otherwise a second answer would stack a
  // new strip and new arrows over the old ones.
  if (subjectScrollBackgroundView) subjectScrollBackgroundView->removeFromSuperview();
  if (previousBtn) previousBtn->removeFromSuperview();
  if (nextBtn) nextBtn->removeFromSuperview();
  subjectScrollBackgroundView = std::make_shared<kit::View>(kit::Rect(0, 64, W, H / 12));
  subjectScrollBackgroundView->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(subjectScrollBackgroundView);
  // The strip is 20 points high and centred in its background: with H = 480 the background is 40
  // high and the strip starts at 10.
  subjectSelectionView =
      std::make_shared<SubjectSelectionScrollView>(kit::Rect(0, (H / 12 - 20) / 2, W, 20), subjectArr);
  subjectSelectionView->setBackgroundColor(kit::Color::clear());
  subjectSelectionView->setShowsHorizontalScrollIndicator(false);
  subjectSelectionView->setShowsVerticalScrollIndicator(false);
  subjectSelectionView->setDelegateSubject(std::static_pointer_cast<SubjectSelectionScrollViewDelegate>(self));
  // The cast goes through TableViewDelegate to name which ScrollViewDelegate base is meant. The
  // strip therefore reports to the same scroll callbacks as the table, and those callbacks have to
  // tell the two apart.
  subjectSelectionView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
      std::static_pointer_cast<kit::TableViewDelegate>(self)));
  subjectScrollBackgroundView->addSubview(subjectSelectionView);

  // The arrows only indicate that the strip scrolls: they take no touch, so the
  // subject under an arrow can still be tapped.
  const auto arrow = [&](double x, const char* image) {
    auto holder = std::make_shared<kit::View>(kit::Rect(x, 64, W / 4, H / 12));
    holder->setBackgroundColor(kit::Color::clear());
    holder->setUserInteractionEnabled(false);
    auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 10, W / 4, H / 12 - 20));
    picture->setImage(kit::Image::named(image));
    holder->addSubview(picture);
    view()->addSubview(holder);
    return holder;
  };
  // Added after the strip's background, so the arrows lie on top of it. Each covers a quarter of
  // the width: with W = 320, x = 0 to 80 and 240 to 320.
  previousBtn = arrow(0, "subject_indicator_left");
  nextBtn = arrow(W - W / 4, "subject_indicator_right");
  // The strip starts at its left end, so only the right arrow shows. The flags are set directly
  // and applied explicitly because the setters return early when a flag is unchanged, which would
  // leave the newly made arrows without their state.
  hiddenNextBtn = false;
  hiddenPreviousBtn = true;
  setNPBtnShowState();

  // Opens the gate in requestData, so it must be set before the call below; until then a refresh
  // sends nothing.
  isRequestData = true;
  if (!subjectArr.empty()) {
    subjectId = subjectArr.front().subjectId;
    subjectName = subjectArr.front().subjectName;
    requestData(true);
  }
}

// Acts only while there are no subjects, so a failed subject request does not cover a page that
// already has some. The test-type bar is hidden too, since it has no subject to apply to.
void PScoreShowViewController::setNoSubjectData() {
  if (!subjectArr.empty()) return;
  setNoScoreDataViewInSelf(true);
  if (bottomView) bottomView->setHidden(true);
}

// --- Scores ---------------------------------------------------------------------------------------

std::optional<std::string> PScoreShowViewController::currentChildForScores() {
  // A missing entry and an empty one are treated alike: both mean that there is no current child.
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  if (child.empty() || child == kScorePageNoChild) return std::nullopt;
  return child;
}

// Queued on the main thread so that reloadDeals runs after the current call has returned.
// requestData uses it where it stops without sending anything, since no answer will arrive to call
// reloadDeals.
void PScoreShowViewController::reloadDealsOnNextTurn() {
  std::weak_ptr<PScoreShowViewController> weak = std::static_pointer_cast<PScoreShowViewController>(shared_from_this());
  kit::dispatch::main([weak] {
    if (auto self = weak.lock()) self->reloadDeals();
  });
}

// Sends at most one request, built from the subject and test type stored at the time of the call.
// The guards run from the most general to the most specific: subjects present, a child to ask for,
// and, for a further page, an exam to continue after. Each guard that stops the request still
// queues reloadDeals.
void PScoreShowViewController::requestData(bool firstPage) {
  if (!isRequestData || subjectArr.empty()) {
    reloadDealsOnNextTurn();
    return;
  }
  // No child to ask for: "-100" must not go out as a child's id.
  const std::optional<std::string> child = currentChildForScores();
  if (!child) {
    setNoScoreDataViewInSelf(true);
    reloadDealsOnNextTurn();
    return;
  }
  // A further page continues after the last exam listed; with none listed there is
  // nothing to continue after.
  if (!firstPage && examListArr.empty()) {
    reloadDealsOnNextTurn();
    return;
  }
  // Paging is by exam id, not page number: "0" asks from the start, and a further page passes the
  // id of the last listed exam. The order of examListArr therefore decides what is fetched next.
  const std::string after = firstPage ? "0" : examListArr.back().scoreId;
  std::weak_ptr<PScoreShowViewController> weak = std::static_pointer_cast<PScoreShowViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getChildResults(
      *child, subjectId, testType, after,
      [weak, firstPage](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        } else if (firstPage) {
          self->parseChilerenResult(&answer);
        } else {
          self->parseLoadChilerenResult(&answer);
        }
        self->reloadDeals();
      },
      [weak, firstPage](auto&&...) {
        auto self = weak.lock();
        if (!self) return;
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        // A further page that failed leaves the exams already shown in place instead
        // of covering them with the empty view.
        if (firstPage) self->setNoScoreDataViewInSelf(true);
        self->reloadDeals();
      });
}

std::string PScoreShowViewController::proportionText(const std::string& subjectName, const std::string& examString) {
  return "您的孩子" + subjectName + "成绩超过了" + examString + "%的同学";
}

// Replaces all score data with a first page. The trend is computed here from this page's exams
// alone, and parseLoadChilerenResult leaves it untouched, so the chart does not change as more
// exams are loaded. Null leaves the old data in place.
void PScoreShowViewController::parseChilerenResult(const kit::Json* answer) {
  if (answer == nullptr) return;
  examListArr.clear();
  scoreArr.clear();
  monthArr.clear();
  // Starting from a fresh record keeps values of the previous answer from surviving where the new
  // one lacks a field.
  childrenResultDTO = PScoreStatisticsDTO();
  childrenResultDTO.encodeFromDictionary(*answer);
  // The exams are copied out because childrenResultDTO is overwritten by each further page, while
  // examListArr goes on collecting them all.
  examListArr = childrenResultDTO.examlist;
  ScoreTrend trend = scoreTrendOf(examListArr);
  monthArr = std::move(trend.labels);
  // The chart takes a list of lines; this page supplies exactly one.
  scoreArr.push_back(std::move(trend.values));
  setNoScoreDataViewInSelf(examListArr.empty());
  if (bottomView) {
    bottomView->childrenScoreProportionlabel()->setText(proportionText(subjectName, childrenResultDTO.examString));
  }
  tableView()->reloadData();
}

// Appends a further page and keeps the order received, so the next request continues after the new
// last exam. An empty page adds nothing and leaves that id unchanged. childrenResultDTO then
// describes the latest page, not the whole list.
void PScoreShowViewController::parseLoadChilerenResult(const kit::Json* answer) {
  if (answer == nullptr) return;
  childrenResultDTO = PScoreStatisticsDTO();
  childrenResultDTO.encodeFromDictionary(*answer);
  examListArr.insert(examListArr.end(), childrenResultDTO.examlist.begin(), childrenResultDTO.examlist.end());
  tableView()->reloadData();
}

void PScoreShowViewController::setNoScoreDataViewInSelf(bool noData) {
  if (noScoreDataView) noScoreDataView->setHidden(!noData);
  tableView()->setHidden(noData);
}

// --- User actions ---------------------------------------------------------------------------------

void PScoreShowViewController::dailyExamBtnActionDelegate(kit::Button&) {
  // testType goes into the request while examTypeNow decides the table's sections and row heights,
  // so the two must change together: "0" with 0, "1" with 1.
  testType = "0";
  examTypeNow = 0;
  requestData(true);
}

void PScoreShowViewController::phaseExamBtnActionDelegate(kit::Button&) {
  testType = "1";
  examTypeNow = 1;
  requestData(true);
}

void PScoreShowViewController::subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) {
  // The button's tag serves as the index into subjectArr. The negative check comes before the
  // cast, which would otherwise turn -1 into a huge unsigned number.
  const int index = button.tag();
  if (index < 0 || static_cast<std::size_t>(index) >= subjectArr.size()) return;
  subjectId = subjectArr[static_cast<std::size_t>(index)].subjectId;
  subjectName = subjectArr[static_cast<std::size_t>(index)].subjectName;
  requestData(true);
}

void PScoreShowViewController::scoreEmailBtnAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->pushViewController(std::make_shared<PScoreEmailListViewController>("4"), true);
}

// --- Subject strip arrows -------------------------------------------------------------------------

void PScoreShowViewController::scorllViewSontentOffset(kit::ScrollView& scrollView) {
  const double W = kit::Screen::mainBounds().width();
  const double x = scrollView.contentOffset().x;
  setHiddenPreviousBtn(x <= 0);
  setHiddenNextBtn(x >= scrollView.contentSize().width - W);
}

void PScoreShowViewController::setHiddenNextBtn(bool hidden) {
  if (hidden == hiddenNextBtn) return;
  hiddenNextBtn = hidden;
  setNPBtnShowState();
}

void PScoreShowViewController::setHiddenPreviousBtn(bool hidden) {
  if (hidden == hiddenPreviousBtn) return;
  hiddenPreviousBtn = hidden;
  setNPBtnShowState();
}

void PScoreShowViewController::setNPBtnShowState() {
  if (nextBtn) nextBtn->setHidden(hiddenNextBtn);
  if (previousBtn) previousBtn->setHidden(hiddenPreviousBtn);
}

void PScoreShowViewController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  // The table reports here as well; its vertical scrolling must not change the strip's arrows.
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

void PScoreShowViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) {
  // The base class has its own handling of this event, so it is passed on for the table and the
  // strip alike.
  SpeRefreshAndLoadViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

void PScoreShowViewController::scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) {
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

// --- Table ----------------------------------------------------------------------------------------

int PScoreShowViewController::numberOfSectionsInTableView(kit::TableView&) { return examTypeNow == 0 ? 2 : 1; }

// Daily tests put the single trend row in section 0 and the exams in section 1; phase exams have
// only section 0, which holds the exams. The section count, cell choice and row height test the
// same condition and must stay in step.
int PScoreShowViewController::numberOfRowsInSection(kit::TableView&, int section) {
  if (examTypeNow == 0 && section == 0) return 1;
  return static_cast<int>(examListArr.size());
}

std::shared_ptr<kit::TableViewCell> PScoreShowViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  const bool trend = examTypeNow == 0 && indexPath.section == 0;
  // Separate identifiers keep trend cells and exam cells in separate reuse pools, so a row never
  // receives a cell laid out for the other use.
  const std::string identifier =
      trend ? PScoreShowTableViewCell::kCurveIdentifier : PScoreShowTableViewCell::kExamIdentifier;
  auto cell = std::dynamic_pointer_cast<PScoreShowTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) {
    cell = std::make_shared<PScoreShowTableViewCell>(identifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  if (trend) {
    // An index outside the list falls through both branches and returns the cell without filling
    // it.
    cell->creatDailyTestItem(&childrenResultDTO, &monthArr, &scoreArr);
  } else if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < examListArr.size()) {
    cell->creatScoreListItem(&childrenResultDTO, examListArr[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double PScoreShowViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return examTypeNow == 0 && indexPath.section == 0 ? kTrendRowHeight : kExamRowHeight;
}

// Practically zero, so headers take up no visible room.
double PScoreShowViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double PScoreShowViewController::heightForFooterInSection(kit::TableView&, int section) {
  // The 22 points separate the trend row from the exams for daily tests; for phase exams they
  // follow the exam list itself.
  return section == 0 ? 22 : 0.00000001;
}

}  // namespace hl
