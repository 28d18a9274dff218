#pragma once
// The screen of one chat: with one peer (chat type 0) or with one group (chat type
// 1). Its ChatMainView fills the screen and does the drawing and input; the screen
// acts on what the view, the bubble cells, the image pickers, the photo browser and
// the chat bridge report: it sends texts, pictures and voice notes through the
// bridge, stores what it sends in the message table, reports each sent text to the
// platform ("saveChatRecords"), keeps the bubbles' send states and opens the detail
// screens of the peer, the class or the group.
//
// Each time it comes to the front it makes its own conversation the bridge's current
// one and becomes the bridge's delegate; it keeps that role while another screen
// covers it, until that screen takes it. Cancelling a hold-to-talk stops and
// discards the recording.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/ADTIMGroup.h"
#include "chat/ChatMainView.h"
#include "chat/IMServerManager.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImagePickerController.h"
#include "platform/HttpConnctionManagerDelegate.h"
#include "ui/MyPhoto.h"
#include "ui/MyPhotoBrowser.h"

namespace hl {

class ChatMainViewController : public BaseViewController,
                               public ChatMainViewDelegate,
                               public IMServerManagerDelegate,
                               public kit::ImagePickerControllerDelegate,
                               public kit::ActionSheetDelegate,
                               public MyPhotoBrowserDelegate,
                               public HttpConnctionManagerDelegate {
 public:
  static constexpr const char* kEmptyChatHint = "您可以通过文字、图片、语音与班级成员聊天";
  static constexpr const char* kSheetTitle = "选择操作";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kCopyTitle = "复制";
  static constexpr const char* kDeleted = "删除成功";
  static constexpr const char* kDeleteFailed = "删除失败";
  static constexpr const char* kClearTitle = "删除";
  static constexpr const char* kClearMessage = "确定删除该聊天以及所有聊天纪录";
  static constexpr const char* kReportTitle = "确认要举报?";
  static constexpr int kTextSheetTag = 1;
  static constexpr int kClearChatTag = 1001;

  // --- Creation and life cycle ------------------------------------------------------------------
  // initWithMsg: a one-to-one or a group record (by its chat type).
  explicit ChatMainViewController(ADTChatMessage message);
  // initWithMsg: a group.
  explicit ChatMainViewController(ADTIMGroup group);
  ~ChatMainViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The record the screen was opened with, and the peer's avatar its opener gave.
  const ADTChatMessage& message() const { return m_message; }
  const std::optional<std::string>& friendHeadImage() const { return m_friendHeadImage; }
  void setFriendHeadImage(std::optional<std::string> url) { m_friendHeadImage = std::move(url); }

  // --- Loading -----------------------------------------------------------------------------------
  // The pull-down request (the table has no header, so it runs once, on loading).
  void startRequestData(bool fromHeader) { requestData(fromHeader); }
  void requestData(bool fromHeader);
  // The stored messages of the chat into the view; the empty-chat hint without any.
  void refreshView();
  void removeTableviewBg();
  // Would end a header's refreshing after 30 s and load again; nothing calls it.
  void refreshViewBeginRefreshing(bool fromHeader);

  // --- The chat view's reports -----------------------------------------------------------------
  bool sendsMessages() const override { return true; }
  void sendMsgWith(const ADTChatMessage& message) override;
  void startRecord() override;
  void cancenRecord() override;
  void endRecordAndSend(const void* object) override;
  void selectEmotionBtn() override;
  void selectTakePhotoBtn() override;
  void selectPhotoBtn() override;
  void onRemoveTipView() override { removeTableviewBg(); }
  void backBtnClicked() override;
  void groupSet(const std::string& groupId) override;
  void onSeeCurrentInfo(const std::any& info) override;
  void headImagePressed(const std::any& carried) override;
  void headClicked(const std::string& chaterId) override;
  void onSeeCurrentImageIdBigPic(const std::string& url) override;
  void ChatTextTableViewLongPressed(ChatTextTableViewCell& cell) override;
  void ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) override;
  void ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) override;
  // A failed text is sent again (reSendFailedMsg) from its row's failed icon.
  void failedIconPressed(ChatBaseTableViewCell& cell) override;

  // --- The bridge's reports ----------------------------------------------------------------------
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override;
  // Those of this chat are added in one table update (one the list holds already is
  // not added again).
  void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) override;
  void msgSendStatus(const std::string& msgId, std::int32_t status, float progress) override;
  void msgPictureSent(const std::string& msgId, const std::string& remoteUrl) override;
  void levelMeterChanged(float level) override;

  // --- The shared voice recorder and the request manager's upload ---------------------------------
  // Nothing reaches these: the screen starts neither that recorder nor an upload (its
  // voice notes go through the chat kit). A finished recording's length becomes
  // m_duration, whole seconds; the others do nothing.
  void recordingFinishedWithFileName(const std::string& fileName, double time);
  void recordingTimeout(const std::string& fileName);
  void uploadAudioSucceed(const std::string& filePath, const kit::Json& returnedDic) override;
  void uploadAudioFailed(const std::string& filePath, const PlatformError& error) override;
  std::int32_t duration() const { return m_duration; }

  // --- Pickers, sheets, the photo browser ----------------------------------------------------------
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  int numberOfPhotosInPhotoBrowser(MyPhotoBrowser& browser) override;
  std::optional<MyPhoto> photoAtIndex(MyPhotoBrowser& browser, int index) override;
  void photoBrowserDidFinishModalPresentation(MyPhotoBrowser& browser) override;

  // --- Sending and the table ---------------------------------------------------------------------
  void sendPicture(const ADTChatMessage& record);
  void sendAudio(const ADTChatMessage& record);
  // The platform report of a sent text, made once the kit reports it sent.
  virtual void chatDataStatics(const ADTChatMessage& message);
  static kit::Json chatRecordForm(const ADTChatMessage& message, const ADTChatMessage& chat);
  void deleteMsg(const std::string& localId);
  void reSendFailedMsg(const ADTChatMessage& record);
  // Nothing reaches these: the delete-chat confirmation of a one-to-one chat and the
  // report confirmation.
  void clearAllMsgWith(const std::string& chatId);
  void reportMsg();

  // --- Notices -------------------------------------------------------------------------------
  // Each closes the chat only when the notice's object (a std::string, the chat id of
  // the dissolved group or the removed friend) is this screen's own chat.
  void handleDissolveGroup(const kit::Notification& notification);
  void handleDissolveFriend(const kit::Notification& notification);

  // --- State -------------------------------------------------------------------------------------
  const std::shared_ptr<ChatMainView>& m_mainView() const { return m_view; }
  const ADTChatMessage& m_currentMsg() const { return m_templateMsg; }
  const std::optional<ADTIMGroup>& m_group() const { return m_chatGroup; }
  const std::string& groupId() const { return _groupId; }
  const std::string& groupName() const { return _groupName; }
  const std::shared_ptr<kit::View>& backgroundView() const { return m_backgroundView; }
  std::shared_ptr<ChatBaseTableViewCell> m_reSendCell() const { return m_resendCell.lock(); }
  const std::optional<MyPhoto>& m_expandPhoto() const { return m_photo; }
  bool isRecordSuccess() const { return m_recordSuccess; }
  bool m_isResendFile() const { return m_resendFile; }

 private:
  void openGroup(const ADTIMGroup& group);
  // Whether a received message belongs to this screen's chat (its peer or its group).
  bool isOfThisChat(const ADTChatMessage& message) const;
  // The chat id of the conversation: the group's, else the template record's.
  std::string chatId() const;
  // Time, minute bucket and time label of a message made now.
  static void stampNow(ADTChatMessage& message);
  bool isChatOfNotice(const kit::Notification& notification, bool group) const;
  void showTextOver(const std::shared_ptr<kit::View>& view, const std::string& text, long seconds);
  void rememberCell(ChatBaseTableViewCell& cell);

  bool m_resendFile = false;
  bool readAllMsg = false;
  bool m_recordSuccess = false;
  std::string _groupId;
  std::string _groupName;
  ADTChatMessage m_message;
  std::shared_ptr<ChatMainView> m_view;
  ADTChatMessage m_templateMsg;
  std::optional<ADTIMGroup> m_chatGroup;
  std::weak_ptr<ChatBaseTableViewCell> m_resendCell;
  std::int32_t m_duration = 0;
  std::optional<std::string> m_friendHeadImage;
  std::optional<ADTChatMessage> m_lastMsg;
  std::optional<MyPhoto> m_photo;
  std::shared_ptr<kit::View> m_backgroundView;
  // Texts handed to the bridge and not yet reported sent or failed, by message key.
  std::map<std::string, ADTChatMessage> m_textsBeingSent;
};

}  // namespace hl
