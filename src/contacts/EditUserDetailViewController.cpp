/*
 * Lets the signed-in user edit nickname, sex, birthday, email and head picture, and sends changes
 * as they are made, with no separate save step. An edit travels from the cell callbacks through
 * setParamValue to rightBtnAction, which checks it, and on to sendSave; a picked picture joins at
 * rightBtnAction. One save runs at a time, and changes made meanwhile are folded into a single
 * follow-up. The page therefore keeps several copies of the texts: as typed, as last passed by the
 * checks, as in flight, and as accepted by the platform. didSave and didFailSave reconcile them
 * when the answer comes.
 */
#include "contacts/EditUserDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "contacts/ProfilePageViewController.h"
#include "contacts/sortByFirstChat.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/NSStringString.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kEditProfileCellIdentifier = "userDetailCell";

kit::Json editProfileRow(const char* title) { return kit::Json{{"cellName", title}, {"content", ""}}; }

}  // namespace

// The order of both code lists matters, since setParamValue uses an option's position in its list
// as the index here. Position 2 of "学制" gives "22"; the grade codes filled in below run from "1"
// at position 0 to "16" at position 15.
EditUserDetailViewController::EditUserDetailViewController()
    : m_userDataArr{{editProfileRow("账号")},
                    {editProfileRow("昵称"), editProfileRow("性别"), editProfileRow("生日"), editProfileRow("邮箱")},
                    {editProfileRow("学制"), editProfileRow("所在学校"), editProfileRow("所在年级"),
                     editProfileRow("角色")}},
      m_numberArr{"11", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "100", "200", "201", "202"} {
  for (int grade = 1; grade <= 16; ++grade) m_classNumberArr.push_back(std::to_string(grade));
}

// --- Life cycle ----------------------------------------------------------------------------------------------

void EditUserDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  titleLabel()->setFont(kit::Font::system(16));
  titleLabel()->setTextColor(kit::Color::whiteColor());
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2FBFE").value_or(kit::Color::whiteColor()));
  m_editDetailTableView = std::make_shared<kit::TableView>(kit::Rect(0, 44, screen.width(), screen.height() - 44));
  // The delegates are made from a shared pointer to the page, so this has to run after the page is
  // owned by one, which is not yet so in the constructor.
  auto self = shared_from(this);
  m_editDetailTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_editDetailTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_editDetailTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_editDetailTableView->setBackgroundColor(kit::Color::clear());
  // Below the bar, so the bar's back button stays on top.
  if (navigationBG) {
    view()->insertSubviewBelow(m_editDetailTableView, navigationBG.get());
  } else {
    view()->addSubview(m_editDetailTableView);
  }

  m_nickName = m_personDto.name;
  m_birthday = m_personDto.birthday;
  m_personSex = m_personDto.sex;
  m_email = m_personDto.email;
  m_role = m_personDto.userType;
  // Has to follow the assignments above, because currentTexts reads those members. The record's
  // own texts count as both accepted and checked, so a refusal before the first save already has a
  // value to go back to.
  m_confirmed = currentTexts();
  m_checked = m_confirmed;

  // A tap outside the rows ends editing.
  std::weak_ptr<EditUserDetailViewController> weak = self;
  // The view holds the recognizer and the recognizer holds this closure, so a strong pointer to
  // the page would form a cycle and keep it alive.
  auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->tapGestureRecognizerAction();
  });
  // The touch is still delivered to the view under it; the recognizer merely watches.
  tap->setCancelsTouchesInView(false);
  tap->setDelegate(std::static_pointer_cast<kit::GestureRecognizerDelegate>(self));
  view()->addGestureRecognizer(tap);
}

// Ending editing is also what saves: the field that gives up focus reports its end of editing,
// which leads to setParamValue.
void EditUserDetailViewController::tapGestureRecognizerAction() { resignKeyBoardInView(view()); }

void EditUserDetailViewController::backPerviousView() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void EditUserDetailViewController::tip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- Checks --------------------------------------------------------------------------------------------------

std::optional<std::string> EditUserDetailViewController::nickNameRefusal(const std::string& nickName) {
  // The length is taken after removeBlankSpace, so a name with nothing left after it is refused as
  // empty; 12 passes and 13 does not. This copy serves the check alone: the name is stored and
  // sent as typed.
  const std::size_t length = kit::text::length(string::removeBlankSpace(nickName));
  if (length > 12) return std::string(kNickTooLong);
  if (length == 0) return std::string(kNickEmpty);
  return std::nullopt;
}

std::optional<std::string> EditUserDetailViewController::emailRefusal(const std::string& email) {
  // The whole text must be the address: junk around one does not pass.
  static const std::regex address("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  if (!email.empty() && !std::regex_match(email, address)) return std::string(kBadEmail);
  if (kit::text::length(email) > 50) return std::string(kEmailTooLong);
  return std::nullopt;
}

kit::ImagePtr EditUserDetailViewController::headImageFor(const kit::ImagePtr& picked) {
  if (!picked) return nullptr;
  const int width = kit::image::pixelWidth(*picked);
  const int height = kit::image::pixelHeight(*picked);
  // The test is on the pixel count, not on the sides: 200 x 70 is 14000, below 120 x 120 = 14400,
  // and goes through unscaled and not square. The widening to long long keeps the product of a
  // large photo from overflowing int.
  if (static_cast<long long>(width) * height <= kHeadImageSide * kHeadImageSide) return picked;
  kit::BitmapPtr pixels = kit::image::pixelsOf(*picked);
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  // Scaled so that the shorter side fills 120 pixels, then the middle cut out: the
  // picture keeps its proportions instead of being squeezed into the square.
  const double factor = std::max(static_cast<double>(kHeadImageSide) / width,
                                 static_cast<double>(kHeadImageSide) / height);
  // For 1200 x 800 the factors are 0.1 and 0.15; the larger gives 180 x 120, and the cut starts at
  // x = 30, y = 0. A narrow 100 x 400 is enlarged by 1.2 to 120 x 480 and cut at y = 180. The
  // lower bound of 120 keeps a rounding error from leaving a side too short for the cut.
  const int scaledWidth = std::max(kHeadImageSide, static_cast<int>(std::lround(width * factor)));
  const int scaledHeight = std::max(kHeadImageSide, static_cast<int>(std::lround(height * factor)));
  kit::BitmapPtr scaled = kit::image::scale(*pixels, scaledWidth, scaledHeight);
  if (!scaled) return nullptr;
  kit::BitmapPtr cut = kit::image::crop(*scaled, (scaledWidth - kHeadImageSide) / 2,
                                               (scaledHeight - kHeadImageSide) / 2, kHeadImageSide, kHeadImageSide);
  return cut ? kit::image::makeImage(cut, 1.0) : nullptr;
}

// --- Saving --------------------------------------------------------------------------------------------------

void EditUserDetailViewController::setParamValue(kit::TextField& field) {
  // The tag of the field decides which member it edits. The four profile texts leave the switch
  // with `stored` set and may start a save; the other cases return early, so changing them sends
  // nothing by itself.
  std::string* stored = nullptr;
  std::string text = field.text();
  switch (field.tag()) {
    case UserDetailTableViewCell::kNickNameTag:
      stored = &m_nickName;
      break;
    case UserDetailTableViewCell::kSexTag:
      stored = &m_personSex;
      break;
    case UserDetailTableViewCell::kBirthdayTag:
      stored = &m_birthday;
      // Keeps the date part alone: "1990-05-01 00:00:00" is stored as "1990-05-01".
      if (kit::text::length(text) > 10) text = kit::text::substringTo(text, 10);
      break;
    case UserDetailTableViewCell::kEmailTag:
      stored = &m_email;
      break;
    case UserDetailTableViewCell::kSchoolTag:
      return;
    case UserDetailTableViewCell::kEducationSystemTag: {
      // The title has to equal the list's key in EditUserDetail.plist. A text that is not in the
      // list yields "", which must be caught before std::stoul, as that throws on an empty string;
      // the code then becomes empty.
      const std::string at = parseDic(field.text(), "学制");
      const std::string* code = at.empty() ? nullptr : sortByFirstChat::safeObjectAtIndex(m_numberArr, std::stoul(at));
      m_educationSystem = code ? *code : std::string();
      return;
    }
    case UserDetailTableViewCell::kGradeTag: {
      const std::string at = parseDic(field.text(), "所在年级");
      const std::string* code = at.empty() ? nullptr : sortByFirstChat::safeObjectAtIndex(m_classNumberArr, std::stoul(at));
      m_classroom = code ? *code : std::string();
      return;
    }
    default:
      // Any tag not handled above lands here and is read as the role: "家长" becomes "0" and
      // whatever else the field holds becomes "1".
      m_role = field.text() == "家长" ? "0" : "1";
      return;
  }
  // The same edit can arrive twice, for example from the return key and then from the end of
  // editing that follows it. The second call finds the text already stored and stops here, so one
  // edit does not cause two saves.
  if (field.text() == *stored) return;
  *stored = text;
  if (m_resigning) return;  // the save that ends all editing sends it
  rightBtnAction();
}

EditUserDetailViewController::ProfileTexts EditUserDetailViewController::currentTexts() const {
  return {m_nickName, m_personSex, m_birthday, m_email};
}

// Tells whether another save would carry anything new. A picture counts until a save has delivered
// it, except while that same picture is already on its way.
bool EditUserDetailViewController::hasUnsentChange() const {
  if (currentTexts() != expectedTexts()) return true;
  return m_imageData && !(m_inFlight && m_inFlightImage == m_imageData);
}

// The one entrance to saving, for text edits and new pictures alike. It collects what is still
// being typed, replaces refused values, and then either sends or queues.
void EditUserDetailViewController::rightBtnAction() {
  // Resigning makes the active field report its end of editing, which calls setParamValue. With
  // the flag set that call just stores the text; without it, it would enter this method again and
  // start a save of its own before the checks below had run.
  m_resigning = true;
  resignKeyBoardInView(view());
  m_resigning = false;
  safetyConsiderations();
  // A refused value goes back to its last good one; the others stay as they are.
  std::optional<std::string> refusal = nickNameRefusal(m_nickName);
  if (refusal) m_nickName = m_checked.nickName;
  // Both checks run even if the nickname was refused, so two bad values are both put back. The
  // user sees one message, and the nickname's comes first.
  if (auto emailRefused = emailRefusal(m_email)) {
    if (!refusal) refusal = emailRefused;
    m_email = m_checked.email;
  }
  if (refusal) {
    tip(*refusal);
    // The restored value is so far in the members alone; the reload puts it into the visible
    // field.
    reloadRows();
    // A change that passed, folded into this save, still goes out.
    if (!hasUnsentChange()) return;
  }
  // By now refused values have been replaced, so these texts have all passed and can serve as the
  // fallback for the next refusal.
  m_checked = currentTexts();
  if (m_inFlight) {
    // Goes out with every current value once the save in flight has its answer.
    m_savePending = true;
    // Several edits during one save set the same flag and so lead to one follow-up, not one each.
    return;
  }
  sendSave();
}

void EditUserDetailViewController::safetyConsiderations() {
  // The values are texts from the start: the record's reader turns absent and null
  // fields into "", and every later value is a field's text or a code from a list.
  // So a missing value is already "" here, and the save sends what the user sees.
}

void EditUserDetailViewController::sendSave() {
  // Cleared before sending, so that an edit made while this save runs can set it anew.
  m_savePending = false;
  const ProfileTexts sent = currentTexts();
  // A snapshot is kept because the user may go on typing; the answer has to be judged against what
  // was sent, not against what the fields hold by then.
  m_inFlight = sent;
  m_inFlightImage = m_imageData;
  // A sex other than "男", the empty text included, is sent as "2".
  const std::string sexCode = sent.personSex == "男" ? "1" : "2";
  // The callbacks hold the page strongly, so it lives until the answer arrives even if the user
  // has already left it.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().updateUserInfo(
      m_inFlightImage, sent.nickName, sexCode, sent.birthday, sent.email,
      [self](const kit::Json& answer) { self->didSave(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->didFailSave(); });
}

void EditUserDetailViewController::didSave(const kit::Json& answer) {
  const ProfileTexts sent = m_inFlight.value_or(currentTexts());
  const std::optional<std::string> sentImage = m_inFlightImage;
  // The snapshot is copied out and cleared first, because the follow-up at the end relies on
  // hasUnsentChange and sendSave, which must see no save in flight.
  m_inFlight.reset();
  m_inFlightImage.reset();
  if (!envelope::retSucceeded(answer)) {
    tip(envelope::msg(answer));
    // Texts alone are taken back. A picture stays in m_imageData after a refusal and goes out
    // again with the next save.
    takeBackRefused(sent);
  } else {
    // Takes the sent texts and not the current ones, which may hold newer typing that the platform
    // has not seen.
    m_confirmed = sent;
    // The picture went out with this save: later saves need not send it again.
    if (sentImage && m_imageData == sentImage) m_imageData.reset();
    kit::NotificationCenter::defaultCenter().post("UpdateUseImage");
    const auto data = answer.find("data");
    if (data != answer.end() && data->is_string()) {
      const std::string url = data->get<std::string>();
      const std::string msg = envelope::msg(answer);
      ProfilePageViewController::forgetHeadPicture(url);
      auto self = shared_from(this);
      // The cached pictures are dropped so the old head image is not shown again from memory. An
      // empty address is not stored, which leaves the previous setting in place.
      kit::dispatch::main([self, url, msg] {
        kit::image::ImageCache::shared().clearMemory();
        if (!url.empty()) kit::UserDefaults::standard().setString("userHeadImageUrl", url);
        self->tip(msg);
      });
    }
  }
  if (!m_savePending) return;
  // An edit may have been undone while the save ran, or taken back just above; then nothing is
  // left to send and the flag is simply dropped.
  if (hasUnsentChange()) {
    sendSave();
  } else {
    m_savePending = false;
  }
}

void EditUserDetailViewController::didFailSave() {
  // Nothing is known to have changed: the values stay as typed for the next save.
  m_inFlight.reset();
  m_inFlightImage.reset();
  tip(kSaveFailed);
  // A queued save goes out without a check for changes, since the failed one delivered nothing
  // that is known of. sendSave clears the flag, so a second failure without a new edit ends here
  // and does not loop.
  if (m_savePending) sendSave();
}

// A value the platform refused goes back to the one it last accepted, so that the
// rows show what is stored.
void EditUserDetailViewController::takeBackRefused(const ProfileTexts& refused) {
  const auto takeBack = [](std::string& value, std::string& checked, const std::string& sent,
                           const std::string& confirmed) {
    // Leaves a field alone if the user has typed something newer since, or if this save did not
    // change it. With "A" accepted and "B" refused, a field still at "B" returns to "A", while one
    // that now reads "C" keeps "C".
    if (value != sent || sent == confirmed) return;
    value = confirmed;
    // The fallback moves too; otherwise a later failed check would bring the refused value back.
    checked = confirmed;
  };
  takeBack(m_nickName, m_checked.nickName, refused.nickName, m_confirmed.nickName);
  takeBack(m_personSex, m_checked.personSex, refused.personSex, m_confirmed.personSex);
  takeBack(m_birthday, m_checked.birthday, refused.birthday, m_confirmed.birthday);
  takeBack(m_email, m_checked.email, refused.email, m_confirmed.email);
  reloadRows();
}

void EditUserDetailViewController::reloadRows() {
  // There is no table before viewDidLoad has run.
  if (m_editDetailTableView) m_editDetailTableView->reloadData();
}

// --- Head image ----------------------------------------------------------------------------------------------

std::shared_ptr<LumoImageView> EditUserDetailViewController::classHeadImage() {
  // Made on first use, because both the header and saveDetail need it and either may ask first.
  // The radius of 35 is half the 70-point side the header gives it, which makes the picture round.
  if (!m_classHeadImage) {
    m_classHeadImage = std::make_shared<LumoImageView>();
    m_classHeadImage->setBackgroundColor(kit::Color::clear());
    m_classHeadImage->setImage(kit::Image::named("defaultHeadImage"));
    m_classHeadImage->setCornerRadius(35);
    m_classHeadImage->setClipsToBounds(true);
  }
  return m_classHeadImage;
}

std::shared_ptr<kit::Button> EditUserDetailViewController::changeImageBtn() {
  if (!m_changeImageBtn) {
    m_changeImageBtn = std::make_shared<kit::Button>();
    m_changeImageBtn->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<EditUserDetailViewController> weak = shared_from(this);
    m_changeImageBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->changeImageBtnAction();
    });
  }
  return m_changeImageBtn;
}

void EditUserDetailViewController::changeImageBtnAction() {
  auto sheet = std::make_shared<kit::ActionSheet>("选择更改头像方式", std::weak_ptr<kit::ActionSheetDelegate>(), "取消",
                                                  std::string(), std::vector<std::string>{"拍照", "相册"});
  sheet->setTag(100);
  std::weak_ptr<EditUserDetailViewController> weak = shared_from(this);
  sheet->setCompletion([weak](kit::ActionSheet& shown, int index) {
    auto page = weak.lock();
    if (!page) return;
    // The choice is matched by button title, so these texts have to stay equal to the ones given
    // to the sheet above. "取消" matches neither and does nothing.
    const std::string choice = shown.buttonTitleAtIndex(index);
    if (choice == "拍照") page->changeImageByCamera();
    if (choice == "相册") page->changeImageByPhoto();
  });
  sheet->showInView(view());
}

void EditUserDetailViewController::changeImageByCamera() {
  using Source = kit::ImagePickerController::SourceType;
  // Checked before the picker is set up, as a device may have no camera; the user then gets a
  // notice instead.
  if (!kit::ImagePickerController::isSourceTypeAvailable(Source::Camera)) {
    auto alert =
        std::make_shared<kit::AlertView>("提示", kNoCamera, std::weak_ptr<kit::AlertViewDelegate>(), "知道了");
    alert->show();
    return;
  }
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(Source::Camera);
  picker->setMediaTypes({kit::kMediaTypeImage});
  picker->setCameraCaptureMode(kit::ImagePickerController::CameraCaptureMode::Photo);
  picker->setShowsCameraControls(true);
  picker->setCameraDevice(kit::ImagePickerController::CameraDevice::Rear);
  picker->setNavigationBarHidden(false);
  picker->setAllowsEditing(true);
  picker->setDelegate(std::static_pointer_cast<kit::ImagePickerControllerDelegate>(shared_from(this)));
  presentViewController(picker, true);
}

void EditUserDetailViewController::changeImageByPhoto() {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
  picker->setMediaTypes({kit::kMediaTypeImage});
  picker->setAllowsEditing(true);
  picker->setModalTransitionStyle(kit::ViewController::ModalTransitionStyle::CrossDissolve);
  picker->setDelegate(std::static_pointer_cast<kit::ImagePickerControllerDelegate>(shared_from(this)));
  presentViewController(picker, true);
}

void EditUserDetailViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  // No light status bar is set here: the picker gives back, on closing, the style it
  // found, which is the app's light one.
  picker.dismissViewController(true);
}

void EditUserDetailViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                 const MediaInfo& info) {
  // The status bar as on cancelling (above).
  picker.dismissViewController(true);
  // Both pickers allow editing, so the user's own cut-out is preferred and the full picture is the
  // fallback.
  const kit::ImagePtr picked = info.editedImage ? info.editedImage : info.originalImage;
  m_userImage = headImageFor(picked);
  // A picture that could not be read or scaled ends here: nothing is shown or sent.
  if (!m_userImage) return;
  saveDetail();
}

void EditUserDetailViewController::saveDetail() {
  // The new picture is shown at once, without waiting for the platform's answer.
  classHeadImage()->setImage(m_userImage);
  kit::image::ImageCache::shared().clearAll();
  m_imageData = kit::image::jpegRepresentation(*m_userImage, 0.5);
  // The picture travels with the current texts. If one of those is refused, the unsent picture
  // still counts as a change in hasUnsentChange, so the save goes out with the restored text.
  rightBtnAction();
}

// --- The third section ---------------------------------------------------------------------------------------

const kit::Json& EditUserDetailViewController::editUserDetailDic() {
  // Read once and kept. A missing or unusable file becomes an empty object, so callers can look up
  // a title without checking; they then find no list.
  if (!m_editUserDetailDic) {
    m_editUserDetailDic =
        kit::plist::readFile(kit::paths::join(kit::paths::resources(), "EditUserDetail.plist")).value_or(kit::Json());
    if (!m_editUserDetailDic->is_object()) m_editUserDetailDic = kit::Json::object();
  }
  return *m_editUserDetailDic;
}

// Gives the position of the first equal entry as decimal text, or "" if the title or the text is
// unknown. In a list of "a", "b" the text "b" gives "1". Callers must test for "" before turning
// it into a number.
std::string EditUserDetailViewController::parseDic(const std::string& text, const std::string& title) {
  const kit::Json& lists = editUserDetailDic();
  const auto list = lists.find(title);
  if (list == lists.end() || !list->is_array()) return {};
  for (std::size_t i = 0; i < list->size(); ++i) {
    if ((*list)[i].is_string() && (*list)[i].get<std::string>() == text) return std::to_string(i);
  }
  return {};
}

void EditUserDetailViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.section == 2 && indexPath.row == 1) openSchoolSearch();
}

void EditUserDetailViewController::openSchoolSearch() {
  auto chooser = std::make_shared<SearchSchoolViewController>();
  chooser->setDelegate(std::static_pointer_cast<SearchSchoolViewDelegate>(shared_from(this)));
  if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

void EditUserDetailViewController::confirmSelectSchoolDelegate(const SchoolListDTO& school) {
  // A school without an id is kept as "". The counts are checked before the reload so that it
  // cannot name a row the table does not have.
  m_schoolId = school.schoolId.value_or("");
  // The school row shows again where the table has it.
  if (m_editDetailTableView && m_editDetailTableView->numberOfSections() > 2 &&
      m_editDetailTableView->numberOfRowsInSection(2) > 1) {
    m_editDetailTableView->reloadRowsAtIndexPaths({kit::IndexPath::forRow(1, 2)}, kit::TableViewRowAnimation::None);
  }
}

// --- Cell callbacks ------------------------------------------------------------------------------------------

void EditUserDetailViewController::textFieldDidBeginEditingForUserDetail(kit::TextField& field,
                                                                        const kit::IndexPath&) {
  // Remembered for keyboardWasShown, which needs to know which field to bring into view.
  m_editUserTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
}

bool EditUserDetailViewController::textFieldShouldReturnForUserDetail(kit::TextField& field, const kit::IndexPath&) {
  // Stores the value before focus is given up, so the end of editing that follows finds nothing
  // changed.
  setParamValue(field);
  field.resignFirstResponder();
  return true;
}

void EditUserDetailViewController::textFieldDidEndEditingForUserDetail(kit::TextField& field, const kit::IndexPath&) {
  setParamValue(field);
}

void EditUserDetailViewController::cellDatePickViewActionForUserDetail(kit::DatePicker&,
                                                                      kit::TextField& currentContent) {
  // A picked date takes the same way as typed text, so one equal to the stored birthday sends
  // nothing.
  setParamValue(currentContent);
}

void EditUserDetailViewController::doneBarBtnActionUserDetailCellDelegate(kit::BarButtonItem&,
                                                                         kit::TextField& currentContent) {
  setParamValue(currentContent);
}

bool EditUserDetailViewController::shouldReceiveTouch(kit::GestureRecognizer&, const kit::Touch& touch) {
  // Taps on the rows and on controls (the fields, the head image's button) reach them.
  if (!touch.view) return false;
  // The touched view is often a label or picture inside a cell, so its ancestors are searched as
  // well. Returning false keeps the recognizer from ending editing on such taps.
  for (const kit::View* v = touch.view; v; v = v->superview().get()) {
    if (dynamic_cast<const kit::TableViewCell*>(v) || dynamic_cast<const kit::Control*>(v)) return false;
  }
  return true;
}

// --- Keyboard ------------------------------------------------------------------------------------------------

void EditUserDetailViewController::keyboardWasShown(const kit::Notification& notification) {
  if (!m_editDetailTableView) return;
  const double k = kit::Keyboard::frameBegin(notification).height();
  kit::EdgeInsets insets = m_editDetailTableView->contentInset();
  // The extra room lets the last rows scroll clear of the keyboard, with 40 points to spare: a
  // keyboard 216 high gives 256.
  insets.bottom = k + 40;
  m_editDetailTableView->setContentInset(insets);
  m_editDetailTableView->setScrollIndicatorInsets(insets);
  auto field = m_editUserTextField.lock();
  if (!field) return;
  kit::Rect visible = view()->frame();
  visible.size.height -= k;
  // The field's origin in the page's own view: read in the field's cell it is always
  // near the top and would never call for the scroll.
  const kit::Point origin = field->convertPoint(kit::Point{0, 0}, view().get());
  // With a page 480 high and a keyboard of 216, 264 points stay visible. A field at y = 400 lies
  // outside, so the table scrolls to 400 - 216 - 40 = 144.
  if (!visible.contains(origin)) m_editDetailTableView->setContentOffset(kit::Point{0, origin.y - k - 40}, true);
}

void EditUserDetailViewController::keyboardWillBeHidden(const kit::Notification&) {
  if (!m_editDetailTableView) return;
  kit::EdgeInsets insets = m_editDetailTableView->contentInset();
  insets.bottom = 0;
  m_editDetailTableView->setContentInset(insets);
  m_editDetailTableView->setScrollIndicatorInsets(insets);
}

void EditUserDetailViewController::resignKeyBoardInView(const std::shared_ptr<kit::View>& view) {
  if (!view) return;
  // Walks a copy of the list: giving up focus can start a save whose refusal reloads the table,
  // and that may change the subviews during the loop.
  const std::vector<std::shared_ptr<kit::View>> subviews = view->subviews();
  for (const auto& subview : subviews) {
    resignKeyBoardInView(subview);
    if (std::dynamic_pointer_cast<kit::TextField>(subview) || std::dynamic_pointer_cast<kit::TextView>(subview)) {
      subview->resignFirstResponder();
    }
  }
}

// --- Table ---------------------------------------------------------------------------------------------------

int EditUserDetailViewController::numberOfSectionsInTableView(kit::TableView&) { return 2; }

int EditUserDetailViewController::numberOfRowsInSection(kit::TableView&, int section) {
  // A section outside the array has no rows, which also keeps the index below in range.
  return section >= 0 && section < static_cast<int>(m_userDataArr.size())
             ? static_cast<int>(m_userDataArr[static_cast<std::size_t>(section)].size())
             : 0;
}

double EditUserDetailViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 45; }

double EditUserDetailViewController::heightForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? kHeaderHeight : 20;
}

double EditUserDetailViewController::heightForFooterInSection(kit::TableView&, int) { return 0.01; }

std::shared_ptr<kit::TableViewCell> EditUserDetailViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<UserDetailTableViewCell>(table.dequeueReusableCell(kEditProfileCellIdentifier));
  if (!cell) {
    cell = std::make_shared<UserDetailTableViewCell>(kEditProfileCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    // Set once per cell: reused cells come from this page's own table, so the delegate stays
    // right.
    cell->delegate = std::static_pointer_cast<UserDetailTableViewCellDelegate>(shared_from(this));
  }
  // The rows show the values as they stand, not as the page got them.
  PersonalDetailModel shown = m_personDto;
  shown.name = m_nickName;
  shown.sex = m_personSex;
  shown.birthday = m_birthday;
  shown.email = m_email;
  // The clamp matches the three sections built in the constructor. A negative row is raised to 0
  // before the cast, which would otherwise turn it into a huge index; a row past the end gives an
  // empty descriptor.
  const auto& section = m_userDataArr[static_cast<std::size_t>(std::clamp(indexPath.section, 0, 2))];
  const kit::Json* descriptor = sortByFirstChat::safeObjectAtIndex(section, static_cast<std::size_t>(std::max(indexPath.row, 0)));
  cell->setEditUserViewItem(shown, indexPath, editUserDetailDic(), descriptor ? *descriptor : kit::Json::object());
  return cell;
}

std::shared_ptr<kit::View> EditUserDetailViewController::viewForHeaderInSection(kit::TableView&, int section) {
  const double width = kit::Screen::mainBounds().width();
  if (section != 0) return std::make_shared<kit::View>(kit::Rect(0, 0, width, 20));
  // The header is built once and handed out again on reloads, so a refused text that reloads the
  // rows does not reset the picture. Later pictures reach it through classHeadImage in saveDetail.
  if (m_header) return m_header;
  m_header = std::make_shared<kit::View>(kit::Rect(0, 0, width, kHeaderHeight));
  m_header->setBackgroundColor(Expanded::colorWithHexString("#F2FBFE").value_or(kit::Color::whiteColor()));
  auto background = std::make_shared<kit::ImageView>(kit::Image::named("editperson_info_bg.png"));
  background->setFrame(m_header->bounds());
  m_header->addSubview(background);
  const kit::Rect head((width - 70) / 2, 35, 70, 70);
  classHeadImage()->setFrame(head);
  // A picture picked on this page wins over the record's avatar, which is still the old one.
  if (m_userImage) {
    classHeadImage()->setImage(m_userImage);
  } else {
    classHeadImage()->setImageForAllSDK(m_personDto.userAvatar, kit::Image::named("defaultHeadImage"));
  }
  m_header->addSubview(classHeadImage());
  // The clear button lies exactly over the picture and takes its taps. The decorative frame is
  // added on top of it and must ignore touches, or it would swallow them.
  changeImageBtn()->setFrame(head);
  m_header->addSubview(changeImageBtn());
  auto frame = std::make_shared<kit::ImageView>(kit::Image::named("person_info_frame.png"));
  frame->setFrame(head);
  frame->setUserInteractionEnabled(false);
  m_header->addSubview(frame);
  return m_header;
}

}  // namespace hl
