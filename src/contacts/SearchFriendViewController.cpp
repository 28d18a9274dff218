/*
 * Runs two screens: one that offers suggested people and takes a search text, and one that lists
 * the matches page by page. A search sends the text with a start cursor, decodes the answer into a
 * shared vector and pushes the second screen holding the same vector. That screen appends further
 * pages to it, using the last entry's user id as the cursor. Both tables draw their rows through
 * the same cell helper, and a tapped row becomes an AddFriendListDTO handed to a profile page.
 * Request callbacks hold a strong pointer to their screen, so it lives until the answer arrives.
 */
#include "contacts/SearchFriendViewController.h"

#include "classes/ClassListTableViewCell.h"
#include "contacts/UserDetailViewController.h"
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

// Used both for looking up a spare cell and for creating one. The two uses have to agree, or the
// cells made here would not be found again.
constexpr const char* kFindFriendCell = "searchClassViewCell";

// A string that does not parse gives a clear colour instead of an error, so a typing slip shows up
// as a missing background.
kit::Color findFriendColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

// Builds the label without adding it to a view; the caller does that.
std::shared_ptr<kit::Label> findFriendHeading(const kit::Rect& frame, const char* text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setText(text);
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setFont(kit::Font::system(14));
  label->setTextColor(kit::Color::black());
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// The cast gives null both when no spare cell exists and when the spare one has another type, so
// either case leads to a new cell. A dequeued cell may still show its former person until the
// caller fills it.
std::shared_ptr<ClassListTableViewCell> findFriendCell(kit::TableView& table) {
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kFindFriendCell));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kFindFriendCell);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::whiteColor());
  }
  return cell;
}

// Appends and does not clear, so a first page needs an emptied list while a later page goes
// straight after the rows already there. When no data array is found, the list stays as it was.
// Each element gets its entry before it is decoded, so the number of rows added equals the number
// of elements.
void findFriendAppend(FriendSearchList& list, const kit::Json& answer) {
  const kit::Json* data = DictArrayForKey(answer, "data");
  if (!data) return;
  for (const kit::Json& element : *data) list.emplace_back().encodeFromDictionaryForSearchFriend(element);
}

// Takes the person by value, so the profile page has its own copy and does not depend on a list
// that a later answer may clear. Without a navigation controller the new page is simply dropped.
void findFriendOpenProfile(kit::ViewController& from, AddFriendListDTO person) {
  auto detail = std::make_shared<UserDetailViewController>();
  detail->setMyNewFriendListDTO(std::move(person));
  if (auto navigation = from.navigationController()) navigation->pushViewController(detail, true);
}

}  // namespace

// --- The find screen ---------------------------------------------------------------------------------------

SearchFriendViewController::SearchFriendViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

// Lays the screen out with fixed frames measured from the screen width. At a width of 320 the text
// field runs from 10 to 215 and the button from 235 to 308. The search field has to exist before
// searchBtnAction can run, since that method reads it without a null check.
void SearchFriendViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle(kTitle);
  if (m_bgView) m_bgView->setHidden(true);
  view()->setBackgroundColor(findFriendColour("#F4F4F4"));

  const double w = kit::Screen::mainBounds().width();
  view()->addSubview(findFriendHeading(kit::Rect(10, 74, w, 20), "请输入好友手机号/或者用户昵称"));

  m_searchTextField = std::make_shared<kit::TextField>(kit::Rect(10, 104, w - 115, 30));
  m_searchTextField->setBackgroundColor(kit::Color::whiteColor());
  m_searchTextField->setFont(kit::Font::system(14));
  m_searchTextField->setClearButtonMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setClearsOnBeginEditing(true);
  m_searchTextField->setReturnKeyType(kit::ReturnKeyType::Search);
  m_searchTextField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  view()->addSubview(m_searchTextField);

  // The user's selected type decides how the button looks. For a value other than these two no
  // button is made and m_searchBtn stays null, which is why it is tested before being wired up and
  // added.
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  const kit::Rect buttonFrame(w - 85, 104, 73, 30);
  if (selectType == "1") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundImage(kit::Image::named("search_class_image"));
  } else if (selectType == "2") {
    m_searchBtn = std::make_shared<kit::Button>(buttonFrame);
    m_searchBtn->setBackgroundColor(findFriendColour("#60CDF6"));
    m_searchBtn->setImage(kit::Image::named("search@2x 16-34-30-141"));
    m_searchBtn->setCornerRadius(8);
    m_searchBtn->setBorderColor(kit::Color::whiteColor());
    m_searchBtn->setBorderWidth(0.5);
  }
  if (m_searchBtn) {
    // The screen owns the button and the button owns this action. A strong pointer here would
    // close the circle and keep the screen alive for good.
    std::weak_ptr<SearchFriendViewController> weak = self;
    m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->searchBtnAction();
    });
    view()->addSubview(m_searchBtn);
  }
  view()->addSubview(findFriendHeading(kit::Rect(10, 164, 200, 20), "你可能认识的好友"));
  // Starts where the heading above ends, 164 + 20 = 184, and has room for exactly three rows: 3 *
  // 65 = 195. A change of row height should be matched here.
  tableView()->setFrame(kit::Rect(0, 184, w, 195));
  tableView()->setBackgroundColor(kit::Color::clear());
}

void SearchFriendViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().maybeInterestFriend(
      [self](const kit::Json& answer) {
        // A refused request leaves before the list is touched, so the earlier suggestions stay on
        // show beneath the tip.
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // Emptied only once the new answer is known to be good. Without this, every return to the
        // screen would add the suggestions a second time.
        self->m_interestFriendList.clear();
        if (const kit::Json* data = DictArrayForKey(answer, "data")) {
          for (const kit::Json& element : *data) self->m_interestFriendList.emplace_back().encodeFromDictionary(element);
        }
        // The row count and the cells are read from m_interestFriendList, so the reload has to
        // come after the list is refilled.
        self->tableView()->reloadData();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string("获取资料失败"), self->view(), 1);
      });
}

bool SearchFriendViewController::textFieldShouldReturn(kit::TextField& field) {
  // The search key closes the keyboard; the search button searches.
  field.resignFirstResponder();
  return true;
}

// Ends editing for the whole view, so a touch that reaches the screen outside the field closes the
// keyboard.
void SearchFriendViewController::touchesBegan(const kit::Touch& touch) {
  SpeRefreshAndLoadViewController::touchesBegan(touch);
  view()->endEditing(true);
}

// Checks the text, asks for the first page and opens the result screen when the answer succeeds. A
// refusal or a failed request shows a tip and stays here.
void SearchFriendViewController::searchBtnAction() {
  view()->endEditing(true);
  const std::string text = m_searchTextField->text();
  // Lengths 1 to 100 pass, while 0 and 101 are refused. The text is not trimmed, so a single space
  // counts as length 1 and is sent.
  const std::size_t length = kit::text::length(text);
  if (length == 0 || length > static_cast<std::size_t>(kMaxSearchLength)) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kBadText), view(), 1);
    return;
  }
  // Shown only after the length check, because the early return above has nothing that would take
  // it down. Both callbacks below remove it.
  showWaitingView();
  auto self = shared_from(this);
  // The cursor "0" asks for the first page; later pages pass a user id in its place. The text is
  // captured by value, so the result screen continues with the words that were sent even if the
  // field has changed since.
  HttpConnctionManager::sharedInstance().findFriend(
      text, "0", kPageSize,
      [self, text](const kit::Json& answer) {
        // The waiting view goes first: hiding it takes the top HUD, a tip included.
        self->removeWaitingView();
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // The vector is emptied in place, not replaced. A result screen that still holds the
        // pointer from an earlier search therefore sees the new contents too.
        self->m_searchResult->clear();
        findFriendAppend(*self->m_searchResult, answer);
        auto results = std::make_shared<FriendSearchResultViewController>();
        results->setSearchContent(text);
        // Passes the pointer, not a copy, so pages the result screen appends also appear in
        // searchResult() here. An empty list is passed on as well, and the result screen then
        // shows its no-data view.
        results->setSearchResultList(self->m_searchResult);
        if (auto navigation = self->navigationController()) navigation->pushViewController(results, true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
      });
}

int SearchFriendViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_interestFriendList.size());
}

std::shared_ptr<kit::TableViewCell> SearchFriendViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                      const kit::IndexPath& indexPath) {
  auto cell = findFriendCell(table);
  // A row outside the list returns the cell unfilled instead of reading past the end of the
  // vector.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_interestFriendList.size())) {
    cell->creatInterestFriendViewItem(m_interestFriendList[indexPath.row]);
  }
  return cell;
}

double SearchFriendViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 65; }

// Converts the suggestion into the type the profile page takes. Missing id, name or picture values
// become empty strings, and the role is set empty because none is taken from the suggestion.
void SearchFriendViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_interestFriendList.size())) return;
  const InterestFriendDTO& suggested = m_interestFriendList[indexPath.row];
  AddFriendListDTO person;
  person.friendUserId = suggested.userId.value_or("");
  person.friendName = suggested.nickName.value_or("");
  person.friendImage = suggested.avatar.value_or("");
  person.friendRole = "";
  findFriendOpenProfile(*this, std::move(person));
}

// --- The result screen -------------------------------------------------------------------------------------

FriendSearchResultViewController::FriendSearchResultViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, false, true, false) {}

// The list setter only stores its pointer and reloads nothing, so searchBtnAction sets the list
// before it pushes this screen.
void FriendSearchResultViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle(kTitle);
}

// Shows either the table or the no-data view; a null list counts as empty. The choice is made here
// and not after a further page, since requestData asks for one only when at least 10 rows exist.
void FriendSearchResultViewController::viewDidAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewDidAppear(animated);
  const bool empty = !m_searchResultList || m_searchResultList->empty();
  tableView()->setHidden(empty);
  remindUnDataView()->setHidden(!empty);
}

void FriendSearchResultViewController::requestData(bool isRefresh) {
  auto self = shared_from(this);
  // The size counts all rows, not just the last page. With 7 matches the list is taken as complete
  // and nothing is sent; with 10 the next page is requested, and after 4 more arrive the 14 rows
  // still pass the test.
  if (!isRefresh && m_searchResultList && m_searchResultList->size() >= 10) {
    // Reading the last entry relies on the size test above, which rules out an empty list.
    const std::string cursor = m_searchResultList->back().friendUserId.value_or("");
    showWaitingView();
    HttpConnctionManager::sharedInstance().findFriend(
        m_searchContent, cursor, SearchFriendViewController::kPageSize,
        [self](const kit::Json& answer) {
          self->removeWaitingView();
          // A refusal leaves the rows unchanged, so the last id is the same and the next pull-up
          // asks for the same page again.
          if (!envelope::retSucceeded(answer)) {
            PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          } else {
            findFriendAppend(*self->m_searchResultList, answer);
            self->tableView()->reloadData();
          }
        },
        [self](const RequestOperationPtr&, const PlatformError&) {
          self->removeWaitingView();
          PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self->view(), 1);
        });
  }
  // The load-more state ends at once, whatever the answer.
  kit::RunLoop::main().post([self] { self->reloadDeals(); });
}

int FriendSearchResultViewController::numberOfRowsInSection(kit::TableView&, int) {
  return m_searchResultList ? static_cast<int>(m_searchResultList->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> FriendSearchResultViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = findFriendCell(table);
  if (m_searchResultList && indexPath.row >= 0 && indexPath.row < static_cast<int>(m_searchResultList->size())) {
    cell->creatSearchFriendResultViewItem((*m_searchResultList)[indexPath.row]);
  }
  return cell;
}

double FriendSearchResultViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 65; }
// Next to no height, here and for the footer, so the grouped table shows no visible band around
// its section.
double FriendSearchResultViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.00001; }
double FriendSearchResultViewController::heightForFooterInSection(kit::TableView&, int) { return 0.00001; }

void FriendSearchResultViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (!m_searchResultList || indexPath.row < 0 || indexPath.row >= static_cast<int>(m_searchResultList->size())) return;
  // The entry is copied into the helper's parameter, so moving it onward there leaves the list
  // intact.
  findFriendOpenProfile(*this, (*m_searchResultList)[indexPath.row]);
}

}  // namespace hl
