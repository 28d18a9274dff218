#pragma once
// "发作业": the form on which a teacher writes a home-school message — recipients,
// subject, text, up to 8 photos, one voice note of at most 30 s and an optional
// send time — and sends it. It is the homework composer and the base of the notice
// and comment composers; the office message composer is built on it too, replacing
// the hooks below (recipients, the request, what the photos become, what is kept).
//
// The send road: the "是否确认发送" alert, four checks with their tips, the photos
// uploaded one at a time in strip order, then the voice note ("voice.spx"), then
// "sendMessage"; on success the recipients and subject are kept for the next form
// of the same send type and the screen pops 1 s later. One road runs at a time.
//
// Owned by the navigation controller that shows it. Main thread only (the recorder
// reports on the main run loop).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/AlbumPickerController.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "media/RecorderManager.h"
#include "messages/ChooseModeViewController.h"
#include "messages/HomeAndSchoolSendInfoDTO.h"
#include "messages/HomeworkTableViewCell.h"
#include "messages/RecipientListViewController.h"
#include "messages/SubjectSelectViewController.h"
#include "messages/toolBarView.h"
#include "ui/ApplyReasonView.h"
#include "ui/ImageContentView.h"
#include "ui/InputAndUploadViewDelegate.h"

namespace hl {

class RecordTipView;
struct PlatformError;

class HomeworkViewController : public BaseViewController,
                               public toolBarViewDelegate,
                               public InputAndUploadViewDelegate,
                               public HomeworkDelegate,
                               public RecipientListViewControllerDelegate,
                               public HomeworkTableViewCellDelegate,
                               public SubjectSelectViewControllerDelegate,
                               public ApplyReasonViewDelegate,
                               public RecordingDelegate,
                               public ImageContentViewDelegate,
                               public ChooseModeViewControllerDelegate,
                               public kit::ImagePickerControllerDelegate,
                               public kit::AlbumPickerControllerDelegate {
 public:
  static constexpr const char* kTitle = "发作业";
  static constexpr const char* kHistoryTitle = "查看历史";
  static constexpr const char* kRestoreNotification = "RestoreHomeWorkView";
  static constexpr int kContentLimit = 244;
  static constexpr double kMaxVoiceSeconds = 30;
  static constexpr double kMinVoiceSeconds = 1.0;
  // What each uploaded photo aims at.
  static constexpr double kPhotoUploadBytes = 204800;
  // Alert tags.
  static constexpr int kSendAlertTag = 1;
  static constexpr int kLeaveAlertTag = 2;
  static constexpr int kTimingAlertTag = 3;
  static constexpr int kPhotoSheetTag = 100;
  // Tips.
  static constexpr const char* kTooLongTip = "内容不能超过244个字";
  static constexpr const char* kNoRecipientTip = "收件人不能为空";
  static constexpr const char* kNoContentTip = "发送内容不能为空";
  static constexpr const char* kNoSubjectTip = "科目不能为空";
  static constexpr const char* kRequestFailedTip = "请求失败";
  static constexpr const char* kSentTip = "发送成功";
  static constexpr const char* kRecordFailedTip = "录音失败,请重录";
  static constexpr const char* kTemplateTitleTip = "标题不得超过10个字并且不为空";
  static constexpr const char* kTemplateTextTip = "模板内容不得超过244个字并且不为空";
  static constexpr const char* kTemplateSavedTip = "保存成功";

  HomeworkViewController();
  ~HomeworkViewController() override;

  // --- Screen life ---------------------------------------------------------------------------
  void viewDidLoad() override;
  // Lays the photo strip out again from its pictures (the preview may have removed some).
  void viewWillAppear(bool animated) override;
  // A recording of this screen's is cancelled: nobody would stop it once it is gone.
  void viewWillDisappear(bool animated) override;
  // Taken off its navigation for good: the unsent recording is deleted too.
  void willMoveToParentViewController(kit::ViewController* parent) override;

  // --- Table ----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override { (void)table; return 1; }
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;

  // --- Rows' callbacks -------------------------------------------------------------------------
  void reloadTable(double height, bool isPaste, kit::TextRange range) override;
  void addRecipientBtnActionDelegate(kit::Button& button) override;
  void selectSubjectBtnActionDelegate(kit::Button& button) override;
  void saveModelBtnActionDelegate(kit::Button& button) override;
  void deleteRecordVoiceBtnActionDelegate(kit::Button& button) override;
  void textViewDidEndEditingDelegate(kit::TextView& textView) override;
  void textViewDidBeginEditingDelegate(kit::TextView& textView) override;
  void timingCancelBtnDelegate(kit::Button& button) override;

  // --- Recipients, subject and templates --------------------------------------------------------
  void setSubjectCall(const SubjectListDTO& subject) override;
  void doneBtnActionDelegate(kit::Button& button, RecipientGroupPeople& selectFriendData,
                             RecipientGroupPeople& friendsData,
                             const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) override;
  void onReturnSelectedHomeworkModel(const std::string& templateText) override;
  void tableViewdidSelectRowAtIndexPathChooseModeViewDelegate(const std::string& templateText) override;
  void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                            kit::TextView& textViewContent) override;
  void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) override;

  // --- Bar, leaving and the keyboard -------------------------------------------------------------
  void toolBarBtnActionDelegate(int index) override;
  void sendBtnClicked() override;
  void backBtnToClicked() override;
  void settingBtnClicked() override;
  void restoreSelfViewFrame();
  void hiddenKeyboardBtnAction(kit::Button& sender) override;
  // Runs an alert's button (the alerts' completion; tests tap the buttons).
  void alertClickedButtonAtIndex(int tag, int buttonIndex);

  // --- Photos -----------------------------------------------------------------------------------
  void addPhotoBtn();
  void addPhotoBtnActionImageContentViewDelegate(kit::Button& button) override;
  void actionSheetClickedButtonAtIndex(int tag, int buttonIndex);
  void changeImageByCamera();
  void selectPhotoFromAlbum();
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void didFinishPickingItems(kit::AlbumPickerController& picker, const std::vector<Item>& items) override;
  void albumPickerControllerDidCancel(kit::AlbumPickerController& picker) override;
  void selectedImage(const kit::ImagePtr& image, const std::vector<kit::ImagePtr>& imageArr) override;
  // The picture's JPEG bytes at a quality from 0 to 1.
  static std::optional<std::string> imageCompression(const kit::ImagePtr& image, double compressionProportion);
  // The picture drawn into a bitmap of `size` points (scale 1); null without a picture.
  static kit::ImagePtr scaleFromImage(const kit::ImagePtr& image, kit::Size size);
  // The quality that brings a photo whose best JPEG has `fullQualityBytes` bytes to
  // about 200 KB: 204800 / bytes, computed in double then single precision, at most 1.
  static float uploadQualityFor(std::size_t fullQualityBytes);

  // --- Voice ------------------------------------------------------------------------------------
  void startRecord() override;
  void setAudioRecprdingTipViewStateIn(bool isIn) override;
  void cancenRecord() override;
  void endRecordAndSend(const void* object) override;
  void removeTipView();
  void showLackOfTimeTipView();
  void recordingFinishedWithFileName(const std::string& fileName, double time) override;
  void recordingTimeout(const std::string& fileName) override;
  void recordingStopped() override {}
  void recordingFailed(const std::string& failureInfoString) override;
  void levelMeterChanged(float levelMeter) override;

  // --- Timed send ---------------------------------------------------------------------------------
  std::shared_ptr<kit::DatePicker> timingDatePicker();
  void timingDatePickerAction(kit::DatePicker& picker);
  // A bar "取消" … "完成" for the wheel, made anew on each call; the wheel is shown
  // without it and its two buttons do nothing.
  std::shared_ptr<kit::Toolbar> timingToolBar();
  void cancelBarBtnAction(kit::BarButtonItem& sender) { (void)sender; }
  void doneBarBtnAction(kit::BarButtonItem& sender) { (void)sender; }

  // --- The send road ------------------------------------------------------------------------------
  void sendHomeAndSchoolPhotoRequest(std::size_t number);
  void parseImageReturnData(const kit::Json& answer);
  void postSendMessageVoiceRequest();
  void parseVoiceReturnData(const kit::Json& answer);
  virtual void postSendMessageRequest();
  void sendMessageSuccess();
  bool isSending() const { return m_sending; }

  // --- Form state ---------------------------------------------------------------------------------
  std::string smsMessageTypeStr = "14";
  std::string sendTypeStr = "ZY";
  std::string recipientPerson;
  std::string classRoomIdsStr;
  std::string userIdsStr;
  std::string subjectName;
  std::string subjectId;
  std::string homeworkContentStr;
  std::string imageStr;
  std::string voiceStr;
  std::optional<std::string> audioFilePath;
  long m_duration = 0;
  std::string timingDateStr;
  std::string timingStr;
  std::string voteJsonStr;
  bool isInvitation = false;
  HomeAndSchoolSendInfoDTO homeAndSchoolSendInfoDto;

  // --- Layout state and views -----------------------------------------------------------------------
  double homeworkContentHeight = 162.0;
  bool isReload = false;
  bool isNeedShowKeyboard = false;
  bool isFromMode = false;
  kit::TextRange textViewRange{};
  kit::Color bgColor = kit::Color::white(0.95);
  std::shared_ptr<toolBarView> toolBar;
  std::shared_ptr<kit::TableView> homeworkTableView;
  std::shared_ptr<ImageContentView> imageContentView;
  std::shared_ptr<HomeworkTableViewCell> homeworkContentCell;
  std::shared_ptr<HomeworkTextView> homeworkContent;
  std::shared_ptr<RecordTipView> recordTipView;
  std::shared_ptr<ApplyReasonView> saveModelView;

  // The pictures of the strip without the add tile.
  std::vector<kit::ImagePtr> photos() const;

 protected:
  // --- Hooks of the composers built on this one ---------------------------------------------------
  // The bar's buttons (images, names); the notice adds its vote.
  virtual void configureToolBar(toolBarView& bar);
  // What row 0 adds to a measured recipients line taller than 40.
  virtual double recipientRowExtra() const { return 10; }
  // What the voice row takes off the table height besides the strip and the text row.
  virtual double voiceRowReserve() const { return 100; }
  // Whether row 1 holds the subject picker (else a cell of height 0).
  virtual bool showsSubjectRow() const { return true; }
  // Whether the office groups are offered and the recipients row reads "选择收件人".
  virtual bool isOfficeComposer() const { return false; }
  virtual bool showsAddRecipientButton() const { return true; }
  // Whether the bar's buttons and the send log usage events.
  virtual bool logsToolBarEvents() const { return true; }
  virtual bool logsSendEvent() const { return true; }
  // Whether the last recipients and subject are restored and kept.
  virtual bool keepsSendInfo() const { return true; }
  // Whether the voice upload shows the waiting view.
  virtual bool waitsDuringVoiceUpload() const { return true; }
  // The template kind the chooser and the save-as-template use.
  virtual std::string templateType() const { return smsMessageTypeStr; }
  // A picked picture as it goes into the strip.
  virtual kit::ImagePtr stripPictureFrom(const kit::ImagePtr& picked);
  // The strip's frame once it holds two rows (the camera and the album differ here).
  virtual kit::Rect twoRowStripFrame(bool fromCamera) const;
  // The bytes uploaded for a photo.
  virtual std::optional<std::string> uploadBytesFor(const kit::ImagePtr& photo);
  // The history list "查看历史" opens.
  virtual std::shared_ptr<kit::ViewController> makeHistoryList();
  // Run when a send starts (after the checks).
  virtual void sendStarted();
  // The invitation composer's own step of a send (when isInvitation is set).
  virtual void invitationMessage() {}
  // The message request's answer handlers, for composers with a request of their own.
  void messageAnswered(const kit::Json& answer);
  void messageFailed();
  // A road's request failed: tip, right button enabled, waiting views removed.
  void sendFailed(const std::string& tip);
  // Reloads the table with the form's state (isReload set, no keyboard).
  void reloadForm();

  kit::Size recipientTextSize() const;
  double stripSpare() const;

 private:
  void runSend();
  bool hasUnsentWork() const;
  // The light status bar the pickers' callbacks go back to (systems from 7.0 on).
  static void useLightStatusBar();
  void applyPickedPictures(const std::vector<kit::ImagePtr>& pictures, bool fromCamera);
  void showAlert(const std::string& title, const std::string& message, int tag, const std::string& cancel,
                 std::vector<std::string> others);
  void endTextEditing();
  void setViewY(double y);

  // Cancels a recording of this screen's that is running, and drops a start still
  // waiting for the microphone permission.
  void cancelOwnRecording();
  // The recording kept in the form is deleted (replaced, deleted or left unsent): its
  // file goes too, where only forgetting the path would leave it in the voice folder.
  void forgetVoiceFile();

  std::shared_ptr<kit::DatePicker> m_timingDatePicker;
  std::vector<kit::ImagePtr> m_uploadQueue;
  bool m_sending = false;
  // The voice button's finger: down since the press numbered m_recordPress. A start
  // whose permission answer comes after the finger lifted records nothing.
  bool m_recordFingerDown = false;
  std::uint64_t m_recordPress = 0;
  // The form's voice went out with a sent message (its file is then kept).
  bool m_voiceSent = false;
  std::shared_ptr<std::vector<kit::ImagePtr>> m_previewImages;
};

}  // namespace hl
