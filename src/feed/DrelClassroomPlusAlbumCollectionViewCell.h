#pragma once
// One photo of the class album's grid: a remote image view that fills the cell
// and shows the photo's thumbnail. Made and reused by the album's collection view;
// main thread only.
#include <memory>

#include "feed/DrelClassroomAlbumDTO.h"
#include "kit/ui/CollectionViewCell.h"

namespace hl {

class LumoImageView;

class DrelClassroomPlusAlbumCollectionViewCell : public kit::CollectionViewCell {
 public:
  DrelClassroomPlusAlbumCollectionViewCell();

  // Loads the record's thumbnail (smallpath) through the image download cache, with
  // no placeholder.
  void creatClassroomPlusAlbumCollectionViewCellItem(const DrelClassroomAlbumDTO& record);
  void layoutSubviews() override;

  std::shared_ptr<LumoImageView> albumImage;
};

}  // namespace hl
