/*
 * Builds a form with a picture, a name field and a save button, and uploads what was entered. A
 * picked image is shown at once and stored locally, and only its path is kept until saveBtnClicked
 * sends it with a copy of the group. Typing lifts the form and a touch outside lowers it, with
 * m_lifted keeping the two moves paired. Button, sheet and timer callbacks hold the screen weakly;
 * the upload callbacks hold it strongly until the request is over.
 */
#include "classes/CreateOwnChildViewController.h"

#include <typeinfo>

#include "app/MainTabBarViewController.h"
#include "classes/ClassPhotoChoice.h"
#include "classes/CreateClassViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr double kOwnChildLift = 80;
constexpr double kOwnChildLiftDuration = 0.3;

}  // namespace

void CreateOwnChildViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(m_group ? kChangeTitle : kCreateTitle);
  titleLabel()->setTextColor(kit::Color::black());
  auto self = shared_from(this);
  std::weak_ptr<CreateOwnChildViewController> weak = self;
  // Without a background view the controls go straight onto the main view, and the form is then
  // never lifted, since both callers of moveForm test m_bgView.
  std::shared_ptr<kit::View> form = m_bgView ? std::static_pointer_cast<kit::View>(m_bgView) : view();
  form->setUserInteractionEnabled(true);
  const double w = kit::Screen::mainBounds().width();

  // Centred: a width of 320 gives x = (320 - 100) / 2 = 110. The radius of 50 is half the side, so
  // with clipping the square picture shows as a circle; another size needs another radius.
  m_picture = std::make_shared<LumoImageView>(kit::Rect((w - 100) / 2, 20, 100, 100));
  m_picture->setCornerRadius(50);
  m_picture->setClipsToBounds(true);
  m_picture->setImageForAllSDK(m_group ? m_group->m_strChildPicture : std::string(),
                               kit::Image::named("defalut_child.jpg"));
  form->addSubview(m_picture);
  // Lies exactly over the picture and is added after it, so it is on top and receives the taps.
  m_pictureBtn = std::make_shared<kit::Button>(m_picture->frame(), kit::ButtonType::Custom);
  m_pictureBtn->setBackgroundColor(kit::Color::clear());
  m_pictureBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->pictureBtnClicked();
  });
  form->addSubview(m_pictureBtn);
  auto hint = std::make_shared<kit::Label>(kit::Rect(0, 125, w, 20));
  hint->setText("点击可修改");
  hint->setTextColor(kit::Color::white(0.5));
  hint->setTextAlignment(kit::TextAlignment::Center);
  form->addSubview(hint);

  auto label = std::make_shared<kit::Label>(kit::Rect(20, 165, 60, 30));
  label->setText("学员");
  label->setTextColor(kit::Color::black());
  form->addSubview(label);
  // The current name is shown only as a placeholder, so the field itself starts empty.
  // saveBtnClicked relies on this: an empty field means the name was not changed.
  const std::string placeholder = m_group && !m_group->m_strChildName.empty() ? m_group->m_strChildName : "输入学员名";
  // Ends 20 points from the right edge: for a width of 320 it spans 80 to 300.
  m_childName = std::make_shared<kit::TextField>(kit::Rect(80, 165, w - 100, 30));
  m_childName->setPlaceholder(placeholder);
  // This makes the field call textFieldShouldBeginEditing, which lifts the form.
  m_childName->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  form->addSubview(m_childName);
  auto separator = std::make_shared<kit::ImageView>(kit::Rect(20, 197, w - 40, 1));
  separator->setImage(kit::Image::named("classDetailSep"));
  form->addSubview(separator);

  m_saveBtn = std::make_shared<kit::Button>(kit::Rect((w - 100) / 2, 220, 100, 30), kit::ButtonType::Custom);
  m_saveBtn->setTitle("保存");
  m_saveBtn->setTitleColor(kit::Color::whiteColor());
  m_saveBtn->setBackgroundColor(kit::Color::rgb255(96, 205, 246));
  m_saveBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->saveBtnClicked();
  });
  form->addSubview(m_saveBtn);
}

bool CreateOwnChildViewController::textFieldShouldBeginEditing(kit::TextField& field) {
  (void)field;
  // The form rises above the keyboard while the name is typed.
  if (m_bgView && !m_lifted && m_bgView->frame().y() > 0) {
    // m_lifted stops a second lift when editing begins again without a touch outside. A form at y
    // 64 goes to -16 once and comes back to 64 in touchesBegan.
    moveForm(-kOwnChildLift);
    m_lifted = true;
  }
  return true;
}

// Needs a non-null m_bgView, which both callers check. The move is relative, so each lift must be
// matched by one equal move back or the form drifts. The block holds its own reference to the view
// and does not depend on the screen.
void CreateOwnChildViewController::moveForm(double dy) {
  auto form = m_bgView;
  kit::View::animate(kOwnChildLiftDuration, [form, dy] {
    kit::Rect frame = form->frame();
    frame.origin.y += dy;
    form->setFrame(frame);
  });
}

void CreateOwnChildViewController::touchesBegan(const kit::Touch& touch) {
  TabbarBaseViewController::touchesBegan(touch);
  if (m_lifted && m_bgView) {
    moveForm(kOwnChildLift);
    m_lifted = false;
  }
  view()->endEditing(true);
}

// --- The picture ------------------------------------------------------------------------------------

void CreateOwnChildViewController::pictureBtnClicked() {
  // No delegate is given because the choice arrives through the completion block below.
  auto sheet = std::make_shared<kit::ActionSheet>("选择图片", std::weak_ptr<kit::ActionSheetDelegate>(), "取消", "",
                                                  std::vector<std::string>{"拍照", "图库"});
  std::weak_ptr<CreateOwnChildViewController> weak = shared_from(this);
  sheet->setCompletion([weak](kit::ActionSheet&, int index) {
    auto screen = weak.lock();
    // 0 is the camera and 1 the library, in the order of the button titles; any other index, such
    // as cancelling, opens nothing.
    if (!screen || (index != 0 && index != 1)) return;
    auto picker = std::make_shared<kit::ImagePickerController>();
    picker->setSourceType(index == 0 ? kit::ImagePickerController::SourceType::Camera
                                     : kit::ImagePickerController::SourceType::PhotoLibrary);
    picker->setDelegate(std::static_pointer_cast<kit::ImagePickerControllerDelegate>(screen));
    screen->presentViewController(picker, true);
  });
  // Falls back to the screen's own view when the application has no key window.
  auto window = kit::Application::shared().keyWindow();
  sheet->showInView(window ? std::static_pointer_cast<kit::View>(window) : view());
}

void CreateOwnChildViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                 const MediaInfo& info) {
  // Closed first, so the picker also goes away when no usable image came back.
  classphoto::closePicker(picker);
  // The user's edited version wins; the original serves only when there is none.
  kit::ImagePtr picked = info.editedImage ? info.editedImage : info.originalImage;
  if (!picked) return;
  m_picture->setImage(picked);
  // The path is set only when the image was stored. Until then m_picturePath is empty and the
  // upload gets an empty path.
  if (auto name = LocalImageHelper::saveImage(picked)) m_picturePath = LocalImageHelper::getFinalPath(*name, true);
}

void CreateOwnChildViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  classphoto::closePicker(picker);
}

void CreateOwnChildViewController::saveIMContactsWith(const kit::Json& data) {
  CreateClassViewController::saveIMContactsWith(data);
}

// --- Saving --------------------------------------------------------------------------------------------

void CreateOwnChildViewController::saveBtnClicked() {
  // Works on a copy, so m_group keeps the old values if the upload fails.
  ADTIMGroup child = m_group.value_or(ADTIMGroup{});
  // A new student has no id yet and is sent with "0"; a change keeps the id from the group.
  if (!m_group) child.m_strChildId = "0";
  if (!m_childName->text().empty()) child.m_strChildName = m_childName->text();
  child.m_strSchoolName = "";
  child.m_strChildSex = "0";
  // Held strongly so that the view for the tips still exists when the answer arrives, even if the
  // user has left the screen.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().uploadHeadPic(
      child, m_picturePath.value_or(""),
      [self](const kit::Json& answer) {
        if (envelope::resultSucceeded(answer)) {
          kit::NotificationCenter::defaultCenter().post(kRefreshClassNotification);
          PubllicMaskViewHelper::showTipViewWith(std::string(kSavedTip), self->view(), 1);
        } else {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
        }
        // From here on the screen is held weakly: if it is closed during the delay, the timer
        // finds nothing to pop.
        std::weak_ptr<CreateOwnChildViewController> weak = self;
        kit::RunLoop::main().after(kBackDelay, [weak] {
          auto screen = weak.lock();
          auto navigation = screen ? screen->navigationController() : nullptr;
          if (!navigation) return;
          for (const auto& below : navigation->viewControllers()) {
            // Compares the exact type, so a subclass of the tab bar controller would not match. If
            // none is in the stack the screen stays where it is.
            if (below && typeid(*below) == typeid(MainTabBarViewController)) {
              navigation->popToViewController(below, true);
              return;
            }
          }
        });
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        // A failed request does not leave the screen, so the name and picture remain for another
        // try.
        PubllicMaskViewHelper::showTipViewWith(std::string(kFailedTip), self->view(), 1);
      });
}

}  // namespace hl
