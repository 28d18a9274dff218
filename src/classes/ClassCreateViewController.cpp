/*
 * Runs the create-class form and the page shown after it. The form gathers a name from its text
 * field, an optional photo through a source sheet and picker, and a school through a pushed
 * chooser that reports back as a delegate. Confirming checks the name and school, sends them with
 * the photo bytes, and on acceptance copies the new class's details into the success page before
 * pushing it. That page reads them once while loading, then leads on to inviting friends or back
 * to the contacts screen.
 */
#include "classes/ClassCreateViewController.h"

#include "classes/ClassPhotoChoice.h"
#include "classes/InvitationFriendViewController.h"
#include "contacts/ContactsViewController.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// A colour text that cannot be read gives white instead of stopping the page from building.
kit::Color createClassColour(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor());
}

kit::Font createClassFont() { return kit::Font::named("Hiragino Sans GB W3", 20); }

}  // namespace

// --- The form ------------------------------------------------------------------------------------

void ClassCreateViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  auto self = shared_from(this);
  // The buttons belong to this screen and hold their actions, so these capture it weakly; a strong
  // pointer would form a cycle and the screen would not be released.
  std::weak_ptr<ClassCreateViewController> weak = self;
  view()->setBackgroundColor(createClassColour("#EFFAFE"));
  const double w = kit::Screen::mainBounds().width();

  m_classCreatTextView = std::make_shared<kit::View>(kit::Rect(0, 84, w, 35));
  m_classCreatTextView->setBackgroundColor(createClassColour("#FAFEFF"));
  view()->addSubview(m_classCreatTextView);
  m_nameField = std::make_shared<kit::TextField>(kit::Rect(20, 0, w, 35));
  m_nameField->setPlaceholder("请填写班级名称（字数限制）");
  m_nameField->setFont(createClassFont());
  m_nameField->setTextColor(kit::Color::black());
  // Makes the return key reach textFieldShouldReturn, which puts the keyboard away.
  m_nameField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
  m_classCreatTextView->addSubview(m_nameField);

  m_uploadPic = std::make_shared<kit::ImageView>(kit::Rect((w - 100) / 2, 139, 96, 100));
  m_uploadPic->setImage(kit::Image::named("5"));
  // 48 is half of the 96-point width, which rounds the picture off; clipping is needed for the
  // image itself to follow that outline.
  m_uploadPic->setCornerRadius(48);
  m_uploadPic->setClipsToBounds(true);
  view()->addSubview(m_uploadPic);
  // A clear button added after the picture lies on top of it and takes the tap that opens the
  // source sheet.
  m_changeImageBtn = std::make_shared<kit::Button>(kit::Rect(w / 2 - 48, 139, 100, 100));
  m_changeImageBtn->setBackgroundColor(kit::Color::clear());
  m_changeImageBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->changeImageBtnAction();
  });
  view()->addSubview(m_changeImageBtn);

  m_creatClassUploadPic = std::make_shared<kit::Label>(kit::Rect(0, 259, w, 20));
  m_creatClassUploadPic->setText("点击上传班级照片");
  m_creatClassUploadPic->setTextAlignment(kit::TextAlignment::Center);
  view()->addSubview(m_creatClassUploadPic);

  m_selectSchoolBtn = std::make_shared<kit::Button>(kit::Rect(0, 299, w, 36));
  m_selectSchoolBtn->setBackgroundColor(kit::Color::whiteColor());
  m_selectSchoolBtn->setTitle("选择学校");
  m_selectSchoolBtn->setTitleColor(kit::Color::black());
  m_selectSchoolBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->selectSchoolBtnAction();
  });
  view()->addSubview(m_selectSchoolBtn);

  // Half of the 276-point width is 138, so the button is centred: on a 320-point screen it runs
  // from 22 to 298.
  m_confirmBtn = std::make_shared<kit::Button>(kit::Rect(w / 2 - 138, 355, 276, 36));
  m_confirmBtn->setTitle("确认");
  m_confirmBtn->setBackgroundImage(kit::Image::named("roundRect-10"));
  m_confirmBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->confirmBtnAction();
  });
  view()->addSubview(m_confirmBtn);
}

void ClassCreateViewController::touchesBegan(const kit::Touch& touch) {
  BaseViewController::touchesBegan(touch);
  view()->endEditing(true);
}

bool ClassCreateViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// --- The photo -----------------------------------------------------------------------------------------

void ClassCreateViewController::changeImageBtnAction() {
  // The sheet may outlive the screen. With a weak pointer the choice is then dropped instead of
  // presenting a picker from a screen that is gone.
  std::weak_ptr<ClassCreateViewController> weak = shared_from(this);
  classphoto::showSourceSheet([weak](kit::ImagePickerController::SourceType source) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->presentViewController(
        classphoto::makePicker(source, std::static_pointer_cast<kit::ImagePickerControllerDelegate>(screen),
                               kit::ViewController::ModalTransitionStyle::CrossDissolve),
        true);
  });
}

void ClassCreateViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                              const MediaInfo& info) {
  // Closing comes first so that the picker goes away even when no usable picture came back.
  classphoto::closePicker(picker);
  kit::ImagePtr kept = classphoto::keptPicture(info);
  // Without a picture the earlier photo and its bytes stay as they were.
  if (!kept) return;
  m_userImage = kept;
  m_uploadPic->setImage(kept);
  classphoto::clearPictureCache();
  // These bytes are what confirming sends; m_userImage is the picture on display. Until a photo is
  // chosen m_imageData stays unset, and confirming does not insist on one.
  m_imageData = classphoto::uploadBytes(kept);
}

void ClassCreateViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  classphoto::closePicker(picker);
}

// --- The school ----------------------------------------------------------------------------------------

void ClassCreateViewController::selectSchoolBtnAction() {
  auto chooser = std::make_shared<SearchSchoolViewController>();
  // The chooser gets its delegate before it is pushed, so a choice made there comes back through
  // confirmSelectSchoolDelegate.
  chooser->setDelegate(std::static_pointer_cast<SearchSchoolViewDelegate>(shared_from(this)));
  if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

void ClassCreateViewController::confirmSelectSchoolDelegate(const SchoolListDTO& school) {
  // A missing id or name is stored as empty text. Choosing again overwrites both, so the id and
  // name come from the same school.
  m_schoolId = school.schoolId.value_or("");
  m_schoolName = school.schoolName.value_or("");
  m_selectSchoolBtn->setTitle(m_schoolName);
}

// --- Creating ------------------------------------------------------------------------------------------

void ClassCreateViewController::confirmBtnAction() {
  // The name is tested before the school, so with both missing the user sees the name tip first
  // and the school tip on the next try. Neither case sends a request.
  const std::string name = m_nameField->text();
  if (name.empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kNoNameTip), view(), 1);
    return;
  }
  // The stored name stands for "a school was chosen": it starts empty and is filled by the
  // chooser's answer.
  if (m_schoolName.empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kNoSchoolTip), view(), 1);
    return;
  }
  // Both handlers hold the screen strongly, so it still exists when the answer arrives, even if
  // the user has gone back meanwhile.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().createClassroom(
      name, m_schoolId, m_imageData,
      [self](const kit::Json& answer) {
        // A refusal shows the platform's message and leaves the form filled in for another try.
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), self->view(), 1);
          return;
        }
        // The object test must come before the key lookup. An answer without "clasInfo" gives an
        // empty object, so an accepted class still gets its success page, with blank name, number
        // and photo address.
        const kit::Json info =
            answer.is_object() && answer.contains("clasInfo") ? answer["clasInfo"] : kit::Json::object();
        auto success = std::make_shared<creatSuccessViewController>();
        // Filled before the push because viewDidLoad copies these into the labels and image once;
        // values set after loading would not show.
        success->classroomName = DictStringForKey(info, "classroomName").value_or("");
        success->classRoomPopId = DictStringForKey(info, "classroom_popId").value_or("");
        success->classAvatar = DictStringForKey(info, "avatar").value_or("");
        // If the form has already left its navigation controller, the success page is dropped.
        if (auto navigation = self->navigationController()) navigation->pushViewController(success, true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kFailedTip), self->view(), 1);
      });
}

// --- The success page ---------------------------------------------------------------------------------------

void creatSuccessViewController::viewDidLoad() {
  // The three public texts must be set by now; nothing here reads them again later.
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(createClassColour("#EFFAFE"));
  const kit::Rect screen = kit::Screen::mainBounds();
  m_textFieldBackground = std::make_shared<kit::View>(kit::Rect(0, 79, screen.width(), 70));
  m_textFieldBackground->setBackgroundColor(createClassColour("#FAFEFF"));
  view()->addSubview(m_textFieldBackground);

  m_classImage = std::make_shared<LumoImageView>(kit::Rect(10, 10, 50, 50));
  m_classImage->setImageForAllSDK(classAvatar, kit::Image::named("defaultHeadImage"));
  m_textFieldBackground->addSubview(m_classImage);
  m_className = std::make_shared<kit::Label>(kit::Rect(85, 10, 150, 30));
  m_className->setText(classroomName);
  m_className->setFont(createClassFont());
  m_className->setTextColor(kit::Color::black());
  m_textFieldBackground->addSubview(m_className);
  m_classPodId = std::make_shared<kit::Label>(kit::Rect(85, 40, 150, 20));
  m_classPodId->setText(classRoomPopId);
  m_classPodId->setFont(createClassFont());
  m_textFieldBackground->addSubview(m_classPodId);

  // The button is centred across the screen, and its top edge sits at half the screen height.
  m_inviteBtn = std::make_shared<kit::Button>(kit::Rect(screen.width() / 2 - 138, screen.height() / 2, 276, 36));
  m_inviteBtn->setTitle(kInviteTitle);
  m_inviteBtn->setBackgroundImage(kit::Image::named("roundRect-10"));
  std::weak_ptr<creatSuccessViewController> weak = shared_from(this);
  m_inviteBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->inviteFriendsBtnAction();
  });
  view()->addSubview(m_inviteBtn);
}

void creatSuccessViewController::inviteFriendsBtnAction() {
  auto invite = std::make_shared<InvitationFriendViewController>();
  // Set before the push, so the invite screen has it when it loads. This flag is all that is
  // handed over; the class's name and number are not passed.
  invite->setIsNewCreatClass(true);
  if (auto navigation = navigationController()) navigation->pushViewController(invite, true);
}

// With a stack of contacts, form and this page, going back skips the form and lands on contacts.
// With no contacts screen in the stack it goes one step back, to the screen just below.
void creatSuccessViewController::backBtnToClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<ContactsViewController>(screen)) {
      navigation->popToViewController(screen, true);
      // Leaves at once, because the pop changes the stack this loop is walking.
      return;
    }
  }
  navigation->popViewController(true);
}

}  // namespace hl
