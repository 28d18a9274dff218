#pragma once
// A parent homework list of fixed sample rows (no server): three dated sections that
// share one two-row array, a search bar without handlers as the list's header, a tap
// that opens the vote screen and a local delete (a row leaves every section, since
// they share the array). Nothing in the app opens it; the developer menu lists it.
// Also here: its row, ParentHomeworkTableViewCell.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/SearchBar.h"

namespace hl {

// One sample row: "subject", "sender" and "content" over a rule.
class ParentHomeworkTableViewCell : public kit::TableViewCell {
 public:
  explicit ParentHomeworkTableViewCell(std::string reuseIdentifier);
  void createHomeworkItem(const kit::Json& row);

  std::shared_ptr<kit::Label> subject, sender, homeworkContent;
  std::shared_ptr<kit::ImageView> lineBG;
};

class ParentHomeworkViewController : public SpeRefreshAndLoadViewController, public kit::SearchBarDelegate {
 public:
  static constexpr double kRowHeight = 100;
  static constexpr double kHeaderHeight = 35;

  ParentHomeworkViewController();
  void viewDidLoad() override;

  // The three sections, each the same shared two-row array; made on first read.
  const std::vector<std::shared_ptr<std::vector<kit::Json>>>& homeworkArr();

  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;

  std::shared_ptr<kit::TableView> parentHomeworkTableView;
  std::shared_ptr<kit::SearchBar> searchBar;

 private:
  std::vector<std::shared_ptr<std::vector<kit::Json>>> m_homeworkArr;
};

}  // namespace hl
