#pragma once
// The page of an activity or a topic, with a share button: share into the user's
// classes, to the messaging app's chats or timeline through the sharing SDK, or by
// text message. A page opened from a class-feed post offers no share button and
// does not wait for the share-into-classes result.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "feed/ShareInformationDTO.h"
#include "kit/services/ShareService.h"
#include "kit/ui/Application.h"
#include "kit/ui/MessageComposeViewController.h"
#include "ui/ShareMenu.h"
#include "ui/WebViewViewController.h"

namespace hl {

class ActivityWebViewController : public WebViewViewController, public kit::MessageComposeViewControllerDelegate {
 public:
  static constexpr const char* kShareTitle = "分享";
  static constexpr const char* kShareSuccessText = ShareMenu::kShareSuccessText;

  // initWithParameter:monitorParam:fromAdv:shareInfo: — also observes
  // "SendShareSuccess" for as long as the screen lives.
  ActivityWebViewController(std::string actionUrl, std::string monitorParam, bool isFromAdv,
                            ShareInformationDTO shareInfo);
  // initWithParameterForClassroomPlus:monitorParam:fromAdv:shareInfo: — for pages
  // opened from the class feed: no observation.
  struct ForClassroomPlus {};
  ActivityWebViewController(ForClassroomPlus, std::string actionUrl, std::string monitorParam, bool isFromAdv,
                            ShareInformationDTO shareInfo);
  static std::shared_ptr<ActivityWebViewController> initWithParameterForClassroomPlus(std::string actionUrl,
                                                                                      std::string monitorParam,
                                                                                      bool isFromAdv,
                                                                                      ShareInformationDTO shareInfo);

  // The base page, then the share button unless the item comes from the class feed.
  void viewDidLoad() override;

  // The share button: the SDK's share menu.
  void shareBtnClick();
  // The second share menu, an action sheet; nothing opens it.
  void shareBtnAction(kit::Button& sender);
  // "短信": the text-message composer, or why there is none.
  void shareBySms();
  // The observer of "SendShareSuccess": the tip "分享成功" for 1 s.
  void sendShareSuccess();

  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;

  // Stored only.
  ShareInformationDTO shareSendInfo;

 private:
  // The share menu, made on first use.
  ShareMenu& shareMenu();
  void showTip(const std::string& text);

  // Taken at creation.
  std::weak_ptr<kit::ApplicationDelegate> m_appDelegate;
  std::shared_ptr<ShareMenu> m_shareMenu;
};

}  // namespace hl
