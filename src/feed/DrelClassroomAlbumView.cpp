/*
 * Shows album photos in a waterfall grid and acts as the grid's data source, its delegate and the
 * layout's source of heights. The layout asks for a height per item through waterFlow, which turns
 * the record's size texts into a number that is finite and not negative. All callbacks read
 * albumArr by row, so the array and the grid have to be kept in step by a reload. Taps are passed
 * on to the view's own delegate.
 */
#include "feed/DrelClassroomAlbumView.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "feed/DrelClassroomPlusAlbumCollectionViewCell.h"
#include "kit/ui/Screen.h"

namespace hl {
namespace {

// The float value of a size text: its leading number, 0 when it has none.
double albumSizeValue(const std::optional<std::string>& text) {
  if (!text) return 0;
  const char* start = text->c_str();
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  // Keeps strtod from accepting words such as "inf" or "nan"; a signed form like "-inf" gets past
  // this and is caught by the finite check below.
  if (!(std::isdigit(static_cast<unsigned char>(*start)) || *start == '-' || *start == '+' || *start == '.'))
    return 0;
  double value = std::strtod(start, nullptr);
  // Text too large for a double, such as "1e309", becomes infinity in strtod and is turned into 0
  // here.
  return std::isfinite(value) ? value : 0;
}

}  // namespace

void DrelClassroomAlbumView::creatClassroomAlbumCllectionViewItem(std::vector<DrelClassroomAlbumDTO> records) {
  albumArr = std::move(records);
  // The view must already be owned by a shared_ptr when this runs, so it cannot be called from a
  // constructor.
  auto self = kit::shared_from(this);
  auto layout = std::make_shared<DrelCollectionViewFlowLayout>();
  layout->degelate = std::static_pointer_cast<WaterFlowDelegate>(self);

  classroomAlbumCllectionView = std::make_shared<kit::CollectionView>(
      kit::Rect(0, 0, kit::Screen::mainBounds().width(), frame().height()), layout);
  classroomAlbumCllectionView->registerCell(
      "cell", [] { return std::make_shared<DrelClassroomPlusAlbumCollectionViewCell>(); });
  classroomAlbumCllectionView->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
  classroomAlbumCllectionView->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
  classroomAlbumCllectionView->setScrollEnabled(true);
  classroomAlbumCllectionView->setBackgroundColor(kit::Color::whiteColor());

  header = std::make_shared<kit::RefreshHeader>();
  classroomAlbumCllectionView->addSubview(header);
  footer = std::make_shared<kit::LoadMoreFooter>();
  classroomAlbumCllectionView->addSubview(footer);
  addSubview(classroomAlbumCllectionView);
}

double DrelClassroomAlbumView::photoHeight(const DrelClassroomAlbumDTO& record, double width) {
  double w = albumSizeValue(record.smallpath_w), h = albumSizeValue(record.smallpath_h);
  // A 300 by 600 thumbnail in a 93.3-point column gets 600 / 300 * 93.3, about 186.7. An
  // unreadable width counts as 0 and gives a square, but an unreadable height gives a height of 0.
  double height = w > 0 ? h / w * width : width;
  // A negative height, or a quotient that overflows because the width is tiny, also falls back to
  // the square.
  return std::isfinite(height) && height >= 0 ? height : width;
}

int DrelClassroomAlbumView::numberOfItemsInSection(kit::CollectionView&, int) {
  return static_cast<int>(albumArr.size());
}

std::shared_ptr<kit::CollectionViewCell> DrelClassroomAlbumView::cellForItemAtIndexPath(kit::CollectionView& view,
                                                                                       const kit::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<DrelClassroomPlusAlbumCollectionViewCell>(view.dequeueReusableCell("cell", ip));
  if (!cell) return nullptr;
  // A row beyond the records still returns the cell, but nothing is loaded into it.
  if (ip.row >= 0 && static_cast<std::size_t>(ip.row) < albumArr.size())
    cell->creatClassroomPlusAlbumCollectionViewCellItem(albumArr[static_cast<std::size_t>(ip.row)]);
  return cell;
}

void DrelClassroomAlbumView::didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& ip) {
  // The delegate is held weakly, so a tap after its owner has gone is dropped.
  if (auto d = delegate.lock()) d->collectionViewClassroomAlbumViewDelegate(view, ip);
}

double DrelClassroomAlbumView::waterFlow(DrelCollectionViewFlowLayout&, double width, const kit::IndexPath& ip) {
  // The layout may ask about a row that albumArr no longer has after being replaced; such an item
  // takes no height.
  if (ip.row < 0 || static_cast<std::size_t>(ip.row) >= albumArr.size()) return 0;
  return photoHeight(albumArr[static_cast<std::size_t>(ip.row)], width);
}

}  // namespace hl
