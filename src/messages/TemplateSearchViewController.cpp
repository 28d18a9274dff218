/*
 * Searches templates by keyword on the server and lists the results page by page. The search
 * button and the paging control both end in searchPage, which sets requestPage, sends the request
 * and hands the answer to one of two parse methods: a first page replaces templateListArr, a later
 * one extends it. The table draws straight from that vector, so each change to it is followed by a
 * reload. A tapped row either goes back to the delegate as text or opens the detail screen,
 * depending on enterType.
 */
#include "messages/TemplateSearchViewController.h"

#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "messages/HomeworkListTableViewCell.h"
#include "messages/HomeworkModeViewController.h"
#include "messages/TemplateDetailsViewController.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

// A "ret" of 0 means success; with any other value searchPage shows the answer's "msg".
long templateSearchRet(const kit::Json& answer) {
  return static_cast<long>(envelope::code(answer, "ret"));
}

}  // namespace

TemplateSearchViewController::TemplateSearchViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, false, true, false) {}

// The table and the search bar are shared objects that something else may still hold, so they are
// detached from this screen before it goes. The bar exists only once viewDidLoad has run, hence
// its check.
TemplateSearchViewController::~TemplateSearchViewController() {
  tableView()->setDelegate({});
  tableView()->setDataSource({});
  if (searchBar) searchBar->setDelegate({});
}

void TemplateSearchViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = std::static_pointer_cast<TemplateSearchViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);

  searchBar = std::make_shared<kit::SearchBar>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 44));
  searchBar->setDelegate(std::static_pointer_cast<kit::SearchBarDelegate>(self));
  searchBar->setKeyboardType(kit::KeyboardType::Default);
  searchBar->setReturnKeyType(kit::ReturnKeyType::Search);
  searchBar->setPlaceholder(kPlaceholder);
  tableView()->setTableHeaderView(searchBar);
}

// --- Searching ------------------------------------------------------------------------------------

void TemplateSearchViewController::searchBarSearchButtonClicked(kit::SearchBar&) { searchPage(true); }

void TemplateSearchViewController::requestData(bool firstPage) {
  // The list has no pull-down: every request from the controls is the next page.
  (void)firstPage;
  searchPage(false);
}

// Reads the keyword from the bar on each call. A first page restarts the numbering at 1; otherwise
// the number goes up by one before sending, so after page 1 the next request asks for page 2.
void TemplateSearchViewController::searchPage(bool firstPage) {
  searchBar->resignFirstResponder();
  const std::string keyword = searchBar->text();
  if (firstPage) {
    requestPage = 1;
    // A keyword of exactly 100 units passes and one of 101 stops here with a tip, before the list
    // is emptied, so the earlier results stay on screen.
    if (kit::text::length(keyword) > kKeywordLimit) {
      PubllicMaskViewHelper::showTipViewWith(std::string(kTooLong), view(), 1);
      return;
    }
    // Old results go before the request is sent, so they are not taken for matches of the new
    // keyword. The reload has to follow at once because the row count comes from this vector.
    templateListArr.clear();
    tableView()->reloadData();
  } else {
    requestPage += 1;
  }
  showWaitingView();
  // The callbacks hold the screen strongly, so it still exists when the answer arrives, even if it
  // was popped meanwhile.
  auto self = std::static_pointer_cast<TemplateSearchViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().userTemplateSearch(
      keyword, std::to_string(requestPage), templateType,
      [self, firstPage](const kit::Json& answer) {
        // Both endings take the waiting view down and call reloadDeals first, so the early return
        // on a refused request cannot skip either step.
        self->removeWaitingView();
        self->reloadDeals();
        if (templateSearchRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->tableView(), 1);
          return;
        }
        if (firstPage) {
          self->parseTemplateList(answer);
        } else {
          self->parseReloadTemplateList(answer);
        }
      },
      [self](auto&&...) {
        self->removeWaitingView();
        self->reloadDeals();
        PubllicMaskViewHelper::showTipViewWith(std::string(HomeworkModeViewController::kRequestFailed),
                                               self->tableView(), 1);
      });
}

// Clears again although searchPage already did: if an earlier search's answer arrived in between,
// its rows are replaced, not mixed with these.
void TemplateSearchViewController::parseTemplateList(const kit::Json& answer) {
  templateListArr.clear();
  parseReloadTemplateList(answer);
}

// Appends the page in the server's order: 20 rows held and 10 received give 30. Without a "data"
// list the rows stay as they are and the table is still reloaded.
void TemplateSearchViewController::parseReloadTemplateList(const kit::Json& answer) {
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    for (const kit::Json& element : *data) {
      // A fresh record per element, so a key missing from one template cannot keep the value of
      // the one before.
      TemplateListDTO item;
      item.encodeFromDictionary(element);
      templateListArr.push_back(std::move(item));
    }
  }
  tableView()->reloadData();
}

// --- The list ---------------------------------------------------------------------------------------

int TemplateSearchViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(templateListArr.size());
}

std::shared_ptr<kit::TableViewCell> TemplateSearchViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // Identifier, cell class and row height are shared with the homework mode screen, so a change to
  // them there also changes this list.
  const char* identifier = HomeworkModeViewController::kCellIdentifier;
  auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(table.dequeueReusableCell(identifier));
  if (!cell) cell = std::make_shared<HomeworkListTableViewCell>(kit::TableViewCellStyle::Default, identifier);
  cell->setAccessoryType(kit::CellAccessoryType::DisclosureIndicator);
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < templateListArr.size()) {
    cell->creatTemplateItem(table, templateListArr[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double TemplateSearchViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return HomeworkModeViewController::kRowHeight;
}
// Practically zero but not 0, which UIKit-style grouped tables read as a request for their default
// spacing.
double TemplateSearchViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }
double TemplateSearchViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

void TemplateSearchViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= templateListArr.size()) return;
  // A copy, so the text stays valid through the pop and the delegate call whatever happens to the
  // list.
  const TemplateListDTO item = templateListArr[static_cast<std::size_t>(indexPath.row)];
  auto navigation = navigationController();
  if (enterType == kEnterChooser) {
    // The pop may release the navigation controller's hold on this screen; this pointer keeps it,
    // and the delegate member read next, alive until the method returns.
    auto keep = shared_from_this();
    if (navigation) navigation->popViewController(true);
    if (auto d = delegate.lock()) d->tableViewdidSelectRowAtIndexPathDelegate(item.templateText);
    return;
  }
  // Any enterType other than "0" comes here. The strings are filled in before the push because the
  // detail reads them when its view loads.
  auto detail = std::make_shared<TemplateDetailsViewController>();
  detail->tempateContentStr = item.templateText;
  detail->templateNameStr = item.templateTitle;
  if (navigation) navigation->pushViewController(detail, true);
}

}  // namespace hl
