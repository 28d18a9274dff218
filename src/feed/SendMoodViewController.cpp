/*
 * Composes a class post out of text with up to nine pictures or one video, and sends it. Pictures
 * live in two lists: imageArr feeds the strip on screen, while imageArrOriginal holds the full
 * pictures still waiting for upload and shrinks as they go up. The pickers, the pager and the
 * recorder change these lists or the video fields, and the strip or the preview is then laid out
 * again. Sending runs from send() through an alert to confirmSend(), which picks pictures, video
 * or plain text in that order. Uploads are chained, with an answer's handler starting the next
 * request, and sendTalkRequest() ends the chain. A success pops the composer; a failure ends in
 * sendFailed(), which gives the send button back.
 */
#include "feed/SendMoodViewController.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/LocationInfo.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/ClassVideoViewController.h"
#include "feed/FeedSupport.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/image/Images.h"
#include "kit/media/MovieStill.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/UIImageCS_Extensions.h"

namespace hl {
namespace {

// Tile height per tile width. On a 320-point screen a tile is (320 − 40) / 3 ≈ 93.3 wide and about
// 70.9 high.
constexpr double kComposerTileRatio = 0.76;

// Gives null once the composer is gone, so callers must test the result. Handlers hold the weak
// pointer because a strong one, kept by a button the composer itself owns, would keep both alive
// forever.
std::shared_ptr<SendMoodViewController> composerFrom(const std::weak_ptr<kit::ViewController>& weak) {
  return std::dynamic_pointer_cast<SendMoodViewController>(weak.lock());
}

// Any value of an answer as text (a number becomes its decimal text).
std::string composerText(const kit::Json& data, const char* key) {
  // A non-object and a missing key both give "", so a caller cannot tell them from an empty value.
  if (!data.is_object() || !data.contains(key)) return {};
  return DictStringForKey(data, key).value_or("");
}

// The `data` of an upload the platform accepted with an address; nullptr for a
// refusal, a missing or non-object `data`, or an empty "url": such a file counts as
// not uploaded, and no post goes out with an empty address.
const kit::Json* composerUploaded(const kit::Json& answer) {
  // The pointer returned leads into `answer` itself: read it while the answer is alive, as the
  // upload handlers do, and do not store it.
  if (feed::answerRet(answer) != 0 || !answer.is_object()) return nullptr;
  auto it = answer.find("data");
  if (it == answer.end() || !it->is_object()) return nullptr;
  return composerText(*it, "url").empty() ? nullptr : &*it;
}

}  // namespace

// Turns the passed records into shared ones, since the class chooser works on a shared list. The
// ids and names must be taken before `records` is moved away. No label exists yet at this point;
// buildLayout() shows the stored names later.
SendMoodViewController::SendMoodViewController(std::vector<MyClassListDTO> classroomListArr) {
  SharedClassList records;
  for (MyClassListDTO& record : classroomListArr) records.push_back(std::make_shared<MyClassListDTO>(std::move(record)));
  setClassroomIDsStr(records);
  classroomList = std::move(records);
}

SendMoodViewController::SendMoodViewController() = default;

SendMoodViewController::~SendMoodViewController() { kit::NotificationCenter::defaultCenter().removeObserver(this); }

// --- Rules ----------------------------------------------------------------------------------------

std::string SendMoodViewController::postText(const std::string& text) { return text == kPlaceholder ? std::string() : text; }

// Counts UTF-16 units, so an emoji outside the basic plane costs two. With 248 units typed the
// answer is 2. The comparison comes before the subtraction because the lengths are unsigned and
// would wrap around for a longer text.
long SendMoodViewController::charactersLeft(const std::string& text) {
  const std::size_t length = kit::text::toUtf16(text).size();
  return length >= kMaxLength ? 0 : static_cast<long>(kMaxLength - length);
}

// Text within the limit comes back unchanged. A longer one keeps 250 units, or 249 when unit 250
// is the first half of a surrogate pair; if it is the second half, the pair is whole and stays.
std::string SendMoodViewController::cutToLimit(const std::string& text) {
  std::u16string units = kit::text::toUtf16(text);
  if (units.size() <= kMaxLength) return text;
  std::size_t end = kMaxLength;
  // A pair of surrogates is one character: cut before it rather than through it.
  if (units[end - 1] >= 0xD800 && units[end - 1] <= 0xDBFF) --end;
  units.resize(end);
  return kit::text::fromUtf16(units);
}

// The buffer holds the longest result: in UTF-8 the fixed characters take 24 bytes, a long at most
// 20, and the terminator one.
std::string SendMoodViewController::counterText(long left) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "您还可以输入%ld个字", left);
  return buffer;
}

// Makes the smaller picture the strip draws, sized for three tiles each way. On a 320-point screen
// that is 280 × 212.8. A picture smaller than this in either direction is returned as the same
// object, and so is one whose copy fails, so the result is null just for a null input.
kit::ImagePtr SendMoodViewController::displayCopy(const kit::ImagePtr& image, double screenWidth) {
  if (!image) return image;
  const double width = screenWidth - 40;
  const double cut = width / 3 * kComposerTileRatio;
  const double column = width / 3;
  const kit::Size size = image->size();
  if (size.height / 3 < cut || size.width / 3 < column) return image;
  auto copy = CS_Extensions::imageWithImage(image, kit::Size(column * 3, cut * 3));
  return copy ? copy : image;
}

// The add tile takes a place after the pictures, so 0 to 2 pictures need one row, 3 to 5 two and 6
// to 8 three. At nine the add tile is gone and three rows still do, whereas the general formula
// would give a fourth; hence the separate case, which equals the height for eight.
double SendMoodViewController::stripHeight(std::size_t count, double screenWidth) {
  const double tile = (screenWidth - 40) / 3 * kComposerTileRatio;
  if (count >= kMaxPictures) return 3 * tile + 40;
  return (tile + 10) * static_cast<double>(1 + count / 3) + 10;
}

// Target size divided by actual size, capped at 1: a file twice the target gives 0.5. JPEG size
// does not follow quality linearly, so this is an estimate and not a promise to meet the target.
// Zero length is caught before the division.
float SendMoodViewController::uploadQuality(std::size_t fullLength) {
  if (fullLength == 0) return 1.0f;
  const float quality = static_cast<float>(kUploadTargetBytes) / static_cast<float>(fullLength);
  return quality > 1.0f ? 1.0f : quality;
}

// Encodes once at full quality to learn the size, and a second time just when that is over the
// target. Gives nothing for a null picture or a failed encoding, so callers must handle the empty
// result.
std::optional<std::string> SendMoodViewController::uploadBytes(const kit::ImagePtr& image) {
  if (!image) return std::nullopt;
  auto full = kit::image::jpegRepresentation(*image, 1.0);
  if (!full) return std::nullopt;
  const float quality = uploadQuality(full->size());
  if (quality >= 1.0f) return full;
  return kit::image::jpegRepresentation(*image, quality);
}

// The user id is part of the path and is read at each call, so one account's videos stay apart
// from another's.
std::string SendMoodViewController::videoFolder() {
  return kit::paths::documents() + "/uploadFile/" + std::to_string(LoginUserUtil::loginUserId()) + "/video";
}
// The recorded file serves for the still picture of the preview; the compressed one is what gets
// played and uploaded. Both lie in videoFolder(), so removeVideoFiles() takes them together.
std::string SendMoodViewController::recordedVideoPath() { return videoFolder() + "/classVideo.mp4"; }
std::string SendMoodViewController::compressedVideoPath() { return videoFolder() + "/classVideo_small.mp4"; }

// Empties the folder but keeps the folder itself. With a missing folder the error code is set and
// the loop has nothing to visit. Deletions use an error code of their own, so one entry that
// cannot be removed does not stop the others.
void SendMoodViewController::removeVideoFiles() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(videoFolder(), ec)) {
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// --- Opening --------------------------------------------------------------------------------------

// Every picker of the composer gives the status bar back its light style as it
// closes (system 7 and later draw the bars under it).
static void sendMoodLightStatusBar() {
  if (kit::Device::systemVersionNumber() >= 7.0) {
    kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent);
  }
}

// The order matters. The layout must exist before the strip is placed, because the strip hangs
// below textViewBGV, and m_rightBtn is used here without a null test.
void SendMoodViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  buildLayout();
  view()->setBackgroundColor(Expanded::colorWithHexString("#F2F2F2").value_or(kit::Color::whiteColor()));
  setTitle(kTitle);
  const double width = kit::Screen::mainBounds().width();
  m_rightBtn->setFrame(kit::Rect(width - 60, 20, 60, 44));
  m_rightBtn->setTitle(kSendTitle);
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // Drops whatever the button did before, so that a touch runs send() alone.
  m_rightBtn->removeActions(kit::controlEvent::AllEvents);
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = composerFrom(weak)) self->send();
  });

  // For the composer's whole life: the recorder and the player post while they are on top.
  observeForLifetime(kRemoveTalkVideo, [weak](const kit::Notification&) {
    if (auto self = composerFrom(weak)) self->removeVideo();
  });
  observeForLifetime(kRemoveSpeechPic, [weak](const kit::Notification& notice) {
    if (auto self = composerFrom(weak)) self->removePic(notice);
  });
  // The notice carries [ids, names]; the shape is checked first because reading element 0 of
  // anything else would fail, and a notice of another shape changes nothing.
  observeForLifetime(kSendMoodSelectClassFinish, [weak](const kit::Notification& notice) {
    auto self = composerFrom(weak);
    if (self && notice.userInfo.is_array() && !notice.userInfo.empty() && notice.userInfo[0].is_string()) {
      self->classids = notice.userInfo[0].get<std::string>();
    }
  });
  // Guards against a second registration if viewDidLoad() runs again, which would build the
  // preview twice for one recording.
  if (!m_observingVideo) {
    m_observingVideo = true;
    // Posted by the recorder from its export's queue.
    observeForLifetime(kRecordClassVideoFinish, [weak](const kit::Notification& notice) {
      std::string path;
      // The path is copied out on the posting thread, and the composer is locked and touched on
      // the main thread, where its views may be changed.
      if (notice.userInfo.is_object()) path = composerText(notice.userInfo, "url");
      kit::dispatch::main([weak, path] {
        if (auto self = composerFrom(weak)) self->addVideoScreen(path);
      });
    });
  }

  // The y of 200 is provisional: changeImageContentViewFrame() below moves the strip to the bottom
  // edge of textViewBGV, at 64 + 200 = 264.
  imageContView = ImageContentView::initWithFrameForSendClassroomTalk(
      kit::Rect(0, 200, width, stripHeight(0, width)), imageArr);
  imageContView->setDelegate(std::dynamic_pointer_cast<ImageContentViewDelegate>(kit::shared_from(this)));
  imageContView->setBackgroundColor(kit::Color::clear());
  view()->addSubview(imageContView);
  changeImageContentViewFrame();
  // The place is looked up as the composer opens (no request of it carries the place).
  m_locationInfo = LocationInfo::initWithLocation();
}

// Views added later lie on top, so the order of the addSubview() calls is also the order in which
// touches find them: the background first, then the pad, its hint and the class row.
void SendMoodViewController::buildLayout() {
  const double width = kit::Screen::mainBounds().width();
  textViewBGV = std::make_shared<kit::View>(kit::Rect(0, 64, width, 150));
  textViewBGV->setBackgroundColor(kit::Color::whiteColor());
  std::weak_ptr<kit::ViewController> weakComposer = weak_from_this();
  // A tap on the white area beside the pad closes the keyboard.
  textViewBGV->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weakComposer](kit::GestureRecognizer&) {
    if (auto self = composerFrom(weakComposer)) self->backTap();
  }));
  view()->addSubview(textViewBGV);
  writePad = std::make_shared<kit::TextView>(kit::Rect(10, 74, width - 20, 110));
  writePad->setDelegate(std::dynamic_pointer_cast<kit::TextViewDelegate>(kit::shared_from(this)));
  // The typed text in the size of the hint it replaces.
  writePad->setFont(kit::Font::system(16));
  view()->addSubview(writePad);
  pleaseContentLabel = std::make_shared<kit::Label>(kit::Rect(15, 80, width - 30, 20));
  pleaseContentLabel->setFont(kit::Font::system(16));
  pleaseContentLabel->setText(kPlaceholder);
  pleaseContentLabel->setTextColor(kit::Color::white(0.6));
  view()->addSubview(pleaseContentLabel);
  // The counter's longest text ("…250个字") fits its width whole, right under the pad.
  lengthLimitLabel = std::make_shared<kit::Label>(kit::Rect(width - 170, 188, 160, 20));
  lengthLimitLabel->setFont(kit::Font::system(14));
  lengthLimitLabel->setTextAlignment(kit::TextAlignment::Right);
  lengthLimitLabel->setText(counterText(static_cast<long>(kMaxLength)));
  view()->addSubview(lengthLimitLabel);
  auto shareToLabel = std::make_shared<kit::Label>(kit::Rect(10, 224, 70, 36));
  shareToLabel->setText("分享到：");
  view()->addSubview(shareToLabel);
  shareClassroomLabel = std::make_shared<kit::Label>(kit::Rect(80, 224, width - 90, 36));
  // The names were worked out in the constructor, before this label existed.
  shareClassroomLabel->setText(classroomNames);
  view()->addSubview(shareClassroomLabel);
  // An untitled button laid over both labels after they are added, so a tap anywhere in the row
  // opens the class chooser.
  shareToClassroomBtn = std::make_shared<kit::Button>(kit::Rect(0, 224, width, 36));
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  shareToClassroomBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = composerFrom(weak)) self->shareToClassroomBtnAction();
  });
  view()->addSubview(shareToClassroomBtn);
  // The strip and the video preview go below the class line.
  textViewBGV->setFrame(kit::Rect(0, 64, width, 200));

  // Starts at 264, the bottom edge of the white area set just above, and stays hidden;
  // insertNewPic() and picIncrease() fill and arrange it.
  buttonPanel = std::make_shared<kit::ScrollView>(kit::Rect(0, 264, width, 170));
  buttonPanel->setHidden(true);
  view()->addSubview(buttonPanel);
  // The same spot picIncrease() gives to index 0, so the add tile does not jump when the panel is
  // first laid out.
  addPicBtn = std::make_shared<ProfileButton>(kit::Rect(13, 10, kPanelTileSide, kPanelTileSide));
  addPicBtn->userid = "0";
  addPicBtn->setImage(kit::Image::named("Add_Photo_Image"));
  addPicBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = composerFrom(weak)) self->addPic();
  });
  buttonPanel->addSubview(addPicBtn);
}

// Leaving by the back button also deletes the recorded and compressed videos, which lie on disk
// apart from the composer's own state.
void SendMoodViewController::backBtnToClicked() {
  BaseViewController::backBtnToClicked();
  removeVideoFiles();
}

// --- Classes ---------------------------------------------------------------------------------------

void SendMoodViewController::shareToClassroomBtnAction() {
  // The chooser starts from the current classes, and its result comes back through the delegate
  // method below that takes a SharedClassList.
  auto chooser = std::make_shared<DrelSelectClassroomViewController>("DrelSelectClassroomViewController", "",
                                                                     classroomList);
  chooser->delegate =
      std::dynamic_pointer_cast<DrelSelectClassroomViewControllerDelegate>(kit::shared_from(this));
  if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

// Ids and names come from one summary of the same list, so the row on screen and the classes
// posted to agree. The label is null when the constructor calls this.
void SendMoodViewController::setClassroomIDsStr(const SharedClassList& list) {
  const ClassroomSummary summary = classroomSummary(list);
  classroomIds = summary.ids;
  classroomNames = summary.names;
  if (shareClassroomLabel) shareClassroomLabel->setText(classroomNames);
}

void SendMoodViewController::selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(
    const SharedClassList& list) {
  // The list is kept as well as its summary, so the next opening of the chooser starts from this
  // choice.
  classroomList = list;
  setClassroomIDsStr(classroomList);
}

// --- Text ------------------------------------------------------------------------------------------

void SendMoodViewController::touchesBegan(const kit::Touch&) { view()->endEditing(true); }

void SendMoodViewController::backTap() { view()->endEditing(true); }

// Runs after each edit. Text over the limit already counts as 0 left, so the counter can be set
// before the cut. cutToLimit() returns a new string, which matters because `text` refers to the
// pad's own text while that is being replaced.
void SendMoodViewController::textViewDidChange(kit::TextView& pad) {
  const std::string& text = pad.text();
  lengthLimitLabel->setText(counterText(charactersLeft(text)));
  if (kit::text::toUtf16(text).size() > kMaxLength) pad.setText(cutToLimit(text));
}

void SendMoodViewController::textViewDidBeginEditing(kit::TextView&) { pleaseContentLabel->setHidden(true); }

// The hint comes back when the pad is empty or holds just the placeholder, which postText() treats
// as nothing typed. Any other text leaves the hint hidden.
void SendMoodViewController::textViewDidEndEditing(kit::TextView& pad) {
  if (!postText(pad.text()).empty()) return;
  pad.setTextColor(kit::Color::white(0.33));
  pleaseContentLabel->setHidden(false);
}

// --- Pictures --------------------------------------------------------------------------------------

void SendMoodViewController::changeImageContentViewFrame() {
  // Has to follow a change of imageArr, since both the height and the tiles come from it. Adding a
  // third picture, for example, moves the add tile to a second row and the strip must grow with
  // it.
  if (!imageContView) return;
  const double width = kit::Screen::mainBounds().width();
  const double top = textViewBGV ? textViewBGV->frame().maxY() : 200;
  imageContView->setFrame(kit::Rect(0, top, width, stripHeight(imageArr.size(), width)));
  imageContView->setImageArrFromClassroomPlus(imageArr);
}

// A tile's tag is its place in the strip. With three pictures, tags 0 to 2 are pictures and tag 3
// is the add tile; with nine there is no add tile. A negative tag is taken as 0 before the
// conversion to unsigned.
void SendMoodViewController::imageExViewDidOkImageContentViewDelegate(LumoImageViewEx& tile) {
  const std::size_t index = static_cast<std::size_t>(tile.tag() < 0 ? 0 : tile.tag());
  if (imageArr.size() < kMaxPictures && index == imageArr.size()) {
    // Video is offered while there are no pictures, because a post carries one or the other.
    showPictureSheet(imageArr.empty());
    return;
  }
  // The pager shows the full pictures; a tile past them (their upload went through
  // already) has none to show.
  if (index >= imageArrOriginal.size()) return;
  std::vector<PhotoShowElement> elements(imageArrOriginal.begin(), imageArrOriginal.end());
  auto pager = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForSendTalk(
      std::move(elements), static_cast<long>(index), true);
  // Through this delegate the pager reports deletions to deletePhotoDelegate(), which rebuilds
  // both picture lists.
  pager->delegate = (std::dynamic_pointer_cast<DrelClassroomPlusPhotoShowDetailViewControllerDelegate>(
      kit::shared_from(this)));
  if (auto navigation = navigationController()) navigation->pushViewController(pager, true);
}

void SendMoodViewController::showPictureSheet(bool offerVideo) {
  view()->endEditing(true);
  std::vector<std::string> titles{"相册", "拍照"};
  // Must stay third: clickedButtonAtIndex() finds the choices by position.
  if (offerVideo) titles.emplace_back("拍视频");
  auto sheet = std::make_shared<kit::ActionSheet>(
      "", std::dynamic_pointer_cast<kit::ActionSheetDelegate>(kit::shared_from(this)), "取消", "", titles);
  sheet->setActionSheetStyle(kit::ActionSheetStyle::BlackTranslucent);
  auto navigation = navigationController();
  sheet->showInView(navigation ? navigation->view() : view());
}

// Index 2 has two meanings. With video offered it is "拍视频"; without it the cancel button moves up
// into that place. The title tells them apart, so changing the cancel text in showPictureSheet()
// means changing it here too.
void SendMoodViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == 0) {
    pickImage();
  } else if (buttonIndex == 1) {
    snapImage();
  } else if (buttonIndex == 2 && sheet.buttonTitleAtIndex(2) != "取消") {
    takeVideo();
  }
}

void SendMoodViewController::pickImage() {
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::PhotoLibrary);
  picker->setAllowsMultipleSelection(true);
  // Far above what a post holds. The limit of nine is applied when the choice arrives, because it
  // depends on how many pictures the strip already has.
  picker->setMaximumNumberOfSelection(100);
  picker->setMediaTypes({kit::kMediaTypeImage, kit::kMediaTypeMovie});
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(kit::shared_from(this)));
  presentViewController(picker, true);
}

void SendMoodViewController::snapImage() {
  // Tested before the picker is made, since a device without a camera cannot show this source.
  if (!kit::ImagePickerController::isSourceTypeAvailable(kit::ImagePickerController::SourceType::Camera)) {
    auto alert = std::make_shared<kit::AlertView>("提示", "该设备没有拍照功能", std::weak_ptr<kit::AlertViewDelegate>(),
                                                  "知道了");
    alert->show();
    return;
  }
  auto picker = std::make_shared<kit::ImagePickerController>();
  picker->setSourceType(kit::ImagePickerController::SourceType::Camera);
  // Lets the user crop the shot; didFinishPickingMediaWithInfo() then prefers the edited picture.
  picker->setAllowsEditing(true);
  picker->setCameraCaptureMode(kit::ImagePickerController::CameraCaptureMode::Photo);
  picker->setShowsCameraControls(true);
  picker->setNavigationBarHidden(false);
  picker->setCameraDevice(kit::ImagePickerController::CameraDevice::Rear);
  picker->setDelegate(std::dynamic_pointer_cast<kit::ImagePickerControllerDelegate>(kit::shared_from(this)));
  presentViewController(picker, true);
}

void SendMoodViewController::didFinishPickingMediaWithInfos(kit::ImagePickerController& picker,
                                                            const std::vector<MediaInfo>& infos) {
  (void)picker;
  // Counts the strip's pictures together with the new ones. Four in the strip and five chosen make
  // nine and pass; a sixth makes ten and is refused as a whole, with nothing added.
  if (infos.size() + imageArr.size() >= kMaxPictures + 1) {
    auto alert = std::make_shared<kit::AlertView>("提示", infos.empty() ? "请选择照片" : "最多选择9张图片",
                                                  std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
    return;  // the picker stays open
  }
  sendMoodLightStatusBar();
  dismissViewController(true);
  const double width = kit::Screen::mainBounds().width();
  // Both lists are filled in step: an entry without a picture, or a movie whose still fails, goes
  // into neither. Position k therefore means the same picture in the strip and among the full
  // ones.
  std::vector<kit::ImagePtr> shown;
  std::vector<kit::ImagePtr> full;
  for (const MediaInfo& info : infos) {
    if (!info.originalImage) continue;
    if (info.mediaType == kit::kMediaTypeMovie) {
      // A movie adds its still picture, decoded from a JPEG at half quality, to both
      // lists as it is: no display copy of it is made.
      auto jpeg = kit::image::jpegRepresentation(*info.originalImage, 0.5);
      auto still = jpeg ? kit::Image::fromData(std::move(*jpeg)) : nullptr;
      if (!still) continue;
      shown.push_back(still);
      full.push_back(still);
    } else if (info.mediaType == kit::kMediaTypeImage) {
      shown.push_back(displayCopy(info.originalImage, width));
      full.push_back(info.originalImage);
    }
  }
  imageArr.insert(imageArr.end(), shown.begin(), shown.end());
  imageArrOriginal.insert(imageArrOriginal.end(), full.begin(), full.end());
  changeImageContentViewFrame();
}

void SendMoodViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) {
  (void)picker;
  sendMoodLightStatusBar();
  dismissViewController(true);
  // The cropped picture wins when there is one; with neither, nothing is added.
  kit::ImagePtr picture = info.editedImage ? info.editedImage : info.originalImage;
  if (picture) addPictures({picture});
}

void SendMoodViewController::imagePickerControllerDidCancel(kit::ImagePickerController& picker) {
  (void)picker;
  sendMoodLightStatusBar();
  dismissViewController(true);
}

// Appends to both lists together and skips null pictures, which keeps their positions matched.
void SendMoodViewController::addPictures(const std::vector<kit::ImagePtr>& pictures) {
  const double width = kit::Screen::mainBounds().width();
  for (const kit::ImagePtr& picture : pictures) {
    if (!picture) continue;
    imageArr.push_back(displayCopy(picture, width));
    imageArrOriginal.push_back(picture);
  }
  changeImageContentViewFrame();
}

// Takes the pager's remaining pictures as the whole truth and builds both lists anew, in the
// pager's order. Elements that are not a loaded picture are dropped. The pager was given a list of
// its own, so clearing these two does not touch `albumArr`.
void SendMoodViewController::deletePhotoDelegate(kit::Button& sender, const std::vector<PhotoShowElement>& albumArr) {
  (void)sender;
  const double width = kit::Screen::mainBounds().width();
  imageArrOriginal.clear();
  imageArr.clear();
  for (const PhotoShowElement& element : albumArr) {
    if (const auto* image = std::get_if<kit::ImagePtr>(&element); image && *image) {
      imageArrOriginal.push_back(*image);
      imageArr.push_back(displayCopy(*image, width));
    }
  }
  changeImageContentViewFrame();
}

// --- Video -----------------------------------------------------------------------------------------

void SendMoodViewController::takeVideo() {
  auto recorder = std::make_shared<ClassVideoViewController>();
  if (auto navigation = navigationController()) navigation->pushViewController(recorder, true);
}

// Puts up the waiting view that insertVideoPreview() takes down once the preview is in place. The
// still comes from the recorded file, while the preview stands for the compressed one.
void SendMoodViewController::addVideoScreen(const std::string& recordedPath) {
  showWaitingView();
  // The platform's thumbnail: the key frame nearest to 0.1 s.
  kit::ImagePtr still;
  // Without a still the preview has no picture, but the video is attached all the same.
  if (auto bitmap = kit::media::movieStillAtTime(recordedPath, 0.1)) {
    still = kit::Image::withBitmap(bitmap, kit::Size(bitmap->width(), bitmap->height()));
  }
  insertVideoPreview(still, compressedVideoPath());
}

// Swaps the picture strip for the preview. An earlier preview is removed first, so recording again
// leaves one on screen and not two.
void SendMoodViewController::insertVideoPreview(const kit::ImagePtr& still, const std::string& filePath) {
  if (imageContView) imageContView->setHidden(true);
  if (videoPreview) videoPreview->removeFromSuperview();
  const double top = textViewBGV ? textViewBGV->frame().maxY() : 200;
  videoPreview = std::make_shared<ProfileButton>(kit::Rect(13, top + 10, 150, 114));
  videoPreview->wildProperty = filePath;
  videoPreview->userid = "1";
  videoPreview->setDelegate(std::dynamic_pointer_cast<ProfileButtonDelegate>(kit::shared_from(this)));
  videoPreview->setIsShowDeleteVideoBtn(true);
  // A picture with no text: scripts wait for it by this name.
  videoPreview->setAccessibilityLabel("videoPreview");
  videoPreview->setImage(still);
  videoPreview->setImageEdgeInsets(kit::EdgeInsets{20, 0, 0, 20});
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  videoPreview->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto self = composerFrom(weak)) self->playVideo();
  });
  view()->addSubview(videoPreview);
  removeAllWaitingView();
  // The same file in two forms: the URL carries the scheme, while playing and sending use the
  // plain path, which file functions need.
  videoFileUrl = "file://" + filePath;
  videoFilePath = filePath;
  videoImage = still;
}

void SendMoodViewController::playVideo() {
  if (videoFilePath.empty()) return;
  auto player = std::make_shared<ClassPlayVideoViewController>(videoFilePath);
  if (auto navigation = navigationController()) navigation->pushViewController(player, true);
}

// Deletes the files as well as the attachment; removeVideo() alone, as the notice runs it, leaves
// them on disk.
void SendMoodViewController::deleteVideoBtnActionProfileButtonDelegate(kit::Button& deleteVideoBtn) {
  (void)deleteVideoBtn;
  removeVideoFiles();
  removeVideo();
}

// Clears the path that confirmSend() tests, so the next send no longer takes the video branch, and
// brings the picture strip back. Harmless when no video is attached.
void SendMoodViewController::removeVideo() {
  videoFileUrl.clear();
  videoFilePath.clear();
  videoImage = nullptr;
  if (videoPreview) {
    videoPreview->removeFromSuperview();
    videoPreview = nullptr;
  }
  if (imageContView) imageContView->setHidden(false);
}

// --- Older operations -----------------------------------------------------------------------------

void SendMoodViewController::restoreFrame() {
  // Changes the height alone, so the pad keeps its place and width.
  if (!writePad) return;
  const kit::Rect frame = writePad->frame();
  writePad->setFrame(kit::Rect(frame.x(), frame.y(), frame.width(), kRestoredPadHeight));
}

// Picks the pad's height from screen and keyboard by exact comparison. A screen 568 high with a
// keyboard of 252 gives 204, and any other keyboard height gives 240; other screens get 126 and
// 162. In both cases the 252 keyboard costs 36 points.
void SendMoodViewController::keyboardWillShown(const kit::Notification& notification) {
  if (!writePad) return;
  const bool tall = kit::Screen::mainBounds().height() == 568;
  const bool shortKeyboard = kit::Keyboard::frameEnd(notification).height() == 252;
  const double height = shortKeyboard ? (tall ? 204 : 126) : (tall ? 240 : 162);
  const kit::Rect frame = writePad->frame();
  const kit::Rect target(frame.x(), frame.y(), frame.width(), height);
  if (m_keyboardShownBefore) {
    writePad->setFrame(target);
    return;
  }
  m_keyboardShownBefore = true;
  // The animation holds the pad itself, so it stays valid even if the composer goes away
  // meanwhile.
  auto pad = writePad;
  kit::View::animate(0.25, [pad, target] { pad->setFrame(target); });
}

void SendMoodViewController::addPic() { showPictureSheet(panelPics.empty()); }

// The tile carries the picture's address in `userid`. Its frame starts at the origin and gets its
// real place from picIncrease().
void SendMoodViewController::insertNewPic(const kit::ImagePtr& image, const std::string& url) {
  if (!buttonPanel) return;
  auto tile = std::make_shared<ProfileButton>(kit::Rect(0, 0, kPanelTileSide, kPanelTileSide));
  tile->userid = url;
  tile->setImage(image);
  buttonPanel->addSubview(tile);
  panelPics.push_back(tile);
  picIncrease();
}

// Lays the panel out in rows of four, 70 points apart across and 80 down. Index 5 is column 1 of
// row 1, at x = 13 + 70 = 83 and y = 10 + 80 = 90. It works from the list's order alone, so it
// serves after an insertion and after a removal.
void SendMoodViewController::picIncrease() {
  if (!buttonPanel) return;
  const auto place = [](std::size_t index) {
    return kit::Rect(13 + 70 * static_cast<double>(index % 4), 10 + 80 * static_cast<double>(index / 4),
                     kPanelTileSide, kPanelTileSide);
  };
  for (std::size_t i = 0; i < panelPics.size(); ++i) panelPics[i]->setFrame(place(i));
  // The add tile follows the last picture and takes index panelPics.size().
  if (addPicBtn) addPicBtn->setFrame(place(panelPics.size()));
  const double width = buttonPanel->frame().width();
  // The add tile counts as one more, so four pictures already make two rows: 10 + 160 = 170, just
  // the panel's height. From eight pictures on the content is taller and scrolls.
  buttonPanel->setContentSize(kit::Size(width, 10 + 80 * static_cast<double>(panelPics.size() / 4 + 1)));
}

// Finds the tile by identity, not by address text. The return right after the removal is needed
// because erase() makes the loop's iterator invalid. A button that is not in the panel changes
// nothing.
void SendMoodViewController::removeBtn(ProfileButton& button) {
  for (auto it = panelPics.begin(); it != panelPics.end(); ++it) {
    if (it->get() != &button) continue;
    auto kept = *it;  // alive until it has left the panel
    panelPics.erase(it);
    kept->removeFromSuperview();
    picIncrease();
    return;
  }
}

// An index past the end is ignored, so a late or repeated notice does no harm.
void SendMoodViewController::removePicWithIndex(std::size_t index) {
  if (index < panelPics.size()) removeBtn(*panelPics[index]);
}

void SendMoodViewController::removePic(const kit::Notification& notification) {
  if (!notification.userInfo.is_string()) return;
  const std::string text = notification.userInfo.get<std::string>();
  // Only a plain decimal index names a picture.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return;
  // The test above leaves at most three digits, so the conversion can neither throw nor overflow;
  // "007" gives 7.
  removePicWithIndex(static_cast<std::size_t>(std::stoul(text)));
}

// Tiles without a picture are left out, so positions in the result can differ from those in
// panelPics.
std::vector<kit::ImagePtr> SendMoodViewController::getPics() const {
  std::vector<kit::ImagePtr> pictures;
  for (const auto& tile : panelPics) {
    if (auto image = tile->image(kit::controlState::Normal)) pictures.push_back(image);
  }
  return pictures;
}

kit::ImagePtr SendMoodViewController::scaleFromImage(const kit::ImagePtr& image, kit::Size size) {
  if (!image) return nullptr;
  return kit::image::redraw(*image, size);
}

// --- Sending ---------------------------------------------------------------------------------------

void SendMoodViewController::setSendEnabled(bool enabled) {
  if (m_rightBtn) m_rightBtn->setEnabled(enabled);
}

// The common end of a failed request. Lists and addresses gathered so far stay as they are, so the
// next send goes on from there instead of uploading finished pictures again.
void SendMoodViewController::sendFailed(const std::string& tip) {
  removeAllWaitingView();  // first: the tip is a HUD of the same view
  PubllicMaskViewHelper::showTipViewWith(tip, view(), 1);
  setSendEnabled(true);
}

void SendMoodViewController::send() {
  view()->endEditing(true);
  auto alert = std::make_shared<kit::AlertView>(
      "提示", "是否确认发送", std::dynamic_pointer_cast<kit::AlertViewDelegate>(kit::shared_from(this)), "取消",
      std::vector<std::string>{"确定"});
  // The tag links the answer to this question; clickedButtonAtIndex() ignores alerts without it,
  // and button 0, which is cancel.
  alert->setTag(kConfirmTag);
  alert->show();
}

void SendMoodViewController::clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) {
  if (alert.tag() == kConfirmTag && buttonIndex != 0) confirmSend();
}

// The checks run in order and the first that applies decides: text too long, no class chosen,
// pictures, video, text alone, nothing at all. The send button is disabled just on the branches
// that start a request, so a refused try can be repeated at once.
void SendMoodViewController::confirmSend() {
  const std::string text = postText(writePad ? writePad->text() : std::string());
  if (kit::text::toUtf16(text).size() > kMaxLength) {
    auto alert = std::make_shared<kit::AlertView>("错误提醒", "字数不能不超过250个字",
                                                  std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
    return;
  }
  if (!classroomIds || classroomIds->empty()) {
    showMsg("尚未选择班级");
    return;
  }
  // Tests the display list and not the full one, which empties as uploads succeed. When all
  // pictures are up but the post failed, this branch must still be taken so that the post is
  // repeated with their addresses.
  if (!imageArr.empty()) {
    setSendEnabled(false);
    sendClassroomPlusPhotoRequest();
    return;
  }
  std::error_code ec;
  // If the file has vanished, the send goes on to the text: typed text is posted alone, and an
  // empty pad leads to the alert below.
  if (!videoFilePath.empty() && std::filesystem::is_regular_file(videoFilePath, ec)) {
    std::ifstream file(videoFilePath, std::ios::binary);
    // Reads the whole file into memory, as the upload takes its bytes in one string.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    setSendEnabled(false);
    sendClassVideoAttachment(bytes, text);
    return;
  }
  if (!text.empty()) {
    // Disabled until the answer, so a second tap cannot post twice.
    setSendEnabled(false);
    // Type "-1" goes with a post of text alone; pictures pass "0" and a video "1".
    sendTalkRequest(text, "-1", "", "", "", "");
    return;
  }
  auto alert = std::make_shared<kit::AlertView>("错误提醒", "发送内容不能为空", std::weak_ptr<kit::AlertViewDelegate>(),
                                                "确定");
  alert->show();
}

// Uploads the first waiting picture and lets the answer call this method again for the next. Three
// pictures thus make three requests, one after the other, so their addresses are gathered in the
// order of the strip.
void SendMoodViewController::sendClassroomPlusPhotoRequest() {
  if (imageArrOriginal.empty()) {
    // A null value carries no address, so parseImageReturnData() adds nothing and goes straight to
    // the post.
    removeAllWaitingView();
    // Every picture went up in an earlier try whose post failed: post them now.
    if (!imageStr.empty()) parseImageReturnData(kit::Json());
    return;
  }
  auto bytes = uploadBytes(imageArrOriginal.front());
  if (!bytes) {
    sendFailed("图片处理失败");
    return;
  }
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  HttpConnctionManager::sharedInstance().sendClassChatAttachment(
      *bytes, "0",
      [weak](const kit::Json& answer) {
        // If the user has left, the chain ends here: no further picture is sent and no post is
        // made.
        auto self = composerFrom(weak);
        if (!self) return;
        const kit::Json* data = composerUploaded(answer);
        if (!data) {
          // A picture without an address counts as not uploaded: it stays for the next try.
          self->sendFailed(DictStringForKey(answer, "msg").value_or(""));
          return;
        }
        // Must come before parseImageReturnData(), which posts once the list is empty. With the
        // last picture still in it, neither the post nor another upload would follow correctly.
        self->imageArrOriginal.erase(self->imageArrOriginal.begin());
        self->parseImageReturnData(*data);
        if (!self->imageArrOriginal.empty()) self->sendClassroomPlusPhotoRequest();
      },
      [weak](auto&&...) {
        if (auto self = composerFrom(weak)) self->sendFailed("请求失败");
      });
}

// Collects one uploaded picture and posts after the last one. Addresses, widths and heights are
// three comma-joined strings in which the same position means the same picture. A missing size
// still adds its comma, so widths "640" and "" become "640,". Testing imageStr alone for the first
// entry works because composerUploaded() refuses an empty address.
void SendMoodViewController::parseImageReturnData(const kit::Json& data) {
  if (data.is_object()) {
    const std::string url = composerText(data, "url");
    const std::string height = composerText(data, "height");
    const std::string width = composerText(data, "width");
    if (imageStr.empty()) {
      imageStr = url;
      imagesHeight = height;
      imagesWidth = width;
    } else {
      imageStr += "," + url;
      imagesHeight += "," + height;
      imagesWidth += "," + width;
    }
  }
  // Pictures are still waiting, and sendClassroomPlusPhotoRequest() goes on with the next one.
  if (!imageArrOriginal.empty()) return;
  // The text is read from the pad again now, so changes made during the uploads are posted too.
  // That is why the length is checked a second time.
  const std::string text = postText(writePad ? writePad->text() : std::string());
  if (kit::text::toUtf16(text).size() > kMaxLength) {
    auto alert = std::make_shared<kit::AlertView>("错误提醒", "字数不能不超过250个字",
                                                  std::weak_ptr<kit::AlertViewDelegate>(), "确定");
    alert->show();
    // No request is under way on this exit, so the button disabled by confirmSend() has to be
    // given back here.
    setSendEnabled(true);
    return;
  }
  sendTalkRequest(text, "0", imageStr, imagesWidth, imagesHeight, "");
}

// First of three steps: the video, its still picture, then the post. The text is captured at the
// confirmation and handed along, so unlike a picture post this one does not take later edits.
void SendMoodViewController::sendClassVideoAttachment(const std::string& videoData, const std::string& talkText) {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  HttpConnctionManager::sharedInstance().sendClassChatAttachment(
      videoData, "1",
      [weak, talkText](const kit::Json& answer) {
        auto self = composerFrom(weak);
        if (!self) return;
        const kit::Json* data = composerUploaded(answer);
        if (!data) {
          self->sendFailed(DictStringForKey(answer, "msg").value_or(""));
          return;
        }
        // Kept in a field because the post that needs it is made two answers later.
        self->videoUrlStr = composerText(*data, "url");
        auto still = uploadBytes(self->videoImage);
        self->sendClassVideoImageAttachment("1", still.value_or(std::string()), talkText);
      },
      [weak](auto&&...) {
        if (auto self = composerFrom(weak)) self->sendFailed("请求失败");
      });
}

// `type` is meant for the post and is just passed through; the upload itself goes out as a
// picture, with "0".
void SendMoodViewController::sendClassVideoImageAttachment(const std::string& type, const std::string& dataUpload,
                                                           const std::string& talkText) {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  HttpConnctionManager::sharedInstance().sendClassChatAttachment(
      dataUpload, "0",
      [weak, type, talkText](const kit::Json& answer) {
        auto self = composerFrom(weak);
        if (!self) return;
        const kit::Json* data = composerUploaded(answer);
        if (!data) {
          self->sendFailed(DictStringForKey(answer, "msg").value_or(""));
          return;
        }
        self->videoImageUrlStr = composerText(*data, "url");
        // Crosswise, as the platform has always sent them.
        self->videoImageH = composerText(*data, "width");
        // An answer with width 320 and height 240 is therefore posted with pic_w "240" and pic_h
        // "320".
        self->videoImageW = composerText(*data, "height");
        self->sendTalkRequest(talkText, type, self->videoImageUrlStr, self->videoImageW, self->videoImageH,
                              self->videoUrlStr);
      },
      [weak](auto&&...) {
        if (auto self = composerFrom(weak)) self->sendFailed("请求失败");
      });
}

// The last step of all three kinds of post. The class ids are read here and not at the
// confirmation, so a choice changed during the uploads counts. Fields that do not apply come in as
// empty strings.
void SendMoodViewController::sendTalkRequest(const std::string& content, const std::string& type,
                                             const std::string& picurl, const std::string& pic_w,
                                             const std::string& pic_h, const std::string& vidourl) {
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  HttpConnctionManager::sharedInstance().sendTalk(
      classroomIds.value_or(""), feed::childId("0"), content, type, picurl, pic_w, pic_h, vidourl,
      [weak](const kit::Json& answer) {
        auto self = composerFrom(weak);
        if (!self) return;
        if (feed::answerRet(answer) == 0) {
          // On success the send button stays disabled, since the composer is leaving the screen; a
          // refusal goes to sendFailed(), which enables it again.
          self->removeAllWaitingView();
          if (auto navigation = self->navigationController()) navigation->popViewController(true);
          return;
        }
        self->sendFailed(DictStringForKey(answer, "msg").value_or(""));
      },
      [weak](auto&&...) {
        if (auto self = composerFrom(weak)) self->sendFailed("请求失败");
      });
}

}  // namespace hl
