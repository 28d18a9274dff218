/*
 * Shows a class's photos as a waterfall and opens a tapped one on a page of its own. Loading the
 * view builds the waterfall and requests page 1; each good answer updates datalist, iPage and the
 * end-of-data flag and then reloads the waterfall, which takes its count, tile heights and tiles
 * from datalist through the data source methods. Pull-down and load-more both come back into
 * loadData, and the page text given there decides whether the answer replaces the list or extends
 * it.
 */
#include "feed/ClassAlbumViewController.h"

#include <cmath>
#include <cstdlib>

#include "feed/ClassSpaceClients.h"
#include "feed/SendMoodViewController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/LumoImageView.h"
#include "ui/ZBFlowView.h"

namespace hl {

namespace {

// Gives null once the page is gone, so callbacks must test the result. The cast is unchecked: pass
// a weak pointer taken from a ClassAlbumViewController and no other controller.
std::shared_ptr<ClassAlbumViewController> classAlbumPage(const std::weak_ptr<kit::ViewController>& weak) {
  return std::static_pointer_cast<ClassAlbumViewController>(weak.lock());
}

// A decimal text as a number; nullopt when it is none (or not finite).
std::optional<double> classAlbumNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // An unmoved end pointer means no number was found. Text after a number is accepted, so "120px"
  // gives 120. strtod also reads "inf" and "nan", and returns infinity on overflow; the finite
  // check refuses these.
  if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// In the initialiser the outer classId is the member and the inner one the parameter that hides
// it.
ClassAlbumViewController::ClassAlbumViewController(std::string classId) : classId(std::move(classId)) {}

void ClassAlbumViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initView();
  loadData("1");
}

void ClassAlbumViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(screen.width() - 100, 20, 100, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setImage(nullptr);
    m_rightBtn->setBackgroundColor(kit::Color::clear());
    m_rightBtn->setTitle("发说说");
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->setHidden(false);
    // The page holds the button and the button holds this action, so capturing a shared pointer
    // would form a cycle and keep the page alive.
    m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
      auto self = classAlbumPage(weak);
      if (!self) return;
      if (auto nav = self->navigationController()) nav->pushViewController(std::make_shared<SendMoodViewController>(), true);
    });
  }
  setTitle(kTitle);
  waterview = std::make_shared<ZBWaterView>(kit::Rect(0, kTop, screen.width(), screen.height() - kTop));
  waterview->waterDataSource = std::static_pointer_cast<ZBWaterViewDatasource>(shared_from(this));
  waterview->waterDelegate = std::static_pointer_cast<ZBWaterViewDelegate>(shared_from(this));
  waterview->setIsDataEnd(false);
  view()->addSubview(waterview);
}

void ClassAlbumViewController::loadData(const std::string& page) {
  // Holds the page being requested until a full answer moves it on. After a full page 1 it is 2;
  // if page 2 then fails it stays 2, and the next load-more asks for the same page again.
  iPage = std::strtol(page.c_str(), nullptr, 10);
  showWaitingView();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  // The handler takes its own copy of the page text, because the argument may be a temporary, as
  // it is from needLoadMoreByWaterView, and would be gone when the answer arrives.
  GetClassAlbumClient::sharedClient().getClassAlbum(
      classId, page, std::to_string(kPageSize),
      [weak, page](const GetClassAlbumRet& answer) {
        auto self = classAlbumPage(weak);
        if (!self) return;
        self->removeWaitingView();
        // A refused request returns before the list and the end flag are touched, so photos
        // already loaded stay in place.
        if (answer.ret != "0") {
          self->showMsg(answer.msg);
          return;
        }
        // With 45 photos the pages hold 20, 20 and 5, and the third ends the data. With 40 the
        // second is still full, so a third request is needed; it comes back empty and shows the
        // no-more message.
        const bool full = answer.data.size() == static_cast<std::size_t>(kPageSize);
        if (full) ++self->iPage;
        if (page == "1") {
          self->datalist = answer.data;
        } else {
          self->datalist.insert(self->datalist.end(), answer.data.begin(), answer.data.end());
          if (!full) self->showMsg(kNoMore);
        }
        // A short page is the end of the data: no load-more asks for it again.
        self->waterview->setIsDataEnd(!full);
        self->waterview->reloadData();
      },
      [weak](const PlatformError&) {
        if (auto self = classAlbumPage(weak)) self->showError();
      });
}

// --- The waterfall ----------------------------------------------------------------------------------------

CustomWaterInfo ClassAlbumViewController::infoOfWaterView(ZBWaterView&) {
  CustomWaterInfo info;
  info.topMargin = 0;
  info.leftMargin = 10;
  info.bottomMargin = 0;
  info.rightMargin = 10;
  info.horizonPadding = 5;
  info.veticalPadding = 5;
  info.numOfColumn = 2;
  return info;
}

int ClassAlbumViewController::numberOfFlowViewInWaterView(ZBWaterView&) { return static_cast<int>(datalist.size()); }

// A 200 by 100 thumbnail in a column 150 wide gets a height of 75. Very large or very small sizes
// can overflow the calculation, and such a result falls back to the column width.
double ClassAlbumViewController::tileHeight(double columnWidth, const CxPhotoInfo& photo) {
  const auto w = classAlbumNumber(photo.smallpath_w);
  const auto h = classAlbumNumber(photo.smallpath_h);
  if (!w || !h || *w <= 0 || *h < 0) return columnWidth;
  const double height = columnWidth * *h / *w;
  return std::isfinite(height) ? height : columnWidth;
}

double ClassAlbumViewController::waterViewHeightOfFlowViewAtIndex(ZBWaterView& waterView, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= datalist.size()) return 0;
  const CustomWaterInfo& info = waterView.waterInfo();
  // Must match infoOfWaterView: half the width left after both margins and one gap fits two
  // columns and no other number. A view 320 wide gives (320 - 10 - 10 - 5) * 0.5 = 147.5.
  const double columnWidth =
      (waterView.frame().width() - info.leftMargin - info.rightMargin - info.horizonPadding) * 0.5;
  return tileHeight(columnWidth, datalist[static_cast<std::size_t>(index)]);
}

std::shared_ptr<ZBFlowView> ClassAlbumViewController::waterViewFlowViewAtIndex(ZBWaterView& waterView, int index) {
  auto tile = waterView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!tile) {
    tile = std::make_shared<ZBFlowView>(kit::Rect());
    tile->setReuseIdentifier(kReuseIdentifier);
  }
  // Index and image are set on new and reused tiles alike, since a dequeued tile may still carry
  // those of the photo it showed before.
  tile->setIndex(index);
  if (index >= 0 && static_cast<std::size_t>(index) < datalist.size()) {
    tile->setImageUrl(datalist[static_cast<std::size_t>(index)].smallpath);
  }
  tile->setBackgroundColor(kit::Color::whiteColor());
  return tile;
}

void ClassAlbumViewController::refreshByWaterView(ZBWaterView&) { loadData("1"); }

void ClassAlbumViewController::needLoadMoreByWaterView(ZBWaterView& waterView) {
  // The load-more control is closed before the request starts; from then on loadData's waiting
  // view shows the progress.
  waterView.endLoadMore();
  loadData(std::to_string(iPage));
}

void ClassAlbumViewController::waterView(ZBWaterView&, int didSelectAtIndex) {
  if (didSelectAtIndex < 0 || static_cast<std::size_t>(didSelectAtIndex) >= datalist.size()) return;
  // The photo page receives its own copy of the record, so a later reload that replaces datalist
  // does not affect a page already open.
  auto page = std::make_shared<ClassPhotoViewController>(datalist[static_cast<std::size_t>(didSelectAtIndex)]);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// --- The photo page ------------------------------------------------------------------------------------------

ClassPhotoViewController::ClassPhotoViewController(CxPhotoInfo info) : info(std::move(info)) {}

void ClassPhotoViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  view()->setBackgroundColor(kit::Color::whiteColor());
  // The picture stops 60 points above the bottom and the text row starts at 50, 30 high. On a
  // screen 568 high the picture ends at 508 and the row runs from 518 to 548.
  imageView = std::make_shared<LumoImageView>(kit::Rect(0, kBarHeight, W, screen.height() - kBarHeight - 60));
  imageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  imageView->setImageForAllSDK(info.orgpath);
  const double y = screen.height() - 50;
  // The three labels share one row without overlapping. At a width of 320 they cover 10 to 180,
  // 180 to 240 and 245 to 315.
  ownerLabel = std::make_shared<kit::Label>(kit::Rect(10, y, W - 150, 30));
  ownerLabel->setText("来自" + info.from + "发的帖子");
  praiseLabel = std::make_shared<kit::Label>(kit::Rect(W - 140, y, 60, 30));
  praiseLabel->setText("赞(" + info.supportnum + ")");
  replyLabel = std::make_shared<kit::Label>(kit::Rect(W - 75, y, 70, 30));
  replyLabel->setText("回复(" + info.replynum + ")");
  for (auto label : {ownerLabel, praiseLabel, replyLabel}) label->setFont(kit::Font::system(14));
  view()->addSubview(imageView);
  view()->addSubview(ownerLabel);
  view()->addSubview(praiseLabel);
  view()->addSubview(replyLabel);
}

}  // namespace hl
