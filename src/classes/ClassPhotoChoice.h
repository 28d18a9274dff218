#pragma once
// The class picture's choice, shared by the create-class and class management
// screens: the sheet "选择更改头像方式" ("拍照", "相册", "取消"), the picker for the
// source chosen, and the picture kept of a pick (larger than 120 × 120 pixels in
// area: redrawn at 120 × 120; else as picked) with its upload bytes. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/ImagePickerController.h"

namespace hl::classphoto {

inline constexpr double kLargestArea = 14400;
inline constexpr double kSide = 120;

// Shows the sheet in the key window; `chosen` hears the source of "拍照" or "相册".
void showSourceSheet(std::function<void(kit::ImagePickerController::SourceType)> chosen);
// The picker for the source: the rear camera in photo mode with its own controls, or
// the library with editing allowed, shown with `libraryTransition` (each screen has
// its own).
std::shared_ptr<kit::ImagePickerController> makePicker(kit::ImagePickerController::SourceType source,
                                                       std::weak_ptr<kit::ImagePickerControllerDelegate> delegate,
                                                       kit::ViewController::ModalTransitionStyle libraryTransition);
// Closes the picker after a pick or a cancel: the status bar turns light first (on
// system 7 and later, whose bars the screens draw under it), then the picker goes.
void closePicker(kit::ImagePickerController& picker);
// The picture kept of a pick: the edited image, else the original; nullptr without one.
kit::ImagePtr keptPicture(const kit::ImagePickerControllerDelegate::MediaInfo& info);
// The upload bytes of a kept picture: JPEG at quality 0.5.
std::optional<std::string> uploadBytes(const kit::ImagePtr& picture);
// Remote pictures load afresh after a class picture changed.
void clearPictureCache();

}  // namespace hl::classphoto
