#pragma once
// Picks the people of a temporary chat group from the user's classes: one section
// per class ("getClassOrgs"), its members loaded when the class is first expanded
// or ticked ("getClassMembers"); whole classes or single people are ticked. "完成"
// adds the newly ticked people to an existing group on the platform and tells the
// group in its conversation, or, while the group is being made, hands the people
// back to the group screen. People already in the group show ticked and stay so.
//
// Owned by the navigation controller; the delegate is weak. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/GroupInfo.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class LumoImageView;
class AddGroupClassCell;

class AddGroupClassCellDelegate {
 public:
  virtual ~AddGroupClassCellDelegate() = default;
  virtual void clickCircleBtnForClass(AddGroupClassCell& cell) { (void)cell; }
  virtual void clickDropDownBtnForClass(AddGroupClassCell& cell) { (void)cell; }
};

// A class row: the tick circle (tag 567), the name and the expand arrow (tag 568).
class AddGroupClassCell : public kit::TableViewCell {
 public:
  static constexpr int kCircleTag = 567;
  static constexpr int kDropDownTag = 568;
  explicit AddGroupClassCell(const std::string& reuseIdentifier);
  void setDataForClass(const AddGroupClassModel& room);
  // Both buttons' action: the tag says which.
  void btnClick(int tag);
  // The arrow's way to the delegate.
  void handleDropDown();

  std::weak_ptr<AddGroupClassCellDelegate> delegate;
  int section = 0;  // the class's section, set when the row is filled
  // Kept by the row, read by nobody: the picker's own records hold the state.
  bool isSelectDropDown = false;
  bool isSelectCircle = false;
  const std::shared_ptr<kit::Label>& classLabel() const { return m_classLabel; }
  const std::shared_ptr<kit::ImageView>& circleHot() const { return m_circleHot; }
  const std::shared_ptr<kit::ImageView>& dropDownHot() const { return m_dropDownHot; }
  const std::shared_ptr<kit::Button>& circleBtn() const { return m_circleBtn; }
  const std::shared_ptr<kit::Button>& dropDownBtn() const { return m_dropDownBtn; }

 private:
  std::shared_ptr<kit::Label> m_classLabel;
  std::shared_ptr<kit::ImageView> m_circleHot;
  std::shared_ptr<kit::ImageView> m_dropDownHot;
  std::shared_ptr<kit::Button> m_circleBtn;
  std::shared_ptr<kit::Button> m_dropDownBtn;
};

// A member row: tick circle, avatar and name.
class AddGroupStuCell : public kit::TableViewCell {
 public:
  explicit AddGroupStuCell(const std::string& reuseIdentifier);
  void setDataForStudent(const AddGroupStuModel& member);
  const std::shared_ptr<kit::ImageView>& circleBtn() const { return m_circleBtn; }
  const std::shared_ptr<kit::Label>& studentLabel() const { return m_studentLabel; }
  const std::shared_ptr<LumoImageView>& stuHeader() const { return m_stuHeader; }

 private:
  std::shared_ptr<kit::ImageView> m_circleBtn;
  std::shared_ptr<kit::Label> m_studentLabel;
  std::shared_ptr<LumoImageView> m_stuHeader;
};

class AddGroupMemberViewControllerDelegate {
 public:
  virtual ~AddGroupMemberViewControllerDelegate() = default;
  virtual void AddGroup(const GroupMemberList& members) = 0;
};

class AddGroupMemberViewController : public SpeRefreshAndLoadViewController, public AddGroupClassCellDelegate {
 public:
  static constexpr const char* kTickedImage = "Add_Recipient_Image_Press";
  static constexpr const char* kUntickedImage = "Add_Recipient_Image_Nomarl";

  // initWithGroupInfo:
  explicit AddGroupMemberViewController(std::shared_ptr<GroupInfo> group);
  ~AddGroupMemberViewController() override;

  std::weak_ptr<AddGroupMemberViewControllerDelegate> delegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The pull-down: the classes again, forgetting every loaded member and tick.
  void requestData(bool firstPage) override;
  void requestStudentData(const std::string& classroomId);

  // --- Ticks ---------------------------------------------------------------------------------
  void clickCircleBtnForClass(AddGroupClassCell& cell) override;
  void clickDropDownBtnForClass(AddGroupClassCell& cell) override;
  void toggleClassTick(int section);
  void toggleClassExpansion(int section);
  void toggleMember(int section, int member);
  // The select-all bar's action.
  void allSelectClick();
  // "完成".
  void finishInsert();

  // --- The table -----------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- State ---------------------------------------------------------------------------------
  std::vector<AddGroupClassModel>& classArr() { return m_classArr; }
  const std::shared_ptr<GroupMemberList>& memArrInGroupArr() const { return m_memArrInGroupArr; }
  bool isAllSelect() const { return m_isAllSelect; }
  // The select-all bar: built, never placed by the screen.
  const std::shared_ptr<kit::View>& allSelectBar() const { return m_allSelectBar; }
  const std::shared_ptr<kit::ImageView>& allHot() const { return m_allHot; }
  // A member counts as ticked when ticked or already in the group.
  static bool isTicked(const AddGroupStuModel& member) { return member.isSelected || member.isExistInGroup; }
  // The ticked people not yet in the group, class by class, each once.
  GroupMemberList newlyTicked() const;
  // Emptied when the view loads; nothing else uses it.
  GroupMemberList returnArr;

 private:
  void updateAllSelect();
  void handBack(const GroupMemberList& added);
  void handleDissolve(const std::string& text);

  std::shared_ptr<GroupInfo> m_groupInfo;
  std::shared_ptr<GroupMemberList> m_memArrInGroupArr;
  std::vector<AddGroupClassModel> m_classArr;
  bool m_isAllSelect = false;
  bool m_sending = false;
  std::shared_ptr<kit::View> m_allSelectBar;
  std::shared_ptr<kit::ImageView> m_allHot;
  std::shared_ptr<kit::Label> m_finishLabel;
  int m_dissolveObserver = 0;  // its address keys the visible-only observation
};

}  // namespace hl
