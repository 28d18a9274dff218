/*
 * Places items in lines that fill the view across the scrolling axis and stack along it, section
 * by section. One pass asks the view for counts and its delegate for sizes and spacing, then
 * stores a frame for each header, item and footer. The queries for a rectangle or a single item
 * only read those stored frames, so they answer for the last pass and need a new one after data or
 * sizes change. The same arithmetic serves both scroll directions by working in main and cross
 * coordinates.
 */
#include "kit/ui/CollectionViewFlowLayout.h"

#include <algorithm>

#include "kit/ui/CollectionView.h"

namespace kit {
namespace {

// The comparisons are strict, so rects that only share an edge do not overlap: an item spanning 0
// to 50 is not found by a query starting at 50. An empty first rect never matches, which keeps
// absent headers and footers out of the results.
bool flowLayoutOverlaps(const Rect& a, const Rect& b) {
  return a.width() > 0 && a.height() > 0 && a.minX() < b.maxX() && a.maxX() > b.minX() && a.minY() < b.maxY() &&
         a.maxY() > b.minY();
}

}  // namespace

void CollectionViewFlowLayout::prepareLayout() {
  // Cleared before the view check, so a layout without a view answers queries with nothing rather
  // than old frames.
  m_sections.clear();
  m_contentSize = {};
  CollectionView* view = collectionView();
  if (!view) return;
  auto d = view->delegate().lock();
  bool vertical = m_direction == ScrollDirection::Vertical;
  m_preparedSize = view->bounds().size;
  // Works along the scrolling axis ("main") and across it ("cross").
  double crossExtent = vertical ? view->bounds().width() : view->bounds().height();
  auto make = [&](double main, double cross, double mainSize, double crossSize) {
    return vertical ? Rect(cross, main, crossSize, mainSize) : Rect(main, cross, mainSize, crossSize);
  };
  double main = 0;
  int sections = view->numberOfSections();
  for (int s = 0; s < sections; ++s) {
    SectionLayout layout;
    EdgeInsets inset = m_sectionInset;
    if (d) {
      if (auto i = d->insetForSectionAtIndex(*view, s)) inset = *i;
    }
    double lineSpacing = d ? d->minimumLineSpacingForSectionAtIndex(*view, s) : -1;
    if (lineSpacing < 0) lineSpacing = m_lineSpacing;
    double itemSpacing = d ? d->minimumInteritemSpacingForSectionAtIndex(*view, s) : -1;
    if (itemSpacing < 0) itemSpacing = m_interitemSpacing;
    Size header = d ? d->referenceSizeForHeaderInSection(*view, s) : Size{-1, -1};
    // One negative dimension is enough to replace the whole size, so {-1, 40} gives the layout's
    // own width and height.
    if (header.width < 0 || header.height < 0) header = m_headerSize;
    Size footer = d ? d->referenceSizeForFooterInSection(*view, s) : Size{-1, -1};
    if (footer.width < 0 || footer.height < 0) footer = m_footerSize;

    double headerMain = vertical ? header.height : header.width;
    if (headerMain > 0) layout.header = make(main, 0, headerMain, crossExtent);
    main += headerMain;

    double leadMain = vertical ? inset.top : inset.left, trailMain = vertical ? inset.bottom : inset.right;
    double leadCross = vertical ? inset.left : inset.top, trailCross = vertical ? inset.right : inset.bottom;
    main += leadMain;
    double cross = leadCross, lineMain = 0;
    int items = view->numberOfItemsInSection(s);
    for (int i = 0; i < items; ++i) {
      Size size = d ? d->sizeForItemAtIndexPath(*view, {s, i}) : Size{-1, -1};
      if (size.width < 0 || size.height < 0) size = m_itemSize;
      double itemMain = vertical ? size.height : size.width, itemCross = vertical ? size.width : size.height;
      // Wraps when the item would cross the trailing inset. With width 320, side insets 10, items
      // 100 wide and spacing 10, items start at 10 and 120; a third at 230 would end at 330, past
      // 310, so it opens a new line. The first test keeps an item too wide for any line from
      // leaving an empty line before it.
      if (cross > leadCross && cross + itemCross > crossExtent - trailCross) {
        main += lineMain + lineSpacing;
        cross = leadCross;
        lineMain = 0;
      }
      layout.items.push_back(make(main, cross, itemMain, itemCross));
      cross += itemCross + itemSpacing;
      // The largest item sets how far the next line moves; smaller ones stay aligned to the line's
      // start.
      lineMain = std::max(lineMain, itemMain);
    }
    // Closes the last line, which has no line spacing after it. A section without items still
    // takes up its insets, header and footer.
    main += lineMain + trailMain;
    double footerMain = vertical ? footer.height : footer.width;
    if (footerMain > 0) layout.footer = make(main, 0, footerMain, crossExtent);
    main += footerMain;
    m_sections.push_back(std::move(layout));
  }
  m_contentSize = vertical ? Size{view->bounds().width(), main} : Size{main, view->bounds().height()};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) {
  std::vector<CollectionViewLayoutAttributes> found;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const auto& section = m_sections[s];
    int si = static_cast<int>(s);
    if (flowLayoutOverlaps(section.header, rect))
      found.push_back(CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionHeader,
                                                                           {si, 0}, section.header));
    for (std::size_t i = 0; i < section.items.size(); ++i)
      if (flowLayoutOverlaps(section.items[i], rect))
        found.push_back(CollectionViewLayoutAttributes::forCell({si, static_cast<int>(i)}, section.items[i]));
    if (flowLayoutOverlaps(section.footer, rect))
      found.push_back(CollectionViewLayoutAttributes::forSupplementaryView(CollectionElementKindSectionFooter,
                                                                           {si, 0}, section.footer));
  }
  return found;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) {
  // Negative values are rejected before the casts to an unsigned index, where they would turn into
  // huge positions.
  if (ip.section < 0 || ip.section >= static_cast<int>(m_sections.size())) return std::nullopt;
  const auto& items = m_sections[static_cast<std::size_t>(ip.section)].items;
  if (ip.row < 0 || ip.row >= static_cast<int>(items.size())) return std::nullopt;
  return CollectionViewLayoutAttributes::forCell(ip, items[static_cast<std::size_t>(ip.row)]);
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
  // Only a size change calls for a new pass; scrolling moves the origin and leaves the frames
  // valid.
  return newBounds.size != m_preparedSize;
}

}  // namespace kit
