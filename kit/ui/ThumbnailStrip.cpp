/*
 * Builds a row of square buttons from a data source and keeps one of them marked as selected. A
 * reload throws the old buttons away, makes new ones, clamps the selection to the new count, then
 * places the buttons and sets the borders again. Taps and setSelectedIndex both end in the same
 * marking step, but a tap alone tells the delegate.
 */
#include "kit/ui/ThumbnailStrip.h"

#include <algorithm>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace kit {

ThumbnailStrip::ThumbnailStrip() = default;

ThumbnailStrip::ThumbnailStrip(const Rect& frame) : ScrollView(frame) {}

void ThumbnailStrip::reloadData() {
  // Set before the data source is asked, so a setSelectedIndex call made from inside it doesn't
  // start a second reload.
  m_loaded = true;
  for (const auto& thumbnail : m_thumbnails) thumbnail->removeFromSuperview();
  m_thumbnails.clear();
  auto dataSource = m_dataSource.lock();
  const int count = dataSource ? std::max(0, dataSource->numberOfThumbnails(*this)) : 0;
  for (int i = 0; i < count; ++i) {
    auto thumbnail = std::make_shared<Button>();
    thumbnail->setImage(dataSource->thumbnailImageAtIndex(*this, i));
    thumbnail->imageView()->setContentMode(ContentMode::ScaleAspectFill);
    thumbnail->setClipsToBounds(true);
    thumbnail->setBorderColor(Color::whiteColor());
    thumbnail->setAccessibilityLabel("thumbnail " + std::to_string(i));
    // The strip owns the button and the action refers back to the strip, so a strong pointer here
    // would form a cycle. shared_from_this needs the strip to be held by a shared_ptr.
    std::weak_ptr<ThumbnailStrip> weakSelf = std::static_pointer_cast<ThumbnailStrip>(shared_from_this());
    thumbnail->addAction(controlEvent::TouchUpInside, [weakSelf, i](Control&) {
      if (auto self = weakSelf.lock()) self->thumbnailTapped(i);
    });
    addSubview(thumbnail);
    m_thumbnails.push_back(std::move(thumbnail));
  }
  // With 10 selected and 3 pictures left this gives 2; with none left it gives -1, nothing
  // selected.
  if (m_selectedIndex >= count) m_selectedIndex = count - 1;
  layoutSubviews();
  markSelection();
}

void ThumbnailStrip::layoutSubviews() {
  ScrollView::layoutSubviews();
  const double side = bounds().height();
  double x = kSpacing;
  // Only changes are set: setting a size lays the strip out again.
  for (const auto& thumbnail : m_thumbnails) {
    const Rect frame(x, 0, side, side);
    if (thumbnail->frame() != frame) thumbnail->setFrame(frame);
    x += side + kSpacing;
  }
  // x has ended one gap past the last square: 12 squares 40 high give 4 + 12 × 44 = 532.
  if (contentSize() != Size{x, side}) setContentSize({x, side});
}

std::shared_ptr<Button> ThumbnailStrip::thumbnailAtIndex(int index) const {
  if (index < 0 || index >= numberOfThumbnails()) return nullptr;
  return m_thumbnails[static_cast<std::size_t>(index)];
}

void ThumbnailStrip::setSelectedIndex(int index, bool animated) {
  if (!m_loaded) reloadData();
  m_selectedIndex = index >= 0 && index < numberOfThumbnails() ? index : -1;
  markSelection();
  if (auto thumbnail = thumbnailAtIndex(m_selectedIndex)) scrollRectToVisible(thumbnail->frame(), animated);
}

void ThumbnailStrip::thumbnailTapped(int index) {
  if (index >= numberOfThumbnails()) return;
  m_selectedIndex = index;
  markSelection();
  if (auto delegate = m_stripDelegate.lock()) delegate->didSelectThumbnailAtIndex(*this, index);
}

void ThumbnailStrip::markSelection() {
  for (int i = 0; i < numberOfThumbnails(); ++i)
    m_thumbnails[static_cast<std::size_t>(i)]->setBorderWidth(i == m_selectedIndex ? 2 : 0);
}

}  // namespace kit
