#pragma once
// The application detail page ("学习详情"): icon, name, download count and the action
// button, a strip of screenshots (a tap opens them full screen), the introduction and
// the information block. It fetches the application again every time it comes on
// screen, so coming back from a purchase shows the bought state.
//
// The page's class also holds the one set of rules that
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "appcentre/HorizontalTableView.h"
#include "appcentre/InternalApplicationDTO.h"
#include "appcentre/InternalApplicationDetail.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"
#include "ui/ProfileButton.h"

namespace hl {

// Posted with "appid" and "priceType" in its user information: a detail page shows
// that application instead. Nothing in the app posts it.
inline constexpr const char* RefreshApplicationDetail = "RefreshApplicationDetail";

class InternalApplicationDetailViewController : public BaseViewController, public HorizontalTableViewDelegate {
 public:
  static constexpr const char* kPageTitle = "学习详情";
  static constexpr double kColumnWidth = 220;
  static constexpr double kIconRowHeight = 69;
  static constexpr double kPreviewRowHeight = 230;
  static constexpr double kInfoRowHeight = 130;
  static constexpr double kMinIntroductionHeight = 70;
  static constexpr double kHeaderHeight = 30;

  static constexpr const char* kOpenTitle = "打开";
  static constexpr const char* kDownloadTitle = "下载";
  static constexpr const char* kOpenEvent = "openAppClick";
  // The points reported for opening an application.
  static constexpr const char* kOpenScoreType = "1";

  // The page of the application with the record id `appid` (a list row's
  // `lastDataId`); `price_type` "2" shows its price per month.
  InternalApplicationDetailViewController(std::string appid, std::string price_type);
  ~InternalApplicationDetailViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // --- The page ------------------------------------------------------------------------------
  // Fetches the details ("getAppDetail").
  void loadData();
  // The action button: the opening rules with the fetched record and the title
  // shown. Ignored until a record has been loaded.
  void downLoad();
  // Opens the screenshots full screen.
  void clickPreview(kit::Button& button);
  void refreshApplicationDetail(const kit::Notification& notification);
  // The introduction row's height for `appDesc` on a screen `screenWidth` wide.
  static double introductionHeight(const std::string& appDesc, double screenWidth);

  // --- The table and the strip --------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  std::size_t numberOfColumnsForTableView(HorizontalTableView& strip) override;
  std::shared_ptr<kit::View> viewForIndex(HorizontalTableView& strip, std::size_t index) override;
  double columnWidthForTableView(HorizontalTableView& strip) override;

  std::string appid;
  std::string price_type;
  std::shared_ptr<InternalApplicationDetail> detail;
  std::vector<std::string> previewImgs;

  std::shared_ptr<kit::TableView> tableview;
  std::shared_ptr<kit::TableViewCell> iconCell;
  std::shared_ptr<LumoImageView> appIcon;
  std::shared_ptr<kit::Label> appName;
  std::shared_ptr<kit::Label> downloadCountLabel;
  std::shared_ptr<kit::Button> downloadBtn;
  std::shared_ptr<kit::Label> appPrizeLabel;
  std::shared_ptr<kit::TableViewCell> previewCell;
  std::shared_ptr<HorizontalTableView> previewTabelView;
  std::shared_ptr<kit::TableViewCell> detailCell;
  std::shared_ptr<kit::Label> producerLabel, updateTimeLabel, versionLabel, sizeLabel, compatibilityLabel;

  // --- The opening rules -------------------------------------------------------------------
  // The action title: a price ("¥%@", "/月" for a monthly price) or the in-app
  // notice while the application is not bought and no company one; else "打开" for
  // a web application or a launcher that opens, "下载" otherwise.
  static std::string actionTitle(const InternalApplicationDTO& dto);
  // The same with the price type the opener handed over in place of the record's.
  static std::string actionTitle(const InternalApplicationDTO& dto, const std::string& priceType);
  // The dispatcher (downloadBtnAction:internalApplicationDto:vc:launchTitle:).
  static void downloadBtnAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                const std::shared_ptr<kit::ViewController>& vc, const std::string& launchTitle);
  // The road of an installed application's tile, which has no title: a web
  // application opens as on the web road, an app on the device launches with its
  // token or, when it cannot, opens its download page. An opening is reported for
  // points, without the usage event; a download page or a refused grant is not.
  static void openInstalledApp(const std::shared_ptr<InternalApplicationDTO>& dto,
                               const std::shared_ptr<kit::ViewController>& vc);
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
  // The web road; `opened` runs once the page is pushed (after the grant for a
  // company application, never when the grant fails).
  static void openWebApplication(const std::shared_ptr<InternalApplicationDTO>& dto,
                                 const std::shared_ptr<kit::ViewController>& vc, std::function<void()> opened);
  // Launches an app on the device (with its token when it asks for it) and answers
  // true; opens its download page instead and answers false when it cannot launch.
  static bool launchOrDownload(const InternalApplicationDTO& dto);

  std::shared_ptr<InternalApplicationDetailViewController> self();
  void makeCells();
  void showIconRow();
  void showDetailRow();
};

// The screenshots full screen, one a page, starting at the first; a tap goes back.
// The page is its pager's scroll delegate (through the base's table delegate role).
class InternalApplicationPreviewController : public BaseViewController {
 public:
  static constexpr double kBottomGap = 20;

  explicit InternalApplicationPreviewController(std::vector<std::string> imageUrls);
  ~InternalApplicationPreviewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The page indicator follows the pages.
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  void clickImage();

  std::vector<std::string> imageUrls;
  // The page shown first: the screenshot tapped.
  int initialPage = 0;
  int numberofPages = 0;
  std::shared_ptr<kit::ScrollView> pagesView;
  std::shared_ptr<kit::PageControl> pageControl;
};

}  // namespace hl
