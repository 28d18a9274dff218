#pragma once
// The class tab of the contacts screen: a search bar, then the user's classes in two
// sections, the classes he manages ("我管理的班级") and those he joined ("我加入的班级").
// It fetches and stores nothing: its host sets the lists and reloads the table, and
// every user action is reported to the host. The pull-down is handed to the host,
// which ends the header's refreshing once its fetch is answered.
//
// Owned by its host's view; the delegate (the host) is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classes/MyClassListDTO.h"
#include "kit/ui/Button.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

// The answering operations return nullopt when the host does not implement them
// (the view then uses the default named); the others default to nothing.
class ClassViewDelegate {
 public:
  virtual ~ClassViewDelegate() = default;
  virtual std::optional<bool> textFieldShouldBeginEditingClassViewDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;  // YES
  }
  virtual void textFieldDidBeginEditingClassViewDelegate(kit::TextField& textField) { (void)textField; }
  virtual std::optional<bool> textFieldShouldEndEditingClassViewDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;  // YES
  }
  virtual void textFieldDidEndEditingClassViewDelegate(kit::TextField& textField) { (void)textField; }
  virtual std::optional<bool> textFieldClassViewDelegate(kit::TextField& textField,
                                                          kit::TextRange shouldChangeCharactersInRange,
                                                          const std::string& replacementString) {
    (void)textField;
    (void)shouldChangeCharactersInRange;
    (void)replacementString;
    return std::nullopt;  // YES
  }
  virtual std::optional<bool> textFieldShouldClearClassViewDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;  // YES
  }
  virtual std::optional<bool> textFieldShouldReturnClassViewDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;  // YES
  }
  virtual void tableViewClassViewDelegate(kit::TableView& tableView, const kit::IndexPath& didSelectRowAtIndexPath) {
    (void)tableView;
    (void)didSelectRowAtIndexPath;
  }
  virtual void requestDataClassViewDelegate(bool isRefresh) { (void)isRefresh; }
  virtual void waitauditListBtnActionClassViewDelegate(kit::Control* sender) { (void)sender; }
  virtual void searchBtnActionClassViewDelegate(kit::Button& sender, kit::TextField& searchTextField) {
    (void)sender;
    (void)searchTextField;
  }
};

class ClassView : public kit::View,
                  public kit::TableViewDataSource,
                  public kit::TableViewDelegate,
                  public kit::TextFieldDelegate,
                  public kit::RefreshViewDelegate {
 public:
  static constexpr double kRowHeight = 70;
  static constexpr double kSearchBarHeight = 45;
  static constexpr const char* kManagedHeader = "我管理的班级";
  static constexpr const char* kJoinedHeader = "我加入的班级";

  // Use create: the parts report back to the view, which must be shared first.
  static std::shared_ptr<ClassView> initWithFrame(const kit::Rect& frame);
  explicit ClassView(const kit::Rect& frame);

  std::weak_ptr<ClassViewDelegate> delegate;
  // One list per section, managed classes first; the host sets it and reloads.
  std::vector<std::vector<MyClassListDTO>> classListdataArr;

  // --- Parts (made on first use) -------------------------------------------------------------
  const std::shared_ptr<SpeCommonTableView>& classListTableView();
  const std::shared_ptr<kit::View>& searchBackgroundView();
  const std::shared_ptr<kit::TextField>& searchTextField();
  // Null for users who are neither teachers nor parents.
  const std::shared_ptr<kit::Button>& searchBtn();
  const std::shared_ptr<kit::View>& searchBox() const { return m_searchBox; }

  // --- Actions ---------------------------------------------------------------------------------
  void searchBtnAction(kit::Button& sender);
  void waitauditListBtnAction(kit::Control* sender);
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  void refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView);
  void refreshViewEndRefreshing(kit::RefreshBaseView& refreshView) { (void)refreshView; }
  void requestData(bool isRefresh);

  // --- The list ----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  std::string titleForHeaderInSection(kit::TableView& table, int section) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- The search field (forwarded to the delegate) ---------------------------------------------------
  bool textFieldShouldBeginEditing(kit::TextField& field) override;
  void textFieldDidBeginEditing(kit::TextField& field) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldClear(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

 private:
  void build();

  std::shared_ptr<SpeCommonTableView> m_classListTableView;
  std::shared_ptr<kit::View> m_searchBackgroundView;
  std::shared_ptr<kit::View> m_searchBox;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
  bool m_searchBtnAsked = false;
};

}  // namespace hl
