#pragma once
// "我的群组": the signed-in user's temporary chat groups as the platform lists them,
// filtered locally by name; a row opens the group's chat and "创建" the screen that
// makes a group. Every successful list replaces the user's stored self-made groups
// (the class chat groups stored beside them stay), which the chat screens read.
// While visible it follows groups made (someone added the user) and dissolved.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "chat/ADTIMGroup.h"
#include "classes/CreateGroupViewController.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class ProgressHUD;
}  // namespace kit

namespace hl {

class MyGroupCell : public kit::TableViewCell {
 public:
  MyGroupCell();
  void setData(const ADTIMGroup& group);
  const std::shared_ptr<kit::Label>& nameLabel() const { return m_nameLabel; }

 private:
  std::shared_ptr<kit::Label> m_nameLabel;
};

class MyGroupViewController : public SpeRefreshAndLoadViewController, public CreateGroupViewControllerDelegate {
 public:
  static constexpr std::size_t kMaxSearchLength = 100;  // UTF-16 units

  MyGroupViewController();
  ~MyGroupViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The pull-down and the create screen's report both fetch the list.
  void requestData(bool firstPage) override;
  void createGrouSucToUpdateGroupList() override;
  // "findGroupList".
  void dataFromServerForGroup();
  // The answer's groups become the list and the stored self-made groups.
  void parseGroupList(const kit::Json& data);
  // Opens the create screen.
  void createGroup();
  // Filters the rows by the search text.
  void searchBtnAction();
  void handleDissolveGroup(const std::string& text);
  void handleCreateGroup(const std::string& name);

  bool textFieldShouldReturn(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldClear(kit::TextField& field) override { (void)field; return true; }

  // --- The table -----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State and parts -------------------------------------------------------------------------
  const std::vector<ADTIMGroup>& m_arrData() const { return m_groups; }
  const std::vector<ADTIMGroup>& m_searchArr() const { return m_shown; }
  const std::optional<ADTIMGroup>& selectGroup() const { return m_selectGroup; }
  // A list fetch is waiting for its answer.
  bool isFetching() const { return m_fetches > 0; }
  const std::shared_ptr<kit::View>& searchBackgroundView() const { return m_searchBackgroundView; }
  const std::shared_ptr<kit::TextField>& searchTextField() const { return m_searchTextField; }
  const std::shared_ptr<kit::Button>& searchBtn() const { return m_searchBtn; }
  // The groups of `groups` whose name holds `text` when both are in lower case; a
  // group without a name matches every text.
  static std::vector<ADTIMGroup> matching(const std::vector<ADTIMGroup>& groups, const std::string& text);

 private:
  void createSearchAndTableView();
  void endFetch();

  std::vector<ADTIMGroup> m_groups;
  std::vector<ADTIMGroup> m_shown;
  std::optional<ADTIMGroup> m_selectGroup;
  std::shared_ptr<kit::View> m_searchBackgroundView;
  std::shared_ptr<kit::TextField> m_searchTextField;
  std::shared_ptr<kit::Button> m_searchBtn;
  std::shared_ptr<kit::Label> m_createLabel;
  int m_fetches = 0;  // fetches in flight
  std::shared_ptr<kit::ProgressHUD> m_spinner;  // their one waiting view
  int m_visibleObserver = 0;  // its address keys the visible-only observations
};

}  // namespace hl
