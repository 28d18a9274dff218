/*
 * Shows photos full screen, one per page, and moves between them by horizontal paging. A factory
 * picks the mode, the constructor settles the starting page and the title and delete switches, and
 * viewDidLoad then builds either a scroll view filled with ready-made pages or a collection view
 * that asks for its cells. The pager and its pages share one element vector, and button tags are
 * indexes into it. A page handles praise itself but passes a comment tap to the pager, which opens
 * the post's detail. The title page and the photo to delete are both worked out from the scroll
 * offset.
 */
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"

#include <cstdio>

#include "feed/DrelClassDynamicDetailViewController.h"
#include "feed/FeedRecords.h"
#include "feed/FeedSupport.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// Falls back to black when the text does not parse as a colour, so callers always get a usable
// value.
kit::Color photoShowHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

const char* const kPhotoShowGood = "classroom_plus_good_image";
const char* const kPhotoShowGoodNormal = "classroom_plus_good_normal_image";
const char* const kPhotoShowTitle = "照片详情";

// Despite its name, `format` is a plain prefix and no placeholder is replaced: "赞" with "12" gives
// "赞(12)", and a missing value gives "赞()".
std::string photoShowCount(const char* format, const std::optional<std::string>& value) {
  return std::string(format) + "(" + value.value_or("") + ")";
}

}  // namespace

// --- One page ----------------------------------------------------------------------------------------

std::shared_ptr<PhotoScrollViewContentView> PhotoScrollViewContentView::album(
    const kit::Rect& frame, std::shared_ptr<std::vector<PhotoShowElement>> albumArr, int number) {
  // Building happens after make_shared because buildAlbumPage calls weak_from_this, which yields
  // an empty pointer until a shared_ptr owns the page. Built from the constructor, the buttons
  // would hold dead references and do nothing.
  auto page = std::make_shared<PhotoScrollViewContentView>(frame);
  page->albumArr = std::move(albumArr);
  page->buildAlbumPage(number);
  return page;
}

std::shared_ptr<PhotoScrollViewContentView> PhotoScrollViewContentView::general(
    const kit::Rect& frame, std::shared_ptr<std::vector<PhotoShowElement>> albumArr, int number) {
  auto page = std::make_shared<PhotoScrollViewContentView>(frame);
  page->albumArr = std::move(albumArr);
  page->buildPlainPage(number);
  return page;
}

// Fills the page with a single aspect-fitted photo, loading it by address or showing a given image
// directly. The bar's views stay null here, which is why setGood tests goodImage. `number` must be
// a valid index, as nothing checks it.
void PhotoScrollViewContentView::buildPlainPage(int number) {
  const kit::Rect b = bounds();
  photoIMG = std::make_shared<LumoImageView>(kit::Rect(0, 0, b.width(), b.height()));
  photoIMG->setBackgroundColor(kit::Color::black());
  photoIMG->setContentMode(kit::ContentMode::ScaleAspectFit);
  addSubview(photoIMG);
  const PhotoShowElement& element = (*albumArr)[static_cast<std::size_t>(number)];
  if (const auto* url = std::get_if<std::string>(&element)) {
    photoIMG->setImageForAllSDK(*url, nullptr);
  } else if (const auto* image = std::get_if<kit::ImagePtr>(&element)) {
    photoIMG->setImage(*image);
  }
  // Anything else leaves the page black.
}

void PhotoScrollViewContentView::buildAlbumPage(int number) {
  const double W = bounds().width(), H = bounds().height();
  const DrelClassroomAlbumDTO* record = std::get_if<DrelClassroomAlbumDTO>(&(*albumArr)[static_cast<std::size_t>(number)]);
  static const DrelClassroomAlbumDTO kEmpty;
  if (!record) record = &kEmpty;
  // The page owns its buttons and the buttons own their actions, so a strong reference in an
  // action would form a cycle and the page would never be freed.
  std::weak_ptr<kit::View> weak = weak_from_this();

  photoIMG = std::make_shared<LumoImageView>(kit::Rect(0, 0, W, H - kBarHeight));
  photoIMG->setBackgroundColor(kit::Color::black());
  photoIMG->setContentMode(kit::ContentMode::ScaleAspectFit);
  photoIMG->setImageForAllSDK(record->orgpath.value_or(""), nullptr);
  addSubview(photoIMG);

  bottomBgView = std::make_shared<kit::View>(kit::Rect(0, H - kBarHeight, W, kBarHeight));
  bottomBgView->setBackgroundColor(photoShowHex("#212527"));
  addSubview(bottomBgView);

  contentLabel = std::make_shared<kit::Label>(kit::Rect(15, 0, W - 30, 49.5));
  contentLabel->setFont(kit::Font::system(14));
  contentLabel->setTextColor(kit::Color::whiteColor());
  contentLabel->setTextAlignment(kit::TextAlignment::Left);
  contentLabel->setNumberOfLines(0);
  contentLabel->setLineBreakMode(kit::LineBreak::TruncateTail);
  contentLabel->setText(record->talkContent.value_or(""));
  bottomBgView->addSubview(contentLabel);

  hline = std::make_shared<kit::View>(kit::Rect(0, 49.5, W, 0.5));
  hline->setBackgroundColor(photoShowHex("#2D3234"));
  bottomBgView->addSubview(hline);

  // Each half stops short of the middle to leave room for the divider. With W = 320, half is 159.5
  // and the praise count label gets 70.5 points, from x 79 to 149.5, leaving 10 free at its right.
  const double half = W / 2 - 0.5;
  goodView = std::make_shared<kit::View>(kit::Rect(0, 50, half, 40));
  goodView->setBackgroundColor(kit::Color::clear());
  bottomBgView->addSubview(goodView);
  goodBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, half, 40));
  // The tag is how goodBtnAction finds its record again. It stays correct because elements are
  // erased only in composer mode, which has no such pages.
  goodBtn->setTag(number);
  goodBtn->setTitleColor(kit::Color::whiteColor());
  goodBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = std::static_pointer_cast<PhotoScrollViewContentView>(weak.lock()))
      self->goodBtnAction(static_cast<kit::Button&>(sender));
  });
  goodView->addSubview(goodBtn);
  goodImage = std::make_shared<kit::ImageView>(kit::Rect(50, 10, 19, 19));
  goodView->addSubview(goodImage);
  goodNumber = std::make_shared<kit::Label>(kit::Rect(79, 0, half - 89, 40));
  goodNumber->setTextColor(photoShowHex("#A8A8A8"));
  goodNumber->setTextAlignment(kit::TextAlignment::Left);
  goodNumber->setText(photoShowCount("赞", record->supportnum));
  goodView->addSubview(goodNumber);

  vline = std::make_shared<kit::View>(kit::Rect(W / 2 - 0.5, 60, 1, 20));
  vline->setBackgroundColor(photoShowHex("#2D3234"));
  bottomBgView->addSubview(vline);

  commentNumberView = std::make_shared<kit::View>(kit::Rect(W / 2, 50, half, 40));
  commentNumberView->setBackgroundColor(kit::Color::clear());
  bottomBgView->addSubview(commentNumberView);
  commentBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, half, 40));
  commentBtn->setTag(number);
  commentBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
    if (auto self = std::static_pointer_cast<PhotoScrollViewContentView>(weak.lock()))
      self->commentBtnAction(static_cast<kit::Button&>(sender));
  });
  commentNumberView->addSubview(commentBtn);
  commentImage = std::make_shared<kit::ImageView>(kit::Rect(50, 10, 19, 19));
  commentImage->setImage(kit::Image::named("classroom_plus_comment_image"));
  commentNumberView->addSubview(commentImage);
  commentNumber = std::make_shared<kit::Label>(kit::Rect(79, 0, half - 89, 40));
  commentNumber->setTextColor(photoShowHex("#A8A8A8"));
  commentNumber->setTextAlignment(kit::TextAlignment::Left);
  commentNumber->setText(photoShowCount("评论", record->replynum));
  commentNumberView->addSubview(commentNumber);

  // A missing flag counts as "0", and any text other than "0" counts as praised. This runs after
  // goodImage exists, since setGood skips the icon when there is none.
  setGood(record->isPraise.value_or("0") != "0");
}

void PhotoScrollViewContentView::setGood(bool good) {
  isGood = good;
  if (goodImage) goodImage->setImage(kit::Image::named(good ? kPhotoShowGood : kPhotoShowGoodNormal));
}

// Toggles the praise through the server: type 1 praises and type 2 withdraws. The icon and count
// change only after a successful answer, so a refusal or failed request leaves the page as it was
// and shows a tip.
void PhotoScrollViewContentView::goodBtnAction(kit::Button& sender) {
  // A negative tag turns into a huge unsigned value, so the single upper-bound test below rejects
  // it too.
  const std::size_t index = static_cast<std::size_t>(sender.tag());
  if (!albumArr || index >= albumArr->size()) return;
  const auto* record = std::get_if<DrelClassroomAlbumDTO>(&(*albumArr)[index]);
  if (!record) return;
  const int type = isGood ? 2 : 1;
  // The callbacks hold the page strongly, so it stays alive until the request ends even if the
  // pager has closed meanwhile.
  auto self = std::static_pointer_cast<PhotoScrollViewContentView>(shared_from_this());
  HttpConnctionManager::sharedInstance().praiseTalk(
      record->talkId.value_or(""), type, feed::childId("0"),
      [self, type](const kit::Json& answer) {
        if (feed::answerRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self, 1);
          return;
        }
        // The new state comes from the type that was sent, not from flipping isGood when the
        // answer arrives. The count is the server's own figure, not a local plus or minus one.
        self->setGood(type == 1);
        self->goodNumber->setText(photoShowCount("赞", DictStringForKey(answer, "count")));
      },
      [self](auto&&...) { PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), self, 1); });
}

// Opening the detail needs a navigation controller, so the page hands the tap to its delegate. The
// reference is weak, and the tap does nothing once the delegate is gone.
void PhotoScrollViewContentView::commentBtnAction(kit::Button& sender) {
  if (auto d = delegate.lock()) d->commentBtnActionPhotoScrollViewContentViewDelegate(sender);
}

// --- The composer mode's cell --------------------------------------------------------------------------

DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell::DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell() {
  PhotoImage = std::make_shared<kit::ImageView>();
  PhotoImage->setContentMode(kit::ContentMode::ScaleAspectFit);
  // The cell is created without a frame, so the image view starts with no size;
  // cellForItemAtIndexPath sets its frame and this mask keeps it filling the cell on later
  // resizes.
  PhotoImage->setAutoresizingMask(kit::autoresizing::FlexibleWidth | kit::autoresizing::FlexibleHeight);
  contentView()->addSubview(PhotoImage);
}

// --- The pager -------------------------------------------------------------------------------------------

std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController> DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumber(
    const std::vector<DrelClassroomAlbumDTO>& records, const kit::IndexPath& indexPath) {
  // Copies every record into an element, so later changes to the caller's list do not reach the
  // pager.
  std::vector<PhotoShowElement> elements(records.begin(), records.end());
  return std::make_shared<DrelClassroomPlusPhotoShowDetailViewController>(Mode::album, std::move(elements),
                                                                          indexPath.row, false);
}

std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController>
DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForGeneral(std::vector<PhotoShowElement> elements,
                                                                              long photoIndex, bool deleteBtn) {
  return std::make_shared<DrelClassroomPlusPhotoShowDetailViewController>(Mode::general, std::move(elements), photoIndex,
                                                                          deleteBtn);
}

// `deleteBtn` has no effect in this mode, nor in general mode, because the constructor honours it
// only for the composer.
std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController>
DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForChat(std::vector<PhotoShowElement> elements,
                                                                           long photoIndex, bool deleteBtn) {
  return std::make_shared<DrelClassroomPlusPhotoShowDetailViewController>(Mode::chat, std::move(elements), photoIndex,
                                                                          deleteBtn);
}

std::shared_ptr<DrelClassroomPlusPhotoShowDetailViewController>
DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForSendTalk(std::vector<PhotoShowElement> elements,
                                                                               long photoIndex, bool deleteBtn) {
  return std::make_shared<DrelClassroomPlusPhotoShowDetailViewController>(Mode::composer, std::move(elements),
                                                                          photoIndex, deleteBtn);
}

DrelClassroomPlusPhotoShowDetailViewController::DrelClassroomPlusPhotoShowDetailViewController(
    Mode mode, std::vector<PhotoShowElement> elements, long first, bool deleteBtn)
    : albumArr(std::make_shared<std::vector<PhotoShowElement>>(std::move(elements))), m_mode(mode) {
  const long count = static_cast<long>(albumArr->size());
  // Out-of-range starts are pulled to the nearest photo: with 3 photos, 7 becomes 2 and -1 becomes
  // 0. The empty list is handled apart because std::clamp is undefined when its upper bound, here
  // -1, lies below the lower one.
  currentPicNum = count == 0 ? 0 : std::clamp(first, 0L, count - 1);
  isShowPhotoNum = mode == Mode::general || mode == Mode::composer;
  // The delete step reads the composer's collection view: only that mode offers it.
  isDeletePhoto = mode == Mode::composer && deleteBtn;
}

// Leaves 64 points at the top for the navigation bar, and takes 20 more off the height on systems
// before 7.0. A 320 by 568 screen gives 504 points of height, or 484 on those older systems. Cell
// sizes come from here too, so pages and cells match the paging view.
kit::Rect DrelClassroomPlusPhotoShowDetailViewController::pagerFrame() const {
  const kit::Rect screen = kit::Screen::mainBounds();
  const bool old = kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") < 0;
  return kit::Rect(0, 64, screen.width(), screen.height() - 64 - (old ? 20 : 0));
}

void DrelClassroomPlusPhotoShowDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const kit::Rect frame = pagerFrame();
  const kit::Rect screen = kit::Screen::mainBounds();
  // shared_from_this requires the controller to be owned by a shared_ptr already, as the factories
  // ensure; a controller on the stack would throw here.
  auto self = std::static_pointer_cast<DrelClassroomPlusPhotoShowDetailViewController>(shared_from_this());
  if (m_mode == Mode::composer) {
    kit::CollectionViewFlowLayout layout;
    layout.setScrollDirection(kit::ScrollDirection::Horizontal);
    // Both spacings must be zero. Any gap would make the page step wider than the view, and the
    // offset arithmetic in currentPage would drift further with each page.
    layout.setMinimumLineSpacing(0);
    layout.setMinimumInteritemSpacing(0);
    photoCollectionView = std::make_shared<kit::CollectionView>(frame, layout);
    photoCollectionView->registerCell("CollectionCell", [] {
      return std::make_shared<DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell>();
    });
    photoCollectionView->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
    photoCollectionView->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
    photoCollectionView->setBackgroundColor(kit::Color::black());
    photoCollectionView->setPagingEnabled(true);
    view()->addSubview(photoCollectionView);
    photoCollectionView->reloadData();
    // Set after the reload, so the items are known before jumping to the first photo. With a
    // 320-point screen, page 2 starts at offset 640.
    photoCollectionView->setContentOffset(kit::Point(currentPicNum * screen.width(), 0));
  } else {
    photoScrollView = std::make_shared<kit::ScrollView>(frame);
    photoScrollView->setPagingEnabled(true);
    // The cast goes through CollectionViewDelegate, which carries the scroll callbacks, so both
    // kinds of paging view end up in the same scrollViewDidEndDecelerating.
    photoScrollView->setDelegate(
        std::static_pointer_cast<kit::ScrollViewDelegate>(std::static_pointer_cast<kit::CollectionViewDelegate>(self)));
    view()->addSubview(photoScrollView);
    const double w = frame.width(), h = frame.height();
    for (std::size_t i = 0; i < albumArr->size(); ++i) {
      const kit::Rect pageFrame(static_cast<double>(i) * w, 0, w, h);
      auto page = m_mode == Mode::album ? PhotoScrollViewContentView::album(pageFrame, albumArr, static_cast<int>(i))
                                        : PhotoScrollViewContentView::general(pageFrame, albumArr, static_cast<int>(i));
      page->setTag(static_cast<int>(i));
      page->setBackgroundColor(kit::Color::clear());
      // Only album pages have a comment button, so only they need a delegate.
      if (m_mode == Mode::album) page->delegate = std::static_pointer_cast<PhotoScrollViewContentViewDelegate>(self);
      photoScrollView->addSubview(page);
    }
    photoScrollView->setContentSize(kit::Size(screen.width() * static_cast<double>(albumArr->size()), h));
    photoScrollView->setContentOffset(kit::Point(currentPicNum * screen.width(), 0));
  }

  setTitleText(currentPicNum);
  if (auto back = backBtn()) back->setAccessibilityLabel("back");
  if (navigationBG) navigationBG->setBackgroundColor(photoShowHex("#212527"));
  view()->setBackgroundColor(kit::Color::black());
  // The inherited right-hand button is turned into the delete button only when the composer asked
  // for it; otherwise it is left untouched.
  if (isDeletePhoto && m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(screen.width() - 60, 20, 60, 44));
    m_rightBtn->setTitle("删除");
    m_rightBtn->setImage(nullptr);
    m_rightBtn->setHidden(false);
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto pager = std::static_pointer_cast<DrelClassroomPlusPhotoShowDetailViewController>(weak.lock()))
        pager->deletePhoto(static_cast<kit::Button&>(sender));
    });
  }
}

// `page` counts from zero and is shown from one: page 1 of 5 reads "照片详情(2/5)". In UTF-8 the
// prefix takes 12 bytes, so even two 20-character numbers fit the 64-byte buffer.
void DrelClassroomPlusPhotoShowDetailViewController::setTitleText(long page) {
  if (!isShowPhotoNum) {
    setTitle(kPhotoShowTitle);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "照片详情(%ld/%lu)", page + 1, static_cast<unsigned long>(albumArr->size()));
  setTitle(text);
}

// Works in every mode by treating whichever paging view exists as a scroll view. The division is
// cut down to a whole page, so at width 320 an offset of 639 is still page 1 and 640 is page 2. It
// gives 0 before the view is built or while it has no width, which also avoids dividing by zero.
long DrelClassroomPlusPhotoShowDetailViewController::currentPage() const {
  const kit::ScrollView* pager = photoCollectionView ? static_cast<kit::ScrollView*>(photoCollectionView.get())
                                                     : photoScrollView.get();
  if (!pager || pager->frame().width() <= 0) return 0;
  return static_cast<long>(pager->contentOffset().x / pager->frame().width());
}

void DrelClassroomPlusPhotoShowDetailViewController::scrollViewDidEndDecelerating(kit::ScrollView&) {
  setTitleText(currentPage());
}

// Refreshes the counter when a cell is about to appear, including after a deletion brings in a
// neighbour, when no swipe has ended to trigger the other update.
void DrelClassroomPlusPhotoShowDetailViewController::willDisplayCell(kit::CollectionView&, kit::CollectionViewCell&,
                                                                     const kit::IndexPath&) {
  setTitleText(currentPage());
}

// Removes the photo on screen, tells the delegate what is left, and closes the pager after the
// last one. The delegate is called before the pop, so it also receives the empty list.
void DrelClassroomPlusPhotoShowDetailViewController::deletePhoto(kit::Button& sender) {
  if (!photoCollectionView || albumArr->empty()) return;
  // An offset bounced past either end could give a page that does not exist, so it is held to the
  // list. The emptiness test above keeps the upper bound from falling below zero.
  const long index = std::clamp(currentPage(), 0L, static_cast<long>(albumArr->size()) - 1);
  currentPicNum = index;
  // The element must go before the collection view is told, because numberOfItemsInSection reads
  // this vector and has to report the reduced count by then.
  albumArr->erase(albumArr->begin() + index);
  photoCollectionView->deleteItemsAtIndexPaths({kit::IndexPath::forItem(static_cast<int>(index), 0)});
  if (auto d = delegate.lock()) d->deletePhotoDelegate(sender, *albumArr);
  if (albumArr->empty()) {
    if (auto nav = navigationController()) nav->popViewController(true);
  }
}

int DrelClassroomPlusPhotoShowDetailViewController::numberOfItemsInSection(kit::CollectionView&, int) {
  return static_cast<int>(albumArr->size());
}

std::shared_ptr<kit::CollectionViewCell> DrelClassroomPlusPhotoShowDetailViewController::cellForItemAtIndexPath(
    kit::CollectionView& view, const kit::IndexPath& indexPath) {
  // The cast relies on viewDidLoad having registered this cell type under the same identifier.
  auto cell = std::static_pointer_cast<DrelClassroomPlusPhotoShowDetailCollectionCellCollectionViewCell>(
      view.dequeueReusableCell("CollectionCell", indexPath));
  cell->PhotoImage->setFrame(cell->contentView()->bounds());
  const auto& element = (*albumArr)[static_cast<std::size_t>(indexPath.row)];
  const auto* image = std::get_if<kit::ImagePtr>(&element);
  // Only ready images are shown in this mode. Any other element sets null, which also clears the
  // photo a reused cell may still hold from another row.
  cell->PhotoImage->setImage(image ? *image : nullptr);
  return cell;
}

// One item fills exactly one page, so page numbers and item indexes coincide.
kit::Size DrelClassroomPlusPhotoShowDetailViewController::sizeForItemAtIndexPath(kit::CollectionView&,
                                                                                 const kit::IndexPath&) {
  return pagerFrame().size;
}

// Turns the tapped page's record into a post carrying just its id, and pushes the detail screen
// for it. A stale tag or an element that is not a record is ignored.
void DrelClassroomPlusPhotoShowDetailViewController::commentBtnActionPhotoScrollViewContentViewDelegate(
    kit::Button& sender) {
  const std::size_t index = static_cast<std::size_t>(sender.tag());
  if (index >= albumArr->size()) return;
  const auto* record = std::get_if<DrelClassroomAlbumDTO>(&(*albumArr)[index]);
  if (!record) return;
  ClassTalk talk;
  const std::string id = record->talkId.value_or("");
  // std::stol throws on text without digits and on overflow, so the id is checked first. At most
  // 18 digits are accepted, which always fit a 64-bit long. "12345" gives 12345, while an empty id
  // or "12a" gives 0.
  talk.talkID = !id.empty() && id.size() < 19 && id.find_first_not_of("0123456789") == std::string::npos
                    ? std::stol(id)
                    : 0;
  auto detail = std::make_shared<DrelClassDynamicDetailViewController>(true);
  detail->classTalk = talk;
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

}  // namespace hl
