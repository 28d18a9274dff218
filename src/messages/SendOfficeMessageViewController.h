#pragma once
// "发办公短信": the office message composer. The composer form for message kind "1"
// to colleagues chosen from the school's office groups, or in reply mode to the
// sender of an office message received. Photos are kept 600 px high and go up as
// best-quality JPEGs; the message goes as "sendOfficeMessage" with `msgId`. Nothing
// of a sent office message fills the next form. Like every composer it asks for the
// microphone before recording: without it a note would be recorded silent.
// Built on the homework composer through its hooks rather than as a screen of its own,
// as the form, its toolbar and its send steps are the same.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "messages/HomeworkViewController.h"

namespace hl {

class SendOfficeMessageViewController : public HomeworkViewController {
 public:
  static constexpr const char* kTitle = "发办公短信";
  static constexpr double kPhotoHeight = 600;

  SendOfficeMessageViewController();
  void viewDidLoad() override;

  // Reply mode: the sender as the one recipient, the answered message's id, no
  // add button.
  void setReplyTo(const std::string& senderUserId, const std::string& senderName, const std::string& senderGroupIds,
                  const std::string& senderGroupTypes, const std::string& answeredMessageId);

  void doneBtnActionDelegate(kit::Button& button, RecipientGroupPeople& selectFriendData,
                             RecipientGroupPeople& friendsData,
                             const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) override;
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void postSendMessageRequest() override;

  // A picture redrawn 600 high, its width in proportion (scale 1).
  static kit::ImagePtr redrawSixHundredHigh(const kit::ImagePtr& picture);

  // --- Office form state ------------------------------------------------------------------------
  std::string groupTypes;      // `group_type` of each whole group, in the order of classRoomIdsStr
  std::string groupTypeIds;    // the group each single person was ticked in, in the order of userIdsStr
  std::string userGroupTypes;  // that group's `group_type`
  std::string messageId;       // the answered office message; "" for a new one
  bool isShowRecipientList = false;
  std::map<std::string, std::vector<std::shared_ptr<Friend>>> selectFriendDataWithClassroomId;
  // Made with the form and never shown: the add button opens a picker of its own.
  std::shared_ptr<RecipientListViewController> recipientListVC = std::make_shared<RecipientListViewController>();

 protected:
  bool isOfficeComposer() const override { return true; }
  bool showsAddRecipientButton() const override { return isShowRecipientList; }
  double recipientRowExtra() const override { return 20; }
  double voiceRowReserve() const override { return 70; }
  bool showsSubjectRow() const override { return false; }
  bool logsToolBarEvents() const override { return false; }
  bool logsSendEvent() const override { return false; }
  bool keepsSendInfo() const override { return false; }
  bool waitsDuringVoiceUpload() const override { return false; }
  std::string templateType() const override { return "1"; }
  kit::ImagePtr stripPictureFrom(const kit::ImagePtr& picked) override;
  kit::Rect twoRowStripFrame(bool fromCamera) const override;
  std::optional<std::string> uploadBytesFor(const kit::ImagePtr& photo) override;
  std::shared_ptr<kit::ViewController> makeHistoryList() override;
};

}  // namespace hl
