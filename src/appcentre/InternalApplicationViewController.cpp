/*
 * Runs a two-section list whose callbacks read three arrays: the installed applications, drawn as
 * tiles in section 0's header, the advertisements of its single banner row, and the recommended
 * applications below. An appearance or a purchase calls requestData for page 1; a successful
 * answer updates internalAppArr and starts the installed walk, whose own success replaces
 * installedAppArr and the stored rows before the table is drawn again. The advertisements arrive
 * by a separate request and touch only rollAdsArr. Table callbacks send no requests, so a change
 * to an array shows only after a reload. Taps leave through pushed pages, the opening rules of the
 * detail page or the two menu delegates.
 */
#include "appcentre/InternalApplicationViewController.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/MainTabBarViewController.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationManageViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/RollAdsCarousel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// The two cell classes need separate reuse identifiers: with a shared one, the casts in
// cellForRowAtIndexPath could meet a cell of the other class and would have to discard it.
constexpr const char* kAppTabBannerCellId = "internalClassViewCellOne";
constexpr const char* kAppTabRowCellId = "internalClassViewCellTwo";
// A grouped list draws no header or footer for a height of exactly 0.
constexpr double kAppTabNoHeight = 0.01;
constexpr double kAppTabBannerHeight = 100;
constexpr double kAppTabHeadingHeight = 30;
constexpr int kAppTabAvatarTag = 1;

// A text that does not parse as a colour gives black instead of an error.
kit::Color appTabColor(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

// The records of an answer's "data", in order; none when it is missing or no list.
std::vector<std::shared_ptr<InternalApplicationDTO>> appTabRecords(const kit::Json& answer, bool introFromDesc) {
  std::vector<std::shared_ptr<InternalApplicationDTO>> records;
  // The caller cannot tell a missing list from an empty one. For recommended applications both end
  // the paging; for installed ones both empty the strip and the stored rows.
  if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_array()) return records;
  // An element that is no map is skipped before counting, so a page holding one counts
  // as short and ends the paging (malformed answers only).
  for (const kit::Json& element : answer["data"]) {
    if (!element.is_object()) continue;
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->encodeFromDictionary(element);
    // Recommended records pass true, so their introduction is overwritten by the description, even
    // when the description is unset. Installed records pass false and keep what the answer gave.
    if (introFromDesc) dto->appIntroduce = dto->appDesc;
    records.push_back(std::move(dto));
  }
  return records;
}

}  // namespace

InternalApplicationViewController::InternalApplicationViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, true, true, true) {}

InternalApplicationViewController::~InternalApplicationViewController() = default;

// Needs a shared_ptr to own the controller already, so it cannot be used in the constructor; that
// is why delegates and observers are wired in viewDidLoad.
std::shared_ptr<InternalApplicationViewController> InternalApplicationViewController::self() {
  return std::static_pointer_cast<InternalApplicationViewController>(shared_from_this());
}

void InternalApplicationViewController::viewDidLoad() {
  // The base goes first because the steps below work on its table, back button and bar. Each of
  // those is checked for null before use.
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto me = self();
  // Only type "1" gets the first title; every other value, and a missing one, gets the second.
  setTitle(LoginUserUtil::userLoginSelectType().value_or("") == "1" ? "教学" : "学习");
  view()->setBackgroundColor(kit::Color::whiteColor());
  if (auto table = tableView()) {
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    // From under the bar to the tab bar; before iOS 7 the screen's height also
    // counts the status bar.
    const kit::Rect screen = kit::Screen::mainBounds();
    // The frame starts at 64, so a height reduced by 113 ends 49 above the bottom of the screen.
    // With a height of 568 the table is 455 high and ends at 519. The 133 used before iOS 7 takes
    // off the further 20 of the status bar.
    const double tabBarGap = kit::Device::systemVersionNumber() < 7.0 ? 133 : 113;
    table->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - tabBarGap));
  }
  if (m_backBtn) m_backBtn->setHidden(true);
  internalNum = 20;
  if (navigationBG) {
    // The frame picture is 34 wide at 14 and the avatar 32 wide at 15, which leaves a rim of one
    // point on each side. The picture is added first so that the avatar lies over it.
    auto frame = std::make_shared<kit::ImageView>(kit::Rect(14, 24, 34, 34));
    frame->setImage(kit::Image::named("navigation_header_frame.png"));
    navigationBG->addSubview(frame);
    auto avatar = showLeftViewBtn();
    avatar->setFrame(kit::Rect(15, 25, 32, 32));
    avatar->setHidden(false);
    avatar->setTag(kAppTabAvatarTag);
    // Makes a tap on the avatar arrive at imageExViewDidOk, which asks for the side menu.
    avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(me));
    navigationBG->addSubview(avatar);
  }
  manageBtn = std::make_shared<kit::Button>(kit::Rect(kit::Screen::mainBounds().width() - 60, 30, 60, 23.5),
                                           kit::ButtonType::Custom);
  manageBtn->setTitle("管理");
  manageBtn->titleLabel()->setFont(kit::Font::system(17));
  std::weak_ptr<InternalApplicationViewController> weakTab = me;
  // The tab owns the button and the button holds this closure, so a strong capture would be a
  // cycle that keeps both alive.
  manageBtn->addAction(kit::controlEvent::TouchUpInside, [weakTab](kit::Control&) {
    if (auto tab = weakTab.lock()) tab->manageBtnAction();
  });
  // At the right end of the bar, in front of the base's right button.
  if (navigationBG) navigationBG->addSubview(manageBtn);
  // For the tab's whole life, not only while it is on screen: a purchase made on a
  // page pushed over it must reload it.
  std::weak_ptr<InternalApplicationViewController> weak = me;
  // The closures registered here hold the tab weakly; a strong capture would let a registration
  // meant to last as long as the tab extend the tab's life itself.
  observeForLifetime(InternalApplicationPurchaseSuccess, [weak](const kit::Notification&) {
    if (auto tab = weak.lock()) tab->finishPurchase();
  });
  observeForLifetime(kApplicationWillEnterForeground, [weak](const kit::Notification&) {
    if (auto tab = weak.lock()) tab->enterForegroundAction();
  });
}

void InternalApplicationViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // Runs on every appearance, including the return from a pushed page. Once the answer succeeds,
  // the list is back to its first page however far the user had paged before.
  requestData(true);
  auto avatar = showLeftViewBtn();
  avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  // Read from the defaults at each appearance, so a picture address changed while another screen
  // was showing is picked up here.
  avatar->setImageURL(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
  getRollAdsRequest();
}

// --- Requests and answers ------------------------------------------------------------------------

void InternalApplicationViewController::requestData(bool firstPage) {
  // Stored for parseInternalAppReturnData, which reads it when the answer arrives to decide
  // between replacing the list and adding to it.
  isRefreshUp = firstPage;
  if (firstPage) {
    recommendAppPage = 1;
    recommendAppNoMore = false;
  } else if (recommendAppNoMore) {
    // Nothing is asked once a short page has been seen. reloadDeals still has to run, as it does
    // after every answered or failed request, and here it waits one second after the message.
    showMsg(kNoMoreText);
    std::weak_ptr<InternalApplicationViewController> weak = self();
    kit::RunLoop::main().after(1.0, [weak] {
      if (auto tab = weak.lock()) tab->reloadDeals();
    });
    return;
  }
  showWaitingView();
  auto me = self();
  // Captured by value because the member can change before the answer comes. If page 1 is asked
  // twice, the first answer sets 1 and counts on to 2, and the second again sets 1 and counts on
  // to 2, so page 2 is asked next.
  const int page = recommendAppPage;
  // Both callbacks hold the tab strongly, so it stays alive until the request has ended, and
  // view() can be used in them without a check.
  HttpConnctionManager::sharedInstance().applicationRecommendList(
      "2", std::to_string(page),
      [me, page](const kit::Json& answer) {
        // Has to come before the parsing: parseInternalAppReturnData starts the installed walk,
        // which puts up a waiting view of its own that a later removal would take down too early.
        me->removeAllWaitingView();
        if (envelope::retSucceeded(answer)) {
          // The next page follows the one answered: two first pages in flight at once
          // (the first appearance asks twice) must not move the count on twice and
          // skip page 2.
          me->recommendAppPage = page;
          me->parseInternalAppReturnData(answer);
        } else {
          // A refusal leaves the list and the page number as they were, so the next pull asks for
          // the same page again.
          PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), me->view(), 1);
        }
        me->reloadDeals();
      },
      [me](const RequestOperationPtr&, const PlatformError&) {
        // As with a refusal, neither the list nor the page number moves. The installed walk is not
        // started either, so the strip keeps its tiles.
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), me->view(), 1);
        me->removeAllWaitingView();
        me->reloadDeals();
      });
}

void InternalApplicationViewController::parseInternalAppReturnData(const kit::Json& answer) {
  if (!answer.is_object()) return;
  // The old rows go only now that a successful answer is at hand; clearing them when the request
  // was sent would leave an empty list after a failure.
  if (isRefreshUp) internalAppArr.clear();
  auto records = appTabRecords(answer, true);
  // A full page means there may be more. Ten records on page 1 make page 2 the next, while seven
  // end the paging. With exactly 20 applications, page 3 comes back empty and ends it.
  if (records.size() == static_cast<std::size_t>(kPageSize)) {
    ++recommendAppPage;
  } else {
    recommendAppNoMore = true;
  }
  internalAppArr.insert(internalAppArr.end(), records.begin(), records.end());
  // The table is not reloaded here: requestData's callback does that straight after this returns,
  // and the installed answer reloads it once more.
  reloadInstallApps();
}

void InternalApplicationViewController::reloadInstallApps() {
  showWaitingView();
  auto me = self();
  // The page size is that of a single request. The walk joins its pages into one answer, so the
  // strip can hold more than 24 applications.
  HttpConnctionManager::sharedInstance().getAllMyApp(
      kInstalledPageSize, [me](const kit::Json& answer) { me->didReceiveInstalledApps(answer); },
      [me](const RequestOperationPtr&, const PlatformError&) {
        me->removeAllWaitingView();
        me->showError();
      });
}

void InternalApplicationViewController::didReceiveInstalledApps(const kit::Json& answer) {
  removeAllWaitingView();
  // Returning here keeps the previous strip and the stored rows. Going on would read a refusal
  // without data as an empty list and delete both.
  if (!envelope::retSucceeded(answer)) {
    showMsg(envelope::msg(answer));
    return;
  }
  installedAppArr = appTabRecords(answer, false);
  // The user's rows of the installed table are the list just walked: the
  // management page deletes from them.
  sqliteADO::deleteInstalledInternalApplicationTable();
  for (const auto& app : installedAppArr) sqliteADO::saveInstalledInternalApplication(*app);
  // Needed for the header as well as the rows, since section 0's height and tiles are worked out
  // from installedAppArr.
  if (auto table = tableView()) table->reloadData();
}

void InternalApplicationViewController::getRollAdsRequest() {
  const std::string type = LoginUserUtil::userLoginSelectType().value_or("");
  // Any other type, or none stored, sends no request and leaves the banner with the advertisements
  // it has.
  if (type != "1" && type != "2") return;
  // Held weakly, unlike the list requests: an answer that comes after the tab has gone is dropped.
  std::weak_ptr<InternalApplicationViewController> weak = self();
  // Failures change nothing and show nothing: the banner keeps what it had.
  HttpConnctionManager::sharedInstance().getRollAds(
      "2",
      [weak](const kit::Json& answer) {
        auto tab = weak.lock();
        if (tab && envelope::retSucceeded(answer)) tab->parseGetRollAdsData(answer);
      },
      nullptr);
}

void InternalApplicationViewController::parseGetRollAdsData(const kit::Json& answer) {
  // Replaces the whole set, so advertisements from an earlier answer never mix with the new ones.
  rollAdsArr = rollads::read(answer);
  if (auto table = tableView()) table->reloadData();
}

// --- The installed strip -------------------------------------------------------------------------

double InternalApplicationViewController::installedHeaderHeight(std::size_t count) {
  // Four applications give 90, five give 180, and twenty still give 180, because further tiles go
  // onto pages at the side rather than into more rows.
  if (count == 0) return kAppTabNoHeight;
  return count <= static_cast<std::size_t>(kTilesPerRow) ? kTileHeight : 2 * kTileHeight;
}

kit::Rect InternalApplicationViewController::tileFrame(std::size_t index, double width) {
  const double tileWidth = width / kTilesPerRow;
  // Tiles fill a page row by row before the next page starts four columns to the right. On a width
  // of 320 a tile is 80 wide; index 5 gets column 1, row 1, and index 13 gets column 1 + 4 = 5,
  // row 1, so its frame starts at (400, 90).
  const std::size_t column = index % kTilesPerRow + kTilesPerRow * (index / kTilesPerPage);
  const std::size_t row = (index / kTilesPerRow) % 2;
  return kit::Rect(static_cast<double>(column) * tileWidth, static_cast<double>(row) * kTileHeight, tileWidth,
                   kTileHeight);
}

double InternalApplicationViewController::stripContentWidth(std::size_t count, double width) {
  // Rounded up to whole pages so that paging can stop on a partly filled last one: 9 tiles on a
  // width of 320 give 2 pages, or 640. The cast keeps the division from being cut to a whole
  // number before the rounding; no tiles give 0.
  return std::ceil(static_cast<double>(count) / kTilesPerPage) * width;
}

std::shared_ptr<kit::View> InternalApplicationViewController::installedStrip() {
  const double w = kit::Screen::mainBounds().width();
  const kit::Rect frame(0, 0, w, installedHeaderHeight(installedAppArr.size()));
  auto container = std::make_shared<kit::View>(frame);
  // The container is new on each call, but the scroll view is kept and moved into it. Its frame is
  // therefore set again below, as the number of rows may have changed since the last call.
  if (!topScrollView) {
    topScrollView = std::make_shared<kit::ScrollView>(frame);
    topScrollView->setBackgroundColor(appTabColor("#FFFFFF"));
    topScrollView->setPagingEnabled(true);
  }
  topScrollView->setFrame(frame);
  // Without this the tiles of the previous call would stay under the new ones. The loop runs over
  // a copy because each removal changes the scroll view's own list of subviews.
  for (const auto& old : std::vector<std::shared_ptr<kit::View>>(topScrollView->subviews())) old->removeFromSuperview();
  container->addSubview(topScrollView);
  std::weak_ptr<InternalApplicationViewController> weak = self();
  for (std::size_t i = 0; i < installedAppArr.size(); ++i) {
    const kit::Rect tile = tileFrame(i, w);
    auto button = std::make_shared<kit::Button>(tile, kit::ButtonType::Custom);
    // The tag is the position in installedAppArr and the only link from the button back to its
    // application; appBtnAction looks the record up by it.
    button->setTag(static_cast<int>(i));
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      auto tab = weak.lock();
      auto* tapped = dynamic_cast<kit::Button*>(&control);
      if (tab && tapped) tab->appBtnAction(*tapped);
    });
    // The logo is centred across the tile and ends at 15 + 50 = 65, where the name begins; the
    // name takes the remaining 25 of the tile's 90.
    auto logo = std::make_shared<LumoImageView>(kit::Rect((tile.width() - 50) / 2, 15, 50, 50));
    logo->setPlaceholderImage(kit::Image::named("login_default_user_Image"));
    logo->setImageURL(installedAppArr[i]->appLogo.value_or(""));
    button->addSubview(logo);
    auto name = std::make_shared<kit::Label>(kit::Rect(0, 65, tile.width(), kTileHeight - 65));
    name->setFont(kit::Font::system(12));
    name->setTextColor(appTabColor("#000000"));
    name->setTextAlignment(kit::TextAlignment::Center);
    name->setText(installedAppArr[i]->appName.value_or(""));
    button->addSubview(name);
    topScrollView->addSubview(button);
  }
  topScrollView->setContentSize(kit::Size(stripContentWidth(installedAppArr.size(), w), 2 * kTileHeight));
  return container;
}

void InternalApplicationViewController::appBtnAction(kit::Button& button) {
  const int tag = button.tag();
  // The tag dates from when the strip was built, and the array can have been replaced since, so it
  // is checked against the present size. The negative test comes first because the cast would turn
  // such a tag into a huge index.
  if (tag < 0 || static_cast<std::size_t>(tag) >= installedAppArr.size()) return;
  InternalApplicationDetailViewController::openInstalledApp(installedAppArr[static_cast<std::size_t>(tag)], self());
}

// --- Taps ----------------------------------------------------------------------------------------

void InternalApplicationViewController::downloadBtnActionDelegate(kit::Button& button,
                                                                  const std::shared_ptr<InternalApplicationDTO>& dto) {
  // parentVc is a weak reference, so a parent that has been released gives null here and is
  // handled like one without a navigation controller.
  std::shared_ptr<kit::ViewController> host = parentVc.lock();
  // Outside the tab bar (the developer menu, a test) the tab's own stack takes the pages.
  if (!host || !host->navigationController()) host = self();
  InternalApplicationDetailViewController::downloadBtnAction(dto, host, button.title());
}

void InternalApplicationViewController::adsBtnOneActionInstalledInternalApplicationDelegate(
    const std::optional<RollAdsDataDTO>& ads) {
  openAdvertisement(ads);
}

void InternalApplicationViewController::adsBtnTwoActionInstalledInternalApplicationDelegate(
    const std::optional<RollAdsDataDTO>& ads) {
  openAdvertisement(ads);
}

void InternalApplicationViewController::adsBtnThreeActionInstalledInternalApplicationDelegate(
    const std::optional<RollAdsDataDTO>& ads) {
  openAdvertisement(ads);
}

// The three banner callbacks all end here. A slot without an advertisement, or one without an
// address, does nothing when tapped.
void InternalApplicationViewController::openAdvertisement(const std::optional<RollAdsDataDTO>& ads) {
  if (!ads || ads->adsAction.empty()) return;
  // Only web addresses open: the address is the server's choice.
  if (!rollads::opensInWebScreen(ads->adsAction)) return;
  auto page = std::make_shared<WebViewViewController>(ads->adsAction, ads->monitorParam, true);
  page->setTitleText(ads->adsTitle);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// The avatar, the back action and the left swipe share one path to the side menu.
void InternalApplicationViewController::imageExViewDidOk(LumoImageViewEx&) { backBtnToClicked(); }

void InternalApplicationViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

void InternalApplicationViewController::leftSwipeAction(kit::GestureRecognizer&) { backBtnToClicked(); }

void InternalApplicationViewController::rightSwipeAction(kit::GestureRecognizer&) {
  // This is the base's m_delegate, not the mDelegate used by backBtnToClicked. The names differ by
  // one underscore, but they are separate references and have to be set separately.
  if (auto delegate = m_delegate.lock()) delegate->onshowMainView();
}

// Starts again from page 1 and, through the installed walk that follows a successful answer, also
// refreshes the strip, where a newly bought application would appear.
void InternalApplicationViewController::finishPurchase() { requestData(true); }

void InternalApplicationViewController::manageBtnAction() {
  auto page = std::make_shared<InternalApplicationManageViewController>();
  page->setManageArr(installedAppArr);
  // Without a navigation controller the page is simply dropped and the tap has no effect.
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Draws again from the arrays already held; no request is sent.
void InternalApplicationViewController::enterForegroundAction() {
  // Each row works out its button again: an application installed meanwhile opens.
  if (auto table = tableView()) table->reloadData();
}

// --- Kept but unused ------------------------------------------------------------------------------

std::shared_ptr<kit::ImageView> InternalApplicationViewController::scrollImageView(
    std::shared_ptr<kit::ImageView>& slot) {
  if (!slot) {
    slot = std::make_shared<kit::ImageView>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 2 * kTileHeight));
    slot->setImage(kit::Image::named(kScrollImageName));
  }
  return slot;
}

std::shared_ptr<kit::ImageView> InternalApplicationViewController::scrollImageViewOne() {
  return scrollImageView(m_scrollImageViews[0]);
}

std::shared_ptr<kit::ImageView> InternalApplicationViewController::scrollImageViewTwo() {
  return scrollImageView(m_scrollImageViews[1]);
}

std::shared_ptr<kit::ImageView> InternalApplicationViewController::scrollImageViewThree() {
  return scrollImageView(m_scrollImageViews[2]);
}

std::shared_ptr<kit::ImageView> InternalApplicationViewController::scrollImageViewFour() {
  const bool made = m_scrollImageViews[3] != nullptr;
  auto view = scrollImageView(m_scrollImageViews[3]);
  if (!made) {
    if (!topScrollView) {
      topScrollView = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), 0));
      topScrollView->setBackgroundColor(appTabColor("#FFFFFF"));
      topScrollView->setPagingEnabled(true);
    }
    topScrollView->addSubview(view);
  }
  return view;
}

void InternalApplicationViewController::createTestData() {
  internalAppArr.clear();
  for (int i = 1; i <= 49; ++i) {
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->appName = "应用" + std::to_string(i);
    dto->appIntroduce = "应用简介";
    dto->appDesc = "应用简介";
    dto->appPrice = "5.00";
    internalAppArr.push_back(dto);
  }
}

// --- The list ------------------------------------------------------------------------------------

int InternalApplicationViewController::numberOfSectionsInTableView(kit::TableView&) { return 2; }

int InternalApplicationViewController::numberOfRowsInSection(kit::TableView&, int section) {
  // The banner keeps its single row even when there are no advertisements.
  return section == 0 ? 1 : static_cast<int>(internalAppArr.size());
}

std::shared_ptr<kit::TableViewCell> InternalApplicationViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) {
    // The cast gives null both when no cell is waiting for reuse and when one is of another class;
    // a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
        table.dequeueReusableCell(kAppTabBannerCellId));
    if (!cell) cell = std::make_shared<InstalledInternalApplicationTableCell>(kAppTabBannerCellId);
    cell->contentView()->setBackgroundColor(appTabColor("#F4F4F4"));
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->delegate = std::static_pointer_cast<InstalledInternalApplicationDelegate>(self());
    // Filled on every call, not only for new cells, because a reused cell still carries the
    // content of its earlier use.
    cell->creatInstalledAdsTableCellItem(rollAdsArr);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<InternalApplicationTableCell>(table.dequeueReusableCell(kAppTabRowCellId));
  if (!cell) cell = std::make_shared<InternalApplicationTableCell>(kAppTabRowCellId);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->delegate = std::static_pointer_cast<InternalApplicationTableCellDelegate>(self());
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row beyond the array gets an empty record instead of an out-of-range read, so the table
  // always receives a cell.
  cell->creatNewInternalApplicationTableCellItem(row < internalAppArr.size()
                                                     ? internalAppArr[row]
                                                     : std::make_shared<InternalApplicationDTO>());
  return cell;
}

double InternalApplicationViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  return indexPath.section == 0 ? kAppTabBannerHeight : InternalApplicationTableCell::kRowHeight;
}

double InternalApplicationViewController::heightForHeaderInSection(kit::TableView&, int section) {
  // Has to agree with the frame installedStrip gives its container; both take the height from
  // installedHeaderHeight with the same count.
  return section == 0 ? installedHeaderHeight(installedAppArr.size()) : kAppTabHeadingHeight;
}

double InternalApplicationViewController::heightForFooterInSection(kit::TableView&, int) { return kAppTabNoHeight; }

std::shared_ptr<kit::View> InternalApplicationViewController::viewForHeaderInSection(kit::TableView&, int section) {
  // The strip is built anew each time the table asks for this header, so tiles and tags follow the
  // installedAppArr of that moment.
  if (section == 0) return installedStrip();
  const double w = kit::Screen::mainBounds().width();
  auto heading = std::make_shared<kit::View>(kit::Rect(0, 0, w, kAppTabHeadingHeight));
  heading->setBackgroundColor(appTabColor("#E4E4E4"));
  auto label = std::make_shared<kit::Label>(kit::Rect(15, 0, w, kAppTabHeadingHeight));
  label->setFont(kit::Font::system(15));
  label->setTextColor(appTabColor("#454545"));
  label->setText("新的学习");
  heading->addSubview(label);
  return heading;
}

void InternalApplicationViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  // The banner row is left out because its advertisements report their taps through the cell's
  // delegate.
  if (indexPath.section != 1) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= internalAppArr.size()) return;
  const auto& app = *internalAppArr[row];
  // The detail page is given only these two texts, not the record; a missing one is passed as an
  // empty text.
  auto page = std::make_shared<InternalApplicationDetailViewController>(app.lastDataId.value_or(""),
                                                                        app.Price_type.value_or(""));
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

}  // namespace hl
