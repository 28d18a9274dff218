#pragma once
// The search of the teacher's templates of one kind by keyword on the server, page
// by page. Opened from the chooser (`enterType` "0") a result goes back to the
// chooser; opened from the list or the manager ("1") a result opens its detail.
// Nothing loads until the teacher searches; a keyword is at most 100 characters.
//
// Owned by the navigation controller that shows it; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/SearchBar.h"
#include "messages/TemplateListDTO.h"

namespace hl {

class TemplateSearchViewControllerDelegate {
 public:
  virtual ~TemplateSearchViewControllerDelegate() = default;
  // A result was chosen; the search screen has already popped itself.
  virtual void tableViewdidSelectRowAtIndexPathDelegate(const std::string& templateText) = 0;
};

class TemplateSearchViewController : public SpeRefreshAndLoadViewController, public kit::SearchBarDelegate {
 public:
  static constexpr const char* kTooLong = "搜索内容不能大于100个字符";
  static constexpr std::size_t kKeywordLimit = 100;  // UTF-16 units
  static constexpr const char* kPlaceholder = "搜索";
  static constexpr const char* kEnterChooser = "0";
  static constexpr const char* kEnterDetail = "1";

  // A grouped list with paging but no pull-down refresh, no bottom bar, and no
  // first load.
  TemplateSearchViewController();
  ~TemplateSearchViewController() override;

  // The search bar as the list's header.
  void viewDidLoad() override;

  // --- Searching ---------------------------------------------------------------------------
  // The search button: page 1 of the keyword.
  void searchBarSearchButtonClicked(kit::SearchBar& bar) override;
  // Paging: the next page of the keyword in the bar (a first page is only ever
  // asked for by the search button).
  void requestData(bool firstPage) override;
  void parseTemplateList(const kit::Json& answer);
  void parseReloadTemplateList(const kit::Json& answer);

  // --- The list ----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State ---------------------------------------------------------------------------------
  std::shared_ptr<kit::SearchBar> searchBar;
  std::vector<TemplateListDTO> templateListArr;
  std::string templateType;
  std::string enterType;
  std::weak_ptr<TemplateSearchViewControllerDelegate> delegate;
  int requestPage = 0;

 private:
  void searchPage(bool firstPage);
};

}  // namespace hl
