#pragma once
// The teacher application: a signed-in user photographs or picks a teacher's
// certificate (or a school's employment contract), adds a note and sends both to
// the platform, which decides; the screen shows only the platform's answer.
//
// The picked photo is drawn into 120 × 120 points when it is larger than that
// area and sent as a JPEG at quality 0.5; a smaller photo is sent as it is.
//
// Owned by the profile screen's navigation controller. Main thread only; the
// request callbacks hold the screen strongly, the picker and the sheet hold it
// weakly.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

namespace hl {

class ApplyTeacherViewController : public BaseViewController, public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kAppliedText = "申请成功";
  static constexpr const char* kRequestFailedText = "请求失败";
  static constexpr int kPhotoSheetTag = 100;
  // A picked photo larger than this many square points is drawn into kUploadSide².
  static constexpr double kLargestArea = 14400;
  static constexpr double kUploadSide = 120;

  ApplyTeacherViewController();
  ~ApplyTeacherViewController() override;
  // The title, the background and the views.
  void viewDidLoad() override;

  // --- User actions ------------------------------------------------------------------------
  // Sends the note and the photo.
  void rightBtnAction();
  // Offers the camera or the library.
  void uploadImageBtnAction();
  // The answer of the photo sheet.
  void actionSheetClickedButtonAtIndex(int tag, int buttonIndex);
  void changeImageByPhoto();
  void changeImageByCamera();
  // Shows and keeps the picked photo.
  void saveDetail();

  // --- Image picker (kit::ImagePickerControllerDelegate) ----------------------------------------
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

  // --- Views and state ------------------------------------------------------------------------
  std::shared_ptr<kit::Button> rightBtn() const { return m_rightBtn; }
  std::shared_ptr<kit::Label> uploadPicLabel() const { return m_uploadPicLabel; }
  std::shared_ptr<kit::ImageView> uploadImage() const { return m_uploadImage; }
  std::shared_ptr<kit::Button> uploadImageBtn() const { return m_uploadImageBtn; }
  std::shared_ptr<kit::Label> remindLabel() const { return m_remindLabel; }
  std::shared_ptr<kit::TextView> backupInfo() const { return m_backupInfo; }
  const kit::ImagePtr& userImage() const { return m_userImage; }
  // The JPEG sent as the file part; empty when no photo was chosen.
  const std::optional<std::string>& imageData() const { return m_imageData; }

 private:
  std::shared_ptr<kit::ImagePickerController> makePicker(kit::ImagePickerController::SourceType source);
  void showTip(const std::string& text);

  std::shared_ptr<kit::Button> m_rightBtn;
  std::shared_ptr<kit::Label> m_uploadPicLabel;
  std::shared_ptr<kit::ImageView> m_uploadImage;
  std::shared_ptr<kit::Button> m_uploadImageBtn;
  std::shared_ptr<kit::Label> m_remindLabel;
  std::shared_ptr<kit::TextView> m_backupInfo;
  kit::ImagePtr m_userImage;
  std::optional<std::string> m_imageData;
};

}  // namespace hl
