/*
 * Lists the test statistics of one class in one subject, page by page, under a strip of subjects,
 * and opens a test's pupil results on a tap. viewDidLoad settles the class and asks for the
 * subjects; parseSubjectListData builds the strip, takes the first subject and asks for page one,
 * as a newly chosen subject or class does later. classroomId, subjectId and currentPage are the
 * shared state that requestData reads at the moment of the call, so they must be set before it.
 * Its answers fill subjectScoreListArr, from which the table draws.
 */
#include "scores/ScoreShowViewController.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "platform/HttpConnctionManager.h"
#include "scores/ScoreDetailViewController.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// changNilData: an id that is missing or empty goes out as "".
std::string scoreShowText(const std::optional<std::string>& value) { return value.value_or(""); }

}  // namespace

ScoreShowViewController::ScoreShowViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false) {}

// --- View -----------------------------------------------------------------------------------------

void ScoreShowViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  if (m_bgView) m_bgView->setHidden(true);
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::clear()));
  auto self = std::static_pointer_cast<ScoreShowViewController>(shared_from_this());

  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);

  setTitle(kTitle);
  // Equals 25 + 20, the bottom of the frame set below, so the class name sits at the same height
  // when there is no title label.
  double titleBottom = 45;
  if (auto title = titleLabel()) {
    title->setFrame(kit::Rect((W - 120) / 2, 25, 120, 20));
    titleBottom = title->frame().maxY();
  }
  titleClassroomName = std::make_shared<kit::Label>(kit::Rect((W - 120) / 2, titleBottom, 120, 14));
  titleClassroomName->setBackgroundColor(kit::Color::clear());
  titleClassroomName->setFont(kit::Font::system(10));
  titleClassroomName->setTextColor(kit::Color::whiteColor());
  titleClassroomName->setTextAlignment(kit::TextAlignment::Center);
  if (navigationBG) {
    navigationBG->addSubview(titleClassroomName);
  } else {
    view()->addSubview(titleClassroomName);
  }

  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 80, 20, 80, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setTitle(kChooseClass);
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
    // Weak, because the page holds the button that holds this action; a strong pointer would keep
    // the page alive for good.
    std::weak_ptr<ScoreShowViewController> weak = self;
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->selectClassroomBtnAction();
    });
  }

  // The remembered class, or the first one when it is not (or no longer) stored.
  classroomId = kit::UserDefaults::standard().stringForKey(kClassKey);
  classroomListArr = sqliteADO::queryUserAllClassListWithUserId(
      kit::UserDefaults::standard().stringForKey("KEY_REMOTEID").value_or(""));
  myClassdto.reset();
  // With nothing remembered no class matches. The loop runs on after a match, so of several
  // classes with the same id the last is taken.
  for (const MyClassListDTO& c : classroomListArr) {
    if (classroomId && c.classroomIdStr == classroomId) myClassdto = c;
  }
  // If "7" is remembered but only "3" and "5" are stored, the page opens on "3". Only the field
  // changes here; the remembered id in the user defaults stays as it was.
  if (!myClassdto && !classroomListArr.empty()) {
    myClassdto = classroomListArr.front();
    classroomId = myClassdto->classroomIdStr;
  } else if (!myClassdto) {
    // With no class stored, the remembered id is dropped too, so requests go out with "" and not
    // with the id of a class the user no longer has.
    classroomId.reset();
  }
  // With fewer than two classes there is nothing to choose between.
  if (m_rightBtn) m_rightBtn->setHidden(classroomListArr.size() < 2);

  // Leaves the bar's 64 and the strip's H / 12 free: at H = 480 it starts at 104 and is 376 high,
  // ending at the screen's lower edge.
  noScoreDataView = std::make_shared<NoScoreDataView>(kit::Rect(0, 64 + H / 12, W, H - 64 - H / 12));
  noScoreDataView->setHidden(true);
  view()->addSubview(noScoreDataView);
  // Needs noScoreDataView to exist already. The table stays hidden from here until a first results
  // page brings rows.
  setNoScoreDataViewInSelf(true);
  titleClassroomName->setText(myClassdto ? myClassdto->classNameStr.value_or("") : "");
  requestSubjects();
}

// --- Subjects -------------------------------------------------------------------------------------

void ScoreShowViewController::requestSubjects() {
  // The callbacks hold the page, so it is still there when the answer comes. On either kind of
  // failure no results are asked for, since that step belongs to parseSubjectListData.
  auto self = std::static_pointer_cast<ScoreShowViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getSubjectList(
      [self](const kit::Json& answer) {
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
        } else {
          self->parseSubjectListData(&answer);
        }
        self->reloadDeals();
      },
      [self](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->reloadDeals();
      });
}

// Rebuilds the subject list, lays out the strip and then starts the results. A null answer changes
// nothing.
void ScoreShowViewController::parseSubjectListData(const kit::Json* answer) {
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
  auto self = std::static_pointer_cast<ScoreShowViewController>(shared_from_this());

  // Made once and kept, so a later answer does not stack a second background on the view.
  if (!subjectScrollBackgroundView) {
    subjectScrollBackgroundView = std::make_shared<kit::View>();
    subjectScrollBackgroundView->setBackgroundColor(kit::Color::whiteColor());
    view()->addSubview(subjectScrollBackgroundView);
  }
  subjectScrollBackgroundView->setFrame(kit::Rect(0, 64, W, H / 12));
  // Hides the empty view while the results are awaited; the table is not shown here, as
  // parseClassResultResult decides between the two.
  if (noScoreDataView) noScoreDataView->setHidden(true);
  if (!subjectSelectionView) {
    subjectSelectionView =
        std::make_shared<SubjectSelectionScrollView>(kit::Rect(0, (H / 12 - 20) / 2, W, 20), subjectArr);
    subjectSelectionView->setBackgroundColor(kit::Color::clear());
    subjectSelectionView->setShowsHorizontalScrollIndicator(false);
    subjectSelectionView->setShowsVerticalScrollIndicator(false);
    subjectSelectionView->setDelegateSubject(std::static_pointer_cast<SubjectSelectionScrollViewDelegate>(self));
    // The page is the table's delegate as well, so its scroll callbacks hear from both the strip
    // and the table. That is why they check the type before they touch the arrows.
    subjectSelectionView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
        std::static_pointer_cast<kit::TableViewDelegate>(self)));
    subjectScrollBackgroundView->addSubview(subjectSelectionView);
  }
  // Starts 20 below the strip and reaches the screen's lower edge: at H = 480 the top is 124 and
  // the height 356.
  tableView()->setFrame(kit::Rect(0, 64 + H / 12 + 20, W, H - 64 - H / 12 - 20));

  // The arrows only indicate that the strip scrolls: they take no touch.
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
  if (!previousBtn) previousBtn = arrow(0, "subject_indicator_left");
  // A quarter of the width at the right edge: at W = 320 it covers 240 to 320, and the left arrow
  // 0 to 80.
  if (!nextBtn) nextBtn = arrow(W - W / 4, "subject_indicator_right");
  // The state for a strip at its left end: there is more to the right and nothing to the left.
  setHiddenNextBtn(false);
  setHiddenPreviousBtn(true);

  // Must come before requestData, which sends nothing while this flag is false.
  isRequestData = true;
  // An empty list has no front element to read; the missing id then goes out as "".
  subjectId = subjectArr.empty() ? std::nullopt : std::optional<std::string>(subjectArr.front().subjectId);
  requestData(true);
}

// --- Class results --------------------------------------------------------------------------------

void ScoreShowViewController::reloadDealsOnNextTurn() {
  std::weak_ptr<ScoreShowViewController> weak = std::static_pointer_cast<ScoreShowViewController>(shared_from_this());
  kit::dispatch::main([weak] {
    if (auto self = weak.lock()) self->reloadDeals();
  });
}

// Asks for page one or for the page after the current one. First pages replace the list and
// further pages extend it, so the parser is chosen by the same flag as the page number.
void ScoreShowViewController::requestData(bool firstPage) {
  if (!isRequestData) {
    reloadDealsOnNextTurn();
    return;
  }
  // Raised at once and not when the answer comes; stepBack undoes it on failure. From page 1, a
  // pull-up asks for 2; if that fails the count returns to 1, and the next pull-up asks for 2
  // again.
  currentPage = firstPage ? 1 : currentPage + 1;
  // A copy for the callbacks, since currentPage may have moved on by the time they run.
  const long page = currentPage;
  auto self = std::static_pointer_cast<ScoreShowViewController>(shared_from_this());
  // A further page that failed is asked again by the next pull-up, not skipped.
  auto stepBack = [self, firstPage, page] {
    // The comparison protects a newer request: if page 3 fails after a tap on another subject has
    // set currentPage to 1, the count stays 1 and does not become 2.
    if (!firstPage && self->currentPage == page) self->currentPage = page - 1;
  };
  HttpConnctionManager::sharedInstance().getClassResultBySubject(
      scoreShowText(classroomId), scoreShowText(subjectId), std::to_string(page),
      [self, firstPage, stepBack](const kit::Json& answer) {
        if (DictStringForKey(answer, "ret").value_or("") != "0") {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          stepBack();
        } else if (firstPage) {
          self->parseClassResultResult(&answer);
        } else {
          self->parseLoadClassResultResult(&answer);
        }
        self->reloadDeals();
      },
      [self, stepBack](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        stepBack();
        // Nothing listed yet: the empty view rather than a blank area. Rows already
        // listed stay, so that the next pull-up can ask the page again.
        if (self->subjectScoreListArr.empty()) self->setNoScoreDataViewInSelf(true);
        self->reloadDeals();
      });
}

// Adds the rows behind those already listed, so the order of the pages is the order of the calls.
// It neither clears nor reloads; both are left to the two callers.
void ScoreShowViewController::appendClassResults(const kit::Json& answer) {
  for (const kit::Json& element :
       DictArrayFirstRows(DictArrayForKey(answer, "data"), kScoreRowsPerPage, "tests for a score page")) {
    ScoreStatisticsDTO row;
    row.encodeFromDictionary(element);
    subjectScoreListArr.push_back(std::move(row));
  }
}

// For a first page: the old rows stay on screen until the answer is here and are then replaced as
// a whole. An empty answer swaps the table for the empty view.
void ScoreShowViewController::parseClassResultResult(const kit::Json* answer) {
  if (answer == nullptr) return;
  subjectScoreListArr.clear();
  appendClassResults(*answer);
  setNoScoreDataViewInSelf(subjectScoreListArr.empty());
  tableView()->reloadData();
}

// For a further page: no clearing, and no change of view, so an empty page leaves the rows already
// listed on screen.
void ScoreShowViewController::parseLoadClassResultResult(const kit::Json* answer) {
  if (answer == nullptr) return;
  appendClassResults(*answer);
  tableView()->reloadData();
}

// Sets both views from one flag, so that the empty view and the table are not shown together.
void ScoreShowViewController::setNoScoreDataViewInSelf(bool noData) {
  if (noScoreDataView) noScoreDataView->setHidden(!noData);
  tableView()->setHidden(noData);
}

// --- User actions ---------------------------------------------------------------------------------

void ScoreShowViewController::subjectBtnActionSubjectSelectionScrollViewDelegate(kit::Button& button) {
  // The button's tag is taken as the index into subjectArr. A tag outside the list clears the
  // subject, and the request then carries "".
  const int index = button.tag();
  subjectId = index >= 0 && static_cast<std::size_t>(index) < subjectArr.size()
                  ? std::optional<std::string>(subjectArr[static_cast<std::size_t>(index)].subjectId)
                  : std::nullopt;
  // Starts again at page one, since the page count reached belongs to the subject left behind.
  requestData(true);
}

void ScoreShowViewController::selectClassroomBtnAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto chooser = std::make_shared<SelectClassroomViewController>();
  // Two casts, because shared_from_this yields a base type that cannot be cast statically to the
  // delegate interface; the page's own type links them.
  chooser->selectDelegate = std::static_pointer_cast<SelectClassroomViewControllerDelegate>(
      std::static_pointer_cast<ScoreShowViewController>(shared_from_this()));
  navigation->pushViewController(chooser, true);
}

// The row picks the record whose name is shown, while chosenId is what is remembered and
// requested. Both must mean the same class, so the row has to count in the order of
// classroomListArr.
void ScoreShowViewController::selectedSomeOneClassroom(const kit::IndexPath& indexPath,
                                                       const std::string& chosenId) {
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < classroomListArr.size()) {
    myClassdto = classroomListArr[static_cast<std::size_t>(indexPath.row)];
  }
  classroomId = chosenId;
  if (titleClassroomName) titleClassroomName->setText(myClassdto ? myClassdto->classNameStr.value_or("") : "");
  // Written before the request, so the choice holds whatever the answer.
  kit::UserDefaults::standard().setString(kClassKey, chosenId);
  // The subject stays chosen; only the results are asked for again, from page one.
  requestData(true);
}

// --- Subject strip arrows -------------------------------------------------------------------------

void ScoreShowViewController::scorllViewSontentOffset(kit::ScrollView& scrollView) {
  const double W = kit::Screen::mainBounds().width();
  const double x = scrollView.contentOffset().x;
  setHiddenPreviousBtn(x <= 0);
  setHiddenNextBtn(x >= scrollView.contentSize().width - W);
}

// An unchanged value returns early, so the repeated calls at the end of a scroll touch the arrows
// only when something changes.
void ScoreShowViewController::setHiddenNextBtn(bool hidden) {
  if (hidden == hiddenNextBtn) return;
  hiddenNextBtn = hidden;
  setNPBtnShowState();
}

void ScoreShowViewController::setHiddenPreviousBtn(bool hidden) {
  if (hidden == hiddenPreviousBtn) return;
  hiddenPreviousBtn = hidden;
  setNPBtnShowState();
}

// Applies both flags together; the null checks allow a call before the arrows are made.
void ScoreShowViewController::setNPBtnShowState() {
  if (nextBtn) nextBtn->setHidden(hiddenNextBtn);
  if (previousBtn) previousBtn->setHidden(hiddenPreviousBtn);
}

// Table scrolls are skipped here and in the two callbacks below, because the table's offset says
// nothing about the strip's position.
void ScoreShowViewController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

void ScoreShowViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) {
  // The base gets each drag, the table's included; only the arrow update is limited to the strip.
  // A drag that goes on coasting updates the arrows here and again when it stops.
  SpeRefreshAndLoadViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

void ScoreShowViewController::scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) {
  if (dynamic_cast<kit::TableView*>(&scrollView) == nullptr) scorllViewSontentOffset(scrollView);
}

// --- Table ----------------------------------------------------------------------------------------

int ScoreShowViewController::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int ScoreShowViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(subjectScoreListArr.size());
}

std::shared_ptr<kit::TableViewCell> ScoreShowViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                   const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ScoreStatisticsTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ScoreStatisticsTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    // Set only when a cell is made, since a reused cell has already been given this page as its
    // delegate.
    cell->setDelegate(std::static_pointer_cast<ScoreStatisticsTableViewCellDelegate>(
        std::static_pointer_cast<ScoreShowViewController>(shared_from_this())));
  }
  // A negative row is ruled out before the cast, which would make it a huge index. A row past the
  // end leaves the cell without new content.
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < subjectScoreListArr.size()) {
    cell->creatScoreStatisticeTableViewCellItem(subjectScoreListArr[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double ScoreShowViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return ScoreStatisticsTableViewCell::rowHeight(kit::Screen::mainBounds().height());
}

double ScoreShowViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

double ScoreShowViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

// The new page gets its own copy of the row and the ids in the form requestData sends them, with
// "" for a missing one, so it asks about the same class and subject as this list. A row outside
// the list or a page without a navigation controller does nothing.
void ScoreShowViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= subjectScoreListArr.size()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  navigation->pushViewController(
      std::make_shared<ScoreDetailViewController>(subjectScoreListArr[static_cast<std::size_t>(indexPath.row)],
                                                  scoreShowText(subjectId), scoreShowText(classroomId)),
      true);
}

}  // namespace hl
