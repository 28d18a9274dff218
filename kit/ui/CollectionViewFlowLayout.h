#pragma once
// The flow layout of a collection view: items placed in lines (rows when scrolling
// vertically, columns when horizontally) with line and item spacing, section
// insets and header and footer sizes; the view's delegate may answer per item or
// section. A pass lays every item out in prepareLayout; a change of the view's
// size calls for a new pass. Owned by its collection view. Main thread only.
#include <vector>

#include "kit/ui/CollectionViewLayout.h"
#include "kit/ui/Geometry.h"

namespace kit {

enum class ScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
 public:
  Size itemSize() const { return m_itemSize; }
  void setItemSize(Size size) { m_itemSize = size; }
  double minimumLineSpacing() const { return m_lineSpacing; }
  void setMinimumLineSpacing(double spacing) { m_lineSpacing = spacing; }
  double minimumInteritemSpacing() const { return m_interitemSpacing; }
  void setMinimumInteritemSpacing(double spacing) { m_interitemSpacing = spacing; }
  const EdgeInsets& sectionInset() const { return m_sectionInset; }
  void setSectionInset(const EdgeInsets& insets) { m_sectionInset = insets; }
  ScrollDirection scrollDirection() const { return m_direction; }
  void setScrollDirection(ScrollDirection direction) { m_direction = direction; }
  Size headerReferenceSize() const { return m_headerSize; }
  void setHeaderReferenceSize(Size size) { m_headerSize = size; }
  Size footerReferenceSize() const { return m_footerSize; }
  void setFooterReferenceSize(Size size) { m_footerSize = size; }

  // --- The layout contract -----------------------------------------------------------------
  void prepareLayout() override;
  Size collectionViewContentSize() override { return m_contentSize; }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) override;
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) override;
  bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) override;

 private:
  struct SectionLayout {
    Rect header;
    Rect footer;
    std::vector<Rect> items;
  };

  Size m_itemSize{50, 50};
  double m_lineSpacing = 10;
  double m_interitemSpacing = 10;
  EdgeInsets m_sectionInset;
  ScrollDirection m_direction = ScrollDirection::Vertical;
  Size m_headerSize;
  Size m_footerSize;

  // The last pass.
  std::vector<SectionLayout> m_sections;
  Size m_contentSize;
  Size m_preparedSize;
};

}  // namespace kit
