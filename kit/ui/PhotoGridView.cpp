/*
 * Lays pictures out once, at construction, as a grid of square buttons inside a scroll view, and
 * lets the owner tick them or mark them as movies afterwards. The picture's index ties the parts
 * together: it is the tile's tag, its place in m_tiles and the value a tap reports. A tap only
 * reports; the ticking is left to whoever set onTap.
 */
#include "kit/ui/PhotoGridView.h"

#include <string>
#include <utility>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace kit {

PhotoGridView::PhotoGridView(const Rect& frame, std::vector<ImagePtr> pictures)
    : ScrollView(frame), m_pictures(std::move(pictures)) {
  // A light grey between the tiles, so that light pictures still read as tiles.
  setBackgroundColor(Color::rgb255(0xEF, 0xEF, 0xF4));
  setAlwaysBounceVertical(true);
  // There is one gap more than there are columns, as both edges have one: a 320-wide frame gives
  // (320 - 25) / 4 = 73.75 a side.
  const double side = (frame.width() - kSpacing * (kColumns + 1)) / kColumns;
  for (std::size_t i = 0; i < m_pictures.size(); ++i) {
    const int column = static_cast<int>(i % kColumns), row = static_cast<int>(i / kColumns);
    const Rect place(kSpacing + column * (side + kSpacing), kSpacing + row * (side + kSpacing), side, side);
    auto tile = std::make_shared<Button>(place, ButtonType::Custom);
    tile->setTag(static_cast<int>(i));
    tile->setAccessibilityLabel("photo " + std::to_string(i + 1));
    tile->setClipsToBounds(true);
    tile->setBackgroundColor(Color::whiteColor());
    tile->setBorderColor(Color::rgb255(0x2E, 0x8B, 0xE6));
    // The picture fills its square, as a phone's grid crops it.
    auto picture = std::make_shared<ImageView>(Rect(0, 0, side, side));
    picture->setImage(m_pictures[i]);
    picture->setContentMode(ContentMode::ScaleAspectFill);
    // Touches must reach the button underneath, not the picture covering it.
    picture->setUserInteractionEnabled(false);
    tile->addSubview(picture);
    tile->addAction(controlEvent::TouchUpInside, [this](Control& sender) {
      if (onTap) onTap(sender.tag());
    });
    addSubview(tile);
    m_tiles.push_back(tile);
  }
  // Rounds up to whole rows: 5 pictures give (5 + 3) / 4 = 2, and no pictures give 0.
  const std::size_t rows = (m_pictures.size() + kColumns - 1) / kColumns;
  setContentSize(Size{frame.width(), kSpacing + static_cast<double>(rows) * (side + kSpacing)});
}

std::shared_ptr<Button> PhotoGridView::tile(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_tiles.size()) return nullptr;
  return m_tiles[static_cast<std::size_t>(index)];
}

void PhotoGridView::setTicked(int index, bool ticked) {
  // An index without a tile is passed over.
  if (auto at = tile(index)) {
    at->setSelected(ticked);
    at->setBorderWidth(ticked ? 3 : 0);
  }
}

void PhotoGridView::markMovie(int index) {
  auto at = tile(index);
  if (!at) return;
  at->setAccessibilityLabel("video " + std::to_string(index + 1));
  const Rect bounds = at->bounds();
  // Sits 4 points in from the tile's left and bottom edges.
  auto sign = std::make_shared<Label>(Rect(4, bounds.height() - 22, 22, 18));
  sign->setText("▶");
  sign->setFont(Font::system(14));
  sign->setTextColor(Color::whiteColor());
  sign->setBackgroundColor(Color::rgba(0, 0, 0, 0.45));
  sign->setTextAlignment(TextAlignment::Center);
  sign->setUserInteractionEnabled(false);
  at->addSubview(sign);
}

bool PhotoGridView::isTicked(int index) const {
  auto at = tile(index);
  return at && at->isSelected();
}

}  // namespace kit
