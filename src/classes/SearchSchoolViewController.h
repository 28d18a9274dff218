#pragma once
// The choose-school screen ("选择学校"): a province and a city from the app's region
// lists, a school name or keyword, and "searchSchool" for the first page of schools
// there; a pull-up asks the search's next page (after the last school listed). A
// tapped school goes to the delegate and the screen closes. Each search replaces
// the list; the region field shows the province picked.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/SchoolListDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/PickerView.h"
#include "ui/SearchRecordView.h"

namespace hl {

class SearchSchoolViewDelegate {
 public:
  virtual ~SearchSchoolViewDelegate() = default;
  virtual void confirmSelectSchoolDelegate(const SchoolListDTO& school) = 0;
};

class SearchSchoolViewController : public SpeRefreshAndLoadViewController,
                                   public kit::PickerViewDataSource,
                                   public kit::PickerViewDelegate,
                                   public searchRecordViewDelegate {
 public:
  static constexpr const char* kTitle = "选择学校";
  static constexpr const char* kLoadFailedTip = "获取资料失败";
  static constexpr double kRowHeight = 65;
  static constexpr const char* kPageSize = "10";

  SearchSchoolViewController();

  void viewDidLoad() override;

  void setDelegate(std::weak_ptr<SearchSchoolViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Actions -----------------------------------------------------------------------------------
  void searchBtnAction();
  void backgroundBtnAction();
  void cancelBtnAction();
  void processReturnData(const kit::Json& answer);
  // false (the pull-up): the last search's next page, appended; true: nothing.
  void requestData(bool firstPage) override;
  bool textFieldShouldBeginEditing(kit::TextField& field) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  // Ends editing in every text field and text view of the screen.
  void tapGestureRecognizerAction();

  // --- The search history, under the search field while it is edited -----------------------------
  // A picked entry becomes the search text (the button still searches).
  void searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                           const std::string& searchContent) override;
  // Its rows have no delete buttons.
  void deleteCellAtPath(long row) override { (void)row; }

  // --- The region picker -----------------------------------------------------------------------------
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int numberOfRowsInComponent(kit::PickerView& picker, int component) override;
  double widthForComponent(kit::PickerView& picker, int component) override;
  double rowHeightForComponent(kit::PickerView& picker, int component) override;
  std::string titleForRow(kit::PickerView& picker, int row, int component) override;
  void didSelectRow(kit::PickerView& picker, int row, int component) override;

  // --- The results --------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Parts and state ------------------------------------------------------------------------------------
  const std::vector<SchoolListDTO>& interestClassList() const { return m_schools; }
  const std::vector<std::string>& cityNameArr() const { return m_provinces; }
  // The cities of the province and their region values, in list order.
  std::vector<std::string> citiesOf(const std::string& province) const;
  std::vector<std::string> regionsOf(const std::string& province) const;
  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }
  const std::shared_ptr<kit::TextField>& selectRegionBtn() const { return m_selectRegionBtn; }
  const std::shared_ptr<kit::PickerView>& regionPickerView() const { return m_regionPicker; }
  const std::shared_ptr<kit::Button>& backgroundBtn() const { return m_backgroundBtn; }
  const std::shared_ptr<SearchRecordView>& searchRecordView() const { return m_searchRecordView; }
  const std::string& m_keyValue() const { return m_lastKey; }

 private:
  void loadRegionLists();
  void closeEditing();
  std::string selectedProvince() const;

  std::weak_ptr<SearchSchoolViewDelegate> m_delegate;
  std::vector<SchoolListDTO> m_schools;
  kit::Json m_schoolListDic;  // "SchoolDicList"
  kit::Json m_areaNumberDic;  // "CityToNumberList"
  std::vector<std::string> m_provinces;
  std::string m_lastKey;
  std::string m_searchedName;       // the text and region of the last search, which
  std::string m_searchedRegion;     // the pull-up pages on
  unsigned m_searchGeneration = 0;  // one more at each search; answers to older ones are dropped
  std::shared_ptr<kit::Label> m_searchRemindLabel;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
  std::shared_ptr<kit::TextField> m_selectRegionBtn;
  std::shared_ptr<kit::PickerView> m_regionPicker;
  std::shared_ptr<kit::Button> m_backgroundBtn;
  std::shared_ptr<SearchRecordView> m_searchRecordView;
};

}  // namespace hl
