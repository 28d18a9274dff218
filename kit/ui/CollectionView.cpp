/*
 * Shows the items that a layout places and a data source fills, keeping views only for those that
 * overlap the visible rectangle. Invalidating or reloading just marks state as stale; the next
 * layout pass calls tile, which brings counts, layout and content size up to date, takes away the
 * views that left and asks for the ones that came in. Removed views wait in pools by reuse
 * identifier until they are dequeued. Selection is kept as index paths apart from the cells, so it
 * outlives a cell that scrolls away. The view must be owned by a shared pointer, as layout and
 * taps take one to themselves.
 */
#include "kit/ui/CollectionView.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

// The most spare views that tile and dropAll leave in one pool; a view removed beyond that is let
// go.
constexpr std::size_t kPoolLimit = 64;

// Cells and supplementary views share one map of pools, cells under their bare identifier. The
// line break keeps the two parts apart: "ab" with "c" and "a" with "bc" give different keys.
std::string supplementaryKey(const std::string& kind, const std::string& identifier) {
  return kind + "\n" + identifier;
}

// Edges that only touch do not overlap: a cell ending at x 320 is not shown once the visible part
// starts at 320. A frame without width or height never counts.
bool overlaps(const Rect& a, const Rect& b) {
  return a.width() > 0 && a.height() > 0 && a.minX() < b.maxX() && a.maxX() > b.minX() && a.minY() < b.maxY() &&
         a.maxY() > b.minY();
}

}  // namespace

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), m_layout(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
  // The layout points back with a plain pointer, so it serves one view at a time; a second view
  // given the same layout takes the pointer over.
  m_layout->m_collectionView = this;
  setBackgroundColor(Color::black());
}

// Works on a copy, so later changes to the caller's layout do not reach this view.
CollectionView::CollectionView(const Rect& frame, const CollectionViewFlowLayout& layout)
    : CollectionView(frame, std::make_shared<CollectionViewFlowLayout>(layout)) {}

CollectionView::CollectionView(const Rect& frame) : CollectionView(frame, std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::~CollectionView() {
  // Others may hold the layout longer than the view lives, so the pointer must not be left behind.
  // It is cleared only if no other view has taken the layout over.
  if (m_layout->m_collectionView == this) m_layout->m_collectionView = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated) {
  (void)animated;
  if (!layout) {
    log::line("CollectionView: a null layout was refused");
    return;
  }
  if (m_layout->m_collectionView == this) m_layout->m_collectionView = nullptr;
  m_layout = std::move(layout);
  m_layout->m_collectionView = this;
  invalidateLayout();
}

void CollectionViewLayout::invalidateLayout() {
  if (m_collectionView) m_collectionView->invalidateLayout();
}

// Forgets geometry only. Item counts and the cells on screen stay, and the next tile moves those
// cells to their new frames without asking the data source for them again.
void CollectionView::invalidateLayout() {
  m_layoutValid = false;
  m_itemFrames.clear();
  m_framesComplete = false;
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  m_dataSource = std::move(dataSource);
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  m_delegate = delegate;
  // The scroll view keeps its own weak reference to the same object, so both must be set together
  // for scroll events to reach the new delegate.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
  if (m_backgroundView) m_backgroundView->removeFromSuperview();
  m_backgroundView = std::move(view);
  // Index 0 puts it beneath everything else; tile inserts cells at index 1 while it is there and
  // moves it along with the visible part.
  if (m_backgroundView) insertSubview(m_backgroundView, 0);
  setNeedsLayout();
}

// --- Cells ---------------------------------------------------------------------------------

void CollectionView::registerCell(const std::string& identifier, CellFactory factory) {
  m_cellFactories[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               SupplementaryFactory factory) {
  m_supplementaryFactories[supplementaryKey(kind, identifier)] = std::move(factory);
}

// Takes the cell pooled last and resets it, or builds one. Entries that are not cells are dropped
// on the way, since the pools are shared with supplementary views. A newly built cell gets no
// prepareForReuse.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath& ip) {
  (void)ip;
  auto& pool = m_pool[identifier];
  while (!pool.empty()) {
    auto view = pool.back();
    pool.pop_back();
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view)) {
      cell->prepareForReuse();
      return cell;
    }
  }
  std::shared_ptr<CollectionViewCell> cell;
  if (auto it = m_cellFactories.find(identifier); it != m_cellFactories.end() && it->second) cell = it->second();
  if (!cell) {
    log::warning("CollectionView: no cell class registered for an identifier; using a plain cell");
    cell = std::make_shared<CollectionViewCell>();
  }
  // Without the identifier the cell would later be pooled under another key and not be found here
  // again.
  cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                         const std::string& identifier,
                                                                                         const IndexPath& ip) {
  (void)ip;
  std::string key = supplementaryKey(kind, identifier);
  auto& pool = m_pool[key];
  if (!pool.empty()) {
    auto view = pool.back();
    pool.pop_back();
    view->prepareForReuse();
    return view;
  }
  std::shared_ptr<CollectionReusableView> view;
  if (auto it = m_supplementaryFactories.find(key); it != m_supplementaryFactories.end() && it->second)
    view = it->second();
  if (!view) view = std::make_shared<CollectionReusableView>();
  // The combined key is the reuse identifier, so that tile and dropAll return the view to the pool
  // searched above.
  view->setReuseIdentifier(key);
  return view;
}

// --- Layout -----------------------------------------------------------------------------------

void CollectionView::ensureCounts() {
  if (m_countsValid) return;
  m_itemCounts.clear();
  auto ds = m_dataSource.lock();
  int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) m_itemCounts.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
  m_countsValid = true;
}

// When this runs the layout already counts as valid, so without the flag a clamped offset would
// pass boundsDidChange and might throw away the layout just made.
void CollectionView::updateContentSize() {
  Size size = m_layout->collectionViewContentSize();
  m_preparing = true;  // a clamped offset is no bounds change of the layout's making
  if (size != contentSize()) setContentSize(size);
  m_preparing = false;
}

// The order matters: counts are fetched before the layout prepares, and the layout is marked valid
// before its size is read. The extra reference keeps the view alive while outside code runs.
void CollectionView::ensureLayout() {
  if (m_layoutValid) return;
  auto keep = shared_from_this();
  ensureCounts();
  m_itemFrames.clear();
  m_framesComplete = false;
  m_preparing = true;
  m_layout->prepareLayout();
  m_preparing = false;
  m_layoutValid = true;
  updateContentSize();
}

void CollectionView::boundsDidChange() {
  if (m_preparing || !m_layoutValid) return;
  if (m_layout->shouldInvalidateLayoutForBoundsChange(bounds())) invalidateLayout();
}

void CollectionView::contentOffsetDidChange() { boundsDidChange(); }

void CollectionView::frameSizeDidChange(Size oldSize) {
  ScrollView::frameSizeDidChange(oldSize);
  boundsDidChange();
}

// Collects the frames of all cells, which can be costly, so it is done once per layout and only
// for lookups; tile stores just the frames it comes across. The area is at least as large as the
// bounds: content of 300 by 1000 in a view of 320 by 480 is searched as 320 by 1000.
void CollectionView::ensureItemFrames() {
  ensureLayout();
  if (m_framesComplete) return;
  Size content = contentSize();
  Rect all(0, 0, std::max(content.width, bounds().width()), std::max(content.height, bounds().height()));
  for (const auto& a : m_layout->layoutAttributesForElementsInRect(all))
    if (a.representedElementCategory == CollectionElementCategory::Cell) m_itemFrames[a.indexPath] = a.frame;
  m_framesComplete = true;
}

bool CollectionView::validItem(const IndexPath& ip) {
  ensureCounts();
  return ip.section >= 0 && ip.section < static_cast<int>(m_itemCounts.size()) && ip.row >= 0 &&
         ip.row < m_itemCounts[static_cast<std::size_t>(ip.section)];
}

int CollectionView::numberOfSections() {
  ensureCounts();
  return static_cast<int>(m_itemCounts.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureCounts();
  if (section < 0 || section >= static_cast<int>(m_itemCounts.size())) return 0;
  return m_itemCounts[static_cast<std::size_t>(section)];
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
  if (!validItem(ip)) return {};
  ensureItemFrames();
  if (auto it = m_itemFrames.find(ip); it != m_itemFrames.end()) return it->second;
  // An item that the layout left out of its answer for the whole area is asked for singly, and the
  // frame is kept.
  auto attributes = m_layout->layoutAttributesForItemAtIndexPath(ip);
  if (!attributes) return {};
  m_itemFrames[ip] = attributes->frame;
  return attributes->frame;
}

// The point is in content coordinates, like the frames; a point between items gives none.
std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
  ensureItemFrames();
  for (const auto& [ip, frame] : m_itemFrames)
    if (frame.contains(p)) return ip;
  return std::nullopt;
}

void CollectionView::dropAll() {
  for (auto& [ip, cell] : m_visible) {
    cell->removeFromSuperview();
    auto& pool = m_pool[cell->reuseIdentifier()];
    if (pool.size() < kPoolLimit) pool.push_back(cell);
  }
  m_visible.clear();
  for (auto& [key, view] : m_supplementary) {
    view->removeFromSuperview();
    auto& pool = m_pool[view->reuseIdentifier()];
    if (pool.size() < kPoolLimit) pool.push_back(view);
  }
  m_supplementary.clear();
}

// Collects what should be visible, then removes, then adds. The guard stops nested calls: a data
// source or delegate that asks for cells from within its callback comes back here and sees only
// the cells placed so far.
void CollectionView::tile() {
  if (m_tiling) return;
  m_tiling = true;
  auto keep = shared_from_this();
  ensureLayout();
  Rect visible(contentOffset(), bounds().size);
  if (m_backgroundView) m_backgroundView->setFrame(visible);

  std::map<IndexPath, Rect> wanted;
  std::map<std::pair<std::string, IndexPath>, Rect> wantedSupplementary;
  for (const auto& a : m_layout->layoutAttributesForElementsInRect(visible)) {
    if (a.representedElementCategory == CollectionElementCategory::Cell) {
      // A layout may still name items that the data source no longer counts; asking for their
      // cells would pass it an index path out of range.
      if (!validItem(a.indexPath)) continue;
      m_itemFrames[a.indexPath] = a.frame;
      if (overlaps(a.frame, visible)) wanted[a.indexPath] = a.frame;
    } else if (overlaps(a.frame, visible)) {
      wantedSupplementary[{a.representedElementKind, a.indexPath}] = a.frame;
    }
  }
  // A layout may learn its size only while placing the elements.
  updateContentSize();
  // Removal comes before adding so that cells which just left are in the pools when the data
  // source dequeues: a row that scrolls out at the top can serve the row coming in at the bottom.
  for (auto it = m_visible.begin(); it != m_visible.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    auto& pool = m_pool[it->second->reuseIdentifier()];
    if (pool.size() < kPoolLimit) pool.push_back(it->second);
    it = m_visible.erase(it);
  }
  for (auto it = m_supplementary.begin(); it != m_supplementary.end();) {
    if (wantedSupplementary.count(it->first)) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    auto& pool = m_pool[it->second->reuseIdentifier()];
    if (pool.size() < kPoolLimit) pool.push_back(it->second);
    it = m_supplementary.erase(it);
  }

  auto ds = m_dataSource.lock();
  auto d = m_delegate.lock();
  for (const auto& [ip, frame] : wanted) {
    // A cell already on screen is only moved. Changed data does not show until the item is
    // reloaded.
    if (auto found = m_visible.find(ip); found != m_visible.end()) {
      found->second->setFrame(frame);
      continue;
    }
    auto cell = ds ? ds->cellForItemAtIndexPath(*this, ip) : nullptr;
    if (!cell) {
      log::warning("CollectionView: the data source gave no cell for an item; showing an empty one");
      cell = std::make_shared<CollectionViewCell>();
    }
    cell->setFrame(frame);
    // A reused cell may still carry the selection of its former item, so the mark is set both ways
    // from the kept index paths.
    cell->setSelected(std::find(m_selected.begin(), m_selected.end(), ip) != m_selected.end());
    // Cells go in just above the background view, while supplementary views are added on top, so
    // headers cover cells.
    insertSubview(cell, m_backgroundView ? 1 : 0);
    m_visible[ip] = cell;
    if (d) d->willDisplayCell(*this, *cell, ip);
  }
  for (const auto& [key, frame] : wantedSupplementary) {
    if (auto found = m_supplementary.find(key); found != m_supplementary.end()) {
      found->second->setFrame(frame);
      continue;
    }
    auto view = ds ? ds->viewForSupplementaryElement(*this, key.first, key.second) : nullptr;
    if (!view) continue;
    view->setFrame(frame);
    addSubview(view);
    m_supplementary[key] = view;
  }
  m_tiling = false;
}

void CollectionView::layoutSubviews() { tile(); }

// Tiles first, so an item that has scrolled into view gets its cell even before the next layout
// pass. Items off screen give null.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
  tile();
  auto it = m_visible.find(ip);
  return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  tile();
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (auto& [ip, cell] : m_visible) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  tile();
  std::vector<IndexPath> paths;
  for (auto& [ip, cell] : m_visible) paths.push_back(ip);
  return paths;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
  for (auto& [ip, c] : m_visible)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

// --- Data ------------------------------------------------------------------------------------------

void CollectionView::reloadData() {
  dropAll();
  m_selected.clear();
  m_countsValid = false;
  invalidateLayout();
}

// Only items on screen need work, as the others are asked for when they appear. Taking a cell out
// of the visible ones is what makes tile request it again; the selection stays.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  for (const auto& ip : indexPaths) {
    auto it = m_visible.find(ip);
    if (it == m_visible.end()) continue;
    it->second->removeFromSuperview();
    m_pool[it->second->reuseIdentifier()].push_back(it->second);
    m_visible.erase(it);
  }
  m_countsValid = false;
  invalidateLayout();
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
  std::vector<IndexPath> items;
  // The paths are gathered first because reloading erases from the map walked here.
  for (auto& [ip, cell] : m_visible)
    if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) items.push_back(ip);
  reloadItemsAtIndexPaths(items);
}

// Items after the changed ones move: the layout is made again and the items on
// screen are asked for again.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  (void)indexPaths;
  reloadData();
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  (void)indexPaths;
  reloadData();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
  if (updates) updates();
  m_countsValid = false;
  invalidateLayout();
  // Called at once, before the layout pass that places the cells.
  if (completion) completion(true);
}

// --- Selection and scrolling --------------------------------------------------------------------------

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                           CollectionViewScrollPosition position) {
  if (!ip) {
    // Walks a copy, since each deselection erases from the list itself.
    for (auto& s : std::vector<IndexPath>(m_selected)) deselectItemAtIndexPath(s, animated);
    return;
  }
  if (!validItem(*ip)) return;
  if (!m_allowsMultipleSelection) {
    for (auto& s : std::vector<IndexPath>(m_selected))
      if (s != *ip) deselectItemAtIndexPath(s, animated);
  }
  if (std::find(m_selected.begin(), m_selected.end(), *ip) == m_selected.end()) m_selected.push_back(*ip);
  if (auto it = m_visible.find(*ip); it != m_visible.end()) it->second->setSelected(true);
  if (position != CollectionViewScrollPosition::None) scrollToItemAtIndexPath(*ip, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool animated) {
  (void)animated;
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), ip), m_selected.end());
  if (auto it = m_visible.find(ip); it != m_visible.end()) it->second->setSelected(false);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition position,
                                             bool animated) {
  if (!validItem(ip)) {
    log::warning("CollectionView: scroll to an item that does not exist");
    return;
  }
  Rect item = frameForItemAtIndexPath(ip);
  Point offset = contentOffset();
  Size size = bounds().size;
  // Each position sets one axis and leaves the other as it is. For an item at y 500, 50 high, in a
  // view 400 high, the offset is 500 for Top, 325 for CenteredVertically and 150 for Bottom. The
  // clamp below then keeps it in range: with a largest offset of 400, Top stops at 400.
  switch (position) {
    case CollectionViewScrollPosition::Top:
      offset.y = item.y();
      break;
    case CollectionViewScrollPosition::CenteredVertically:
      offset.y = item.midY() - size.height / 2;
      break;
    case CollectionViewScrollPosition::Bottom:
      offset.y = item.maxY() - size.height;
      break;
    case CollectionViewScrollPosition::Left:
      offset.x = item.x();
      break;
    case CollectionViewScrollPosition::CenteredHorizontally:
      offset.x = item.midX() - size.width / 2;
      break;
    case CollectionViewScrollPosition::Right:
      offset.x = item.maxX() - size.width;
      break;
    case CollectionViewScrollPosition::None:
      scrollRectToVisible(item, animated);
      return;
  }
  Point min = minimumContentOffset(), max = maximumContentOffset();
  setContentOffset({std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)}, animated);
}

// Handles a tap. With multiple selection, a tap on a selected item deselects it. Otherwise the
// delegate is asked first, so a refusal leaves the old selection untouched; then the previous
// items are deselected and reported, and the new one is reported last. With single selection, a
// second tap on the selected item is reported again, which is why the calendar compares with its
// selected date.
void CollectionView::userTappedCell(CollectionViewCell& cell) {
  auto ip = indexPathForCell(cell);
  if (!ip || !m_allowsSelection) return;
  auto keep = shared_from_this();
  auto d = m_delegate.lock();
  bool wasSelected = std::find(m_selected.begin(), m_selected.end(), *ip) != m_selected.end();
  if (m_allowsMultipleSelection && wasSelected) {
    deselectItemAtIndexPath(*ip, false);
    if (d) d->didDeselectItemAtIndexPath(*this, *ip);
    return;
  }
  if (d && !d->shouldSelectItemAtIndexPath(*this, *ip)) return;
  if (!m_allowsMultipleSelection) {
    for (auto& previous : std::vector<IndexPath>(m_selected)) {
      if (previous == *ip) continue;
      deselectItemAtIndexPath(previous, false);
      if (d) d->didDeselectItemAtIndexPath(*this, previous);
    }
  }
  if (!wasSelected) m_selected.push_back(*ip);
  cell.setSelected(true);
  if (d) d->didSelectItemAtIndexPath(*this, *ip);
}

}  // namespace kit
