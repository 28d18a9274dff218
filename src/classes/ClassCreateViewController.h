#pragma once
// Creating a class on the platform ("创建班级"): a name, a class photo from the camera
// or the library, and a school from the choose-school screen; "确认" sends
// "createClassroom" and, once accepted, shows the success page with the new class's
// name, number and photo, from which the user invites friends or goes back to the
// contacts screen.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "classes/SearchSchoolViewController.h"
#include "kit/ui/ImagePickerController.h"
#include "ui/LumoImageView.h"

namespace hl {

class ClassCreateViewController : public BaseViewController,
                                  public SearchSchoolViewDelegate,
                                  public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kTitle = "创建班级";
  static constexpr const char* kNoNameTip = "班级名不能为空";
  static constexpr const char* kNoSchoolTip = "请选择学校";
  static constexpr const char* kFailedTip = "网络请求失败";

  ClassCreateViewController() = default;

  void viewDidLoad() override;
  void touchesBegan(const kit::Touch& touch) override;

  // --- Actions ---------------------------------------------------------------------------------
  void changeImageBtnAction();
  void selectSchoolBtnAction();
  void confirmBtnAction();
  void confirmSelectSchoolDelegate(const SchoolListDTO& school) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

  // --- Parts and state -------------------------------------------------------------------------------
  const std::shared_ptr<kit::View>& classCreatTextView() const { return m_classCreatTextView; }
  const std::shared_ptr<kit::TextField>& classCreate() const { return m_nameField; }
  const std::shared_ptr<kit::ImageView>& uploadPic() const { return m_uploadPic; }
  const std::shared_ptr<kit::Button>& changeImageBtn() const { return m_changeImageBtn; }
  const std::shared_ptr<kit::Label>& creatClassUploadPic() const { return m_creatClassUploadPic; }
  const std::shared_ptr<kit::Button>& selectSchoolBtn() const { return m_selectSchoolBtn; }
  const std::shared_ptr<kit::Button>& confirmBtn() const { return m_confirmBtn; }
  const std::string& schoolId() const { return m_schoolId; }
  const std::string& schoolName() const { return m_schoolName; }
  const kit::ImagePtr& userImage() const { return m_userImage; }
  const std::optional<std::string>& imageData() const { return m_imageData; }

 private:
  std::string m_schoolId;
  std::string m_schoolName;
  kit::ImagePtr m_userImage;
  std::optional<std::string> m_imageData;
  std::shared_ptr<kit::View> m_classCreatTextView;
  std::shared_ptr<kit::TextField> m_nameField;
  std::shared_ptr<kit::ImageView> m_uploadPic;
  std::shared_ptr<kit::Button> m_changeImageBtn;
  std::shared_ptr<kit::Label> m_creatClassUploadPic;
  std::shared_ptr<kit::Button> m_selectSchoolBtn;
  std::shared_ptr<kit::Button> m_confirmBtn;
};

// The page after a class was created: its photo, name and number, and "邀请好友".
// The back button goes to the contacts screen below.
class creatSuccessViewController : public BaseViewController {
 public:
  static constexpr const char* kInviteTitle = "邀请好友";

  std::string classAvatar;
  std::string classroomName;
  std::string classRoomPopId;

  void viewDidLoad() override;
  // Back to the contacts screen below (or one screen back without one).
  void backBtnToClicked() override;
  void inviteFriendsBtnAction();

  const std::shared_ptr<kit::View>& textFieldBackground() const { return m_textFieldBackground; }
  const std::shared_ptr<LumoImageView>& classImge() const { return m_classImage; }
  const std::shared_ptr<kit::Label>& className() const { return m_className; }
  const std::shared_ptr<kit::Label>& classPodID() const { return m_classPodId; }
  const std::shared_ptr<kit::Button>& inviteFriendsBtn() const { return m_inviteBtn; }

 private:
  std::shared_ptr<kit::View> m_textFieldBackground;
  std::shared_ptr<LumoImageView> m_classImage;
  std::shared_ptr<kit::Label> m_className;
  std::shared_ptr<kit::Label> m_classPodId;
  std::shared_ptr<kit::Button> m_inviteBtn;
};

}  // namespace hl
