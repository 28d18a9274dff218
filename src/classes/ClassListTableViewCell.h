#pragma once
// The one list cell of fourteen list screens: class lists, class and school search
// results, class members, applications waiting for approval, phone-book invitations
// and the friend lists. A screen calls one filler per row; the filler decides the
// whole row (which shared subviews it uses, their frames, fonts, colours and texts,
// and what reports back). Subviews are made on first use and kept: a reused cell
// keeps what an earlier filling set for subviews the new filling does not touch,
// fonts and colours included.
//
// Several fillers put an id or a phone number into `studentNumber` without giving it
// a frame (the hidden carrier); the button reports that text.
//
// Owned by its table; the delegate is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toolbar.h"
#include "classes/ClassListRecords.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class AddFriendListDTO;
class ClassDetailListDTO;
class MyClassListDTO;
class SchoolListDTO;
struct ADT_JoinedFriendInfo;
struct ClassWaitAuditListDTO;
struct InterestFriendDTO;
struct InvitationFriendListDTO;

// Every operation is optional. An operation that answers returns nullopt when the
// screen does not implement it (the cell then uses the platform's default); the
// button operations return false when not implemented, so that the cell can try
// the next one.
class ClassListTableViewCellDelegate {
 public:
  virtual ~ClassListTableViewCellDelegate() = default;

  // --- The two text fields ---------------------------------------------------------------
  virtual std::optional<bool> textFieldShouldBeginEditingClassListTableViewCellDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;
  }
  virtual void textFieldDidBeginEditingClassListTableViewCellDelegate(kit::TextField& textField) { (void)textField; }
  virtual std::optional<bool> textFieldShouldEndEditingClassListTableViewCellDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;
  }
  virtual void textFieldDidEndEditingClassListTableViewCellDelegate(kit::TextField& textField) { (void)textField; }
  virtual std::optional<bool> textFieldClassListTableViewCellDelegate(kit::TextField& textField,
                                                                       kit::TextRange shouldChangeCharactersInRange,
                                                                       const std::string& replacementString) {
    (void)textField;
    (void)shouldChangeCharactersInRange;
    (void)replacementString;
    return std::nullopt;
  }
  virtual std::optional<bool> textFieldShouldClearClassListTableViewCellDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;
  }
  virtual std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegate(kit::TextField& textField) {
    (void)textField;
    return std::nullopt;
  }
  // `whichTextField`: "One" or "Two".
  virtual std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegateWhichTextField(
      kit::TextField& textField, const std::string& whichTextField) {
    (void)textField;
    (void)whichTextField;
    return std::nullopt;
  }
  virtual void textFieldDidEndEditingClassListTableViewCellDelegateWhichTextField(kit::TextField& textField,
                                                                                   const std::string& whichTextField) {
    (void)textField;
    (void)whichTextField;
  }

  // --- The picker -----------------------------------------------------------------------------
  virtual std::optional<int> numberOfComponentsInPickerViewClassListTableViewCellDelegate(kit::PickerView& pickerView) {
    (void)pickerView;
    return std::nullopt;
  }
  virtual std::optional<int> pickerViewClassListTableViewCellDelegateNumberOfRowsInComponent(
      kit::PickerView& pickerView, int numberOfRowsInComponent) {
    (void)pickerView;
    (void)numberOfRowsInComponent;
    return std::nullopt;
  }
  virtual std::optional<double> pickerViewClassListTableViewCellDelegateWidthForComponent(kit::PickerView& pickerView,
                                                                                         int widthForComponent) {
    (void)pickerView;
    (void)widthForComponent;
    return std::nullopt;
  }
  virtual std::optional<double> pickerViewClassListTableViewCellDelegateRowHeightForComponent(
      kit::PickerView& pickerView, int rowHeightForComponent) {
    (void)pickerView;
    (void)rowHeightForComponent;
    return std::nullopt;
  }
  virtual std::optional<std::string> pickerViewClassListTableViewCellDelegateTitleForRow(kit::PickerView& pickerView,
                                                                                         int titleForRow,
                                                                                         int forComponent) {
    (void)pickerView;
    (void)titleForRow;
    (void)forComponent;
    return std::nullopt;
  }
  virtual void pickerViewClassListTableViewCellDelegateDidSelectRow(kit::PickerView& pickerView, int didSelectRow,
                                                                    int inComponent) {
    (void)pickerView;
    (void)didSelectRow;
    (void)inComponent;
  }

  // --- The toolbar, the button and the picture -----------------------------------------------
  virtual void doneBarBtnActionClassListTableViewCellDelegate(kit::BarButtonItem& sender,
                                                              const std::string& currentContent) {
    (void)sender;
    (void)currentContent;
  }
  virtual bool cellBtnActionClassListTableViewCellDelegate(kit::Button& sender, const std::string& userId) {
    (void)sender;
    (void)userId;
    return false;
  }
  virtual bool cellBtnActionAddFriendTableViewCellDelegate(kit::Button& sender, const std::string& classMemberId) {
    (void)sender;
    (void)classMemberId;
    return false;
  }
  virtual bool cellBtnActionInvitationFriendTableViewCellDelegate(kit::Button& sender,
                                                                  const std::string& friendPhone) {
    (void)sender;
    (void)friendPhone;
    return false;
  }
  virtual void imageExViewDidOkClassListTableViewCellDelegate(LumoImageViewEx& imageView,
                                                              const std::optional<kit::IndexPath>& index) {
    (void)imageView;
    (void)index;
  }
};

class ClassListTableViewCell : public kit::TableViewCell,
                               public kit::TextFieldDelegate,
                               public kit::PickerViewDataSource,
                               public kit::PickerViewDelegate,
                               public LumoImageViewExDelegate {
 public:
  ClassListTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);
  ~ClassListTableViewCell() override;

  // --- Shared subviews (made on first use, then kept) -----------------------------------------
  const std::shared_ptr<LumoImageViewEx>& classImage();
  const std::shared_ptr<kit::Label>& className();
  const std::shared_ptr<kit::Label>& classLevel();
  const std::shared_ptr<kit::Label>& studentNumber();
  const std::shared_ptr<kit::Label>& classID();
  const std::shared_ptr<kit::TextField>& cellContentFieldOne();
  const std::shared_ptr<kit::TextField>& cellContentFieldTwo();
  const std::shared_ptr<kit::PickerView>& validationPickerView();
  const std::shared_ptr<kit::Toolbar>& textFieldToolBar();
  const std::shared_ptr<kit::Button>& cellBtn();
  const std::shared_ptr<kit::Label>& waitAuditLabel();
  // The row's separator line; fillers place it.
  const std::shared_ptr<kit::View>& lineView();

  // Whether a subview was made yet (what a filling leaves alone stays unmade).
  bool hasClassImage() const { return m_classImage != nullptr; }
  bool hasCellBtn() const { return m_cellBtn != nullptr; }

  std::weak_ptr<ClassListTableViewCellDelegate> delegate;
  std::vector<std::string> validationSelectorArr;
  std::optional<kit::IndexPath> indexP;
  ClassWaitAuditListDTO mWaitDto;  // an application the cell may carry; no layout uses it

  // --- Fillers ----------------------------------------------------------------------------------
  void creatClassListViewItem(const MyClassListDTO& dto);
  void creatInterestClassViewItem(const ClassDetailListDTO& dto);
  void creatSearchClassResultViewItem(const ClassDetailListDTO& dto);
  void creatInterestFriendViewItem(const InterestFriendDTO& dto);
  void creatSearchFriendResultViewItem(const AddFriendListDTO& dto);
  void creatSearchSchoolResultViewItem(const SchoolListDTO& dto);
  void classWaitAuditListViewItem(const ClassWaitAuditListDTO& dto, const kit::IndexPath& indexPath);
  void friendWaitAuditListViewItem(const kit::Json& dic, const kit::IndexPath& indexPath);
  void classAddFriendListViewItem(const AddFriendListDTO& dto, long isMyManageClass, const kit::IndexPath& index);
  void creatInvitationFriendListViewItem(const InvitationFriendListDTO& dto);
  void setContactsTableView(const ADT_JoinedFriendInfo& info, const kit::IndexPath& indexPath);
  void setSchoolAddressTableView(const ADT_JoinedFriendInfo& info, const kit::IndexPath& indexPath);
  void creatClassManagementViewItem(const ClassDetailListDTO& dto, const kit::IndexPath& indexPath,
                                    const std::vector<std::string>& validationSelectorArr);
  void creatClassCardViewItem(const std::string& userName, const std::string& userType, const std::string& nickName,
                              const std::string& userId, const kit::IndexPath& indexPath);
  void creatClassCardViewItem(const kit::Json& dic, const kit::IndexPath& indexPath);
  void creatNewMemberViewItem();

  // --- Actions -----------------------------------------------------------------------------------
  void cellBtnAction(kit::Button& sender);
  void cancelBarBtnAction(kit::BarButtonItem& sender);
  void doneBarBtnAction(kit::BarButtonItem& sender);
  void imageExViewDidOk(LumoImageViewEx& view) override;

  // --- Text fields (forwarded to the delegate) ------------------------------------------------------
  bool textFieldShouldBeginEditing(kit::TextField& field) override;
  void textFieldDidBeginEditing(kit::TextField& field) override;
  bool textFieldShouldEndEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool shouldChangeCharactersInRange(kit::TextField& field, kit::TextRange range,
                                     const std::string& replacement) override;
  bool textFieldShouldClear(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  // --- Picker (forwarded to the delegate) ---------------------------------------------------------
  int numberOfComponentsInPickerView(kit::PickerView& picker) override;
  int numberOfRowsInComponent(kit::PickerView& picker, int component) override;
  double widthForComponent(kit::PickerView& picker, int component) override;
  double rowHeightForComponent(kit::PickerView& picker, int component) override;
  std::string titleForRow(kit::PickerView& picker, int row, int component) override;
  void didSelectRow(kit::PickerView& picker, int row, int component) override;

 private:
  std::string whichTextField(const kit::TextField& field) const;
  // The round picture of the friend and member rows at (15, 7, 50, 50).
  void placeRoundPicture(const std::string& url, double x, double y);
  void placeLine(double y);
  void classCardRows(const std::string& name, const std::string& id, const std::string& nickName,
                     const std::string& pictureUrl, bool blackPicture, const std::string& rowName,
                     const kit::IndexPath& indexPath);

  std::shared_ptr<LumoImageViewEx> m_classImage;
  std::shared_ptr<kit::Label> m_className;
  std::shared_ptr<kit::Label> m_classLevel;
  std::shared_ptr<kit::Label> m_studentNumber;
  std::shared_ptr<kit::Label> m_classID;
  std::shared_ptr<kit::TextField> m_cellContentFieldOne;
  std::shared_ptr<kit::TextField> m_cellContentFieldTwo;
  std::shared_ptr<kit::PickerView> m_validationPickerView;
  std::shared_ptr<kit::Toolbar> m_textFieldToolBar;
  std::shared_ptr<kit::Button> m_cellBtn;
  std::shared_ptr<kit::Label> m_waitAuditLabel;
  std::shared_ptr<kit::View> m_lineView;
  std::shared_ptr<kit::Label> m_newMemberLabel;
  std::shared_ptr<kit::ImageView> m_newMemberImage;
};

}  // namespace hl
