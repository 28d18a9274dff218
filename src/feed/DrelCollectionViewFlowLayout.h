#pragma once
// The class album's waterfall: three columns of equal width, each photo as tall
// as its delegate says for the column width, every photo dropped under the
// shortest column (the one whose last photo ends nearest the top; column 0 wins a
// tie). The first row starts at y 20 (the columns' start of 10 plus the 10-point
// gap); the content is 0 wide, so the grid never scrolls sideways, and as high as
// the tallest column (10 when empty).
//
// Every element query lays all items out again from fresh column bottoms and
// returns them all; a query for one item places that item under the shortest
// column and raises it. A new pass follows every bounds change. Owned by its
// collection view; the height source is weak. Main thread only.
#include <cstddef>
#include <memory>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/CollectionViewLayout.h"

namespace hl {

class DrelCollectionViewFlowLayout;

class WaterFlowDelegate {
 public:
  virtual ~WaterFlowDelegate() = default;
  // waterFlow:heightForWidth:atIndexPath: — the item's height at the column width.
  virtual double waterFlow(DrelCollectionViewFlowLayout& layout, double heightForWidth,
                           const kit::IndexPath& atIndexPath) = 0;
};

class DrelCollectionViewFlowLayout : public kit::CollectionViewLayout {
 public:
  double rowMagrin = 10;  // the gap above every item
  double colMagrin = 10;  // the gap between two columns
  double colCount = 3;
  std::weak_ptr<WaterFlowDelegate> degelate;
  kit::EdgeInsets sectionInset{10, 10, 10, 10};  // only left and right are used

  // Column number as decimal text → the column's current bottom (a text or a
  // number). Made on first use with "0", "1" and "2" at "10".
  kit::Json& maxYdic();
  // The width of one column in the collection view's current frame.
  double columnWidth() const;

  // --- The layout contract -----------------------------------------------------------------
  kit::Size collectionViewContentSize() override;
  std::vector<kit::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const kit::Rect& rect) override;
  std::optional<kit::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const kit::IndexPath& indexPath) override;
  bool shouldInvalidateLayoutForBoundsChange(const kit::Rect& newBounds) override;

 private:
  int columns() const;
  double bottomOf(int column);
  kit::CollectionViewLayoutAttributes place(const kit::IndexPath& indexPath, std::vector<double>& bottoms,
                                            double width, WaterFlowDelegate* source, std::size_t& column);

  std::optional<kit::Json> m_maxYdic;
};

}  // namespace hl
