#pragma once
// What a collection view asks of the object that places its items: the contract of
// custom layouts. On each layout pass the view calls prepareLayout, reads the
// content size, and asks for the attributes of the elements in the rectangle it
// shows; it shows cells and supplementary views where those attributes say. A
// layout may also be asked about one item. When the view's bounds change (it
// scrolls or is resized) it asks shouldInvalidateLayoutForBoundsChange, and a true
// answer makes the next pass start again from prepareLayout; invalidateLayout
// does the same on the layout's own account.
//
// Owned by its collection view (std::shared_ptr); the back reference is a plain
// pointer that the view sets and clears. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Geometry.h"
#include "kit/ui/IndexPath.h"

namespace kit {

class CollectionView;

enum class CollectionElementCategory { Cell, SupplementaryView };

// Where one element goes: an item's cell, or a header or footer of a section.
struct CollectionViewLayoutAttributes {
  IndexPath indexPath;
  Rect frame;
  CollectionElementCategory representedElementCategory = CollectionElementCategory::Cell;
  std::string representedElementKind;  // the supplementary kind; empty for cells

  static CollectionViewLayoutAttributes forCell(const IndexPath& indexPath, const Rect& frame) {
    return {indexPath, frame, CollectionElementCategory::Cell, {}};
  }
  static CollectionViewLayoutAttributes forSupplementaryView(const std::string& kind, const IndexPath& indexPath,
                                                             const Rect& frame) {
    return {indexPath, frame, CollectionElementCategory::SupplementaryView, kind};
  }
  friend bool operator==(const CollectionViewLayoutAttributes&, const CollectionViewLayoutAttributes&) = default;
};

class CollectionViewLayout {
 public:
  CollectionViewLayout() = default;
  CollectionViewLayout(const CollectionViewLayout& other) : m_collectionView(nullptr) { (void)other; }
  CollectionViewLayout& operator=(const CollectionViewLayout& other) {
    (void)other;
    return *this;
  }
  virtual ~CollectionViewLayout() = default;

  // The view this layout places items for; null while it is in none.
  CollectionView* collectionView() const { return m_collectionView; }

  // --- What the view asks ----------------------------------------------------------------
  // The start of a layout pass (the data source's counts are fresh by then).
  virtual void prepareLayout() {}
  virtual Size collectionViewContentSize() { return {}; }
  // The elements that lie in `rect` (a layout may return more; the view shows only
  // those that overlap what it shows).
  virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) {
    (void)rect;
    return {};
  }
  virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) {
    (void)indexPath;
    return std::nullopt;
  }
  // Whether a change of the view's bounds to `newBounds` calls for a new pass.
  virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
    (void)newBounds;
    return false;
  }

  // Asks the view for a new pass (from prepareLayout) at its next layout.
  void invalidateLayout();

 private:
  friend class CollectionView;
  CollectionView* m_collectionView = nullptr;  // weak: set and cleared by the view
};

}  // namespace kit
