/*
 * Puts a search bar above a sectioned table and passes what happens in them to a weakly held host.
 * The table callbacks read classListdataArr afresh on each call, so a changed list shows correctly
 * only after the host reloads the table. Taps, edits and refresh requests lock the delegate first;
 * without a host, plain reports are dropped and the yes/no questions of the search field answer
 * true. The parts are created lazily, and those inside the bar first make sure that the bar and
 * its white box exist.
 */
#include "classes/ClassView.h"

#include "classes/ClassListTableViewCell.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A text that cannot be read as a colour gives a transparent colour instead of an error.
kit::Color classViewColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

constexpr const char* kClassViewCellIdentifier = "ClassListCell";

}  // namespace

// Construction takes two steps because the parts call shared_from_this, which works only once
// make_shared has returned. A view made through the constructor alone has no parts until a getter
// is called.
std::shared_ptr<ClassView> ClassView::initWithFrame(const kit::Rect& frame) {
  auto view = std::make_shared<ClassView>(frame);
  view->build();
  return view;
}

ClassView::ClassView(const kit::Rect& frame) : kit::View(frame) {}

void ClassView::build() {
  searchBackgroundView();
  setBackgroundColor(classViewColour("#F4F4F4"));
  searchTextField();
  searchBtn();
  // Unlike the other getters, classListTableView does not attach what it makes, so it is added
  // here. Calling the getter elsewhere before this point creates the table without showing it.
  addSubview(classListTableView());
}

// --- Parts -------------------------------------------------------------------------------------------------

const std::shared_ptr<kit::View>& ClassView::searchBackgroundView() {
  if (!m_searchBackgroundView) {
    m_searchBackgroundView = std::make_shared<kit::View>(kit::Rect(0, 0, frame().width(), kSearchBarHeight));
    m_searchBackgroundView->setBackgroundColor(classViewColour("#EBECED"));
    addSubview(m_searchBackgroundView);
    // The 100 points taken off leave room for the button: in a view 390 wide the box is 290 wide
    // and ends at 300.
    m_searchBox = std::make_shared<kit::View>(kit::Rect(10, 5, m_searchBackgroundView->frame().width() - 100, 35));
    m_searchBox->setBackgroundColor(kit::Color::whiteColor());
    m_searchBox->setCornerRadius(8);
    m_searchBackgroundView->addSubview(m_searchBox);
  }
  return m_searchBackgroundView;
}

const std::shared_ptr<kit::Button>& ClassView::searchBtn() {
  // The flag, not the pointer, marks the work as done, because null is a valid result here. The
  // user type is therefore read once per view, and a later change of it does not alter the button.
  if (m_searchBtnAsked) return m_searchBtn;
  m_searchBtnAsked = true;
  searchBackgroundView();
  const std::string selectType = LoginUserUtil::userLoginSelectType().value_or("");
  const kit::Rect box = m_searchBox->frame();
  // Continues the box example: x = 10 + 290 + 10 = 310, and with a width of 73 the button ends at
  // 383, inside the 390.
  const kit::Rect frame(box.x() + box.width() + 10, 7, 73, 30);
  if (selectType == "1") {
    m_searchBtn = std::make_shared<kit::Button>(frame);
    m_searchBtn->setBackgroundImage(kit::Image::named("search_class_image"));
  } else if (selectType == "2") {
    m_searchBtn = std::make_shared<kit::Button>(frame);
    m_searchBtn->setBackgroundColor(classViewColour("#60CDF6"));
    m_searchBtn->setImage(kit::Image::named("search@2x 16-34-30-141"));
    // The insets leave the icon 73 - 54 = 19 points across and 30 - 10 = 20 down.
    m_searchBtn->setImageEdgeInsets(kit::EdgeInsets{5, 27, 5, 27});
    m_searchBtn->setCornerRadius(8);
    m_searchBtn->setBorderColor(kit::Color::whiteColor());
    m_searchBtn->setBorderWidth(0.5);
    m_searchBtn->titleLabel()->setFont(kit::Font::system(14));
  } else {
    // Any other type, including an unset one, leaves the pointer null, so callers must check it
    // before use.
    return m_searchBtn;
  }
  // Held weakly because the view owns the button and the button keeps the closure; a strong
  // pointer would keep the view alive for good.
  std::weak_ptr<ClassView> weak = std::static_pointer_cast<ClassView>(shared_from_this());
  m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto view = weak.lock()) view->searchBtnAction(static_cast<kit::Button&>(sender));
  });
  m_searchBackgroundView->addSubview(m_searchBtn);
  return m_searchBtn;
}

const std::shared_ptr<kit::TextField>& ClassView::searchTextField() {
  if (!m_searchTextField) {
    // Must come first: m_searchBox is created inside this call and is null before it, yet the next
    // line reads its frame.
    searchBackgroundView();
    m_searchTextField = std::make_shared<kit::TextField>(kit::Rect(10, 0, m_searchBox->frame().width() - 20, 35));
    m_searchTextField->setPlaceholder("搜索");
    m_searchTextField->setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
    auto icon = std::make_shared<kit::ImageView>(kit::Rect(5, 5, 20, 20));
    icon->setImage(kit::Image::named("search-class"));
    m_searchTextField->setLeftView(icon);
    m_searchTextField->setLeftViewMode(kit::TextFieldViewMode::Always);
    m_searchTextField->setReturnKeyType(kit::ReturnKeyType::Search);
    m_searchTextField->setBackgroundColor(kit::Color::whiteColor());
    m_searchTextField->setFont(kit::Font::system(14));
    m_searchTextField->setClearsOnBeginEditing(true);
    m_searchTextField->setCornerRadius(8);
    m_searchTextField->setClearButtonMode(kit::TextFieldViewMode::Always);
    m_searchTextField->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    m_searchBox->addSubview(m_searchTextField);
  }
  return m_searchTextField;
}

const std::shared_ptr<SpeCommonTableView>& ClassView::classListTableView() {
  if (!m_classListTableView) {
    auto self = std::static_pointer_cast<ClassView>(shared_from_this());
    // The table fills what the search bar leaves: a view 600 high gives it 600 - 45 = 555 points.
    // The size is taken once, when the table is made.
    m_classListTableView = std::make_shared<SpeCommonTableView>(
        kit::Rect(0, kSearchBarHeight, frame().width(), frame().height() - kSearchBarHeight),
        kit::TableViewStyle::Plain, true, false, false, std::static_pointer_cast<kit::RefreshViewDelegate>(self));
    m_classListTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    m_classListTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    m_classListTableView->setBackgroundColor(classViewColour("#F4F4F4"));
    m_classListTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  }
  return m_classListTableView;
}

// --- Actions -----------------------------------------------------------------------------------------------

void ClassView::searchBtnAction(kit::Button& sender) {
  // The field gives up the keyboard before the host hears of the tap, and the host receives the
  // field itself to read the text from.
  searchTextField()->resignFirstResponder();
  if (auto host = delegate.lock()) host->searchBtnActionClassViewDelegate(sender, *searchTextField());
}

void ClassView::waitauditListBtnAction(kit::Control* sender) {
  if (auto host = delegate.lock()) host->waitauditListBtnActionClassViewDelegate(sender);
}

// Here the kind of the refresh view decides: a RefreshHeader asks for a refresh (true), anything
// else for a request with false.
void ClassView::startRequestData(kit::RefreshBaseView& refreshView) {
  requestData(dynamic_cast<kit::RefreshHeader*>(&refreshView) != nullptr);
}

// Decides by identity instead: only this table's own header counts as a refresh, and another
// header object gives false.
void ClassView::refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView) {
  requestData(&refreshView == classListTableView()->_header().get());
}

void ClassView::requestData(bool isRefresh) {
  if (auto host = delegate.lock()) host->requestDataClassViewDelegate(isRefresh);
}

// --- The list ----------------------------------------------------------------------------------------------

int ClassView::numberOfSectionsInTableView(kit::TableView&) { return static_cast<int>(classListdataArr.size()); }

// Gives 0 for a section outside the list, which lets the header methods below ask about any
// section without a check of their own.
int ClassView::numberOfRowsInSection(kit::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(classListdataArr.size())) return 0;
  return static_cast<int>(classListdataArr[section].size());
}

std::shared_ptr<kit::TableViewCell> ClassView::cellForRowAtIndexPath(kit::TableView& table,
                                                                     const kit::IndexPath& indexPath) {
  // A missing cell and one of another class both end up null here, and a new cell is then made
  // under the same identifier so that it can be reused later.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kClassViewCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kClassViewCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::whiteColor());
    cell->contentView()->setBackgroundColor(kit::Color::whiteColor());
  }
  // The table may ask with an index path from before the list shrank; the cell is then returned
  // unfilled rather than reading past the end.
  if (indexPath.section < static_cast<int>(classListdataArr.size()) &&
      indexPath.row < static_cast<int>(classListdataArr[indexPath.section].size())) {
    cell->creatClassListViewItem(classListdataArr[indexPath.section][indexPath.row]);
  }
  return cell;
}

std::string ClassView::titleForHeaderInSection(kit::TableView&, int) { return {}; }

double ClassView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

double ClassView::heightForHeaderInSection(kit::TableView& table, int section) {
  return numberOfRowsInSection(table, section) > 0 ? 30 : 0.000001;
}

double ClassView::heightForFooterInSection(kit::TableView&, int) { return 0.1; }

std::shared_ptr<kit::View> ClassView::viewForHeaderInSection(kit::TableView& table, int section) {
  if (numberOfRowsInSection(table, section) == 0) {
    return std::make_shared<kit::View>(kit::Rect(0, 0, frame().width(), 0.000001));
  }
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, frame().width(), 30));
  header->setBackgroundColor(classViewColour("#F4F4F4"));
  auto label = std::make_shared<kit::Label>(kit::Rect(10, 0, kit::Screen::mainBounds().width(), 30));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextColor(classViewColour("#797979"));
  label->setFont(kit::Font::system(14));
  // Only the position decides the title: section 0 is the managed list and every later one is
  // titled as joined. The host must keep an empty first list when the user manages no class, or
  // the joined classes move under the wrong title.
  label->setText(section == 0 ? kManagedHeader : kJoinedHeader);
  header->addSubview(label);
  return header;
}

// The index path is passed on unchanged, so the host finds the class at
// classListdataArr[section][row].
void ClassView::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  if (auto host = delegate.lock()) host->tableViewClassViewDelegate(table, indexPath);
}

// --- The search field --------------------------------------------------------------------------------------

bool ClassView::textFieldShouldBeginEditing(kit::TextField& field) {
  auto host = delegate.lock();
  // False comes back only when a living host answers false; a host that is gone and one that
  // returns nullopt both allow the edit. The other yes/no methods below follow the same rule.
  return host ? host->textFieldShouldBeginEditingClassViewDelegate(field).value_or(true) : true;
}

void ClassView::textFieldDidBeginEditing(kit::TextField& field) {
  if (auto host = delegate.lock()) host->textFieldDidBeginEditingClassViewDelegate(field);
}

bool ClassView::textFieldShouldEndEditing(kit::TextField& field) {
  auto host = delegate.lock();
  return host ? host->textFieldShouldEndEditingClassViewDelegate(field).value_or(true) : true;
}

void ClassView::textFieldDidEndEditing(kit::TextField& field) {
  if (auto host = delegate.lock()) host->textFieldDidEndEditingClassViewDelegate(field);
}

bool ClassView::shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                              const std::string& replacement) {
  auto host = delegate.lock();
  return host ? host->textFieldClassViewDelegate(field, range, replacement).value_or(true) : true;
}

bool ClassView::textFieldShouldClear(kit::TextField& field) {
  auto host = delegate.lock();
  return host ? host->textFieldShouldClearClassViewDelegate(field).value_or(true) : true;
}

bool ClassView::textFieldShouldReturn(kit::TextField& field) {
  auto host = delegate.lock();
  return host ? host->textFieldShouldReturnClassViewDelegate(field).value_or(true) : true;
}

}  // namespace hl
