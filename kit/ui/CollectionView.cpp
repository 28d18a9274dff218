#include "kit/ui/CollectionView.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

constexpr std::size_t kPoolLimit = 64;

std::string supplementaryKey(const std::string& kind, const std::string& identifier) {
  return kind + "\n" + identifier;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.width() > 0 && a.height() > 0 && a.minX() < b.maxX() && a.maxX() > b.minX() && a.minY() < b.maxY() &&
         a.maxY() > b.minY();
}

}  // namespace

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), m_layout(layout) {
  setBackgroundColor(Color::black());
}

CollectionView::CollectionView(const Rect& frame) : CollectionView(frame, CollectionViewFlowLayout()) {}

void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout layout, bool animated) {
  (void)animated;
  m_layout = layout;
  m_layoutValid = false;
  setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  m_dataSource = std::move(dataSource);
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  m_delegate = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
  if (m_backgroundView) m_backgroundView->removeFromSuperview();
  m_backgroundView = std::move(view);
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
  view->setReuseIdentifier(key);
  return view;
}

// --- Layout -----------------------------------------------------------------------------------

void CollectionView::computeLayout() {
  auto keep = shared_from_this();
  m_sections.clear();
  auto ds = m_dataSource.lock();
  auto d = m_delegate.lock();
  bool vertical = m_layout.scrollDirection() == ScrollDirection::Vertical;
  // Works along the scrolling axis ("main") and across it ("cross").
  double crossExtent = vertical ? bounds().width() : bounds().height();
  auto make = [&](double main, double cross, double mainSize, double crossSize) {
    return vertical ? Rect(cross, main, crossSize, mainSize) : Rect(main, cross, mainSize, crossSize);
  };
  double main = 0;
  int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    SectionLayout layout;
    EdgeInsets inset = m_layout.sectionInset();
    if (d) {
      if (auto i = d->insetForSectionAtIndex(*this, s)) inset = *i;
    }
    double lineSpacing = d ? d->minimumLineSpacingForSectionAtIndex(*this, s) : -1;
    if (lineSpacing < 0) lineSpacing = m_layout.minimumLineSpacing();
    double itemSpacing = d ? d->minimumInteritemSpacingForSectionAtIndex(*this, s) : -1;
    if (itemSpacing < 0) itemSpacing = m_layout.minimumInteritemSpacing();
    Size header = d ? d->referenceSizeForHeaderInSection(*this, s) : Size{-1, -1};
    if (header.width < 0 || header.height < 0) header = m_layout.headerReferenceSize();
    Size footer = d ? d->referenceSizeForFooterInSection(*this, s) : Size{-1, -1};
    if (footer.width < 0 || footer.height < 0) footer = m_layout.footerReferenceSize();

    double headerMain = vertical ? header.height : header.width;
    if (headerMain > 0) layout.header = make(main, 0, headerMain, crossExtent);
    main += headerMain;

    double leadMain = vertical ? inset.top : inset.left, trailMain = vertical ? inset.bottom : inset.right;
    double leadCross = vertical ? inset.left : inset.top, trailCross = vertical ? inset.right : inset.bottom;
    main += leadMain;
    double cross = leadCross, lineMain = 0;
    int items = std::max(0, ds->numberOfItemsInSection(*this, s));
    for (int i = 0; i < items; ++i) {
      Size size = d ? d->sizeForItemAtIndexPath(*this, {s, i}) : Size{-1, -1};
      if (size.width < 0 || size.height < 0) size = m_layout.itemSize();
      double itemMain = vertical ? size.height : size.width, itemCross = vertical ? size.width : size.height;
      if (cross > leadCross && cross + itemCross > crossExtent - trailCross) {
        main += lineMain + lineSpacing;
        cross = leadCross;
        lineMain = 0;
      }
      layout.items.push_back(make(main, cross, itemMain, itemCross));
      cross += itemCross + itemSpacing;
      lineMain = std::max(lineMain, itemMain);
    }
    main += lineMain + trailMain;
    double footerMain = vertical ? footer.height : footer.width;
    if (footerMain > 0) layout.footer = make(main, 0, footerMain, crossExtent);
    main += footerMain;
    m_sections.push_back(std::move(layout));
  }
  Size size = vertical ? Size{bounds().width(), main} : Size{main, bounds().height()};
  if (size != contentSize()) setContentSize(size);
  m_layoutValid = true;
}

void CollectionView::ensureLayout() {
  if (!m_layoutValid) computeLayout();
}

bool CollectionView::validItem(const IndexPath& ip) {
  ensureLayout();
  return ip.section >= 0 && ip.section < static_cast<int>(m_sections.size()) && ip.row >= 0 &&
         ip.row < static_cast<int>(m_sections[static_cast<std::size_t>(ip.section)].items.size());
}

int CollectionView::numberOfSections() {
  ensureLayout();
  return static_cast<int>(m_sections.size());
}

int CollectionView::numberOfItemsInSection(int section) {
  ensureLayout();
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return 0;
  return static_cast<int>(m_sections[static_cast<std::size_t>(section)].items.size());
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) {
  if (!validItem(ip)) return {};
  return m_sections[static_cast<std::size_t>(ip.section)].items[static_cast<std::size_t>(ip.row)];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
  ensureLayout();
  for (std::size_t s = 0; s < m_sections.size(); ++s)
    for (std::size_t i = 0; i < m_sections[s].items.size(); ++i)
      if (m_sections[s].items[i].contains(p)) return IndexPath{static_cast<int>(s), static_cast<int>(i)};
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

void CollectionView::tile() {
  if (m_tiling) return;
  m_tiling = true;
  auto keep = shared_from_this();
  ensureLayout();
  Rect visible(contentOffset(), bounds().size);
  if (m_backgroundView) m_backgroundView->setFrame(visible);

  std::set<IndexPath> wanted;
  std::set<std::pair<std::string, IndexPath>> wantedSupplementary;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const auto& section = m_sections[s];
    int si = static_cast<int>(s);
    if (overlaps(section.header, visible)) wantedSupplementary.insert({CollectionElementKindSectionHeader, {si, 0}});
    if (overlaps(section.footer, visible)) wantedSupplementary.insert({CollectionElementKindSectionFooter, {si, 0}});
    for (std::size_t i = 0; i < section.items.size(); ++i)
      if (overlaps(section.items[i], visible)) wanted.insert({si, static_cast<int>(i)});
  }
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
  for (const auto& ip : wanted) {
    Rect frame = m_sections[static_cast<std::size_t>(ip.section)].items[static_cast<std::size_t>(ip.row)];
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
    cell->setSelected(std::find(m_selected.begin(), m_selected.end(), ip) != m_selected.end());
    insertSubview(cell, m_backgroundView ? 1 : 0);
    m_visible[ip] = cell;
    if (d) d->willDisplayCell(*this, *cell, ip);
  }
  for (const auto& key : wantedSupplementary) {
    const auto& section = m_sections[static_cast<std::size_t>(key.second.section)];
    Rect frame = key.first == CollectionElementKindSectionHeader ? section.header : section.footer;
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
  m_layoutValid = false;
  setNeedsLayout();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  for (const auto& ip : indexPaths) {
    auto it = m_visible.find(ip);
    if (it == m_visible.end()) continue;
    it->second->removeFromSuperview();
    m_pool[it->second->reuseIdentifier()].push_back(it->second);
    m_visible.erase(it);
  }
  m_layoutValid = false;
  setNeedsLayout();
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
  std::vector<IndexPath> items;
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
  m_layoutValid = false;
  setNeedsLayout();
  if (completion) completion(true);
}

// --- Selection and scrolling --------------------------------------------------------------------------

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                           CollectionViewScrollPosition position) {
  if (!ip) {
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
