/*
 * Lets the user find a class by number or keyword and open its profile, using two table screens.
 * The find screen loads suggestions whenever it is about to appear and, on a search, fetches the
 * first page of hits, then hands that list and the search text to a new result screen. The result
 * screen fetches further pages, sending the id of its last class as the point to go on from, until
 * a page comes back short. Both screens share the helpers that make cells, append an answer's
 * classes and open a profile.
 */
#include "classes/SearchClassViewController.h"

#include "classes/ClassListTableViewCell.h"
#include "classes/NewClassDetailViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/RemindUnDataView.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kFindClassCellIdentifier = "searchClassViewCell";
constexpr const char* kFindClassLoadFailed = "获取资料失败";

// A colour text that cannot be read falls back to clear.
kit::Color findClassColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

std::shared_ptr<kit::Label> findClassHeading(const kit::Rect& frame, const char* text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setFont(kit::Font::system(14));
  label->setTextColor(kit::Color::black());
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<ClassListTableViewCell> findClassCell(kit::TableView& table) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kFindClassCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kFindClassCellIdentifier);
    // The look is set once, at creation, so a reused cell arrives with it and the caller fills in
    // the class.
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::whiteColor());
    cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
  }
  return cell;
}

// Adds to the list and never empties it: paging relies on that, and callers who want a fresh list
// clear it first.
void findClassAppend(ClassDetailList& list, const kit::Json& answer) {
  const kit::Json* data = DictArrayForKey(answer, "data");
  // Without a "data" array the list stays as it is, which the result screen's paging counts as a
  // page of no classes.
  if (!data) return;
  // The record is created inside the list and filled there, one for each element, in the server's
  // order.
  for (const kit::Json& element : *data) list.emplace_back().encodeFromDictionary(element);
}

void findClassOpenProfile(kit::ViewController& from, const std::string& classroomId) {
  auto profile = std::make_shared<NewClassDetailViewController>();
  // The id is set before the push, so the profile has it by the time its view is shown.
  profile->setClassID(classroomId);
  if (auto navigation = from.navigationController()) navigation->pushViewController(profile, true);
}

}  // namespace

// --- The find screen ---------------------------------------------------------------------------------------

SearchClassViewController::SearchClassViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, false, false) {}

void SearchClassViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle("查找班级");
  if (m_bgView) m_bgView->setHidden(true);
  view()->setBackgroundColor(findClassColour("#F4F4F4"));

  const double w = kit::Screen::mainBounds().width();
  m_searchRemindLabel = findClassHeading(kit::Rect(10, 74, w, 20), "请输入班级号/或者关键字");
  view()->addSubview(m_searchRemindLabel);

  // On a screen 320 wide the field runs from 10 to 215 and the button from 235 to 308, which
  // leaves a gap of 20 between them.
  m_searchTextField = std::make_shared<kit::TextField>(kit::Rect(10, 104, w - 115, 30));
  m_searchTextField->setBackgroundColor(kit::Color::whiteColor());
  m_searchTextField->setFont(kit::Font::system(14));
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(0, 5, 20, 20));
  icon->setImage(kit::Image::named("search-class"));
  m_searchTextField->setLeftView(icon);
  m_searchTextField->setLeftViewMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setClearButtonMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setClearsOnBeginEditing(true);
  m_searchTextField->setReturnKeyType(kit::ReturnKeyType::Search);
  m_searchTextField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  view()->addSubview(m_searchTextField);

  // The stored login type picks the button's look. With any value but "1" or "2" no button is made
  // and m_searchBtn stays null, hence the check further down.
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  const kit::Rect buttonFrame(w - 85, 104, 73, 30);
  if (selectType == "1") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundImage(kit::Image::named("search_class_image"));
  } else if (selectType == "2") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundColor(findClassColour("#60CDF6"));
    m_searchBtn->setImage(kit::Image::named("search@2x 16-34-30-141"));
    // The insets leave the icon 19 by 20 of the 73 by 30 button: 73 − 27 − 27 and 30 − 5 − 5.
    m_searchBtn->setImageEdgeInsets(kit::EdgeInsets{5, 27, 5, 27});
    m_searchBtn->setCornerRadius(8);
    m_searchBtn->setBorderColor(kit::Color::whiteColor());
    m_searchBtn->setBorderWidth(0.5);
  }
  if (m_searchBtn) {
    // The screen owns the button, so the button's action holds the screen weakly to avoid a cycle.
    std::weak_ptr<SearchClassViewController> weak = self;
    m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->searchBtnAction();
    });
    view()->addSubview(m_searchBtn);
  }

  // The heading sits 20 below the (unshown) search strip (10, 104, W − 20, 40).
  const kit::Rect searchView(10, 104, w - 20, 40);
  // The heading starts at 104 + 40 + 20 = 164 and is 20 high, so it ends at 184, where the table
  // begins.
  m_interestClasLabel =
      findClassHeading(kit::Rect(10, searchView.y() + searchView.height() + 20, 200, 20), "你可能感兴趣的班级");
  view()->addSubview(m_interestClasLabel);

  // The height of 195 shows three rows of 65; further suggestions are reached by scrolling.
  tableView()->setFrame(kit::Rect(0, 184, w, 195));
  tableView()->setBackgroundColor(kit::Color::clear());
}

void SearchClassViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  auto self = shared_from(this);
  // Asked again on returning from a result or profile screen too, so the suggestions are renewed
  // each time.
  HttpConnctionManager::sharedInstance().findInterstedClassroomList(
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          // A refusal ends here with the server's message, and the suggestions loaded earlier
          // stay.
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        self->parseInterestClassList(answer);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kFindClassLoadFailed), self->view(), 1);
      });
}

void SearchClassViewController::parseInterestClassList(const kit::Json& answer) {
  // A null answer keeps the list; any other answer replaces it, so one without a "data" array
  // leaves it empty.
  if (answer.is_null()) return;
  // Needed because findClassAppend adds to what is there; without it the suggestions would double
  // on each appearance.
  m_interestClassList.clear();
  findClassAppend(m_interestClassList, answer);
  tableView()->reloadData();
  reloadDeals();
}

// --- Actions -----------------------------------------------------------------------------------------------

bool SearchClassViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  // An empty field does not overwrite the text kept from an earlier return.
  if (!field.text().empty()) m_lastReturnedText = field.text();
  return true;
}

void SearchClassViewController::touchesBegan(const kit::Touch& touch) {
  SpeRefreshAndLoadViewController::touchesBegan(touch);
  // A touch that reaches the screen closes the keyboard.
  view()->endEditing(true);
}

void SearchClassViewController::searchBtnAction() {
  // Called directly so that the button closes the keyboard and keeps the text just as the return
  // key does. The field exists from viewDidLoad() on, so no search may run before that.
  textFieldShouldReturn(*m_searchTextField);
  const std::string text = m_searchTextField->text();
  // Measured by kit::text::length, since size() counts bytes and a Chinese character takes three
  // of them in UTF-8.
  const std::size_t length = kit::text::length(text);
  if (length == 0 || length > kMaxSearchLength) {
    PubllicMaskViewHelper::showTipViewWith(std::string("搜索文字不能大于100或者为空"), view(), 1);
    return;
  }
  // Both callbacks below take the waiting view away again, so a path added here has to do the
  // same.
  showWaitingView();
  auto self = shared_from(this);
  // "0" stands where the result screen sends the id of its last class, so this asks for the first
  // page.
  HttpConnctionManager::sharedInstance().findClassroomByCnoAndName(
      text, "0", kPageSize,
      [self](const kit::Json& answer) {
        // The waiting view goes first: hiding it takes the top HUD, the tip included.
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
        } else if (!answer.is_null()) {
          // A new search replaces the hits of the one before it; only the result screen's paging
          // adds to them.
          self->m_searchResult->clear();
          findClassAppend(*self->m_searchResult, answer);
          self->tableView()->reloadData();
          auto results = std::make_shared<ClassSearchResultViewController>();
          // The list has to be set before the push, because the result screen's viewDidLoad()
          // decides by its size whether there is more to fetch.
          results->setSearchResultList(self->m_searchResult);
          results->setSearchContent(self->m_searchTextField->text());
          if (auto navigation = self->navigationController()) navigation->pushViewController(results, true);
        }
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(kFindClassLoadFailed), self->view(), 1);
      });
}

// --- The suggestion list -----------------------------------------------------------------------------------

int SearchClassViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_interestClassList.size());
}

std::shared_ptr<kit::TableViewCell> SearchClassViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                     const kit::IndexPath& indexPath) {
  auto cell = findClassCell(table);
  // A row past the end gets its cell back unfilled instead of reading outside the list.
  if (indexPath.row < static_cast<int>(m_interestClassList.size())) {
    cell->creatInterestClassViewItem(m_interestClassList[indexPath.row]);
  }
  return cell;
}

double SearchClassViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 65; }
// Just above zero, so that the header, and the footer below, take no visible room.
double SearchClassViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double SearchClassViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void SearchClassViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_interestClassList.size())) return;
  // A class without an id still opens the profile, with an empty id.
  findClassOpenProfile(*this, m_interestClassList[indexPath.row].classroomIDStr.value_or(""));
}

// --- The result screen -------------------------------------------------------------------------------------

ClassSearchResultViewController::ClassSearchResultViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, true, false) {}

void ClassSearchResultViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle("班级查找结果");
  // A first page shorter than a page is the whole result.
  if (!m_searchResultList || m_searchResultList->size() < 10) endPaging();
}

void ClassSearchResultViewController::viewDidAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewDidAppear(animated);
  // The table and the no-data view are never visible together: a missing or empty list shows the
  // latter. The check runs on each appearance, so it follows what the list holds then.
  const bool empty = !m_searchResultList || m_searchResultList->empty();
  tableView()->setHidden(empty);
  remindUnDataView()->setHidden(!empty);
}

void ClassSearchResultViewController::endPaging() {
  // Nothing in these methods sets this back, so an ended result stays ended; a new search gets a
  // new screen.
  m_reachedEnd = true;
  // The table may have no footer, hence the check before hiding it.
  if (const auto& footer = tableView()->_footer()) footer->setHidden(true);
}

// Serves both a refresh and the footer's call for more. A refresh, an ended result or a list of
// fewer than ten sends no request and goes straight to the posted reload at the end.
void ClassSearchResultViewController::requestData(bool isRefresh) {
  m_isRefresh = isRefresh;
  auto self = shared_from(this);
  // The size check also guarantees that back() below has an element to read.
  if (!isRefresh && !m_reachedEnd && m_searchResultList && m_searchResultList->size() >= 10) {
    // The last class's id tells the server where the next page starts, so the order in which
    // classes were appended must be kept.
    const std::string lastId = m_searchResultList->back().classroomIDStr.value_or("");
    constexpr std::size_t asked = 10;
    showWaitingView();
    HttpConnctionManager::sharedInstance().findClassroomByCnoAndName(
        m_searchContent, lastId, SearchClassViewController::kPageSize,
        [self](const kit::Json& answer) {
          self->removeWaitingView();
          if (!envelope::retSucceeded(answer)) {
            PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          } else if (!answer.is_null()) {
            // Taken before appending, as the growth of the list is what tells a full page from a
            // short one.
            const std::size_t before = self->m_searchResultList->size();
            findClassAppend(*self->m_searchResultList, answer);
            self->tableView()->reloadData();
            // Growing from 10 to 17 adds 7, fewer than the ten asked for, and ends paging. Growing
            // from 10 to 20 leaves it open; if there were just 20 hits, the next request adds none
            // and ends it then.
            if (self->m_searchResultList->size() - before < asked) self->endPaging();
          }
          // Runs for a refused or null answer as well, after any new rows are in the list.
          self->reloadDeals();
        },
        [self](const RequestOperationPtr&, const PlatformError&) {
          // A failed request leaves the list and m_reachedEnd alone, so the same page can be asked
          // for again.
          self->removeWaitingView();
          PubllicMaskViewHelper::showTipViewWith(std::string(kFindClassLoadFailed), self->view(), 1);
          self->reloadDeals();
        });
  }
  // The footer stops spinning at once; the answer reloads again.
  kit::RunLoop::main().post([self] { self->reloadDeals(); });
}

int ClassSearchResultViewController::numberOfRowsInSection(kit::TableView&, int) {
  // The list is a pointer that may never have been set; the screen then has no rows.
  return m_searchResultList ? static_cast<int>(m_searchResultList->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> ClassSearchResultViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = findClassCell(table);
  // The pointer is tested first, as the size is read through it.
  if (m_searchResultList && indexPath.row < static_cast<int>(m_searchResultList->size())) {
    cell->creatSearchClassResultViewItem((*m_searchResultList)[indexPath.row]);
  }
  return cell;
}

// The same row height as on the find screen, whose cells come from the same helper.
double ClassSearchResultViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 65; }
double ClassSearchResultViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double ClassSearchResultViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void ClassSearchResultViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The size is cast to int so that it is compared with the row as a signed number.
  if (!m_searchResultList || indexPath.row < 0 || indexPath.row >= static_cast<int>(m_searchResultList->size())) return;
  findClassOpenProfile(*this, (*m_searchResultList)[indexPath.row].classroomIDStr.value_or(""));
}

}  // namespace hl
