#pragma once
// The one row cell of the three profile screens: a title on the left and a value on
// the right, the value a label, a field typed with the keyboard, a field filled from
// a list picker or one filled from a date picker; child rows add the child's
// picture. A screen picks the row's look with one of the layout operations (modes)
// and hears of edits through UserDetailTableViewCellDelegate.
//
// Every view is made on first use and kept for the life of the cell. The
// apply-teacher button is made, and given a frame for a parent's own row 0, but put
// in no view: nothing shows it.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "contacts/PersonalDetailModel.h"
#include "kit/foundation/Json.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Toolbar.h"
#include "ui/BaseTableViewCell.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class UserDetailTableViewCell;

// What the cell tells or asks its screen; every operation but the head image's is
// optional (an empty default). The cell sends the editing reports, the return key,
// the pickers' questions and changes, "完成" and the apply-teacher tap; the four
// text-field questions (should begin, should end, should change, should clear) are
// declared for the screens but never sent, and the picker questions' answers are not
// used: the cell answers its picker from its own list.
class UserDetailTableViewCellDelegate {
 public:
  virtual ~UserDetailTableViewCellDelegate() = default;
  // Declared for the screens; the cell swallows its head image's taps and never sends it.
  virtual void imageExViewDidOkFromUserDetailCell(UserDetailTableViewCell& cell) = 0;
  virtual bool textFieldShouldBeginEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
    return true;
  }
  virtual void textFieldDidBeginEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
  }
  virtual bool textFieldShouldEndEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
    return true;
  }
  virtual void textFieldDidEndEditingForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
  }
  // textFieldForUserDetail:shouldChangeCharactersInRange:replacementString:indexPath:
  virtual bool textFieldForUserDetail(kit::TextField& field, kit::TextRange shouldChangeCharactersInRange,
                                      const std::string& replacementString, const kit::IndexPath& indexPath) {
    (void)field;
    (void)shouldChangeCharactersInRange;
    (void)replacementString;
    (void)indexPath;
    return true;
  }
  virtual bool textFieldShouldClearForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
    return true;
  }
  // The return key's answer; YES unless a screen says otherwise.
  virtual bool textFieldShouldReturnForUserDetail(kit::TextField& field, const kit::IndexPath& indexPath) {
    (void)field;
    (void)indexPath;
    return true;
  }
  virtual void cellDatePickViewActionForUserDetail(kit::DatePicker& picker, kit::TextField& currentContent) {
    (void)picker;
    (void)currentContent;
  }
  // --- The list picker's questions (sent as the picker asks; the answers are not used)
  virtual int numberOfComponentsInPickerViewForUserDetail(kit::PickerView& picker) {
    (void)picker;
    return 0;
  }
  // pickerViewForUserDetail:numberOfRowsInComponent:
  virtual int pickerViewForUserDetailNumberOfRowsInComponent(kit::PickerView& picker, int component) {
    (void)picker;
    (void)component;
    return 0;
  }
  // pickerViewForUserDetail:widthForComponent:
  virtual double pickerViewForUserDetailWidthForComponent(kit::PickerView& picker, int component) {
    (void)picker;
    (void)component;
    return 0;
  }
  // pickerViewForUserDetail:rowHeightForComponent:
  virtual double pickerViewForUserDetailRowHeightForComponent(kit::PickerView& picker, int component) {
    (void)picker;
    (void)component;
    return 0;
  }
  // pickerViewForUserDetail:titleForRow:forComponent:
  virtual std::string pickerViewForUserDetailTitleForRow(kit::PickerView& picker, int row, int component) {
    (void)picker;
    (void)row;
    (void)component;
    return {};
  }
  // pickerViewForUserDetail:didSelectRow:inComponent:
  virtual void pickerViewForUserDetailDidSelectRow(kit::PickerView& picker, int row, int component) {
    (void)picker;
    (void)row;
    (void)component;
  }
  virtual void doneBarBtnActionUserDetailCellDelegate(kit::BarButtonItem& item, kit::TextField& currentContent) {
    (void)item;
    (void)currentContent;
  }
  virtual void applyTeacherActionUserDetailCellDelegate(kit::Button& sender) { (void)sender; }
};

class UserDetailTableViewCell : public BaseTableViewCell,
                                public kit::PickerViewDataSource,
                                public kit::PickerViewDelegate,
                                public LumoImageViewExDelegate {
 public:
  static constexpr const char* kValueColour = "#A9B3B1";
  static constexpr const char* kSeparatorColour = "#999999";
  static constexpr const char* kApplyTeacherTitle = "申请教师";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kDoneTitle = "完成";
  // The value fields' tags, by which the editing page tells its rows apart.
  static constexpr int kNickNameTag = 20000;
  static constexpr int kSexTag = 20001;
  static constexpr int kBirthdayTag = 20002;
  static constexpr int kEmailTag = 20003;
  static constexpr int kEducationSystemTag = 20004;
  static constexpr int kSchoolTag = 20005;
  static constexpr int kGradeTag = 20006;
  static constexpr double kPickerRowHeight = 44;

  explicit UserDetailTableViewCell(std::string reuseIdentifier);

  // --- Layout modes ------------------------------------------------------------------------
  // Own profile, row 0: name over role; a parent's apply-teacher button gets its frame.
  void setUserImageViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);
  // Own profile, rows 1 to 4: "账号", "邮箱", "性别", "手机号".
  void setUserDetailViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);
  // Another user's profile, row 0: name over role.
  void setUserDetailImageViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);
  // Another user's profile, rows 1 to 4: "账号", "性别", "邮箱", "手机号".
  void setStrangerUserDetailViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);
  // A child row: child (section − 1)'s picture, name and "学生ID:…".
  void setAddChildrenUserImageViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);
  // The editing page's rows. `pickerDataDic` maps a row title to its list entries,
  // `pickerViewDic` is the row descriptor ({"cellName", "content"}).
  void setEditUserViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath,
                           const kit::Json& pickerDataDic, const kit::Json& pickerViewDic);
  // The four modes no screen uses; descriptor rows ({"cellName", "content"}).
  void setUserDetailViewItem(const kit::Json& descriptor);
  void setUserImageViewItem(const kit::Json& descriptor);
  void setEditUserViewItem(const kit::Json& descriptor);
  void setAddChildrenUserDetailViewItem(const PersonalDetailModel& record, const kit::IndexPath& indexPath);

  // --- Control actions -----------------------------------------------------------------------
  // "取消": the field ends editing, its text stays.
  void cancelBarBtnAction();
  // "完成": the list entry picked, else the date picker's day (device time zone,
  // "yyyy-MM-dd"), goes into the field, which ends editing; then the delegate hears.
  void doneBarBtnAction(kit::BarButtonItem& sender);
  void cellDatePickViewAction();
  void applyTeacherAction();
  void imageExViewDidOk(LumoImageViewEx& view) override;

  // --- Views, made on first use ----------------------------------------------------------------
  std::shared_ptr<kit::Button> rankName();
  std::shared_ptr<kit::Label> cellName();
  std::shared_ptr<kit::Label> cellContent();
  std::shared_ptr<LumoImageViewEx> userImage();
  std::shared_ptr<kit::TextField> cellContentField();
  std::shared_ptr<kit::Button> userImageBtn();
  std::shared_ptr<kit::PickerView> cellPickView();
  std::shared_ptr<kit::DatePicker> cellDatePickView();
  std::shared_ptr<kit::TextField> cellContentFieldInputPickerView();
  std::shared_ptr<kit::Toolbar> textFieldToolBar();
  std::shared_ptr<kit::Button> applyTeacher();
  // The edit mode's arrow and separator line.
  std::shared_ptr<kit::ImageView> accessoryArrow();
  std::shared_ptr<kit::View> separatorLine();

  std::weak_ptr<UserDetailTableViewCellDelegate> delegate;
  // The list picker's entries; empty when the row has none.
  std::vector<std::string> pickerViewDateArr;
  kit::IndexPath indexPath;

  // --- Field and picker callbacks ------------------------------------------------------------------
  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int numberOfRowsInComponent(kit::PickerView& picker, int component) override;
  double widthForComponent(kit::PickerView& picker, int component) override;
  double rowHeightForComponent(kit::PickerView& picker, int component) override;
  std::string titleForRow(kit::PickerView& picker, int row, int component) override;
  void didSelectRow(kit::PickerView& picker, int row, int component) override;

 private:
  // A label made like the title: left aligned, system font 16, clear, in the content view.
  std::shared_ptr<kit::Label> makeRowLabel();
  // The value label's look: `size`-point font in the value colour.
  void styleValue(double size);
  // Hides the views a previous mode of a reused cell left visible.
  void resetRow();
  // Row 0 of both profile pages: the name, and the role under it in `valueFont`.
  void layoutNameRow(const PersonalDetailModel& record, double valueFont);
  // Rows 1 to 4 of both profile pages: "账号", then "邮箱" and "性别" in the order
  // given, then "手机号".
  void layoutDetailRow(const PersonalDetailModel& record, int row, bool emailFirst);

  std::shared_ptr<kit::Button> m_rankName;
  std::shared_ptr<kit::Label> m_cellName;
  std::shared_ptr<kit::Label> m_cellContent;
  std::shared_ptr<LumoImageViewEx> m_userImage;
  std::shared_ptr<kit::TextField> m_cellContentField;
  std::shared_ptr<kit::Button> m_userImageBtn;
  std::shared_ptr<kit::PickerView> m_cellPickView;
  std::shared_ptr<kit::DatePicker> m_cellDatePickView;
  std::shared_ptr<kit::TextField> m_cellContentFieldInputPickerView;
  std::shared_ptr<kit::Toolbar> m_textFieldToolBar;
  std::shared_ptr<kit::Button> m_applyTeacher;
  std::shared_ptr<kit::ImageView> m_accessoryArrow;
  std::shared_ptr<kit::View> m_separatorLine;
};

}  // namespace hl
