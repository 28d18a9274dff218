/*
 * Turns the homework composer into one for office messages. Recipients come in one of two ways,
 * from the group picker or from setReplyTo, and both replace the same set of comma-joined strings
 * held in the form. Those strings stay parallel by position, so an entry in one belongs to the
 * entry at the same place in its partners. postSendMessageRequest passes them on as they stand, so
 * they must be complete before sending starts.
 */
#include "messages/SendOfficeMessageViewController.h"

#include "kit/image/Images.h"
#include "kit/ui/Screen.h"
#include "messages/OfficeMessageListViewController.h"
#include "messages/SavePhotoToSandboxM.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

// Each list on its own: a person whose name is "" still joins the id lists with a
// comma, so the ids gathered before stay.
void officeAppend(std::string& list, const std::string& item) {
  // The comma goes before an item and only when something is already there: "12" and then "15"
  // gives "12,15".
  if (!list.empty()) list += ",";
  list += item;
}

}  // namespace

SendOfficeMessageViewController::SendOfficeMessageViewController() {
  smsMessageTypeStr = "1";
  sendTypeStr = "BGDX";
}

void SendOfficeMessageViewController::viewDidLoad() {
  HomeworkViewController::viewDidLoad();
  // Set after the base class has loaded, so this title is the one that stays.
  setTitle(kTitle);
}

void SendOfficeMessageViewController::setReplyTo(const std::string& senderUserId, const std::string& senderName,
                                                 const std::string& senderGroupIds,
                                                 const std::string& senderGroupTypes,
                                                 const std::string& answeredMessageId) {
  // The sender is a single person: the whole-group keys stay empty.
  userIdsStr = senderUserId;
  recipientPerson = senderName;
  groupTypeIds = senderGroupIds;
  userGroupTypes = senderGroupTypes;
  classRoomIdsStr.clear();
  groupTypes.clear();
  messageId = answeredMessageId;
  // showsAddRecipientButton returns this flag, so clearing it takes the add button off a reply.
  isShowRecipientList = false;
  // A reply may be set up before the screen has loaded. There is no table to refresh then, and the
  // stored fields wait for the form.
  if (homeworkTableView) reloadForm();
}

// Sorts each group into one of three outcomes by comparing ticked people with members. With 2 of 3
// ticked in group "5", two ids go to userIdsStr and groupTypeIds becomes "5,5"; with all 3 ticked,
// only one "5" goes to classRoomIdsStr and no person is listed.
void SendOfficeMessageViewController::doneBtnActionDelegate(
    kit::Button&, RecipientGroupPeople& selectFriendData, RecipientGroupPeople& friendsData,
    const std::vector<std::shared_ptr<FriendGroup>>& originalFriendsData) {
  std::string groupNames, groupIds, wholeGroupTypes;
  std::string personNames, personIds, personGroupIds, personGroupTypes;
  for (const auto& group : originalFriendsData) {
    if (!group) continue;
    // The picker keeps its choices by group id, not by group name: two office groups
    // of one name stay two groups, each with its own people, id and type.
    auto chosenAt = selectFriendData.find(group->group_id);
    auto allAt = friendsData.find(group->group_id);
    // A group absent from a map counts as 0, so the comparison below works for groups without
    // members or without ticks.
    const std::size_t chosen = chosenAt == selectFriendData.end() ? 0 : chosenAt->second.size();
    const std::size_t all = allAt == friendsData.end() ? 0 : allAt->second.size();
    if (chosenAt == selectFriendData.end()) {
      // An unticked group must lose its remembered choice, or people dropped in the picker would
      // remain in this map.
      selectFriendDataWithClassroomId.erase(group->group_id);
    } else {
      selectFriendDataWithClassroomId[group->group_id] = chosenAt->second;
    }
    if (chosen != all) {
      if (chosenAt == selectFriendData.end()) continue;  // none of a group with members
      for (const auto& person : chosenAt->second) {
        if (!person) continue;
        // The four lists grow together for each person; skipping one of them would shift all later
        // ids against their groups.
        officeAppend(personNames, person->name);
        officeAppend(personIds, person->userId);
        officeAppend(personGroupIds, group->group_id);
        officeAppend(personGroupTypes, group->group_type);
      }
    } else if (chosen != 0 || group->isSelectAll()) {
      // Equal counts mean a fully ticked group, but also 0 of 0. A group without members is taken
      // only when it is itself marked as selected.
      officeAppend(groupNames, group->group_name);
      officeAppend(groupIds, group->group_id);
      officeAppend(wholeGroupTypes, group->group_type);
    }
  }
  // Display text only: whole groups first, then single people, as in "Office A,Office B,Li". The
  // ids stay in separate lists.
  recipientPerson = groupNames;
  if (!personNames.empty()) officeAppend(recipientPerson, personNames);
  classRoomIdsStr = groupIds;
  groupTypes = wholeGroupTypes;
  userIdsStr = personIds;
  groupTypeIds = personGroupIds;
  userGroupTypes = personGroupTypes;
  reloadForm();
}

void SendOfficeMessageViewController::didFinishPickingMediaWithInfo(kit::ImagePickerController& picker,
                                                                    const MediaInfo& info) {
  SavePhotoToSandboxM::sharedSavePhotoToSandboxM().creatPhotoSaveDirectory("images");
  HomeworkViewController::didFinishPickingMediaWithInfo(picker, info);
}

kit::ImagePtr SendOfficeMessageViewController::redrawSixHundredHigh(const kit::ImagePtr& picture) {
  // A height of 0 would divide by zero below, so such a picture gives null. Otherwise 1200 x 800
  // becomes 900 x 600, and a smaller 300 x 200 is enlarged to the same size.
  if (!picture || picture->size().height <= 0) return nullptr;
  const kit::Size size = picture->size();
  return kit::image::redraw(*picture, kit::Size{kPhotoHeight * size.width / size.height, kPhotoHeight}, 1.0);
}

kit::ImagePtr SendOfficeMessageViewController::stripPictureFrom(const kit::ImagePtr& picked) {
  return redrawSixHundredHigh(picked);
}

kit::Rect SendOfficeMessageViewController::twoRowStripFrame(bool) const {
  return kit::Rect(10, 0, kit::Screen::mainBounds().width() - 20, 2 * stripSpare() + 30);
}

std::optional<std::string> SendOfficeMessageViewController::uploadBytesFor(const kit::ImagePtr& photo) {
  return imageCompression(photo, 1.0);
}

void SendOfficeMessageViewController::postSendMessageRequest() {
  // Stays until the answer, as the composer's other waiting views (see HomeworkViewController).
  showWaitNotHideView();
  // The callbacks hold the composer strongly, so it outlives a pop from the navigation stack and
  // can still handle the answer.
  auto self = std::static_pointer_cast<SendOfficeMessageViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendOfficeMessage(
      smsMessageTypeStr, classRoomIdsStr, groupTypes, userIdsStr, groupTypeIds, userGroupTypes, homeworkContentStr,
      imageStr, voiceStr, timingStr, std::to_string(m_duration), messageId,
      [self](const kit::Json& answer) { self->messageAnswered(answer); },
      [self](const RequestOperationPtr&, const PlatformError&) { self->messageFailed(); });
}

std::shared_ptr<kit::ViewController> SendOfficeMessageViewController::makeHistoryList() {
  return std::make_shared<OfficeMessageListViewController>();
}

}  // namespace hl
