#pragma once
// The screen on which the user shares an item into chosen classes of the class feed.
// This is the part the topic and activity pages rely on: made with the item, it
// sends "shareToClass" with the chosen class ids; when the platform accepts (ret 0)
// it posts "SendShareSuccess" and goes back; every answer's msg shows as a tip for
// one second. The class chooser and the text input come with the class feed's own
// work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "app/BaseViewController.h"
#include "feed/ShareInformationDTO.h"

namespace hl {

class ShareToClassZoneViewController : public BaseViewController {
 public:
  static constexpr const char* kSendShareSuccess = "SendShareSuccess";

  // initWithNibName:bundle:shareSendInfo: (no interface files here: the names are
  // ignored).
  ShareToClassZoneViewController(const std::string& nibName, const std::string& bundle,
                                 ShareInformationDTO shareSendInfo);

  void viewDidLoad() override;

  const ShareInformationDTO& shareSendInfo() const { return m_shareSendInfo; }
  // The chosen classes, ids joined by ",".
  std::string classroomIds;
  // The user's words.
  std::string shareContent;

  // The "发布" button: sends the share.
  void sendShareBtnAction();

 private:
  ShareInformationDTO m_shareSendInfo;
};

}  // namespace hl
