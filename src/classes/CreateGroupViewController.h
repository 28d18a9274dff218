#pragma once
// One screen, two states. Without a group id it makes a temporary chat group: name,
// introduction and members are gathered through the editor and the picker, and
// "完成群组创建" asks the platform. With a group id it is the group's settings page
// ("群组设置"): the group is loaded at every appearance, the owner changes it, and
// the button dissolves it (owner) or leaves it (member).
//
// Owned by the navigation controller; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/AddGroupMemberViewController.h"
#include "classes/GroupInfo.h"
#include "classes/GroupNameDescViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class CreateGroupViewControllerDelegate {
 public:
  virtual ~CreateGroupViewControllerDelegate() = default;
  virtual void createGrouSucToUpdateGroupList() {}
};

class CreateGroupCellDelegate {
 public:
  virtual ~CreateGroupCellDelegate() = default;
  virtual void createGroup() {}
  virtual void exitGroup() {}
};

// One of the seven rows, built from the row number and the group.
class CreateGroupCell : public kit::TableViewCell {
 public:
  CreateGroupCell();
  void setDataWithRow(int row, const GroupInfo& group);
  void createLine(double y);
  void finishGroupCreate();
  void exitGroup();

  std::weak_ptr<CreateGroupCellDelegate> delegate;
  const std::shared_ptr<kit::Label>& titleLabel() const { return m_titleLabel; }
  const std::shared_ptr<kit::Label>& desLabel() const { return m_desLabel; }
  // Row 6's button; row 4's member slots (avatars, then the add image).
  const std::shared_ptr<kit::Button>& button() const { return m_button; }
  const std::vector<std::shared_ptr<kit::ImageView>>& slots() const { return m_slots; }
  const std::shared_ptr<kit::Label>& countLabel() const { return m_countLabel; }
  const std::shared_ptr<kit::ImageView>& arrow() const { return m_arrow; }

 private:
  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Label> m_desLabel;
  std::shared_ptr<kit::Label> m_countLabel;
  std::shared_ptr<kit::Button> m_button;
  std::shared_ptr<kit::ImageView> m_arrow;
  std::vector<std::shared_ptr<kit::ImageView>> m_slots;
};

class CreateGroupViewController : public SpeRefreshAndLoadViewController,
                                  public GroupNameDescViewControllerDelegate,
                                  public AddGroupMemberViewControllerDelegate,
                                  public CreateGroupCellDelegate {
 public:
  static constexpr int kRowCount = 7;
  static constexpr const char* kBadName = "请输入正确的群组名称";

  CreateGroupViewController();
  ~CreateGroupViewController() override;

  // Set by the opener before the push: the platform group id (settings state).
  std::string groupId;
  std::weak_ptr<CreateGroupViewControllerDelegate> delegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // "getTempGroupDetail".
  void loadGroup();

  // --- From the editor and the picker ------------------------------------------------------------
  void setGroupNameAndDesc(const std::string& text, bool isDesc) override;
  void AddGroup(const GroupMemberList& members) override;

  // --- The button --------------------------------------------------------------------------------
  void createGroup() override;
  void exitGroup() override;

  // --- The table ---------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State ---------------------------------------------------------------------------------------
  const std::shared_ptr<GroupInfo>& gi() const { return m_gi; }
  const std::shared_ptr<GroupMemberList>& stuArr() const { return m_stuArr; }
  // The `userid`/`username` entries of the last create request: the picked people, then the creator.
  const std::vector<std::pair<std::string, std::string>>& stuDicArr() const { return m_stuDicArr; }
  bool isCreating() const { return m_gi->groupId.empty(); }
  // Where a successful exit returns to in `stack` (this screen on top): the screen two
  // below when there is one, else the nearest group list or message centre, else the
  // root.
  static std::shared_ptr<kit::ViewController> exitTarget(const std::vector<std::shared_ptr<kit::ViewController>>& stack);

 private:
  void handleDissolve(const std::string& text);
  std::shared_ptr<kit::ViewController> screenBelow() const;

  std::shared_ptr<GroupMemberList> m_stuArr = std::make_shared<GroupMemberList>();
  std::vector<std::pair<std::string, std::string>> m_stuDicArr;
  std::shared_ptr<GroupInfo> m_gi = std::make_shared<GroupInfo>();
  bool m_sending = false;
  int m_dissolveObserver = 0;  // its address keys the visible-only observation
};

}  // namespace hl
