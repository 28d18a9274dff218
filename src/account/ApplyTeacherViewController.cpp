/*
 * Lays out the application form in code, lets the user attach one photo and posts it together with
 * the typed note. A photo travels from the button over the picture to the sheet, from the sheet's
 * index to one of two pickers, and from the picker's delegate call through the area limit into
 * saveDetail, which leaves the JPEG bytes in m_imageData. Sending reads only those bytes and the
 * note. The screen must be owned by a shared_ptr, because the sheet, the pickers and the request
 * take their pointers to it from shared_from_this or weak_from_this.
 */
#include "account/ApplyTeacherViewController.h"

#include "kit/image/ImageDownloadCache.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A string that yields no colour gives a transparent one, so a mistyped code shows as a missing
// colour and not as a failure.
kit::Color hexColor(std::string_view hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

ApplyTeacherViewController::ApplyTeacherViewController() = default;

ApplyTeacherViewController::~ApplyTeacherViewController() = default;

void ApplyTeacherViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle("申请教师");
  view()->setBackgroundColor(hexColor("#F2FBFE"));
  const double width = kit::Screen::mainBounds().width();

  m_rightBtn = std::make_shared<kit::Button>();
  m_rightBtn->setTitle("确认");
  // The button is placed from the right edge: at a width of 320 it runs from 258 to 301, leaving
  // 19 points free.
  m_rightBtn->setFrame(kit::Rect(width - 62, kit::Device::systemVersionNumber() >= 7.0 ? 30 : 50, 43, 22.5));
  // The action holds a plain this: the screen owns the button, so a strong pointer here would
  // close a cycle and keep both alive.
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { rightBtnAction(); });
  navigationBG->addSubview(m_rightBtn);
  navigationBG->setUserInteractionEnabled(true);

  m_uploadPicLabel = std::make_shared<kit::Label>();
  m_uploadPicLabel->setFrame(kit::Rect(10, 84, width, 40));
  m_uploadPicLabel->setText("上传证件照片");
  m_uploadPicLabel->setTextColor(hexColor("#5D5D5D"));
  m_uploadPicLabel->setTextAlignment(kit::TextAlignment::Left);
  view()->addSubview(m_uploadPicLabel);

  m_uploadImage = std::make_shared<kit::ImageView>();
  // From here down each frame starts 20 points below the view before it: the label ends at 124,
  // the picture spans 144 to 214, the reminder 234 to 254 and the note 274 to 404. Changing one
  // height moves all that follows.
  m_uploadImage->setFrame(kit::Rect(10, m_uploadPicLabel->frame().maxY() + 20, 70, 70));
  m_uploadImage->setImage(kit::Image::named("upload_image_btn_backgroundImage"));
  view()->addSubview(m_uploadImage);

  m_uploadImageBtn = std::make_shared<kit::Button>();
  m_uploadImageBtn->setFrame(m_uploadImage->frame());
  m_uploadImageBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { uploadImageBtnAction(); });
  // Added after the picture and with the same frame, so the button lies on top and takes the tap
  // while the picture only displays.
  view()->addSubview(m_uploadImageBtn);

  m_remindLabel = std::make_shared<kit::Label>();
  m_remindLabel->setFrame(kit::Rect(10, m_uploadImage->frame().maxY() + 20, width, 20));
  m_remindLabel->setText("您需要上传您的教师资格证,或教育机构的聘用合同");
  m_remindLabel->setFont(kit::Font::system(12));
  m_remindLabel->setTextColor(hexColor("#5D5D5D"));
  m_remindLabel->setTextAlignment(kit::TextAlignment::Left);
  view()->addSubview(m_remindLabel);

  m_backupInfo = std::make_shared<kit::TextView>();
  m_backupInfo->setFrame(kit::Rect(10, m_remindLabel->frame().maxY() + 20, width - 20, 130));
  m_backupInfo->setBorderColor(hexColor("#D5D5D5"));
  m_backupInfo->setBorderWidth(0.5);
  view()->addSubview(m_backupInfo);
}

// --- Choosing the photo ---------------------------------------------------------------------------

void ApplyTeacherViewController::uploadImageBtnAction() {
  auto sheet = std::make_shared<kit::ActionSheet>("选择更改头像方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  "", std::vector<std::string>{"拍照", "相册"});
  sheet->setTag(kPhotoSheetTag);
  // Held weakly so that an open sheet does not keep the screen alive; if the screen is gone, the
  // choice is dropped.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  sheet->setCompletion([weak](kit::ActionSheet& shown, int index) {
    if (auto self = std::dynamic_pointer_cast<ApplyTeacherViewController>(weak.lock())) {
      self->actionSheetClickedButtonAtIndex(shown.tag(), index);
    }
  });
  auto window = kit::Application::shared().keyWindow();
  sheet->showInView(window ? std::static_pointer_cast<kit::View>(window) : view());
}

// The indexes follow the order of the titles given in uploadImageBtnAction, camera first and
// library second, so both places must change together. Any other index does nothing.
void ApplyTeacherViewController::actionSheetClickedButtonAtIndex(int tag, int buttonIndex) {
  if (tag != kPhotoSheetTag) return;
  if (buttonIndex == 0) {
    changeImageByCamera();
  } else if (buttonIndex == 1) {
    changeImageByPhoto();
  }
}

std::shared_ptr<kit::ImagePickerController> ApplyTeacherViewController::makePicker(
    kit::ImagePickerController::SourceType source) {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(source);
  // The base pointer from shared_from_this is unrelated to the delegate interface, hence the
  // dynamic cast across to it.
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(shared_from_this()));
  return picker;
}

void ApplyTeacherViewController::changeImageByPhoto() {
  auto picker = makePicker(kit::ImagePickerController::SourceType::PhotoLibrary);
  picker->setAllowsEditing(true);
  picker->setModalTransitionStyle(kit::ViewController::ModalTransitionStyle::FlipHorizontal);
  presentViewController(picker, true);
}

void ApplyTeacherViewController::changeImageByCamera() {
  auto picker = makePicker(kit::ImagePickerController::SourceType::Camera);
  picker->setMediaTypes({kit::kMediaTypeImage});
  picker->setCameraCaptureMode(kit::ImagePickerController::CameraCaptureMode::Photo);
  picker->setShowsCameraControls(true);
  picker->setNavigationBarHidden(false);
  picker->setCameraDevice(kit::ImagePickerController::CameraDevice::Rear);
  picker->setAllowsEditing(false);
  // The kit's camera screen has no full-screen layout setting: it lays itself out.
  presentViewController(picker, true);
}

void ApplyTeacherViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void ApplyTeacherViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                               const MediaInfo& info) {
  picker.dismissViewController(true);
  kit::ImagePtr picked = info.editedImage ? info.editedImage : info.originalImage;
  if (!picked) return;
  const kit::Size size = picked->size();
  // The area is compared, not the sides: 160 × 100 gives 16000 and is redrawn, while 200 × 70
  // gives 14000 and stays, as does exactly 120 × 120. The target is square whatever the photo's
  // proportions.
  if (size.width * size.height > kLargestArea) {
    kit::ImagePtr drawn = kit::image::redraw(*picked, kit::Size{kUploadSide, kUploadSide});
    // If the redraw yields nothing, the photo is kept at its full size.
    if (drawn) picked = drawn;
  }
  m_userImage = picked;
  saveDetail();
}

// Encodes once, at picking time, so a repeated send reuses the same bytes. It uses m_uploadImage
// unchecked and therefore needs viewDidLoad to have run.
void ApplyTeacherViewController::saveDetail() {
  m_uploadImage->setImage(m_userImage);
  // Remote pictures elsewhere load again from the network after this.
  kit::image::ImageDownloadCache::shared().clearMemory();
  kit::image::ImageDownloadCache::shared().clearDisk();
  m_imageData = m_userImage ? kit::image::jpegRepresentation(*m_userImage, 0.5) : std::nullopt;
}

// --- Sending ------------------------------------------------------------------------------------------

void ApplyTeacherViewController::rightBtnAction() {
  showWaitingView();
  auto screen = std::static_pointer_cast<ApplyTeacherViewController>(shared_from_this());
  // The note and the bytes are read at the moment of the tap. Without a photo the request still
  // goes out, with an empty optional in its place.
  HttpConnctionManager::sharedInstance().applyTeacher(
      m_backupInfo ? m_backupInfo->text() : std::string(), m_imageData,
      [screen](const kit::Json& answer) {
        // The waiting view goes first, so that it takes no tip with it.
        screen->removeWaitingView();
        // A refusal leaves the screen open with its entries, and an answer without "msg" gives an
        // empty tip.
        if (!envelope::retSucceeded(answer)) {
          screen->showTip(DictStringForKey(answer, "msg").value_or(std::string()));
        } else {
          screen->showTip(kAppliedText);
          if (auto navigation = screen->navigationController()) navigation->popViewController(true);
        }
      },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        screen->removeWaitingView();
        screen->showTip(kRequestFailedText);
      });
}

void ApplyTeacherViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
