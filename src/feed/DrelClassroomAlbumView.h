#pragma once
// A self-contained album grid: the class album's photos in the waterfall layout,
// each photo as tall as its thumbnail's shape asks at the column width. A tap on a
// photo is reported to the owner. Built once by creatClassroomAlbumCllectionViewItem;
// afterwards the owner replaces albumArr and reloads the collection view.
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <vector>

#include "feed/DrelClassroomAlbumDTO.h"
#include "feed/DrelCollectionViewFlowLayout.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"

namespace hl {

class DrelClassroomAlbumViewDelegate {
 public:
  virtual ~DrelClassroomAlbumViewDelegate() = default;
  // collectionViewClassroomAlbumViewDelegate:didSelectItemAtIndexPath: (optional).
  virtual void collectionViewClassroomAlbumViewDelegate(kit::CollectionView& collectionView,
                                                        const kit::IndexPath& didSelectItemAtIndexPath) {
    (void)collectionView;
    (void)didSelectItemAtIndexPath;
  }
};

class DrelClassroomAlbumView : public kit::View,
                               public kit::CollectionViewDataSource,
                               public kit::CollectionViewDelegate,
                               public WaterFlowDelegate {
 public:
  using kit::View::View;

  // Keeps the records and builds the grid: the waterfall layout, a white scrolling
  // collection view as wide as the screen and as high as this view, a pull-down
  // header and a load-more footer that do nothing until an owner installs its own.
  void creatClassroomAlbumCllectionViewItem(std::vector<DrelClassroomAlbumDTO> records);

  // The height of a photo at a column width: its thumbnail's height over its width
  // times the width; a thumbnail of no usable width gets a square tile.
  static double photoHeight(const DrelClassroomAlbumDTO& record, double width);

  // --- Collection view ------------------------------------------------------------------------
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;
  double waterFlow(DrelCollectionViewFlowLayout& layout, double heightForWidth,
                   const kit::IndexPath& atIndexPath) override;

  std::shared_ptr<kit::CollectionView> classroomAlbumCllectionView;
  std::vector<DrelClassroomAlbumDTO> albumArr;
  std::weak_ptr<DrelClassroomAlbumViewDelegate> delegate;
  std::shared_ptr<kit::RefreshHeader> header;
  std::shared_ptr<kit::LoadMoreFooter> footer;
};

}  // namespace hl
