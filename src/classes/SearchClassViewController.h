#pragma once
// The find-class screen ("查找班级"): a search field with a search button, and the
// classes the platform suggests to this user ("你可能感兴趣的班级"), fetched afresh
// each time the screen is shown. The button searches by class number or words of
// the name and opens the result screen with the first page, sharing the array.
// A tapped class opens its profile.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/ClassDetailListDTO.h"

namespace hl {

using ClassDetailList = std::vector<ClassDetailListDTO>;

class SearchClassViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr int kMaxSearchLength = 100;  // UTF-16 units
  static constexpr const char* kPageSize = "10";

  SearchClassViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestData(bool isRefresh) override { m_isRefresh = isRefresh; }

  // --- Actions -------------------------------------------------------------------------------
  void searchBtnAction();
  bool textFieldShouldReturn(kit::TextField& field) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override { (void)field; return true; }
  bool textFieldShouldClear(kit::TextField& field) override { (void)field; return true; }
  void touchesBegan(const kit::Touch& touch) override;

  // --- The suggestion list --------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Parts and state ----------------------------------------------------------------------------
  const std::shared_ptr<kit::Label>& searchRemindLabel() const { return m_searchRemindLabel; }
  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }
  const std::shared_ptr<kit::Label>& interestClasLabel() const { return m_interestClasLabel; }
  const ClassDetailList& interestClassList() const { return m_interestClassList; }
  // The first result page; the result screen gets this array itself.
  const std::shared_ptr<ClassDetailList>& searchResult() const { return m_searchResult; }
  const std::string& m_keyValue() const { return m_lastReturnedText; }

 private:
  void parseInterestClassList(const kit::Json& answer);
  void openClassProfile(const std::string& classroomId);

  ClassDetailList m_interestClassList;
  std::shared_ptr<ClassDetailList> m_searchResult = std::make_shared<ClassDetailList>();
  std::string m_lastReturnedText;
  bool m_isRefresh = false;
  std::shared_ptr<kit::Label> m_searchRemindLabel;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
  std::shared_ptr<kit::Label> m_interestClasLabel;
};

// The result screen ("班级查找结果"): the classes found, 10 a page; pulling up at the
// end asks for the page after the last class. A page shorter than 10 ends the
// paging: the footer goes away and nothing more is asked.
class ClassSearchResultViewController : public SpeRefreshAndLoadViewController {
 public:
  ClassSearchResultViewController();

  void setSearchResultList(std::shared_ptr<ClassDetailList> list) { m_searchResultList = std::move(list); }
  void setSearchContent(std::string content) { m_searchContent = std::move(content); }
  const std::shared_ptr<ClassDetailList>& searchResultList() const { return m_searchResultList; }
  const std::string& searchContent() const { return m_searchContent; }
  bool reachedEnd() const { return m_reachedEnd; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void requestData(bool isRefresh) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  void endPaging();

  std::shared_ptr<ClassDetailList> m_searchResultList;
  std::string m_searchContent;
  bool m_isRefresh = false;
  bool m_reachedEnd = false;
};

}  // namespace hl
