#pragma once
// A parent-side message list of five built-in sample rows (no server): a search bar
// without handlers as the list's header, 80-point rows, a swipe that deletes a row
// locally, and a tap that opens the vote screen. Nothing in the app opens it; the
// developer menu lists it. Also here: its row, ParentMessageTableViewCell.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/SearchBar.h"

namespace hl {

// One sample row: "sender", "subject", "content" and "time" in four labels over a rule.
class ParentMessageTableViewCell : public kit::TableViewCell {
 public:
  explicit ParentMessageTableViewCell(std::string reuseIdentifier);
  void createMessageItem(const kit::Json& row);

  std::shared_ptr<kit::Label> sender, subject, message, time;
  std::shared_ptr<kit::ImageView> lineBG;
};

class ParentMessageViewController : public SpeRefreshAndLoadViewController, public kit::SearchBarDelegate {
 public:
  static constexpr double kRowHeight = 80;

  ParentMessageViewController();
  void viewDidLoad() override;

  // The five samples, made on first read.
  std::vector<kit::Json>& messageArr();

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;

  std::shared_ptr<kit::TableView> parentMessage;
  std::shared_ptr<kit::SearchBar> searchBar;

 private:
  std::vector<kit::Json> m_messageArr;
  bool m_madeSamples = false;
};

}  // namespace hl
