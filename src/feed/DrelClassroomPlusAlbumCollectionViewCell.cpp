/*
 * Keeps one remote image view stretched over the cell's content and points it at a record's
 * thumbnail each time the cell is filled.
 */
#include "feed/DrelClassroomPlusAlbumCollectionViewCell.h"

#include "ui/LumoImageView.h"

namespace hl {

DrelClassroomPlusAlbumCollectionViewCell::DrelClassroomPlusAlbumCollectionViewCell() {
  albumImage = std::make_shared<LumoImageView>(kit::Rect());
  albumImage->setContentMode(kit::ContentMode::ScaleAspectFill);
  // Aspect fill can draw beyond the frame, so without clipping a photo would spill over its
  // neighbours.
  albumImage->setClipsToBounds(true);
  contentView()->addSubview(albumImage);
}

void DrelClassroomPlusAlbumCollectionViewCell::creatClassroomPlusAlbumCollectionViewCellItem(
    const DrelClassroomAlbumDTO& record) {
  albumImage->setImageForAllSDK(record.smallpath.value_or(""), nullptr);
}

void DrelClassroomPlusAlbumCollectionViewCell::layoutSubviews() {
  kit::CollectionViewCell::layoutSubviews();
  // The image starts with an empty frame and gets its size only here, on each layout.
  albumImage->setFrame(contentView()->bounds());
}

}  // namespace hl
