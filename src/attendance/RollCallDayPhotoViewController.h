#pragma once
// The class photo of today's roll call ("考勤图片"): shows it and lets the teacher
// take it again (uploaded at once; the daily page takes the new path) or delete it
// (the daily page forgets its path; nothing is sent to the server). The picture is
// kept under the user default "RollCallPhoto" inside the private sandbox, and a
// deletion removes it from there too: it shows children's faces.
//
// Pushed by the daily roll call; owned by the navigation controller. Main thread only.
#include <memory>

#include "app/BaseViewController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImagePickerController.h"

namespace hl {

class RollCallDayPhotoViewController : public BaseViewController,
                                       public kit::ImagePickerControllerDelegate,
                                       public kit::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "考勤图片";
  // Notifications and keys shared with the daily roll call.
  static constexpr const char* kChangeRollCallPhoto = "ChangeRollCallPhoto";
  static constexpr const char* kRollCallPhotoKey = "RollCallPhoto";
  static constexpr const char* kDeletedText = "照片已删除";
  static constexpr const char* kDeleteQuestion = "确认要删除照片?";
  static constexpr const char* kNoCameraTitle = "提示";
  static constexpr const char* kNoCameraText = "该设备没有拍照功能";
  static constexpr const char* kNoCameraButton = "知道了";

  // initWithImage:
  explicit RollCallDayPhotoViewController(kit::ImagePtr image) : uploadedImage(std::move(image)) {}

  void viewDidLoad() override;

  // --- Actions --------------------------------------------------------------------------
  void retakePhoto();
  void removePhoto();

  // --- Camera picker and alert --------------------------------------------------------------
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;

  // The picture kept under "RollCallPhoto", null when none.
  static kit::ImagePtr storedPhoto();
  // Forgets it (the sandbox's copy too).
  static void forgetStoredPhoto();

  kit::ImagePtr uploadedImage;
  std::shared_ptr<kit::ImageView> imageView;
  std::shared_ptr<kit::Button> removePicBtn;
  std::shared_ptr<kit::Button> retakePicBtn;

 private:
  // The controls of the page's layout, built in code.
  void RollCallDayPhotoViewControllerLayout();
  void uploadPicture(const kit::ImagePtr& picture);
  std::shared_ptr<RollCallDayPhotoViewController> self();
};

// The roll call's use of the status bar after a camera picker: light from 7.0 on.
void rollCallLightStatusBar();
// Presents the camera picker over `screen` with `delegate`, or the no-camera alert.
void rollCallOpenCamera(kit::ViewController& screen, std::weak_ptr<kit::ImagePickerControllerDelegate> delegate);

}  // namespace hl
