/*
 * Runs an application's detail page, its full-screen screenshot viewer and the static routes for
 * buying, authorising, opening or downloading an application. On each appearance the page requests
 * the record, stores it in detail and previewImgs, and reloads the table, which fills its cells
 * from them. The button hands the record and its label text to downloadBtnAction, which picks the
 * route by that text, so actionTitle and the dispatcher must agree on the titles. Web applications
 * and zero-price purchases with sourceId "4" first obtain a company grant, which writes a new
 * token and address into the shared record.
 */
#include "appcentre/InternalApplicationDetailViewController.h"

#include "appcentre/AuthorizationInfoViewController.h"
#include "appcentre/GroupApplicationAuthorizationDTO.h"
#include "appcentre/GroupApplicationAuthorizationViewController.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/services/AnalyticsService.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/FontSizeUtil.h"
#include "ui/NSStringString.h"
#include "ui/UIColorExpanded.h"
#include "ui/WebViewViewController.h"

namespace hl {
namespace {

// The URL's scheme in lower case; "" when it has none.
std::string openingSchemeOf(const std::string& url) {
  // Only the part before the first colon counts: "ABC:x" gives "abc". The "" for a text without a
  // colon is refused by both canLaunch and isAllowedDownload.
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  return kit::text::toLowerAscii(url.substr(0, colon));
}

kit::Color detailPageColor(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

// A label of the information block: its caption on the left, its value after it.
std::shared_ptr<kit::Label> detailPageInfoLabel(kit::View& content, const char* caption, double y, double width) {
  auto name = std::make_shared<kit::Label>(kit::Rect(15, y, 75, 20));
  name->setFont(kit::Font::system(14));
  name->setTextColor(detailPageColor("#787878"));
  name->setText(caption);
  content.addSubview(name);
  // Starts where the caption ends, 15 + 75 = 90, and stops 15 points before the right edge: on a
  // 320-point screen it is 215 wide and ends at 305. Only this label is returned, since the
  // caption never changes.
  auto value = std::make_shared<kit::Label>(kit::Rect(90, y, width - 105, 20));
  value->setFont(kit::Font::system(14));
  value->setTextColor(detailPageColor("#454545"));
  content.addSubview(value);
  return value;
}

// Works from the record alone, so it can still run from a grant's callback after the detail page
// has gone.
void openingEventAndPoints(const InternalApplicationDTO& dto) {
  kit::AnalyticsService::shared().event(InternalApplicationDetailViewController::kOpenEvent);
  InternalApplicationDetailViewController::requestIntegralInApplication(dto.lastDataId.value_or(""));
}

}  // namespace

InternalApplicationDetailViewController::InternalApplicationDetailViewController(std::string appid_,
                                                                               std::string price_type_)
    : appid(std::move(appid_)), price_type(std::move(price_type_)) {}

InternalApplicationDetailViewController::~InternalApplicationDetailViewController() {
  // The table exists only once the view has loaded; a page dropped before that has nothing to
  // detach.
  if (tableview) {
    tableview->setDelegate({});
    tableview->setDataSource({});
  }
}

// Relies on shared ownership of the page, so it must not be called from the constructor or the
// destructor.
std::shared_ptr<InternalApplicationDetailViewController> InternalApplicationDetailViewController::self() {
  return std::static_pointer_cast<InternalApplicationDetailViewController>(shared_from_this());
}

// --- The page -----------------------------------------------------------------------------------

void InternalApplicationDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kPageTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  tableview = std::make_shared<kit::TableView>(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight),
                                               kit::TableViewStyle::Plain);
  auto me = self();
  tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  tableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  tableview->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->addSubview(tableview);
  // Must run before the table asks for rows: showIconRow and showDetailRow use the controls made
  // here without a null test.
  makeCells();
  // The observer lasts as long as the page; a strong pointer in it would keep the page alive for
  // good.
  std::weak_ptr<InternalApplicationDetailViewController> weak = me;
  observeForLifetime(RefreshApplicationDetail, [weak](const kit::Notification& notification) {
    if (auto page = weak.lock()) page->refreshApplicationDetail(notification);
  });
}

void InternalApplicationDetailViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Loading here and not in viewDidLoad refreshes the record, and with it the button's title, when
  // the user comes back from a purchase or authorisation page.
  loadData();
}

void InternalApplicationDetailViewController::makeCells() {
  const double w = kit::Screen::mainBounds().width();
  std::weak_ptr<InternalApplicationDetailViewController> weak = self();

  // These cells are members, made once and refilled in place, so they do not pass through the
  // table's reuse queue.
  iconCell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "iconCell");
  auto icon = iconCell->contentView();
  appIcon = std::make_shared<LumoImageView>(kit::Rect(15, 10, 50, 50));
  appIcon->setPlaceholderImage(kit::Image::named("appdetail_icon_default.png"));
  icon->addSubview(appIcon);
  // Ends at 77 + (w - 167) = w - 90, which leaves 15 points before the button at w - 75.
  appName = std::make_shared<kit::Label>(kit::Rect(77, 12, w - 167, 20));
  appName->setFont(kit::Font::boldSystem(15));
  icon->addSubview(appName);
  downloadCountLabel = std::make_shared<kit::Label>(kit::Rect(77, 36, w - 167, 20));
  downloadCountLabel->setFont(kit::Font::system(12));
  downloadCountLabel->setTextColor(detailPageColor("#a8a8a8"));
  icon->addSubview(downloadCountLabel);
  downloadBtn = std::make_shared<kit::Button>(kit::Rect(w - 75, 20, 60, 30), kit::ButtonType::Custom);
  downloadBtn->setBackgroundImage(kit::Image::named("download_button_normal"));
  downloadBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->downLoad();
  });
  icon->addSubview(downloadBtn);
  // Lies exactly over the button and carries its title, because the button itself shows only a
  // background picture.
  appPrizeLabel = std::make_shared<kit::Label>(kit::Rect(w - 75, 20, 60, 30));
  appPrizeLabel->setFont(kit::Font::system(13));
  appPrizeLabel->setTextAlignment(kit::TextAlignment::Center);
  appPrizeLabel->setAdjustsFontSizeToFitWidth(true);
  // The label is above the button, so it has to let taps through or downLoad would never run.
  appPrizeLabel->setUserInteractionEnabled(false);
  icon->addSubview(appPrizeLabel);
  auto line = std::make_shared<kit::View>(kit::Rect(0, 68.5, w, 0.5));
  line->setBackgroundColor(detailPageColor("#BCBCBC"));
  icon->addSubview(line);

  previewCell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "previewCell");
  // Keeps 10 points free above and below the strip, hence the 20 taken off the row's height.
  previewTabelView = std::make_shared<HorizontalTableView>(kit::Rect(0, 10, w, kPreviewRowHeight - 20));
  previewTabelView->setDelegate(std::static_pointer_cast<HorizontalTableViewDelegate>(self()));
  previewCell->contentView()->addSubview(previewTabelView);

  detailCell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "detailCell");
  auto info = detailCell->contentView();
  // The lines are 22 points apart: 20 for the label and 2 between, so a further line would go at
  // 120.
  producerLabel = detailPageInfoLabel(*info, "开发商：", 10, w);
  updateTimeLabel = detailPageInfoLabel(*info, "更新时间：", 32, w);
  versionLabel = detailPageInfoLabel(*info, "版本：", 54, w);
  sizeLabel = detailPageInfoLabel(*info, "大小：", 76, w);
  compatibilityLabel = detailPageInfoLabel(*info, "兼容性：", 98, w);
  for (const auto& cell : {iconCell, previewCell, detailCell}) cell->setSelectionStyle(kit::CellSelectionStyle::None);
}

// The request is asynchronous and the record shown stays in place meanwhile. Both callbacks hold
// the page weakly, so an answer that arrives after the page has closed is dropped.
void InternalApplicationDetailViewController::loadData() {
  showWaitingView();
  std::weak_ptr<InternalApplicationDetailViewController> weak = self();
  HttpConnctionManager::sharedInstance().appDetail(
      appid,
      [weak](const kit::Json& answer) {
        auto page = weak.lock();
        if (!page) return;
        // Comes before the tests below so that a refusal or an answer without a record also takes
        // the waiting view down.
        page->removeAllWaitingView();
        InternalAppDetailRet ret = InternalAppDetailRet::fromDict(answer);
        if (ret.ret != "0") {
          page->showMsg(ret.msg);
          return;
        }
        // A success without a record leaves what is shown.
        if (!ret.data) return;
        // A new object replaces the old one rather than overwriting it: a route begun with the
        // earlier record, such as a pending grant, still holds that one.
        page->detail = std::make_shared<InternalApplicationDetail>(*ret.data);
        // Set before the reload, because the strip takes its column count from this list. "a;b"
        // gives two columns.
        page->previewImgs = string::seperateByCharacter(page->detail->appImg.value_or(""), u';');
        if (page->tableview) page->tableview->reloadData();
      },
      [weak](const RequestOperationPtr&, const PlatformError&) {
        auto page = weak.lock();
        if (!page) return;
        page->removeAllWaitingView();
        page->showError();
      });
}

void InternalApplicationDetailViewController::downLoad() {
  // Before the first answer there is no record to open.
  if (!detail || !appPrizeLabel) return;
  // The text on screen is what chooses the route, so the user gets the action that was displayed.
  // The record is shared, not copied: a grant obtained on the way updates the page's own detail.
  downloadBtnAction(detail, self(), appPrizeLabel->text());
}

void InternalApplicationDetailViewController::clickPreview(kit::Button& button) {
  // The viewer receives its own copy of the list, so a later reload of this page does not change
  // the pictures already open.
  auto preview = std::make_shared<InternalApplicationPreviewController>(previewImgs);
  // The preview opens at the picture tapped.
  if (auto profile = dynamic_cast<ProfileButton*>(&button)) preview->initialPage = static_cast<int>(profile->intProperty1);
  push(self(), preview);
}

void InternalApplicationDetailViewController::refreshApplicationDetail(const kit::Notification& notification) {
  const kit::Json& info = notification.userInfo;
  if (!info.is_object()) return;
  // Each key is optional and must be a string; otherwise the current value stays. The page reloads
  // in either case, so a dictionary with neither key is a plain refresh.
  if (auto id = info.find("appid"); id != info.end() && id->is_string()) appid = id->get<std::string>();
  if (auto type = info.find("priceType"); type != info.end() && type->is_string()) price_type = type->get<std::string>();
  loadData();
}

// Measures in the 15-point system font that the introduction cell uses, so the two must change
// together. A 320-point screen gives a text width of 239; a measured height of 130.6 becomes 130
// unless the minimum is greater.
double InternalApplicationDetailViewController::introductionHeight(const std::string& appDesc, double screenWidth) {
  const kit::Size size =
      FontSizeUtil::sizeOfString(appDesc, kit::Font::system(15), static_cast<long>(screenWidth - 81));
  return std::max(kMinIntroductionHeight, std::floor(size.height));
}

void InternalApplicationDetailViewController::showIconRow() {
  const double w = kit::Screen::mainBounds().width();
  kit::Rect button = downloadBtn->frame();
  // The positions are set even without a record, so the button is in place before the first
  // answer. They use the current screen width, not the one makeCells saw.
  button.origin.x = w - 15 - button.width();
  downloadBtn->setFrame(button);
  kit::Rect label = appPrizeLabel->frame();
  // Centres the label on the button: with the button at 245 and 60 wide, a label 40 wide would
  // start at 255.
  label.origin.x = button.x() + (button.width() - label.width()) / 2;
  appPrizeLabel->setFrame(label);
  if (!detail) return;
  appIcon->setPlaceholderImage(kit::Image::named("appdetail_icon_default.png"));
  appIcon->setImageURL(detail->appLogo.value_or(""));
  appName->setText(detail->appName.value_or(""));
  downloadCountLabel->setText("下载：" + detail->appDownNum.value_or(""));
  // Uses the page's own price type, which the refresh notification can change, and not the
  // Price_type of the record.
  appPrizeLabel->setText(actionTitle(*detail, price_type));
  // The same condition as the first test in actionTitle. If the two drift apart, a price would
  // appear in the colours of an open button, or the reverse.
  const bool priced = detail->openid.value_or("").empty() && detail->sourceId.value_or("") != "4";
  appPrizeLabel->setTextColor(priced ? detailPageColor("#454545") : kit::Color::whiteColor());
  downloadBtn->setBackgroundImage(kit::Image::named(priced ? "download_button_normal" : "open_button_press"));
}

void InternalApplicationDetailViewController::showDetailRow() {
  // Until the first answer the captions stand beside blank values.
  if (!detail) return;
  producerLabel->setText(detail->CPName.value_or(""));
  updateTimeLabel->setText(detail->updateDate.value_or(""));
  versionLabel->setText(detail->appVersion.value_or(""));
  sizeLabel->setText(detail->fileSize.value_or(""));
  compatibilityLabel->setText(detail->compatibilit.value_or(""));
}

// --- The table ----------------------------------------------------------------------------------

int InternalApplicationDetailViewController::numberOfSectionsInTableView(kit::TableView&) { return 3; }

// Section 0 holds the icon row and the screenshot strip; the introduction and the information
// block have one row each.
int InternalApplicationDetailViewController::numberOfRowsInSection(kit::TableView&, int section) {
  return section == 0 ? 2 : 1;
}

std::shared_ptr<kit::TableViewCell> InternalApplicationDetailViewController::cellForRowAtIndexPath(
    kit::TableView&, const kit::IndexPath& indexPath) {
  if (indexPath.section == 0 && indexPath.row == 0) {
    showIconRow();
    return iconCell;
  }
  if (indexPath.section == 0) {
    kit::Rect frame = previewTabelView->frame();
    frame.size.width = kit::Screen::mainBounds().width();
    previewTabelView->setFrame(frame);
    previewTabelView->adjustForInternalApp();
    previewTabelView->refreshData();
    return previewCell;
  }
  if (indexPath.section == 1) {
    // Made afresh on each request, since its text and height depend on the record.
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "introduction");
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    auto label = cell->textLabel();
    label->setText(detail ? detail->appDesc.value_or("") : "");
    label->setFont(kit::Font::system(15));
    label->setTextColor(kit::Color::black());
    label->setNumberOfLines(0);
    return cell;
  }
  showDetailRow();
  return detailCell;
}

double InternalApplicationDetailViewController::heightForRowAtIndexPath(kit::TableView&,
                                                                        const kit::IndexPath& indexPath) {
  if (indexPath.section == 0) return indexPath.row == 0 ? kIconRowHeight : kPreviewRowHeight;
  if (indexPath.section == 1) {
    // Has to measure the same text that the cell shows; without a record that is the empty text.
    return introductionHeight(detail ? detail->appDesc.value_or("") : "", kit::Screen::mainBounds().width());
  }
  return kInfoRowHeight;
}

double InternalApplicationDetailViewController::heightForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? 0 : kHeaderHeight;
}

std::shared_ptr<kit::View> InternalApplicationDetailViewController::viewForHeaderInSection(kit::TableView&,
                                                                                           int section) {
  // Goes with the height of 0 for section 0.
  if (section == 0) return nullptr;
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, kHeaderHeight));
  header->setBackgroundColor(detailPageColor("#e1e1e1"));
  auto label = std::make_shared<kit::Label>(kit::Rect(10, 0, w - 10, kHeaderHeight));
  label->setFont(kit::Font::system(15));
  label->setTextColor(detailPageColor("#454545"));
  label->setText(section == 1 ? "学习介绍" : "学习信息");
  header->addSubview(label);
  return header;
}

// --- The screenshot strip -----------------------------------------------------------------------

std::size_t InternalApplicationDetailViewController::numberOfColumnsForTableView(HorizontalTableView&) {
  // No columns until the first answer.
  return detail ? previewImgs.size() : 0;
}

double InternalApplicationDetailViewController::columnWidthForTableView(HorizontalTableView&) { return kColumnWidth; }

std::shared_ptr<kit::View> InternalApplicationDetailViewController::viewForIndex(HorizontalTableView& strip,
                                                                                 std::size_t index) {
  const double height = strip.bounds().height();
  auto previewPage = std::make_shared<kit::View>(kit::Rect(0, 0, kColumnWidth, height));
  // The picture is 10 points in from both sides of the column, which leaves 20 between
  // neighbouring pictures.
  auto previewImage = std::make_shared<LumoImageView>(kit::Rect(10, 0, kColumnWidth - 20, height));
  previewImage->setShouldAdjustPlaceholder(false);
  previewImage->setPlaceholderImage(kit::Image::named("appdetail_preview_default.jpg"));
  previewImage->setImageURL(index < previewImgs.size() ? previewImgs[index] : "");
  previewPage->addSubview(previewImage);
  // A transparent button of the picture's size takes the tap. The index stored in it is how
  // clickPreview learns which picture to open.
  auto previewBtn = std::make_shared<ProfileButton>(previewImage->frame(), kit::ButtonType::Custom);
  previewBtn->intProperty1 = static_cast<long>(index);
  previewBtn->setAccessibilityLabel("preview-" + std::to_string(index));
  // The button belongs to a strip that the page holds, so a strong pointer here would close a
  // circle of ownership.
  std::weak_ptr<InternalApplicationDetailViewController> weak = self();
  previewBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
    if (auto page = weak.lock()) page->clickPreview(static_cast<kit::Button&>(control));
  });
  previewPage->addSubview(previewBtn);
  return previewPage;
}

// --- The full-screen preview --------------------------------------------------------------------

InternalApplicationPreviewController::InternalApplicationPreviewController(std::vector<std::string> urls)
    : imageUrls(std::move(urls)) {}

InternalApplicationPreviewController::~InternalApplicationPreviewController() {
  if (pagesView) pagesView->setDelegate({});
}

void InternalApplicationPreviewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double w = screen.width();
  const double h = screen.height() - kBottomGap;
  pagesView = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, w, screen.height()));
  pagesView->setPagingEnabled(true);
  pagesView->setShowsHorizontalScrollIndicator(false);
  pagesView->setBackgroundColor(kit::Color::black());
  // Converts by way of TableViewDelegate, which derives from ScrollViewDelegate.
  std::shared_ptr<kit::ScrollViewDelegate> pager = std::static_pointer_cast<kit::TableViewDelegate>(
      std::static_pointer_cast<InternalApplicationPreviewController>(shared_from_this()));
  pagesView->setDelegate(pager);
  std::weak_ptr<InternalApplicationPreviewController> weak =
      std::static_pointer_cast<InternalApplicationPreviewController>(shared_from_this());
  // Serves as the page index while the loop runs and as the total afterwards. Starting from 0
  // keeps the positions right if the view is loaded again.
  numberofPages = 0;
  for (const std::string& url : imageUrls) {
    // Pages lie side by side, each as wide as the screen: at 320 points the third starts at 640.
    const double x = w * numberofPages;
    auto image = std::make_shared<LumoImageView>(kit::Rect(x, 0, w, h));
    image->setShouldAdjustPlaceholder(false);
    image->setContentMode(kit::ContentMode::ScaleAspectFit);
    image->setPlaceholderImage(kit::Image::named("appdetail_preview_default.jpg"));
    image->setImageURL(url);
    pagesView->addSubview(image);
    // Covers the whole page, so a tap beside the fitted picture closes the viewer too.
    auto button = std::make_shared<kit::Button>(kit::Rect(x, 0, w, h), kit::ButtonType::Custom);
    button->setAccessibilityLabel("preview-page-" + std::to_string(numberofPages));
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto preview = weak.lock()) preview->clickImage();
    });
    pagesView->addSubview(button);
    ++numberofPages;
  }
  // Three pages at 320 points make 960. Must be set before the starting offset below, which has to
  // lie within the content.
  pagesView->setContentSize({w * numberofPages, h});
  view()->addSubview(pagesView);
  pageControl = std::make_shared<kit::PageControl>(kit::Rect(0, h - 30, w, 20));
  pageControl->setNumberOfPages(numberofPages);
  pageControl->setPageIndicatorTintColor(detailPageColor("#6d6d6d"));
  pageControl->setCurrentPageIndicatorTintColor(detailPageColor("#60cdf6"));
  pageControl->setUserInteractionEnabled(false);
  view()->addSubview(pageControl);
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
  // three pictures a start of 7 becomes 2; with none the result is 0.
  const int start = std::clamp(initialPage, 0, std::max(0, numberofPages - 1));
  pagesView->setContentOffset({w * start, 0});
  // Set directly, so the dots are right whether or not the offset change above reports a scroll.
  pageControl->setCurrentPage(start);
}

void InternalApplicationPreviewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The bar belongs to the navigation controller and other pages can bring it back, so it is
  // hidden again on each appearance.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
}

// The dots follow the page shown, so that they never point at another screenshot.
void InternalApplicationPreviewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
  const double w = scrollView.bounds().width();
  // A view without width would mean a division by zero. The control is missing while viewDidLoad
  // is still running, as the delegate is set before it is made.
  if (w <= 0 || !pageControl) return;
  // Rounds to the nearest page: at 320 points an offset of 150 is page 0 and 170 is page 1. A pull
  // beyond the left edge gives a negative offset and counts as 0.
  pageControl->setCurrentPage(static_cast<int>(std::lround(std::max(0.0, scrollView.contentOffset().x) / w)));
}

void InternalApplicationPreviewController::clickImage() { backBtnToClicked(); }

// --- Title --------------------------------------------------------------------------------------

std::string InternalApplicationDetailViewController::actionTitle(const InternalApplicationDTO& dto) {
  // For callers that hold only a record, with no separate price type.
  return actionTitle(dto, dto.Price_type.value_or(""));
}

std::string InternalApplicationDetailViewController::actionTitle(const InternalApplicationDTO& dto,
                                                                 const std::string& priceType) {
  // No openid and a sourceId other than "4" lead to a price or a notice. Neither should equal the
  // open or download title, because the dispatcher sends all other texts to purchaseApp.
  if (dto.openid.value_or("").empty() && dto.sourceId.value_or("") != "4") {
    if (dto.inapp.value_or("") == "1") return dto.inapp_notice.value_or("");
    // With appPrice_me "12" the result is "¥12", and "¥12/月" for price type "2".
    std::string price = "¥" + dto.appPrice_me.value_or("");
    if (priceType == "2") price += "/月";
    return price;
  }
  // A web application opens inside this one and needs no launcher. Others count as openable only
  // if canLaunch accepts their address.
  if (dto.appType.value_or("") == "2" || canLaunch(dto.appLauncherUrl.value_or(""))) return kOpenTitle;
  return kDownloadTitle;
}

// --- Dispatcher ---------------------------------------------------------------------------------

void InternalApplicationDetailViewController::downloadBtnAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                                const std::shared_ptr<kit::ViewController>& vc,
                                                                const std::string& launchTitle) {
  if (!dto) return;
  // Any text but the two titles is taken as a price or a notice.
  if (launchTitle != kOpenTitle && launchTitle != kDownloadTitle) return purchaseApp(dto, vc);
  // The event and the points follow the page: a company page opens only after its
  // grant, so they wait for it.
  if (dto->appType.value_or("") == "2") return openWebApplication(dto, vc, [dto] { openingEventAndPoints(*dto); });
  // Web applications have left by now, whatever their title. A download counts neither the event
  // nor the points.
  if (launchTitle == kDownloadTitle) {
    openDownloadPage(dto->appUrl.value_or(""));
    return;
  }
  // The launcher is tested again inside, since things may have changed after the title was made.
  // If that leads to the download page, the result is false and nothing is counted.
  if (launchOrDownload(*dto)) openingEventAndPoints(*dto);
}

void InternalApplicationDetailViewController::openInstalledApp(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                               const std::shared_ptr<kit::ViewController>& vc) {
  if (!dto) return;
  // A tile counts the opening with the points only; it logs no usage event.
  auto points = [dto] { requestIntegralInApplication(dto->lastDataId.value_or("")); };
  // The points are handed over as a callback because the page may have to wait for a grant.
  if (dto->appType.value_or("") == "2") return openWebApplication(dto, vc, points);
  if (launchOrDownload(*dto)) points();
}

// True means that the launcher was called, false that the download page was tried instead. With
// appAuth "1" the token is appended encoded: launcher "abc:x?" and token "a+b" give
// "abc:x?appToken=a%2Bb".
bool InternalApplicationDetailViewController::launchOrDownload(const InternalApplicationDTO& dto) {
  const std::string launcher = dto.appLauncherUrl.value_or("");
  if (!canLaunch(launcher)) {
    openDownloadPage(dto.appUrl.value_or(""));
    return false;
  }
  // The launcher brings its own "?" or "&".
  const std::string url =
      dto.appAuth.value_or("") == "1" ? launcher + "appToken=" + encodeAppToken(dto.appToken.value_or("")) : launcher;
  kit::Application::shared().openURL(url);
  return true;
}

// --- Roads --------------------------------------------------------------------------------------

void InternalApplicationDetailViewController::openH5App(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                        const std::shared_ptr<kit::ViewController>& vc) {
  // The null callback means that this road counts no event and no points.
  openWebApplication(dto, vc, nullptr);
}

// Requires a record, as it reads dto without a test. The opened callback is optional and runs
// after the page has been pushed.
void InternalApplicationDetailViewController::openWebApplication(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                                 const std::shared_ptr<kit::ViewController>& vc,
                                                                 std::function<void()> opened) {
  if (dto->sourceId.value_or("") == "4") {
    // Address and token are read inside the callback, not before it, because the grant has only
    // then written the new ones into the record.
    companyGrant(dto, vc, [dto, vc, opened = std::move(opened)] {
      auto page = std::make_shared<GroupApplicationAuthorizationViewController>(dto->appLauncherUrl.value_or(""), "",
                                                                                false);
      if (dto->appAuth.value_or("") == "1") page->setAppToken(dto->appToken.value_or(""));
      page->setAppName(dto->appName.value_or(""));
      push(vc, page);
      if (opened) opened();
    });
    return;
  }
  auto page = std::make_shared<WebViewViewController>(dto->appLauncherUrl.value_or(""), "", false);
  if (dto->appAuth.value_or("") == "1") page->setAppToken(dto->appToken);
  page->setAppName(dto->appName);
  push(vc, page);
  if (opened) opened();
}

void InternalApplicationDetailViewController::purchaseApp(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                          const std::shared_ptr<kit::ViewController>& vc) {
  // The comparison is on the text "0". A missing price reads as "" and goes on to the purchase
  // page.
  if (dto->appPrice_me.value_or("") == "0") return zeroPriceAction(dto, vc);
  auto purchase = std::make_shared<InternalApplicationPurchaseViewController>(dto);
  purchase->setParentVc(vc);
  push(vc, purchase);
}

void InternalApplicationDetailViewController::zeroPriceAction(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                              const std::shared_ptr<kit::ViewController>& vc) {
  // Holds the record and the controller strongly, as it may run only when the grant's answer
  // arrives.
  auto openAuthorisation = [dto, vc] {
    auto page = std::make_shared<AuthorizationInfoViewController>();
    page->setDto(dto);
    push(vc, page);
  };
  if (dto->sourceId.value_or("") == "4") return companyGrant(dto, vc, openAuthorisation);
  openAuthorisation();
}

// Runs the granted callback only after a confirmed and parsed grant. The request holds the record
// itself, so it stays valid until the answer, even if the screen that began it has closed.
void InternalApplicationDetailViewController::companyGrant(const std::shared_ptr<InternalApplicationDTO>& dto,
                                                           const std::shared_ptr<kit::ViewController>& vc,
                                                           std::function<void()> granted) {
  (void)vc;
  HttpConnctionManager::sharedInstance().companyAppGrant(
      dto->lastDataId.value_or(""),
      [dto, granted = std::move(granted)](const kit::Json& answer) {
        // A failed or refused grant leaves the screen as it was, and so does an answer
        // without "ret": no grant is taken from an answer that does not say so.
        if (!answer.is_object() || !answer.contains("ret") || envelope::code(answer, "ret") != 0) return;
        auto grant = GroupApplicationAuthorizationDTO::getDataFromDic(answer);
        if (!grant) return;
        // Written before the callback runs, which reads them. Everyone who shares this record sees
        // the new values, including the page it came from.
        dto->appToken = grant->accesstoken;
        dto->appLauncherUrl = grant->callbackurl;
        dto->extend = grant->extend;
        granted();
      },
      nullptr);
}

void InternalApplicationDetailViewController::push(const std::shared_ptr<kit::ViewController>& vc,
                                                   const std::shared_ptr<kit::ViewController>& page) {
  // Without a controller, or with one outside a navigation stack, no page is shown.
  if (!vc) return;
  if (auto navigation = vc->navigationController()) navigation->pushViewController(page, true);
}

// --- Token and points ---------------------------------------------------------------------------

std::string InternalApplicationDetailViewController::encodeAppToken(const std::string& token) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which every byte becomes three characters.
  out.reserve(token.size() * 3);
  // Unsigned matters here: a negative char would make the index into kHex negative. Text beyond
  // ASCII is encoded byte by byte, so the UTF-8 pair C3 A9 becomes "%C3%A9".
  for (unsigned char c : token) {
    // What a URL holds unescaped, less the set "!'();:@&=+$,/?%#[]~": letters, digits
    // and "-._*".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '*';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // The upper four bits give the first digit and the lower four the second: "+" is 0x2B and
      // becomes "%2B".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

void InternalApplicationDetailViewController::requestIntegralInApplication(const std::string& recordId) {
  // Sent without callbacks, so a failure goes unnoticed by the user and the opening does not wait
  // for it.
  HttpConnctionManager::sharedInstance().refreshScore(kOpenScoreType, recordId, nullptr, nullptr);
}

// --- The allow-list -----------------------------------------------------------------------------

bool InternalApplicationDetailViewController::canLaunch(const std::string& launcherUrl) {
  const std::string scheme = openingSchemeOf(launcherUrl);
  if (scheme.empty()) return false;
  // Read anew on each call. A missing setting, or one that is not a list, allows no scheme at all.
  const kit::Json listed = kit::Config::shared().value("appcentre.launchSchemes");
  bool allowed = false;
  if (listed.is_array()) {
    // Entries are bare scheme names without the colon, compared in lower case, so "ABC" admits
    // "abc:x". Entries that are not strings are passed over.
    for (const kit::Json& s : listed) allowed = allowed || (s.is_string() && kit::text::toLowerAscii(s.get<std::string>()) == scheme);
  }
  // Being listed is not enough: the system must also report that it can open the address. It is
  // not asked about schemes outside the list.
  return allowed && kit::Application::shared().canOpenURL(launcherUrl);
}

bool InternalApplicationDetailViewController::isAllowedDownload(const std::string& url) {
  const std::string scheme = openingSchemeOf(url);
  // Both conditions must hold: a web scheme, and an address that the connection manager counts as
  // the platform's.
  return (scheme == "http" || scheme == "https") && HttpConnctionManager::isPlatformURL(url);
}

bool InternalApplicationDetailViewController::openDownloadPage(const std::string& url) {
  if (!isAllowedDownload(url)) {
    // Names only the host, which keeps the path and query of the refused address out of the log.
    kit::log::warning("appcentre: not opened, the download page is not on the platform's hosts: ",
                      kit::net::HttpClient::hostOf(url).value_or("(no host)"));
    return false;
  }
  return kit::Application::shared().openURL(url);
}

}  // namespace hl
