/*
 * Free functions that carry a class picture from the choice of its source to the bytes for upload.
 * They keep no state of their own and do not call each other, so the caller strings them together:
 * sheet, picker for the source heard, closing that picker from its delegate, then the kept picture
 * and its JPEG bytes. Only the shared image cache outlives a call, and clearing it is a separate
 * step.
 */
#include "classes/ClassPhotoChoice.h"

#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Window.h"

namespace hl::classphoto {

void showSourceSheet(std::function<void(kit::ImagePickerController::SourceType)> chosen) {
  auto sheet = std::make_shared<kit::ActionSheet>("选择更改头像方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  "", std::vector<std::string>{"拍照", "相册"});
  sheet->setTag(100);
  // The index follows the order of the two titles above: 0 is "拍照", 1 is "相册". An index other than
  // these leaves `chosen` uncalled, so a caller hears nothing of a cancel.
  sheet->setCompletion([chosen = std::move(chosen)](kit::ActionSheet&, int index) {
    if (index == 0) chosen(kit::ImagePickerController::SourceType::Camera);
    if (index == 1) chosen(kit::ImagePickerController::SourceType::PhotoLibrary);
  });
  // Without a key window the sheet is not shown and `chosen` is not called.
  auto window = kit::Application::shared().keyWindow();
  if (window) sheet->showInView(window);
}

std::shared_ptr<kit::ImagePickerController> makePicker(kit::ImagePickerController::SourceType source,
                                                       std::weak_ptr<kit::ImagePickerControllerDelegate> delegate,
                                                       kit::ViewController::ModalTransitionStyle libraryTransition) {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(source);
  picker->setDelegate(std::move(delegate));
  if (source == kit::ImagePickerController::SourceType::Camera) {
    picker->setMediaTypes({kit::kMediaTypeImage});
    picker->setAllowsEditing(false);
    picker->setCameraDevice(kit::ImagePickerController::CameraDevice::Rear);
    picker->setCameraCaptureMode(kit::ImagePickerController::CameraCaptureMode::Photo);
    picker->setShowsCameraControls(true);
  } else {
    picker->setAllowsEditing(true);
    picker->setModalTransitionStyle(libraryTransition);
  }
  return picker;
}

void closePicker(kit::ImagePickerController& picker) {
  if (kit::Device::systemVersionNumber() >= 7.0) {
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  }
  picker.dismissViewController(true);
}

kit::ImagePtr keptPicture(const kit::ImagePickerControllerDelegate::MediaInfo& info) {
  kit::ImagePtr picked = info.editedImage ? info.editedImage : info.originalImage;
  if (!picked) return nullptr;
  const kit::Size size = picked->size();
  // The area decides, not the sides: 100 × 150 is 15000 and is redrawn as a square, while 60 × 240
  // is exactly 14400 and stays as picked. A redraw that gives nothing falls through to the picked
  // image, so a pick is not lost.
  if (size.width * size.height > kLargestArea) {
    if (kit::ImagePtr drawn = kit::image::redraw(*picked, kit::Size{kSide, kSide})) return drawn;
  }
  // A small picture is kept as picked.
  return picked;
}

std::optional<std::string> uploadBytes(const kit::ImagePtr& picture) {
  // No picture gives no bytes; callers must check the optional before sending.
  return picture ? kit::image::jpegRepresentation(*picture, 0.5) : std::nullopt;
}

void clearPictureCache() {
  kit::image::ImageDownloadCache::shared().clearMemory();
  kit::image::ImageDownloadCache::shared().clearDisk();
}

}  // namespace hl::classphoto
