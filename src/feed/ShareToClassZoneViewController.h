#pragma once
// The screen on which the user shares an item into chosen classes of the class feed:
// the item's title and picture, a few words with their counter, and the classes
// (every class of the user chosen at start, changed in the class chooser). It sends
// "shareToClass" with the chosen class ids, an empty choice included (the platform
// decides); when the platform accepts (ret 0) it posts "SendShareSuccess" and goes
// back; every answer's msg shows as a tip for one second.
//
// A second mode shares a chat picture (share type 1): the class of the chat's own
// group is left out, the title and the class line are hidden, the message's place
// fills the words and its small picture shows; "发布" then only waits for
// "ShareToClassroomGroupSuccess" or "SharePicFailed", either of which closes the
// screen. Nothing opens this mode or posts those notices.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "chat/ADTChatMessage.h"
#include "kit/ui/Image.h"

#include "app/BaseViewController.h"
#include "feed/DrelSelectClassroomViewController.h"
#include "kit/ui/TextView.h"
#include "feed/ShareInformationDTO.h"

namespace hl {

class LumoImageView;

class ShareToClassZoneViewController : public BaseViewController,
                                       public DrelSelectClassroomViewControllerDelegate,
                                       public kit::TextViewDelegate {
 public:
  static constexpr const char* kSendShareSuccess = "SendShareSuccess";
  static constexpr const char* kShareToClassroomGroupSuccess = "ShareToClassroomGroupSuccess";
  static constexpr const char* kSharePicFailed = "SharePicFailed";

  // initWithNibName:bundle:shareSendInfo: (no interface files here: the names are
  // ignored).
  ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                 ShareInformationDTO shareSendInfo);
  // initWithNibName:bundle:shareSendInfo:shareType:sendImage: — a chat message's
  // picture (share type 1).
  ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle, ADTChatMessage message,
                                 std::int32_t shareType, kit::ImagePtr sendImage);

  void viewDidLoad() override;
  // A touch on the screen's background ends editing.
  void touchesBegan(const kit::Touch& touch) override;

  const ShareInformationDTO& shareSendInfo() const { return m_shareSendInfo; }
  // The user's classes (read when the screen loads) and the summary of the choice.
  SharedClassList classroomList;
  // The chosen classes, ids joined by ",".
  std::string classroomIds;
  std::string classroomNames;
  // The user's words.
  std::string shareContent;

  void setClassroomIDsStr(const SharedClassList& list);
  void shareToClassroomBtnAction();
  void selectBtnActionSelectClassroomTableViewCellDelegateToSendMoodView(const SharedClassList& list) override;
  void textViewDidChange(kit::TextView& view) override;
  // Editing that ends with no words leaves the input's text dark grey.
  void textViewDidEndEditing(kit::TextView& view) override;

  std::shared_ptr<LumoImageView> shareImage;
  std::shared_ptr<kit::Label> shareTitleLabel;
  std::shared_ptr<kit::TextView> shareContentInputText;
  std::shared_ptr<kit::Label> inputTextNumberRemindLabel;
  std::shared_ptr<kit::Label> shareToClassroomLabel;
  std::shared_ptr<kit::Button> shareToClassroomBtn;

  std::shared_ptr<kit::View> inputShareContentBGV;  // behind the words and their counter
  std::shared_ptr<kit::View> bottomBGV;  // the class line

  // The "发布" button: sends the share (in the chat-picture mode: waits).
  void sendShareBtnAction();
  // Either notice of the chat-picture mode: the waiting views go, the screen closes.
  void sendSharePicAndContentSuccess();

  // 0: an item; 1: a chat picture.
  std::int32_t shareTypeInSendShare = 0;
  std::optional<ADTChatMessage> m_currentMsg;
  std::string locationInfoStr;
  kit::ImagePtr sendPicImage;

 private:
  ShareInformationDTO m_shareSendInfo;
};

}  // namespace hl
