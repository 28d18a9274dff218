#pragma once
// The post composer "发说说": words of at most 250 UTF-16 units and either up to
// nine pictures (album or camera) or one video recorded in the app, addressed to
// one or more of the user's classes. Confirming checks the post, uploads the
// attachments one after another ("sendClassChatAttachment") and then sends the
// post ("sendTalk "); a successful post closes the screen, a failure shows a tip
// and keeps everything uploaded so far for the next try.
//
// The choice of classes lives in the shared class records (`unSelected`), which the
// class chooser edits in place. Main thread only, except the recorder's notice
// "RecordClassVideoFinish", which may arrive on any thread and is handled on the
// main one.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"
#include "feed/DrelSelectClassroomViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextView.h"
#include "ui/ImageContentView.h"
#include "ui/ProfileButton.h"

namespace kit {
class Label;
}

namespace hl {

class LocationInfo;

class SendMoodViewController : public BaseViewController,
                               public ImageContentViewDelegate,
                               public DrelSelectClassroomViewControllerDelegate,
                               public DrelClassroomPlusPhotoShowDetailViewControllerDelegate,
                               public ProfileButtonDelegate,
                               public kit::ActionSheetDelegate,
                               public kit::AlertViewDelegate,
                               public kit::TextViewDelegate,
                               public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kTitle = "发说说";
  static constexpr const char* kSendTitle = "发表";
  static constexpr const char* kPlaceholder = "有什么事情告诉大家？";
  static constexpr const char* kRecordClassVideoFinish = "RecordClassVideoFinish";
  static constexpr const char* kRemoveTalkVideo = "RemoveTalkVideo";
  static constexpr const char* kRemoveSpeechPic = "RemoveSpeechPic";
  static constexpr const char* kSendMoodSelectClassFinish = "SendMoodSelectClassFinish";
  static constexpr int kConfirmTag = 10002;
  static constexpr std::size_t kMaxLength = 250;
  static constexpr std::size_t kMaxPictures = 9;
  static constexpr std::size_t kUploadTargetBytes = 204800;

  // initWithNibNameAndClassroomList:bundle:classroomListArr: — the user's classes,
  // every one chosen as the local store gives them.
  explicit SendMoodViewController(std::vector<MyClassListDTO> classroomListArr);
  // init: no classes (the older class-space screens).
  SendMoodViewController();
  ~SendMoodViewController() override;

  void viewDidLoad() override;
  void backBtnToClicked() override;

  // --- Rules of the screen (also used by the tests) -----------------------------------------------
  // The text as the composer reads it: the placeholder counts as empty.
  static std::string postText(const std::string& text);
  // Characters left of 250 (UTF-16 units), never below 0.
  static long charactersLeft(const std::string& text);
  // The text cut to its first 250 UTF-16 units (never inside a surrogate pair).
  static std::string cutToLimit(const std::string& text);
  // "您还可以输入%ld个字".
  static std::string counterText(long left);
  // The strip's picture copy for a screen `screenWidth` points wide: unchanged when
  // lower than 0.76 × (W − 40) or narrower than W − 40, else filled to that size.
  static kit::ImagePtr displayCopy(const kit::ImagePtr& image, double screenWidth);
  // The strip's height with `count` pictures.
  static double stripHeight(std::size_t count, double screenWidth);
  // The JPEG quality of an upload whose full-quality JPEG is `fullLength` bytes.
  static float uploadQuality(std::size_t fullLength);
  // The bytes uploaded for a picture: its JPEG at uploadQuality.
  static std::optional<std::string> uploadBytes(const kit::ImagePtr& image);
  // Documents/uploadFile/<user id>/video, and the recorder's two files in it.
  static std::string videoFolder();
  static std::string recordedVideoPath();
  static std::string compressedVideoPath();
  // Deletes every file of the video folder (errors ignored).
  static void removeVideoFiles();

  // --- Classes ---------------------------------------------------------------------------------
  void shareToClassroomBtnAction();
  void setClassroomIDsStr(const SharedClassList& classroomList);
  void selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(const SharedClassList& classroomList) override;

  // --- Text ------------------------------------------------------------------------------------
  // A touch on the composer's background, and a tap on the white strip behind the
  // text input (backTap), end editing.
  void touchesBegan(const kit::Touch& touch) override;
  void backTap();
  void textViewDidChange(kit::TextView& view) override;
  void textViewDidBeginEditing(kit::TextView& view) override;
  void textViewDidEndEditing(kit::TextView& view) override;

  // --- Pictures --------------------------------------------------------------------------------
  void imageExViewDidOkImageContentViewDelegate(LumoImageViewEx& view) override;
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  void pickImage();
  void snapImage();
  void takeVideo();
  void didFinishPickingMediaWithInfos(kit::ImagePickerController& picker,
                                      const std::vector<MediaInfo>& infos) override;
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void deletePhotoDelegate(kit::Button& sender, const std::vector<PhotoShowElement>& albumArr) override;
  // Adds pictures (full ones; display copies are made here) and lays out the strip.
  void addPictures(const std::vector<kit::ImagePtr>& pictures);
  void changeImageContentViewFrame();

  // --- Video -----------------------------------------------------------------------------------
  // "RecordClassVideoFinish" on the main thread: the still of the recording at
  // `recordedPath`, then the preview of the compressed file.
  void addVideoScreen(const std::string& recordedPath);
  void insertVideoPreview(const kit::ImagePtr& still, const std::string& filePath);
  void playVideo();
  void deleteVideoBtnActionProfileButtonDelegate(kit::Button& deleteVideoBtn) override;
  void removeVideo();

  // --- Sending ---------------------------------------------------------------------------------
  void send();
  void clickedButtonAtIndex(kit::AlertView& alert, int buttonIndex) override;
  // The checks, then the picture chain, the video road or the post.
  void confirmSend();
  void sendClassroomPlusPhotoRequest();
  void parseImageReturnData(const kit::Json& data);
  void sendClassVideoAttachment(const std::string& videoData, const std::string& talkText);
  void sendClassVideoImageAttachment(const std::string& type, const std::string& dataUpload,
                                     const std::string& talkText);
  void sendTalkRequest(const std::string& content, const std::string& type, const std::string& picurl,
                       const std::string& pic_w, const std::string& pic_h, const std::string& vidourl);

  // --- Older operations nothing in the app reaches --------------------------------------------------
  static constexpr double kRestoredPadHeight = 377;
  static constexpr double kPanelTileSide = 61;
  // The text input's height back to 377.
  void restoreFrame();
  // The text input's height while the keyboard shows (by screen and keyboard
  // height); animated over 0.25 s the first time only.
  void keyboardWillShown(const kit::Notification& notification);
  // The place lookup started as the composer opened.
  const std::shared_ptr<LocationInfo>& locationInfo() const { return m_locationInfo; }
  // The older picture panel: tiles of 61 points, four to a row, each keeping its
  // picture's address in `userid`; the add button follows the last tile.
  void addPic();
  void insertNewPic(const kit::ImagePtr& image, const std::string& url);
  void picIncrease();
  void removeBtn(ProfileButton& button);
  void removePicWithIndex(std::size_t index);
  // "RemoveSpeechPic": the index text of the panel's picture to drop.
  void removePic(const kit::Notification& notification);
  // The pictures of the panel's tiles, without the add button.
  std::vector<kit::ImagePtr> getPics() const;
  // The image redrawn at `size` points; null for a null image or an empty size.
  static kit::ImagePtr scaleFromImage(const kit::ImagePtr& image, kit::Size size);
  void doWithSendTalkSuccess() {}

  // --- State (read by the tests) ---------------------------------------------------------------
  SharedClassList classroomList;
  std::optional<std::string> classroomIds;
  std::string classroomNames;
  std::vector<kit::ImagePtr> imageArr;
  std::vector<kit::ImagePtr> imageArrOriginal;
  std::string videoFileUrl;   // the recorded video as a file URL; empty without one
  std::string videoFilePath;  // the same file as a path
  kit::ImagePtr videoImage;
  std::string imageStr, imagesWidth, imagesHeight;
  std::string videoUrlStr, videoImageUrlStr, videoImageW, videoImageH;
  std::string classids;  // the older range chooser's ids; nothing sends them
  std::string msgRecId;

  std::shared_ptr<kit::TextView> writePad;
  std::shared_ptr<kit::Label> lengthLimitLabel;
  std::shared_ptr<kit::Label> pleaseContentLabel;
  std::shared_ptr<kit::Label> shareClassroomLabel;
  std::shared_ptr<kit::Button> shareToClassroomBtn;
  std::shared_ptr<kit::View> textViewBGV;
  std::shared_ptr<ImageContentView> imageContView;
  std::shared_ptr<ProfileButton> videoPreview;
  // The older picture panel: hidden, the picture strip took its place.
  std::shared_ptr<kit::ScrollView> buttonPanel;
  std::shared_ptr<ProfileButton> addPicBtn;
  std::vector<std::shared_ptr<ProfileButton>> panelPics;

 private:
  void buildLayout();
  void sendFailed(const std::string& tip);
  void setSendEnabled(bool enabled);
  void showPictureSheet(bool offerVideo);

  bool m_observingVideo = false;
  bool m_keyboardShownBefore = false;
  std::shared_ptr<LocationInfo> m_locationInfo;
};

}  // namespace hl
