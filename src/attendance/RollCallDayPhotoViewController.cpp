/*
 * Shows the roll-call photo and replaces or deletes it, keeping three things in step: the picture
 * on the page, the copy in the user defaults and the path held by whoever observes the change
 * notification. A retake goes from the camera picker to an upload, and only an accepted answer
 * updates all three and closes the page. A deletion is confirmed by an alert, clears the stored
 * copy, posts an empty path and closes a second later.
 */
#include "attendance/RollCallDayPhotoViewController.h"

#include <string>
#include <vector>

#include "attendance/SendRollCallPicClient.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "media/NSDataImage.h"

namespace hl {

void rollCallLightStatusBar() {
  if (kit::Device::systemVersionNumber() >= 7.0) {
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  }
}

void rollCallOpenCamera(kit::ViewController& screen, std::weak_ptr<kit::ImagePickerControllerDelegate> delegate) {
  // Tested before a picker exists, so a device without a camera gets only the alert. That alert
  // has no delegate, so its button merely dismisses it.
  if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera)) {
    auto alert = std::make_shared<kit::AlertView>(
        RollCallDayPhotoViewController::kNoCameraTitle, RollCallDayPhotoViewController::kNoCameraText,
        std::weak_ptr<kit::AlertViewDelegate>(), RollCallDayPhotoViewController::kNoCameraButton);
    alert->show();
    return;
  }
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::Camera);
  picker->setModalTransitionStyle(kit::ViewController::ModalTransitionStyle::CrossDissolve);
  // The delegate is passed on weakly, so an open camera doesn't by itself keep the screen behind
  // it alive.
  picker->setDelegate(std::move(delegate));
  screen.presentViewController(picker, true);
}

// Works only while a shared pointer owns the page, so it can't be called from the constructor.
std::shared_ptr<RollCallDayPhotoViewController> RollCallDayPhotoViewController::self() {
  return std::static_pointer_cast<RollCallDayPhotoViewController>(shared_from_this());
}

void RollCallDayPhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Must come before the next line, since it creates `imageView`.
  RollCallDayPhotoViewControllerLayout();
  imageView->setImage(uploadedImage);
}

void RollCallDayPhotoViewController::RollCallDayPhotoViewControllerLayout() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  // On a screen 568 high the picture spans 74 to 488, which leaves 16 points above the buttons at
  // 504.
  imageView = std::make_shared<kit::ImageView>(kit::Rect(10, 74, w - 20, screen.height() - 154));
  imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  view()->addSubview(imageView);

  // The 60 points are two 20-point margins and a 20-point gap: at width 320 each button is 130
  // wide, spanning 20 to 150 and 170 to 300.
  const double buttonWidth = (w - 60) / 2;
  removePicBtn = std::make_shared<kit::Button>(kit::Rect(20, screen.height() - 64, buttonWidth, 44));
  retakePicBtn = std::make_shared<kit::Button>(kit::Rect(40 + buttonWidth, screen.height() - 64, buttonWidth, 44));
  // On the two phone heights the buttons move 10 points towards each other's side.
  if (screen.height() == 480 || screen.height() == 568) {
    // At width 320 the shift uses up the whole gap: the buttons then span 30 to 160 and 160 to 290
    // and touch.
    kit::Rect remove = removePicBtn->frame();
    kit::Rect retake = retakePicBtn->frame();
    remove.origin.x += 10;
    retake.origin.x -= 10;
    removePicBtn->setFrame(remove);
    retakePicBtn->setFrame(retake);
  }
  const std::pair<std::shared_ptr<kit::Button>, const char*> buttons[] = {{removePicBtn, "删除照片"},
                                                                         {retakePicBtn, "重新拍照"}};
  for (const auto& [button, title] : buttons) {
    button->setTitle(title);
    button->setTitleColor(kit::Color::whiteColor());
    button->setBackgroundColor(kit::Color::rgb255(0x60, 0xCD, 0xF6));
    button->setCornerRadius(4);
    view()->addSubview(button);
  }
  // The page owns the buttons and they own these closures, so a strong pointer here would form a
  // cycle and the page would never be freed.
  std::weak_ptr<RollCallDayPhotoViewController> weak = self();
  removePicBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->removePhoto();
  });
  retakePicBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto me = weak.lock()) me->retakePhoto();
  });
}

// --- Retaking --------------------------------------------------------------------------------

void RollCallDayPhotoViewController::retakePhoto() {
  rollCallOpenCamera(*this, std::static_pointer_cast<kit::ImagePickerControllerDelegate>(self()));
}

void RollCallDayPhotoViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                   const MediaInfo& info) {
  rollCallLightStatusBar();
  picker.dismissViewController(false);
  // The picker is already dismissed by now; without an original image nothing is uploaded and the
  // current photo stays.
  if (!info.originalImage) return;
  uploadPicture(info.originalImage);
}

void RollCallDayPhotoViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  rollCallLightStatusBar();
  picker.dismissViewController(true);
}

void RollCallDayPhotoViewController::uploadPicture(const kit::ImagePtr& picture) {
  uploadedImage = picture;
  // A waiting view that stays until the answer, taking the touches: the page closes on
  // the new photo's path, and a delete or a second photo meanwhile would race it.
  showWaitNotHideView();
  // Held strongly by both callbacks, so the page outlives the request even if it leaves the
  // navigation stack first.
  auto me = self();
  SendRollCallPicClient::sharedClient().sendPic(
      picture,
      [me, picture](const SendPicRet& ret) {
        me->removeAllWaitingView();
        // A refusal ends here with the server's text: picture, stored copy and path stay as they
        // were, and the page remains open for another try.
        if (ret.ret != "0") {
          me->showMsg(ret.msg);
          return;
        }
        me->imageView->setImage(picture);
        if (auto jpeg = Image::dataWithImage(picture)) {
          // Stored as a binary value, the only kind `storedPhoto` accepts when reading it back.
          kit::UserDefaults::standard().setObject(
              kRollCallPhotoKey, kit::Json::binary(std::vector<std::uint8_t>(jpeg->begin(), jpeg->end())));
        }
        // Carries the server's path as payload, and is posted before the pop, while the page is
        // still in place.
        kit::NotificationCenter::defaultCenter().post(kChangeRollCallPhoto, me.get(), ret.path);
        if (auto nav = me->navigationController()) nav->popViewController(true);
      },
      [me](const PlatformError&) { me->showError(); });
}

// --- Deleting --------------------------------------------------------------------------------

void RollCallDayPhotoViewController::removePhoto() {
  auto alert = std::make_shared<kit::AlertView>(kDeleteQuestion, "",
                                                std::static_pointer_cast<kit::AlertViewDelegate>(self()), "取消",
                                                std::vector<std::string>{"确认"});
  alert->show();
}

void RollCallDayPhotoViewController::clickedButtonAtIndex(kit::AlertView&, int buttonIndex) {
  // Index 1 is "确认"; "取消" comes first and changes nothing. The no-camera alert never arrives here,
  // having no delegate.
  if (buttonIndex != 1) return;
  forgetStoredPhoto();
  kit::NotificationCenter::defaultCenter().post(kChangeRollCallPhoto, this, std::string());
  showMsg(kDeletedText);
  auto me = self();
  // The second's delay leaves the message readable. The strong pointer keeps the page alive until
  // then, and the null test covers a page that has no navigation controller by that time.
  kit::RunLoop::main().after(1.0, [me] {
    if (auto nav = me->navigationController()) nav->popViewController(true);
  });
}

// --- The kept picture ---------------------------------------------------------------------------

kit::ImagePtr RollCallDayPhotoViewController::storedPhoto() {
  const kit::Json stored = kit::UserDefaults::standard().objectForKey(kRollCallPhotoKey);
  // Covers both a missing entry and one of another type, so the read below can't fail on the kind
  // of value.
  if (!stored.is_binary()) return nullptr;
  const auto& bytes = stored.get_binary();
  return kit::Image::fromData(std::string(bytes.begin(), bytes.end()));
}

void RollCallDayPhotoViewController::forgetStoredPhoto() {
  kit::UserDefaults::standard().removeObjectForKey(kRollCallPhotoKey);
}

}  // namespace hl
