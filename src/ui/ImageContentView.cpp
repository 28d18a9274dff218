/*
 * Lays out picked photos as tiles and passes taps on to a weakly held delegate. The four-column
 * layout throws its tiles away and builds them anew on each reload, while the nine-tile layout
 * makes them once and then only swaps pictures and visibility. In both, a tile's tag gives the
 * photo's index, and the add tile takes the index just after the last photo.
 */
#include "ui/ImageContentView.h"

#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

namespace hl {

ImageContentView::ImageContentView(const kit::Rect& frame) : kit::View(frame) {
  m_imageScroll = std::make_shared<kit::ScrollView>(bounds());
  // The photo list is still empty here, so this returns before asking for the weak link, which a
  // view under construction can't give yet.
  reloadImageContentViewFrame();
}

std::shared_ptr<ImageContentView> ImageContentView::initWithFrameForSendClassroomTalk(
    const kit::Rect& frame, std::vector<kit::ImagePtr> imageArr) {
  auto strip = std::make_shared<ImageContentView>(frame);
  strip->m_imageArr = std::move(imageArr);
  // Has to follow make_shared, because the tiles take a shared pointer to the strip as their
  // delegate.
  strip->makeNineTiles();
  return strip;
}

kit::Rect ImageContentView::fourColumnTileFrame(int index, double screenWidth) {
  // At 320 points w is 72.5 and h 55.1; index 5 is row 1, column 1, so x = 78.5 and y = 82.1.
  double w = (screenWidth - 30) / 4, h = 0.76 * w;
  int row = index / 4, column = index % 4;
  return kit::Rect(column * (w + 3) + 3, row * (h + 5) + 22, w, h);
}

kit::Rect ImageContentView::nineTileFrame(int index, double screenWidth) {
  // The 40 is four gaps of 10, so three tiles fill the width exactly: at 320 points each is 93.3
  // wide.
  double w = (screenWidth - 40) / 3, h = 0.76 * w;
  int row = index / 3, column = index % 3;
  return kit::Rect(column * (w + 10) + 10, row * (h + 10) + 10, w, h);
}

// --- Four columns ---------------------------------------------------------------------------

void ImageContentView::reloadImageContentViewFrame() {
  // Clearing comes before the count check, so a reload with no photos, or too many, leaves the
  // strip empty.
  while (!subviews().empty()) {
    std::shared_ptr<kit::View> last = subviews().back();  // kept alive through its removal
    last->removeFromSuperview();
  }
  const int count = static_cast<int>(m_imageArr.size());
  // Nine photos show nothing, not the first eight, and an empty list gets no add tile either.
  if (count == 0 || count > kMaxFourColumnPhotos) return;
  const double screenWidth = kit::Screen::mainBounds().width();
  // The buttons call back through a weak link: a removed tile may outlive the strip.
  std::weak_ptr<kit::View> weak = weak_from_this();
  auto strip = [weak] { return std::static_pointer_cast<ImageContentView>(weak.lock()); };
  for (int i = 0; i < count; ++i) {
    kit::Rect frame = fourColumnTileFrame(i, screenWidth);
    auto photo = std::make_shared<LumoImageView>(frame);
    photo->setContentMode(kit::ContentMode::ScaleAspectFit);
    photo->setImage(m_imageArr[static_cast<std::size_t>(i)]);
    addSubview(photo);
    // A clear button with the photo's frame, added after it so that it lies on top and takes the
    // tap.
    auto button = std::make_shared<kit::Button>(frame, kit::ButtonType::Custom);
    button->setBackgroundColor(kit::Color::clear());
    button->setTag(kButtonTagBase + i);
    button->addAction(kit::controlEvent::TouchUpInside, [strip](kit::Control& sender) {
      if (auto self = strip()) self->imageBtnClicked(static_cast<kit::Button&>(sender));
    });
    addSubview(button);
  }
  if (count < kMaxFourColumnPhotos) {
    auto add = std::make_shared<kit::Button>(fourColumnTileFrame(count, screenWidth), kit::ButtonType::Custom);
    add->setBackgroundImage(kit::Image::named(kAddPhotoImageName));
    add->setTag(kButtonTagBase + count);
    add->addAction(kit::controlEvent::TouchUpInside, [strip](kit::Control& sender) {
      if (auto self = strip()) self->addPhotoBtnAction(static_cast<kit::Button&>(sender));
    });
    addSubview(add);
  }
}

void ImageContentView::imageBtnClicked(kit::Button& button) {
  int index = button.tag() - kButtonTagBase;
  // setImageArr can shorten the list without rebuilding the tiles, so an old button's tag may
  // point past its end.
  if (index < 0 || index >= static_cast<int>(m_imageArr.size())) return;
  if (auto delegate = m_delegate.lock()) delegate->selectedImage(m_imageArr[static_cast<std::size_t>(index)], m_imageArr);
}

void ImageContentView::addPhotoBtnAction(kit::Button& button) {
  if (auto delegate = m_delegate.lock()) delegate->addPhotoBtnActionImageContentViewDelegate(button);
}

// --- Three by three -------------------------------------------------------------------------

void ImageContentView::makeNineTiles() {
  const double screenWidth = kit::Screen::mainBounds().width();
  auto self = std::static_pointer_cast<ImageContentView>(shared_from_this());
  for (int i = 0; i < kTileCount; ++i) {
    auto tile = std::make_shared<LumoImageViewEx>(nineTileFrame(i, screenWidth));
    tile->setTag(i);
    tile->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(self));
    tile->setUserInteractionEnabled(true);
    tile->setHidden(true);
    addSubview(tile);
    m_tiles.push_back(tile);
  }
}

void ImageContentView::setImageArrFromClassroomPlus(std::vector<kit::ImagePtr> imageArr) {
  m_imageArr = std::move(imageArr);
  const std::size_t count = m_imageArr.size();
  for (const auto& tile : m_tiles) {
    auto index = static_cast<std::size_t>(tile->tag());
    if (index < count) {
      tile->setImage(m_imageArr[index]);
      tile->setHidden(false);
    } else {
      tile->setHidden(true);
      // Drops the picture too, so a hidden tile doesn't hold on to a removed photo.
      tile->setImage(nullptr);
    }
  }
  // Runs after the loop, which has just hidden this tile: with 4 photos, tile 4 comes back as the
  // add tile. The second test covers a four-column strip, which has no tiles.
  if (count < static_cast<std::size_t>(kTileCount) && count < m_tiles.size()) {
    m_tiles[count]->setImage(kit::Image::named(kAddPhotoImageName));
    m_tiles[count]->setHidden(false);
  }
}

void ImageContentView::imageExViewDidOk(LumoImageViewEx& view) {
  if (auto delegate = m_delegate.lock()) delegate->imageExViewDidOkImageContentViewDelegate(view);
}

}  // namespace hl
