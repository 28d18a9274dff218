#pragma once
// Class management ("班级管理") for the manager of a class: the class name, whether
// joining needs approval, the class picture, and the way to the applications
// waiting for approval. "保存" sends the name and picture (the class's description
// kept as it is) and the approval setting side by side. Given a class without its
// description (a class-list row), the screen fetches the class's card first and
// "保存" waits for it, so that the description is never sent empty by mistake. A
// card that could not be fetched is asked for again on the next appearance or on a
// tap of "保存", which then says why nothing is saved yet.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/ClassDetailListDTO.h"
#include "classes/ClassListTableViewCell.h"
#include "kit/ui/ImagePickerController.h"
#include "ui/LumoImageView.h"

namespace hl {

class ClassManagementViewController : public BaseViewController,
                                      public ClassListTableViewCellDelegate,
                                      public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kTitle = "班级管理";
  static constexpr const char* kNeedApproval = "需要验证";
  static constexpr const char* kNoApproval = "不需要验证";
  static constexpr const char* kNoNameTip = "班级名不能为空";
  static constexpr const char* kNoValidationTip = "身份验证不能为空";
  static constexpr const char* kSavedTip = "修改成功";
  static constexpr const char* kFailedTip = "网络请求失败";
  // "保存" tapped before the class's card came: nothing is sent, the card is asked for again.
  static constexpr const char* kCardMissingTip = "班级资料未取到，正在重新获取，请稍后保存";
  static constexpr double kRowHeight = 45;
  static constexpr double kHeaderHeight = 100;

  ClassManagementViewController();

  // The class being managed; sets the name and approval being edited.
  void setClassDetailListDto(ClassDetailListDTO dto);
  const ClassDetailListDTO& classDetailListDto() const { return m_class; }

  void viewDidLoad() override;
  // Asks again for a card that could not be fetched.
  void viewWillAppear(bool animated) override;
  void touchesBegan(const kit::Touch& touch) override;

  // --- Actions -----------------------------------------------------------------------------------
  void rightBtnAction();
  void changeImageBtnAction();
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

  // --- The table --------------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- The cells' fields and picker ----------------------------------------------------------------------
  std::optional<bool> textFieldShouldReturnClassListTableViewCellDelegateWhichTextField(
      kit::TextField& textField, const std::string& whichTextField) override;
  void textFieldDidEndEditingClassListTableViewCellDelegateWhichTextField(kit::TextField& textField,
                                                                          const std::string& whichTextField) override;
  std::optional<int> numberOfComponentsInPickerViewClassListTableViewCellDelegate(kit::PickerView& pickerView) override;
  std::optional<int> pickerViewClassListTableViewCellDelegateNumberOfRowsInComponent(kit::PickerView& pickerView,
                                                                                     int component) override;
  std::optional<double> pickerViewClassListTableViewCellDelegateWidthForComponent(kit::PickerView& pickerView,
                                                                                 int component) override;
  std::optional<double> pickerViewClassListTableViewCellDelegateRowHeightForComponent(kit::PickerView& pickerView,
                                                                                     int component) override;
  std::optional<std::string> pickerViewClassListTableViewCellDelegateTitleForRow(kit::PickerView& pickerView, int row,
                                                                                 int component) override;
  void doneBarBtnActionClassListTableViewCellDelegate(kit::BarButtonItem& sender,
                                                      const std::string& currentContent) override;

  // --- State ---------------------------------------------------------------------------------------------
  const std::string& editName() const { return m_editName; }
  const std::string& validationState() const { return m_validationState; }
  const std::vector<std::string>& pickerViewDateArr() const { return m_choices; }
  const std::shared_ptr<LumoImageView>& classHeadImage() const { return m_classHeadImage; }
  const std::shared_ptr<kit::Button>& changeImageBtn() const { return m_changeImageBtn; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_saveBtn; }
  const kit::ImagePtr& userImage() const { return m_userImage; }
  const std::optional<std::string>& imageData() const { return m_imageData; }

 private:
  void storeFieldText(kit::TextField& textField, const std::string& whichTextField);
  void showTip(const std::string& text);
  void fetchClassCard();

  ClassDetailListDTO m_class;
  std::string m_editName;
  std::string m_validationState = kNeedApproval;
  std::vector<std::string> m_choices;
  std::shared_ptr<kit::View> m_header;
  std::shared_ptr<LumoImageView> m_classHeadImage;
  std::shared_ptr<kit::Button> m_changeImageBtn;
  std::shared_ptr<kit::Button> m_saveBtn;
  kit::ImagePtr m_userImage;
  std::optional<std::string> m_imageData;
  // A card request is on its way: "保存" is disabled meanwhile.
  bool m_fetchingCard = false;
};

}  // namespace hl
