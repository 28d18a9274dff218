#pragma once
// The screen on which the user shares an item into chosen classes of the class feed:
// the item's title and picture, a few words with their counter, and the classes
// (every class of the user chosen at start, changed in the class chooser). It sends
// "shareToClass" with the chosen class ids, an empty choice included (the platform
// decides); when the platform accepts (ret 0) it posts "SendShareSuccess" and goes
// back; every answer's msg shows as a tip for one second.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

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

  // initWithNibName:bundle:shareSendInfo: (no interface files here: the names are
  // ignored).
  ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                 ShareInformationDTO shareSendInfo);

  void viewDidLoad() override;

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

  std::shared_ptr<LumoImageView> shareImage;
  std::shared_ptr<kit::Label> shareTitleLabel;
  std::shared_ptr<kit::TextView> shareContentInputText;
  std::shared_ptr<kit::Label> inputTextNumberRemindLabel;
  std::shared_ptr<kit::Label> shareToClassroomLabel;
  std::shared_ptr<kit::Button> shareToClassroomBtn;

  // The "发布" button: sends the share.
  void sendShareBtnAction();

 private:
  ShareInformationDTO m_shareSendInfo;
};

}  // namespace hl
