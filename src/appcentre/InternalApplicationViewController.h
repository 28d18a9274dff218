#pragma once
// The application-centre tab of teachers ("教学") and parents ("学习"): the strip of
// the user's installed applications (section 0's header, pages of eight tiles in two
// rows of four, paged sideways), a banner row of two advertisements, and the
// recommended applications under "新的学习", ten a page. A tile opens its
// application by the tiles' road of the opening rules; a row's button goes through
// the opening rules; a row opens the detail page; "管理" opens the management page.
//
// Every recommended page (first or later) is followed by a walk of the installed
// list, whose successful answer also replaces the user's rows of the installed
// table, so that the management page deletes real rows. A purchase anywhere and the
// app coming back to the foreground reload the tab.
//
// Owned by the main tab bar. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "app/SpeRefreshAndLoadViewController.h"
#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/InternalApplicationDTO.h"
#include "appcentre/InternalApplicationTableCell.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class MainTabBarViewController;

class InternalApplicationViewController : public SpeRefreshAndLoadViewController,
                                          public InstalledInternalApplicationDelegate,
                                          public InternalApplicationTableCellDelegate,
                                          public LumoImageViewExDelegate {
 public:
  static constexpr int kPageSize = 10;
  static constexpr const char* kInstalledPageSize = "24";
  static constexpr double kTileHeight = 90;
  static constexpr int kTilesPerRow = 4;
  static constexpr int kTilesPerPage = 8;
  static constexpr const char* kNoMoreText = "没有更多了";

  // A grouped list with pull-down, pull-up and the tab bar's gap.
  InternalApplicationViewController();
  ~InternalApplicationViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // --- Requests and answers --------------------------------------------------------------------
  // A page of recommended applications: the first (true) or the next.
  void requestData(bool firstPage) override;
  void parseInternalAppReturnData(const kit::Json& answer);
  // Walks every page of the user's applications.
  void reloadInstallApps();
  void parseGetRollAdsData(const kit::Json& answer);
  // The advertisements, for teachers and parents only.
  void getRollAdsRequest();

  // --- The installed strip ---------------------------------------------------------------------
  // Section 0's header height for `count` installed applications: near 0, 90 or 180.
  static double installedHeaderHeight(std::size_t count);
  // The frame of tile `index` on a screen `width` wide.
  static kit::Rect tileFrame(std::size_t index, double width);
  // The strip's content width for `count` tiles.
  static double stripContentWidth(std::size_t count, double width);
  // Opens the installed application of the tile (its tag).
  void appBtnAction(kit::Button& button);

  // --- Taps --------------------------------------------------------------------------------------
  void downloadBtnActionDelegate(kit::Button& button, const std::shared_ptr<InternalApplicationDTO>& dto) override;
  void adsBtnOneActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) override;
  void adsBtnTwoActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) override;
  void adsBtnThreeActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) override;
  void openAdvertisement(const std::optional<RollAdsDataDTO>& ads);
  void imageExViewDidOk(LumoImageViewEx& view) override;
  // Asks mDelegate to open the side menu.
  void backBtnToClicked() override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;
  // Asks the base's m_delegate to show the main view.
  void rightSwipeAction(kit::GestureRecognizer& recognizer);
  void finishPurchase();
  // Pushes the management page with a copy of the installed list.
  void manageBtnAction();
  void enterForegroundAction();

  // --- The list ----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                           const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  std::vector<std::shared_ptr<InternalApplicationDTO>> internalAppArr;
  std::vector<std::shared_ptr<InternalApplicationDTO>> installedAppArr;
  std::vector<RollAdsDataDTO> rollAdsArr;
  int recommendAppPage = 1;
  bool recommendAppNoMore = false;
  bool isRefreshUp = false;
  std::shared_ptr<kit::ScrollView> topScrollView;
  // "管理" at the right end of the bar: opens the management page. Its deletions are
  // local only; the next walk of the installed list brings an application back.
  std::shared_ptr<kit::Button> manageBtn;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;

  // --- Kept but unused -------------------------------------------------------------------------
  // Four picture views made on first request with the built-in wallpaper (the fourth
  // goes into topScrollView, made then if need be), a table property and a counter
  // (20 once the view has loaded); no step of the tab reads them.
  static constexpr const char* kScrollImageName = "rainy-wallpaper-1280x800";
  std::shared_ptr<kit::ImageView> scrollImageViewOne();
  std::shared_ptr<kit::ImageView> scrollImageViewTwo();
  std::shared_ptr<kit::ImageView> scrollImageViewThree();
  std::shared_ptr<kit::ImageView> scrollImageViewFour();
  std::shared_ptr<kit::TableView> internalApplicationTableView;
  int internalNum = 0;
  // Replaces the recommended list with 49 built-in sample records; nothing calls it.
  void createTestData();
  std::weak_ptr<MainTabBarViewController> parentVc;

 private:
  std::shared_ptr<InternalApplicationViewController> self();
  void didReceiveInstalledApps(const kit::Json& answer);
  std::shared_ptr<kit::View> installedStrip();
  std::shared_ptr<kit::ImageView> scrollImageView(std::shared_ptr<kit::ImageView>& slot);

  std::shared_ptr<kit::ImageView> m_scrollImageViews[4];
};

}  // namespace hl
