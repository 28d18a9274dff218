#pragma once
// The application detail page's class, which also holds the one set of rules that
// decides what a tap on an application's action button does: open it as an in-app
// web page, launch the app on the device with its token, open its download page,
// start a purchase or an authorisation. The tab's rows and the detail page both
// call the rules with the record, the screen whose navigation stack takes the new
// pages, and the title the button shows.
//
// Launching and downloading follow the configuration's allow-list: a launcher URL
// opens only when its scheme is in "appcentre.launchSchemes" (and an installed app
// handles it), a download page only over http(s) on the platform's hosts; anything
// else is logged and not opened. The token travels only to an allowed launcher and
// to pages on the platform's hosts.
//
// The rules keep no state; the record is shared with the pages they open, which
// change it (a purchase's open id, a company grant's address and token). Main
// thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "appcentre/InternalApplicationDTO.h"

namespace hl {

class InternalApplicationDetailViewController : public BaseViewController {
 public:
  static constexpr const char* kOpenTitle = "打开";
  static constexpr const char* kDownloadTitle = "下载";
  static constexpr const char* kOpenEvent = "openAppClick";
  // The points reported for opening an application.
  static constexpr const char* kOpenScoreType = "1";

  explicit InternalApplicationDetailViewController(std::shared_ptr<InternalApplicationDTO> dto);

  std::shared_ptr<InternalApplicationDTO> dto() const { return m_dto; }

  // --- The opening rules -------------------------------------------------------------------
  // The action title: a price ("¥%@", "/月" for a monthly price) or the in-app
  // notice while the application is not bought and no company one; else "打开" for
  // a web application or a launcher that opens, "下载" otherwise.
  static std::string actionTitle(const InternalApplicationDTO& dto);
  // The dispatcher (downloadBtnAction:internalApplicationDto:vc:launchTitle:).
  static void downloadBtnAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                const std::shared_ptr<kit::ViewController>& vc, const std::string& launchTitle);
  // The web road: a company grant first for `sourceId` "4", else the in-app web page.
  static void openH5App(const std::shared_ptr<InternalApplicationDTO>& dto,
                        const std::shared_ptr<kit::ViewController>& vc);
  // The purchase screen, or the free road for the price "0".
  static void purchaseApp(const std::shared_ptr<InternalApplicationDTO>& dto,
                          const std::shared_ptr<kit::ViewController>& vc);
  // The authorisation page, after a company grant for `sourceId` "4".
  static void zeroPriceAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                              const std::shared_ptr<kit::ViewController>& vc);
  // The token percent-escaped as UTF-8 for a URL: everything a URL cannot hold and
  // every character of "!'();:@&=+$,/?%#[]~".
  static std::string encodeAppToken(const std::string& token);
  // Reports the opening for points ("refreshScore", type "1"); nothing is shown.
  static void requestIntegralInApplication(const std::string& recordId);

  // --- The allow-list ------------------------------------------------------------------------
  // The launcher's scheme is listed in "appcentre.launchSchemes" and an installed
  // app opens it.
  static bool canLaunch(const std::string& launcherUrl);
  // An http(s) address on one of the platform's hosts.
  static bool isAllowedDownload(const std::string& url);
  // Opens the download page when it is allowed; logs and opens nothing otherwise.
  static bool openDownloadPage(const std::string& url);

 private:
  // The company grant shared by the web and the free roads: on `ret` 0 the record
  // takes the grant's address, token and extra value and `granted` runs.
  static void companyGrant(const std::shared_ptr<InternalApplicationDTO>& dto,
                           const std::shared_ptr<kit::ViewController>& vc, std::function<void()> granted);
  static void push(const std::shared_ptr<kit::ViewController>& vc, const std::shared_ptr<kit::ViewController>& page);

  std::shared_ptr<InternalApplicationDTO> m_dto;
};

}  // namespace hl
