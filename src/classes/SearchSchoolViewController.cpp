/*
 * Drives school search: the region lists are read once at construction and feed a two-column
 * picker, and the picked row plus the typed text make up the request. The search button stores
 * that text and region and raises a generation number; the pull-up reuses the stored pair and asks
 * for schools after the last one listed. Answers from both routes meet in processReturnData, which
 * appends to the list behind the table. Return, a history pick and a background tap end the
 * editing but send no request. Tapping a row hands the school to the delegate and pops the screen.
 */
#include "classes/SearchSchoolViewController.h"

#include "classes/ClassListTableViewCell.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/MyButton.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Reads a property list from the app's resources. A missing file, or one whose top level is not a
// dictionary, gives an empty object, so later lookups find no key and the picker simply has no
// rows.
kit::Json schoolSearchList(const char* name) {
  auto list = kit::plist::readFile(kit::paths::join(kit::paths::resources(), std::string(name) + ".plist"));
  return list && list->is_object() ? *list : kit::Json::object();
}

// The texts of the array under `key`; anything else gives none.
std::vector<std::string> schoolSearchTexts(const kit::Json& dictionary, const std::string& key) {
  std::vector<std::string> out;
  auto it = dictionary.find(key);
  if (it == dictionary.end() || !it->is_array()) return out;
  // An element that yields no string still adds an empty text instead of being skipped. Positions
  // therefore stay those of the source array, which matters because a city's row is also used as
  // the index into the region values.
  for (const kit::Json& element : *it) {
    kit::Json wrapped = {{"v", element}};
    out.push_back(DictStringForKey(wrapped, "v").value_or(std::string()));
  }
  return out;
}

// Gives an empty text for an index outside the list. The negative test has to come before the
// cast, since -1 as std::size_t would be a huge number.
std::string schoolSearchAt(const std::vector<std::string>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  return list[static_cast<std::size_t>(index)];
}

}  // namespace

SearchSchoolViewController::SearchSchoolViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, true, false) {
  // Loaded here and not in viewDidLoad, so citiesOf, regionsOf and cityNameArr already answer
  // before the view exists.
  loadRegionLists();
}

void SearchSchoolViewController::loadRegionLists() {
  m_schoolListDic = schoolSearchList("SchoolDicList");
  m_areaNumberDic = schoolSearchList("CityToNumberList");
  // The "city" array holds the province names, and each name is in turn looked up as a key: in
  // this dictionary for its cities, in m_areaNumberDic for its region values.
  m_provinces = schoolSearchTexts(m_schoolListDic, "city");
}

std::vector<std::string> SearchSchoolViewController::citiesOf(const std::string& province) const {
  return schoolSearchTexts(m_schoolListDic, province);
}

std::vector<std::string> SearchSchoolViewController::regionsOf(const std::string& province) const {
  return schoolSearchTexts(m_areaNumberDic, province);
}

void SearchSchoolViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = shared_from(this);
  setTitle(kTitle);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setBackgroundColor(kit::Color::clear());
  if (m_bgView) m_bgView->setHidden(true);
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();

  // Beneath the search controls: a tap outside them ends the editing.
  m_backgroundBtn = std::make_shared<kit::Button>(kit::Rect(0, 64, w, screen.height()));
  m_backgroundBtn->setBackgroundColor(kit::Color::clear());
  m_backgroundBtn->setHidden(true);
  // The button actions hold the screen weakly. The screen owns the buttons, so a shared pointer in
  // their actions would form a cycle and the screen would never be freed.
  std::weak_ptr<SearchSchoolViewController> weak = self;
  m_backgroundBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->backgroundBtnAction();
  });
  view()->addSubview(m_backgroundBtn);

  m_searchRemindLabel = std::make_shared<kit::Label>(kit::Rect(10, 74, 200, 20));
  m_searchRemindLabel->setText("请输入学校名/或者关键字");
  m_searchRemindLabel->setFont(kit::Font::system(14));
  m_searchRemindLabel->setTextColor(kit::Color::black());
  m_searchRemindLabel->setTextAlignment(kit::TextAlignment::Left);
  view()->addSubview(m_searchRemindLabel);

  // Field and button share the row at y 104. On a 320 wide screen the field runs from 10 to 215
  // and the button from 235 to 308, leaving a gap of 20.
  m_searchTextField = std::make_shared<kit::TextField>(kit::Rect(10, 104, w - 115, 30));
  m_searchTextField->setBackgroundColor(kit::Color::whiteColor());
  auto icon = std::make_shared<kit::ImageView>(kit::Rect(0, 5, 20, 20));
  icon->setImage(kit::Image::named("icon_search_gray"));
  m_searchTextField->setLeftView(icon);
  m_searchTextField->setLeftViewMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setFont(kit::Font::system(14));
  m_searchTextField->setClearButtonMode(kit::TextFieldViewMode::Always);
  m_searchTextField->setClearsOnBeginEditing(true);
  m_searchTextField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  view()->addSubview(m_searchTextField);

  // Height 0 and hidden until the field is edited.
  m_searchRecordView = std::make_shared<SearchRecordView>(kit::Rect(10, 134, w - 115, 0));
  m_searchRecordView->setBackgroundColor(kit::Color::whiteColor());
  m_searchRecordView->setHidden(true);
  m_searchRecordView->setDelegate(std::static_pointer_cast<searchRecordViewDelegate>(self));
  view()->addSubview(m_searchRecordView);

  m_searchBtn = std::make_shared<MyButton>(kit::Rect(w - 85, 104, 73, 30));
  m_searchBtn->setImage(kit::Image::named("search_class_image"));
  m_searchBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->searchBtnAction();
  });
  view()->addSubview(m_searchBtn);

  // The picker must exist before the region field below, which takes its first text from
  // selectedProvince() and uses the picker as its input view.
  m_regionPicker = std::make_shared<kit::PickerView>();
  m_regionPicker->dataSource = std::static_pointer_cast<kit::PickerViewDataSource>(self);
  m_regionPicker->delegate = std::static_pointer_cast<kit::PickerViewDelegate>(self);
  m_regionPicker->reloadAllComponents();

  m_selectRegionBtn = std::make_shared<kit::TextField>(
      kit::Rect(w - 62, kit::Device::systemVersionNumber() >= 7.0 ? 30 : 50, 43, 22.5));
  // The picker takes the keyboard's place, so the province is picked and not typed.
  m_selectRegionBtn->setText(selectedProvince());
  m_selectRegionBtn->setInputView(m_regionPicker);
  if (navigationBG) {
    // The bar has to accept touches itself, or the region field placed inside it could not be
    // tapped.
    navigationBG->setUserInteractionEnabled(true);
    navigationBG->addSubview(m_selectRegionBtn);
  } else {
    view()->addSubview(m_selectRegionBtn);
  }

  // The table starts 50 below the search field's lower edge (104 + 30 = 134) and fills the rest:
  // on a 568 high screen it is 384 high.
  tableView()->setFrame(kit::Rect(0, 184, w, screen.height() - 184));
}

// Counts as row 0 while there is no picker yet. With no provinces loaded the result is empty.
std::string SearchSchoolViewController::selectedProvince() const {
  return schoolSearchAt(m_provinces, m_regionPicker ? m_regionPicker->selectedRowInComponent(0) : 0);
}

// --- Searching ---------------------------------------------------------------------------------------

void SearchSchoolViewController::searchBtnAction() {
  // Shares the Return key's handling: editing closes and a non-empty text is kept as the last key.
  // The requestData(true) in there returns at once, so the request below is the one that goes out.
  textFieldShouldReturn(*m_searchTextField);
  const std::string province = selectedProvince();
  // The city's row picks the region value: row 2 takes the third entry of the province's array in
  // "CityToNumberList". Both property lists must keep their cities in the same order; a row past
  // the end gives an empty region.
  const std::string region = schoolSearchAt(regionsOf(province), m_regionPicker->selectedRowInComponent(1));
  auto self = shared_from(this);
  // The pull-up pages this search on, whatever the field and picker show by then.
  m_searchedName = m_searchTextField->text();
  m_searchedRegion = region;
  // Raised before sending and captured by value. If search 1 is answered after search 2 has begun,
  // 1 no longer equals 2 and the answer is dropped. Zero is kept to mean that nothing was searched
  // yet.
  const unsigned generation = ++m_searchGeneration;
  // The callbacks hold the screen itself, so it stays alive until the request is done, even when
  // it was popped meanwhile.
  HttpConnctionManager::sharedInstance().searchSchool(
      m_searchedName, m_searchedRegion,
      [self, generation](const kit::Json& answer) {
        if (self->m_searchGeneration != generation) return;  // a later search is on its way
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // A new search shows its own schools only, not below the last search's.
        self->m_schools.clear();
        self->processReturnData(answer);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kLoadFailedTip), self->view(), 1);
      });
}

// Past the first return, each path ends in reloadDeals(): nothing searched, a page added, a
// refused or outdated answer, a failed request. Keep that when adding a new exit.
void SearchSchoolViewController::requestData(bool firstPage) {
  // Only the pull-up asks: Return does not search.
  if (firstPage) return;
  if (m_searchGeneration == 0) {
    reloadDeals();  // nothing searched yet
    return;
  }
  // The page after the last school listed; an empty page adds nothing and the next
  // pull-up asks after the same school.
  const std::string lastSchoolId = m_schools.empty() ? "0" : m_schools.back().schoolId.value_or("0");
  auto self = shared_from(this);
  // Takes the current number without raising it, so a page belongs to the search it continues.
  // When a new search starts before the page arrives, the numbers differ and its schools stay out
  // of the new list.
  const unsigned generation = m_searchGeneration;
  // The last school's id tells the platform where to go on: if the list ends with id "57", "57" is
  // sent. An empty list, or a last school without an id, sends "0".
  HttpConnctionManager::sharedInstance().searchSchool(
      m_searchedName, m_searchedRegion, lastSchoolId, kPageSize,
      [self, generation](const kit::Json& answer) {
        if (self->m_searchGeneration == generation) {
          if (envelope::retSucceeded(answer)) {
            self->processReturnData(answer);
          } else {
            PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          }
        }
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kLoadFailedTip), self->view(), 1);
        self->reloadDeals();
      });
}

// Appends only; a caller that wants a fresh list clears m_schools first. The table is reloaded
// even without a "data" array, because after that clearing it must drop the old rows.
void SearchSchoolViewController::processReturnData(const kit::Json& answer) {
  if (const kit::Json* data = DictArrayForKey(answer, "data")) {
    for (const kit::Json& element : *data) m_schools.emplace_back().encodeFromDictionary(element);
  }
  tableView()->reloadData();
}

// Undoes what textFieldShouldBeginEditing shows. It may run twice for one end of editing, as both
// the Return handling and textFieldShouldEndEditing call it; hiding what is already hidden changes
// nothing.
void SearchSchoolViewController::closeEditing() {
  std::weak_ptr<SearchSchoolViewController> weak = shared_from(this);
  kit::View::animate(0.5, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->m_searchRecordView->setHidden(true);
    screen->m_backgroundBtn->setHidden(true);
  });
}

bool SearchSchoolViewController::textFieldShouldBeginEditing(kit::TextField& field) {
  (void)field;
  std::weak_ptr<SearchSchoolViewController> weak = shared_from(this);
  kit::View::animate(1.0, [weak] {
    auto screen = weak.lock();
    if (!screen) return;
    screen->m_searchRecordView->setHidden(false);
    kit::Rect frame = screen->m_searchRecordView->frame();
    // Set at each start of editing, since the view is created with height 0. closeEditing hides
    // the view but leaves this height.
    frame.size.height = 60;
    screen->m_searchRecordView->setFrame(frame);
    // The list grows with the view (it was made 0 high).
    screen->m_searchRecordView->searchRecord()->setFrame(kit::Rect(0, 0, frame.width(), frame.height()));
    screen->m_searchRecordView->searchRecord()->reloadData();
    screen->m_backgroundBtn->setHidden(false);
  });
  return true;
}

bool SearchSchoolViewController::textFieldShouldEndEditing(kit::TextField& field) {
  (void)field;
  closeEditing();
  return true;
}

bool SearchSchoolViewController::textFieldShouldReturn(kit::TextField& field) {
  closeEditing();
  field.resignFirstResponder();
  // An empty field leaves the previous last key in place.
  if (!field.text().empty()) {
    m_lastKey = field.text();
    requestData(true);
  }
  return true;
}

void SearchSchoolViewController::searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                                                     const std::string& searchContent) {
  (void)table;
  (void)didSelectRowAtIndexPath;
  // Editing ends before the picked entry is written into the field. The picker is not read here;
  // the region is taken when the button is pressed.
  m_searchTextField->resignFirstResponder();
  closeEditing();
  m_lastKey = searchContent;
  m_searchTextField->setText(searchContent);
  requestData(true);
}

void SearchSchoolViewController::tapGestureRecognizerAction() { view()->endEditing(true); }

void SearchSchoolViewController::backgroundBtnAction() {
  m_searchTextField->resignFirstResponder();
  closeEditing();
}

void SearchSchoolViewController::cancelBtnAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- The region picker ----------------------------------------------------------------------------------

int SearchSchoolViewController::numberOfComponentsInPickerView(kit::PickerView& picker) {
  (void)picker;
  // Column 0 lists the provinces, column 1 the cities of the province picked in column 0.
  return 2;
}

// The city count is worked out anew from the province selected at that moment, so it changes with
// column 0. A province without a city array gives 0 rows.
int SearchSchoolViewController::numberOfRowsInComponent(kit::PickerView& picker, int component) {
  if (component == 0) return static_cast<int>(m_provinces.size());
  return static_cast<int>(citiesOf(schoolSearchAt(m_provinces, picker.selectedRowInComponent(0))).size());
}

double SearchSchoolViewController::widthForComponent(kit::PickerView& picker, int component) {
  (void)picker;
  (void)component;
  return kit::Screen::mainBounds().width() / 2;
}

double SearchSchoolViewController::rowHeightForComponent(kit::PickerView& picker, int component) {
  (void)picker;
  (void)component;
  return 44;
}

// Must look up cities the same way as numberOfRowsInComponent, or titles and row counts would
// disagree.
std::string SearchSchoolViewController::titleForRow(kit::PickerView& picker, int row, int component) {
  if (component == 0) return schoolSearchAt(m_provinces, row);
  return schoolSearchAt(citiesOf(schoolSearchAt(m_provinces, picker.selectedRowInComponent(0))), row);
}

// Both columns are handled alike: the new selection is read back from the picker, not taken from
// the arguments.
void SearchSchoolViewController::didSelectRow(kit::PickerView& picker, int row, int component) {
  (void)row;
  (void)component;
  // The city column always belongs to the province picked.
  picker.reloadAllComponents();
  // The region field names the province searched, not a fixed one.
  if (m_selectRegionBtn) m_selectRegionBtn->setText(selectedProvince());
}

// --- The results -------------------------------------------------------------------------------------------

int SearchSchoolViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_schools.size());
}

std::shared_ptr<kit::TableViewCell> SearchSchoolViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when it is of another type;
  // either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell("searchClassViewCell"));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, "searchClassViewCell");
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row beyond the list leaves the cell unfilled. A negative row turns into a huge number in the
  // cast and fails this test too.
  if (row < m_schools.size()) cell->creatSearchSchoolResultViewItem(m_schools[row]);
  return cell;
}

double SearchSchoolViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

void SearchSchoolViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_schools.size()) return;
  // A copy, so the school stays valid even if the delegate's work changes m_schools.
  const SchoolListDTO school = m_schools[row];
  // The delegate is told before the screen closes. If it no longer exists, the screen still
  // closes.
  if (auto delegate = m_delegate.lock()) delegate->confirmSelectSchoolDelegate(school);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
