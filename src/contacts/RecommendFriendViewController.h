#pragma once
// Recommending the app ("LunmarkPelmora，您身边的教育专家"), pushed from the side
// menu: the platform's download page in a web view, and the share menu, which opens
// by itself once the page has loaded and again from "分享": the messaging app's chats
// and timeline, "短信" with the invitation text and its two download links, and
// "班级+" into the user's classes. The share record is built once, by the user's
// select type. The SDK's result shows "分享成功" or the failure with its code and
// description; a cancel shows nothing. A tab base screen, as it has no list; the SMS
// composer reports to the share menu (the page passes on what it hears).
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>

#include "app/TabbarBaseViewController.h"
#include "feed/ShareInformationDTO.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/web/WebView.h"
#include "ui/ShareMenu.h"

namespace hl {

class RecommendFriendViewController : public TabbarBaseViewController,
                                      public kit::MessageComposeViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "LunmarkPelmora，您身边的教育专家";
  static constexpr const char* kShareTitle = "分享";
  static constexpr const char* kShareContent = "这是来自Pelmora的一条分享";
  static constexpr const char* kDownloadPath = "/static/apk/download.html";
  static constexpr const char* kLogoPath = "/static/apk/images/TovrinLogo.png";

  RecommendFriendViewController();
  ~RecommendFriendViewController() override;

  void viewDidLoad() override;

  // The share menu.
  void showShareView();
  void shareToThirdPart();
  // "短信": the composer with the invitation text, or the alert saying why not.
  void displaySMSComposerSheet();
  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;

  const ShareInformationDTO& shareSendInfo() const { return m_shareSendInfo; }
  const std::shared_ptr<kit::WebView>& webView() const { return m_webView; }

  // --- Addresses and texts ---------------------------------------------------------------
  // The download page and the logo on the platform's web base.
  static std::string downloadPageAddress();
  static std::string logoAddress();
  // The invitation text with the product site's Android and iOS download pages.
  static std::string smsBody();
  // The share record for the signed-in user: by select type "2" (studentId "0", the
  // first stored class), "1" (the current child, "0" for "-100", no classes), else
  // studentId "0" and no classes.
  static ShareInformationDTO recommendShareInformation();

 private:
  ShareMenu& shareMenu();

  ShareInformationDTO m_shareSendInfo;
  std::shared_ptr<kit::WebView> m_webView;
  std::shared_ptr<ShareMenu> m_shareMenu;
};

}  // namespace hl
