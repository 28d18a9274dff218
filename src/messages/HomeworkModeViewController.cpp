/*
 * Loads templates of one kind page by page and shows them in a table under four kind tabs and a
 * search entry. The kind held in templateType steers the flow: a tab tap changes it, empties the
 * rows and asks for page one, and the decoded answer goes into templateListArr, from which the
 * table is reloaded. Cells and row taps read that vector through templateAt, which answers null
 * outside it. A request remembers the kind it was sent for, so a late answer for another tab is
 * dropped. viewDidLoad builds the tab strip and the underline that the tab actions move.
 */
#include "messages/HomeworkModeViewController.h"

#include "kit/ui/Color.h"
#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "messages/HomeworkListTableViewCell.h"
#include "messages/MessageKinds.h"
#include "messages/TemplateDetailsViewController.h"
#include "messages/TemplateSearchViewController.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// `ret` read as a long, as the platform's answers were read (missing: 0).
long homeworkModeRet(const kit::Json& answer) {
  return static_cast<long>(envelope::code(answer, "ret"));
}

// A colour string that can't be parsed falls back to white instead of failing.
kit::Color homeworkModeColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::white(1)); }

}  // namespace

// In templateType::kHomework the part before :: is looked up among scopes only, so it does not
// clash with the field templateType that it initialises. The tab actions below rely on the same
// rule.
HomeworkModeViewController::HomeworkModeViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, false),
      templateType(templateType::kHomework) {}

// Undoes the two registrations made in viewDidLoad, so a table view that is still held elsewhere
// does not keep a screen that is being destroyed.
HomeworkModeViewController::~HomeworkModeViewController() {
  tableView()->setDelegate({});
  tableView()->setDataSource({});
}

void HomeworkModeViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // shared_from_this needs a shared_ptr that already owns the screen, which is why this wiring
  // can't move into the constructor.
  auto self = std::static_pointer_cast<HomeworkModeViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  setTitle(kTitle);

  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  const double h = screen.height();
  // Without a custom bar view the strip starts at the fixed kBarHeight instead.
  const double barBottom = navigationBG ? navigationBG->frame().maxY() : kBarHeight;

  buttonView = std::make_shared<kit::View>(kit::Rect(0, barBottom, w, kTabHeight));
  buttonView->setBackgroundColor(kit::Color::whiteColor());
  // makeTab adds the button to buttonView, so the strip has to exist before the first call. The
  // index picks the quarter of the width.
  scoreBtn = makeTab(0, "作业", &HomeworkModeViewController::scoreBtnAction);
  notificationBtn = makeTab(1, "通知", &HomeworkModeViewController::notificationBtnAction);
  commentBtn = makeTab(2, "点评", &HomeworkModeViewController::commentBtnAction);
  officeTextBtn = makeTab(3, "办公短信", &HomeworkModeViewController::officeTextBtnAction);
  // 28.5 plus 1.5 is kTabHeight, so the underline ends on the strip's lower edge. It starts under
  // the first tab, matching the homework kind set in the constructor.
  btnBottomLine = std::make_shared<kit::View>(kit::Rect(0, 28.5, w / 4, 1.5));
  btnBottomLine->setBackgroundColor(homeworkModeColour(kUnderlineColour));
  buttonView->addSubview(btnBottomLine);
  view()->addSubview(buttonView);

  tableView()->setFrame(kit::Rect(0, buttonView->frame().maxY(), w, h - 60 - kTabHeight));

  searchBackgroundView = std::make_shared<kit::View>(kit::Rect(0, 0, w, kSearchHeight));
  searchBackgroundView->setBackgroundColor(homeworkModeColour(kSearchColour));
  searchBackgroundBtn = std::make_shared<kit::Button>(kit::Rect(10, 5, w - 20, 34));
  searchBackgroundBtn->setBackgroundColor(kit::Color::whiteColor());
  searchBackgroundBtn->setCornerRadius(4);
  // The screen owns the button and the button owns this closure; a strong pointer here would close
  // the circle and the screen would never be destroyed.
  std::weak_ptr<HomeworkModeViewController> weak = self;
  searchBackgroundBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screenSelf = weak.lock()) screenSelf->searchBackgroundBtnAction();
  });
  // Icon 20, gap 10 and label 60 make up the 90 in the formula. At w = 320 the icon starts at 115
  // and the label at 145.
  searchImage = std::make_shared<kit::ImageView>(kit::Rect((w - 90) / 2, 7, 20, 20));
  searchImage->setImage(kit::Image::named("search@2x 16-34-30-141"));
  searchBackgroundBtn->addSubview(searchImage);
  searchLabel = std::make_shared<kit::Label>(kit::Rect(searchImage->frame().maxX() + 10, 0, 60, 34));
  searchLabel->setTextColor(kit::Color::black());
  searchLabel->setTextAlignment(kit::TextAlignment::Left);
  searchLabel->setText("搜索");
  searchBackgroundBtn->addSubview(searchLabel);
  searchBackgroundView->addSubview(searchBackgroundBtn);
  tableView()->setTableHeaderView(searchBackgroundView);
}

// Builds one tab and hooks it to the given member function. On a screen 320 wide, index 2 gives a
// button 80 wide at x 160.
std::shared_ptr<kit::Button> HomeworkModeViewController::makeTab(int index, const char* title,
                                                                 void (HomeworkModeViewController::*action)()) {
  const double width = kit::Screen::mainBounds().width() / 4;
  auto tab = std::make_shared<kit::Button>(kit::Rect(index * width, 0, width, kTabHeight));
  tab->setTitle(title);
  tab->setTitleColor(kit::Color::black());
  tab->titleLabel()->setFont(kit::Font::system(14));
  std::weak_ptr<HomeworkModeViewController> weak =
      std::static_pointer_cast<HomeworkModeViewController>(shared_from_this());
  tab->addAction(kit::controlEvent::TouchUpInside, [weak, action](kit::Control&) {
    if (auto self = weak.lock()) ((*self).*action)();
  });
  buttonView->addSubview(tab);
  return tab;
}

// --- Paging -------------------------------------------------------------------------------------

void HomeworkModeViewController::requestData(bool firstPage) {
  // Pages count from 1. After page 3 a refresh asks for page 1 again, and the next load after that
  // asks for page 2.
  requestPage = firstPage ? 1 : requestPage + 1;
  showWaitingView();
  // The callbacks hold a strong pointer, so the screen stays alive for as long as they are kept
  // and they can use it without a check.
  auto self = std::static_pointer_cast<HomeworkModeViewController>(shared_from_this());
  // A copy, because the field may have changed by the time the answer comes.
  const std::string askedType = templateType;
  HttpConnctionManager::sharedInstance().templateManageList(
      std::to_string(requestPage), templateType,
      [self, firstPage, askedType](const kit::Json& answer) {
        // These two calls stand before both checks, so an answer that is dropped or refused still
        // ends the wait.
        self->removeWaitingView();
        self->reloadDeals();
        // The teacher has switched tabs since: this page belongs to another list.
        if (askedType != self->templateType) return;
        if (homeworkModeRet(answer) != 0) {
          // The tip goes over the table for a first page and over the whole view for a further
          // one. The cast gives both branches of the conditional the same type.
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"),
                                                 firstPage ? std::shared_ptr<kit::View>(self->tableView()) : self->view(),
                                                 1);
          return;
        }
        if (firstPage) {
          self->parseTemplateList(answer);
        } else {
          self->parseReloadTemplateList(answer);
        }
      },
      [self, firstPage](auto&&...) {
        // The arguments of a failure are ignored and a fixed text is shown; rows already listed
        // stay as they are.
        self->removeWaitingView();
        self->reloadDeals();
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed),
                                               firstPage ? std::shared_ptr<kit::View>(self->tableView()) : self->view(),
                                               1);
      });
}

// Only empties the list and then takes the appending path, so both kinds of page are decoded in
// one place.
void HomeworkModeViewController::parseTemplateList(const kit::Json& answer) {
  templateListArr.clear();
  parseReloadTemplateList(answer);
}

// With no "data" array nothing is added, but the table is still reloaded; after parseTemplateList
// has cleared the vector, this keeps the two in step.
void HomeworkModeViewController::parseReloadTemplateList(const kit::Json& answer) {
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    for (const kit::Json& element : *data) {
      TemplateListDTO item;
      item.encodeFromDictionary(element);
      templateListArr.push_back(std::move(item));
    }
  }
  tableView()->reloadData();
}

// --- Tabs and search ----------------------------------------------------------------------------

void HomeworkModeViewController::scoreBtnAction() { switchTemplateType(std::string(templateType::kHomework), scoreBtn); }
void HomeworkModeViewController::notificationBtnAction() {
  switchTemplateType(std::string(templateType::kNotice), notificationBtn);
}
void HomeworkModeViewController::commentBtnAction() {
  switchTemplateType(std::string(templateType::kComment), commentBtn);
}
void HomeworkModeViewController::officeTextBtnAction() {
  switchTemplateType(std::string(templateType::kOffice), officeTextBtn);
}

// The kind is set first because requestData both sends it and remembers it. The rows are cleared
// and the table reloaded before the request, so the old kind's rows don't stand under the new tab
// while waiting. Tapping the current tab simply fetches its first page again.
void HomeworkModeViewController::switchTemplateType(const std::string& type, const std::shared_ptr<kit::Button>& tab) {
  templateType = type;
  templateListArr.clear();
  tableView()->reloadData();
  requestData(true);
  if (tab && btnBottomLine) {
    kit::Rect line = btnBottomLine->frame();
    // Only x moves, since the tabs are equally wide.
    line.origin.x = tab->frame().x();
    btnBottomLine->setFrame(line);
  }
}

void HomeworkModeViewController::searchBackgroundBtnAction() {
  pushTemplateSearch(TemplateSearchViewController::kEnterDetail);
}

void HomeworkModeViewController::pushTemplateSearch(const std::string& enterType) {
  auto search = std::make_shared<TemplateSearchViewController>();
  search->enterType = enterType;
  search->templateType = templateType;
  // Compared as text, because enterType is a std::string. This class does not itself implement the
  // delegate interface, so the dynamic cast yields a pointer only for a subclass that does, and
  // null otherwise.
  if (enterType == TemplateSearchViewController::kEnterChooser) {
    search->delegate = std::dynamic_pointer_cast<TemplateSearchViewControllerDelegate>(shared_from_this());
  }
  // Outside a navigation controller nothing is pushed and the new screen is dropped.
  if (auto navigation = navigationController()) navigation->pushViewController(search, true);
}

// --- The list -------------------------------------------------------------------------------------

const TemplateListDTO* HomeworkModeViewController::templateAt(const kit::IndexPath& indexPath) const {
  // The sign is tested before the cast to an unsigned type. With 3 records, rows 0 to 2 pass and
  // row 3 gives null.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= templateListArr.size()) return nullptr;
  // Points into the vector, so it is good only until templateListArr next changes.
  return &templateListArr[static_cast<std::size_t>(indexPath.row)];
}

// The section is ignored here and in templateAt; the table shows one flat list.
int HomeworkModeViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(templateListArr.size());
}

std::shared_ptr<kit::TableViewCell> HomeworkModeViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                      const kit::IndexPath& indexPath) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
  if (!cell) cell = std::make_shared<HomeworkListTableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
  cell->setAccessoryType(rowsShowDisclosure() ? kit::CellAccessoryType::DisclosureIndicator
                                              : kit::CellAccessoryType::None);
  // A row outside the list still gets a cell, only an unfilled one, so the table is never handed
  // null.
  if (const TemplateListDTO* item = templateAt(indexPath)) cell->creatTemplateItem(table, *item);
  return cell;
}

double HomeworkModeViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }
// Nearly nothing but not zero: in UIKit's grouped tables a height of 0 stands for the default gap.
double HomeworkModeViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }
double HomeworkModeViewController::heightForFooterInSection(kit::TableView&, int) { return 0.0000001; }

void HomeworkModeViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const TemplateListDTO* item = templateAt(indexPath);
  if (!item) return;
  auto detail = std::make_shared<TemplateDetailsViewController>();
  // Both texts are set before the push, so they are in place when the detail screen is shown.
  detail->tempateContentStr = item->templateText;
  detail->templateNameStr = item->templateTitle;
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

}  // namespace hl
