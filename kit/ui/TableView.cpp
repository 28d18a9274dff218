/*
 * Shows a scrolling list of sections and rows, placing cells only for the rows in sight.
 * computeGeometry asks the data source and delegate for counts and heights and stores the
 * positions in m_sections; tile compares those with the scroll offset, recycles what has left and
 * fills in what has come. Many changes just clear m_geometryValid and request a layout, so the
 * work waits for the next tile or geometry query. Selection lives in m_selected as index paths,
 * apart from the cells. A left swipe on a deletable row opens one delete button, which a touch
 * elsewhere or a reload closes.
 */
#include "kit/ui/TableView.h"

#include <algorithm>
#include <set>

#include "kit/foundation/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TextMeasure.h"

namespace kit {

double TableViewDelegate::heightForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return TableView::kDefaultHeight;
}

double TableViewDelegate::heightForHeaderInSection(TableView& table, int section) {
  (void)table;
  (void)section;
  return TableView::kDefaultHeight;
}

double TableViewDelegate::heightForFooterInSection(TableView& table, int section) {
  (void)table;
  (void)section;
  return TableView::kDefaultHeight;
}

namespace {
// Pooled cells kept per identifier; more are let go.
constexpr std::size_t kTableCellPoolLimit = 32;
// The delete button: its narrowest width, the room either side of its title and its
// colours (the platform's destructive red under white words).
constexpr double kTableDeleteButtonMinWidth = 74;
constexpr double kTableDeleteButtonPadding = 15;
constexpr double kTableDeleteButtonFontSize = 17;
const Color kTableDeleteButtonColor = Color::rgb255(255, 59, 48);
}  // namespace

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      m_style(style),
      m_sectionHeaderHeight(style == TableViewStyle::Plain ? 22 : 28),
      m_sectionFooterHeight(style == TableViewStyle::Plain ? 22 : 28) {
  setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : Color::rgb255(239, 239, 244));
  setAlwaysBounceVertical(true);
  // Swipe to delete is the table's own recogniser; the gate lets it begin only on a
  // row that can be deleted, so other swipes and drags go on as they would.
  m_deleteSwipeGate = std::make_shared<SwipeGate>(*this);
  // weak_from_this is still empty inside a constructor, so the callback takes a raw this.
  m_deleteSwipe = std::make_shared<SwipeGestureRecognizer>([this](GestureRecognizer& r) { swipeRecognized(r); });
  m_deleteSwipe->setDirection(swipe::Left);
  m_deleteSwipe->setDelegate(m_deleteSwipeGate);
  addGestureRecognizer(m_deleteSwipe);
}

// --- Data source and delegate ---------------------------------------------------------------

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  m_dataSource = std::move(dataSource);
  reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  m_delegate = delegate;
  // The base class gets the same object under its own delegate type; an expired delegate gives it
  // an empty pointer.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  reloadData();
}

void TableView::setRowHeight(double height) {
  m_rowHeight = height;
  // Only marked stale: rows with a height from the delegate are unaffected, the others take the
  // new height at the next computeGeometry.
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
  m_sectionHeaderHeight = height;
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
  m_sectionFooterHeight = height;
  m_geometryValid = false;
  setNeedsLayout();
}

// The view's height is read by computeGeometry and its place and width are set by tile, so a
// height changed later needs the geometry made stale again.
void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (m_tableHeaderView) m_tableHeaderView->removeFromSuperview();
  m_tableHeaderView = std::move(view);
  if (m_tableHeaderView) addSubview(m_tableHeaderView);
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (m_tableFooterView) m_tableFooterView->removeFromSuperview();
  m_tableFooterView = std::move(view);
  if (m_tableFooterView) addSubview(m_tableFooterView);
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
  if (m_backgroundView) m_backgroundView->removeFromSuperview();
  m_backgroundView = std::move(view);
  // Index 0 keeps it behind the cells, which tile inserts at 1 while a background view is set.
  if (m_backgroundView) insertSubview(m_backgroundView, 0);
  setNeedsLayout();
}

void TableView::setEditing(bool editing, bool animated) {
  m_editing = editing;
  // Cells that come into sight later get the flag from tile.
  for (auto& [ip, cell] : m_visible) cell->setEditing(editing, animated);
}

// --- Geometry -----------------------------------------------------------------------------------

double TableView::defaultHeaderHeight(int section, bool footer) {
  auto ds = m_dataSource.lock();
  std::string title =
      ds ? (footer ? ds->titleForFooterInSection(*this, section) : ds->titleForHeaderInSection(*this, section)) : "";
  // The title decides the height: a plain section without one gets 0, and tile makes no view for a
  // height of 0.
  if (!title.empty()) return footer ? m_sectionFooterHeight : m_sectionHeaderHeight;
  // Grouped sections keep a gap between them; plain ones have none without a title.
  return m_style == TableViewStyle::Grouped ? 10 : 0;
}

// Walks the sections from top to bottom with one running y. With a table header of 40, a section
// header of 22 and two rows of 44, the rows start at 62 and 106 and the footer at 150. Each row's
// height is asked for here, even out of sight, so a slow height method slows the whole table.
void TableView::computeGeometry() {
  // The data source or delegate may drop the last reference to the table while being asked. This
  // also means that a shared_ptr must own the table before its geometry is needed.
  auto keep = shared_from_this();
  m_sections.clear();
  auto ds = m_dataSource.lock();
  auto d = m_delegate.lock();
  double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
  // Without a data source there are no sections, so the loop below can use ds unchecked.
  int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  for (int s = 0; s < sections; ++s) {
    SectionGeometry g;
    g.top = y;
    double header = d ? d->heightForHeaderInSection(*this, s) : kDefaultHeight;
    // A negative answer asks for the table's default, while 0 is a real height and hides the
    // header. Rows and footers follow the same rule.
    g.headerHeight = header >= 0 ? header : defaultHeaderHeight(s, false);
    y += g.headerHeight;
    int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    for (int r = 0; r < rows; ++r) {
      double h = d ? d->heightForRowAtIndexPath(*this, {s, r}) : kDefaultHeight;
      if (h < 0) h = m_rowHeight;
      g.rowTops.push_back(y);
      g.rowHeights.push_back(h);
      y += h;
    }
    g.footerTop = y;
    double footer = d ? d->heightForFooterInSection(*this, s) : kDefaultHeight;
    g.footerHeight = footer >= 0 ? footer : defaultHeaderHeight(s, true);
    y += g.footerHeight;
    g.bottom = y;
    m_sections.push_back(std::move(g));
  }
  if (m_tableFooterView) y += m_tableFooterView->frame().height();
  Size size{bounds().width(), y};
  if (size != contentSize()) setContentSize(size);
  m_geometryValid = true;
}

void TableView::ensureGeometry() {
  if (!m_geometryValid) computeGeometry();
}

// Also brings the geometry up to date, so callers can index m_sections straight after a true
// answer.
bool TableView::validRow(const IndexPath& ip) {
  ensureGeometry();
  return ip.section >= 0 && ip.section < static_cast<int>(m_sections.size()) && ip.row >= 0 &&
         ip.row < static_cast<int>(m_sections[static_cast<std::size_t>(ip.section)].rowTops.size());
}

int TableView::numberOfSections() {
  ensureGeometry();
  return static_cast<int>(m_sections.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureGeometry();
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return 0;
  return static_cast<int>(m_sections[static_cast<std::size_t>(section)].rowTops.size());
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
  if (!validRow(ip)) return {};
  const auto& g = m_sections[static_cast<std::size_t>(ip.section)];
  return Rect(0, g.rowTops[static_cast<std::size_t>(ip.row)], bounds().width(),
              g.rowHeights[static_cast<std::size_t>(ip.row)]);
}

Rect TableView::rectForSection(int section) {
  ensureGeometry();
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
  const auto& g = m_sections[static_cast<std::size_t>(section)];
  return Rect(0, g.top, bounds().width(), g.bottom - g.top);
}

Rect TableView::rectForHeaderInSection(int section) {
  ensureGeometry();
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
  const auto& g = m_sections[static_cast<std::size_t>(section)];
  return Rect(0, g.top, bounds().width(), g.headerHeight);
}

Rect TableView::rectForFooterInSection(int section) {
  ensureGeometry();
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
  const auto& g = m_sections[static_cast<std::size_t>(section)];
  return Rect(0, g.footerTop, bounds().width(), g.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
  ensureGeometry();
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const auto& g = m_sections[s];
    // Top edges belong and bottom edges do not, so a point on the line between two rows falls in
    // the lower one; x plays no part.
    if (p.y < g.top || p.y >= g.bottom) continue;
    for (std::size_t r = 0; r < g.rowTops.size(); ++r)
      if (p.y >= g.rowTops[r] && p.y < g.rowTops[r] + g.rowHeights[r])
        return IndexPath{static_cast<int>(s), static_cast<int>(r)};
  }
  // Points on a section's header or footer, or outside the sections, end up here.
  return std::nullopt;
}

// --- Cells ----------------------------------------------------------------------------------------

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  // A cell must not go into the pool with its bounds shifted and a delete button inside it.
  if (m_deleteCell.lock() == cell) hideDeleteConfirmation();
  cell->removeFromSuperview();
  if (cell->reuseIdentifier().empty()) return;
  auto& pool = m_pool[cell->reuseIdentifier()];
  if (pool.size() < kTableCellPoolLimit) pool.push_back(cell);
}

// The views are offered to the pools before the maps are cleared, so the next tile can reuse them
// for other rows and sections.
void TableView::dropAllCells() {
  for (auto& [ip, cell] : m_visible) enqueue(cell);
  m_visible.clear();
  for (auto& [s, v] : m_headers) enqueueSectionView(v);
  for (auto& [s, v] : m_footers) enqueueSectionView(v);
  m_headers.clear();
  m_footers.clear();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
  auto it = m_pool.find(identifier);
  if (it == m_pool.end() || it->second.empty()) return nullptr;
  auto cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& ip) {
  (void)ip;
  // Tries the pool, then the registered factory, then a plain cell, so the result is never null
  // even for an unknown identifier.
  if (auto cell = dequeueReusableCell(identifier)) return cell;
  if (auto it = m_factories.find(identifier); it != m_factories.end() && it->second) {
    if (auto cell = it->second()) return cell;
  }
  return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void TableView::enqueueSectionView(const std::shared_ptr<View>& view) {
  view->removeFromSuperview();
  auto pooled = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
  // Only a view whose identifier has a factory is kept; a plain title view or one with an
  // unregistered identifier is just taken out.
  if (!pooled || !m_sectionViewFactories.count(pooled->reuseIdentifier())) return;
  auto& pool = m_sectionViewPool[pooled->reuseIdentifier()];
  // One view in the pool twice would be handed to two sections at once.
  if (pool.size() < kTableCellPoolLimit && std::find(pool.begin(), pool.end(), pooled) == pool.end()) {
    pool.push_back(pooled);
  }
}

void TableView::registerHeaderFooterView(const std::string& identifier,
                                         std::function<std::shared_ptr<TableViewHeaderFooterView>()> factory) {
  m_sectionViewFactories[identifier] = std::move(factory);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
  auto pool = m_sectionViewPool.find(identifier);
  if (pool != m_sectionViewPool.end() && !pool->second.empty()) {
    auto view = pool->second.back();
    pool->second.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto factory = m_sectionViewFactories.find(identifier);
  // Unlike the cell version this can return null, when nothing is pooled and no factory is
  // registered.
  return factory != m_sectionViewFactories.end() && factory->second ? factory->second() : nullptr;
}

void TableView::registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory) {
  m_factories[identifier] = std::move(factory);
}

std::shared_ptr<View> TableView::makeSectionView(int section, bool footer) {
  auto d = m_delegate.lock();
  // A view from the delegate wins over the data source's title; with neither, the section shows
  // nothing there.
  if (d) {
    auto v = footer ? d->viewForFooterInSection(*this, section) : d->viewForHeaderInSection(*this, section);
    if (v) return v;
  }
  auto ds = m_dataSource.lock();
  std::string title =
      ds ? (footer ? ds->titleForFooterInSection(*this, section) : ds->titleForHeaderInSection(*this, section)) : "";
  if (title.empty()) return nullptr;
  auto v = std::make_shared<View>();
  v->setBackgroundColor(Color::rgb255(247, 247, 247));
  auto label = std::make_shared<Label>(
      Rect(15, 0, bounds().width() - 30, footer ? m_sectionFooterHeight : m_sectionHeaderHeight));
  label->setText(title);
  label->setFont(Font::boldSystem(14));
  label->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  v->addSubview(label);
  return v;
}

void TableView::tile() {
  // Callbacks below can call cellForRowAtIndexPath or visibleCells, which tile again; this flag
  // makes the inner call return at once and work with the cells placed so far.
  if (m_tiling) return;
  m_tiling = true;
  auto keep = shared_from_this();
  ensureGeometry();
  double width = bounds().width();
  // Set at the scroll offset, the background stays still on screen while the rows move.
  if (m_backgroundView) m_backgroundView->setFrame(Rect(contentOffset(), bounds().size));
  if (m_tableHeaderView) {
    m_tableHeaderView->setFrame(Rect(0, 0, width, m_tableHeaderView->frame().height()));
  }
  if (m_tableFooterView) {
    double top =
        m_sections.empty() ? (m_tableHeaderView ? m_tableHeaderView->frame().height() : 0) : m_sections.back().bottom;
    m_tableFooterView->setFrame(Rect(0, top, width, m_tableFooterView->frame().height()));
  }

  double top = contentOffset().y, bottom = top + bounds().height();
  // With the offset at 100 and 400 points in sight, a row from 56 to 100 only touches the edge and
  // is left out, while one from 480 to 524 is wanted. Heights of 0 never count.
  auto overlaps = [&](double y, double h) { return h > 0 && y < bottom && y + h > top; };

  std::set<IndexPath> wanted;
  std::set<int> headers, footers;
  for (std::size_t s = 0; s < m_sections.size(); ++s) {
    const auto& g = m_sections[s];
    if (!overlaps(g.top, g.bottom - g.top)) continue;
    if (overlaps(g.top, g.headerHeight)) headers.insert(static_cast<int>(s));
    if (overlaps(g.footerTop, g.footerHeight)) footers.insert(static_cast<int>(s));
    for (std::size_t r = 0; r < g.rowTops.size(); ++r)
      if (overlaps(g.rowTops[r], g.rowHeights[r])) wanted.insert({static_cast<int>(s), static_cast<int>(r)});
  }

  // Cells that have left go to the pool before new ones are asked for, so the data source can
  // dequeue them in the same pass.
  for (auto it = m_visible.begin(); it != m_visible.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    enqueue(it->second);
    it = m_visible.erase(it);
  }

  auto ds = m_dataSource.lock();
  auto d = m_delegate.lock();
  for (const auto& ip : wanted) {
    Rect frame(0, m_sections[static_cast<std::size_t>(ip.section)].rowTops[static_cast<std::size_t>(ip.row)], width,
               m_sections[static_cast<std::size_t>(ip.section)].rowHeights[static_cast<std::size_t>(ip.row)]);
    auto found = m_visible.find(ip);
    if (found != m_visible.end()) {
      // A cell already in place is only moved; for its content to be asked for again it must first
      // leave m_visible, as reloadRowsAtIndexPaths arranges.
      found->second->setFrame(frame);
      continue;
    }
    std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
    if (!cell) {
      // The platform stopped the app here; an empty row keeps the list usable.
      log::warning("TableView: the data source gave no cell for a row; showing an empty one");
      cell = std::make_shared<TableViewCell>();
    }
    cell->setFrame(frame);
    // A pooled cell may still carry the state of another row, so both flags are set from the
    // table's own records.
    cell->setSelected(std::find(m_selected.begin(), m_selected.end(), ip) != m_selected.end());
    cell->setEditing(m_editing);
    // Cells go in at the bottom, just above any background view, so section views added with
    // addSubview lie over them.
    insertSubview(cell, m_backgroundView ? 1 : 0);
    // Stored before willDisplayCell, so that indexPathForCell already finds the cell from inside
    // the callback.
    m_visible[ip] = cell;
    if (d) d->willDisplayCell(*this, *cell, ip);
  }

  // Headers and footers go through the same steps as rows: recycle, then create or move. They are
  // placed at their section's own position, so they scroll away with it even in a plain table.
  auto placeSectionViews = [&](std::map<int, std::shared_ptr<View>>& views, const std::set<int>& shown, bool footer) {
    for (auto it = views.begin(); it != views.end();) {
      if (shown.count(it->first)) {
        ++it;
        continue;
      }
      enqueueSectionView(it->second);
      it = views.erase(it);
    }
    for (int s : shown) {
      const auto& g = m_sections[static_cast<std::size_t>(s)];
      Rect frame(0, footer ? g.footerTop : g.top, width, footer ? g.footerHeight : g.headerHeight);
      auto it = views.find(s);
      if (it == views.end()) {
        auto v = makeSectionView(s, footer);
        // Nothing is stored for a section without a view, so makeSectionView is asked again at
        // each tile while the section's header or footer area is in sight.
        if (!v) continue;
        addSubview(v);
        it = views.emplace(s, v).first;
      }
      it->second->setFrame(frame);
    }
  };
  placeSectionViews(m_headers, headers, false);
  placeSectionViews(m_footers, footers, true);
  m_tiling = false;
}

void TableView::layoutSubviews() { tile(); }

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
  // Tiling first gives an answer that fits the current offset and data; a row out of sight still
  // gives null.
  tile();
  auto it = m_visible.find(ip);
  return it == m_visible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  tile();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (auto& [ip, cell] : m_visible) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  tile();
  std::vector<IndexPath> paths;
  for (auto& [ip, cell] : m_visible) paths.push_back(ip);
  return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  for (auto& [ip, c] : m_visible)
    if (c.get() == &cell) return ip;
  return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
  tile();
  auto it = m_headers.find(section);
  return it == m_headers.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
  tile();
  auto it = m_footers.find(section);
  return it == m_footers.end() ? nullptr : it->second;
}

// --- Data ---------------------------------------------------------------------------------------------

void TableView::reloadData() {
  hideDeleteConfirmation();
  dropAllCells();
  m_selected.clear();
  // The data source is not asked here; several reloads in a row are paid for once, when the
  // geometry is next needed.
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  for (const auto& ip : indexPaths) {
    auto it = m_visible.find(ip);
    if (it == m_visible.end()) continue;
    enqueue(it->second);
    m_visible.erase(it);
  }
  m_geometryValid = false;
  setNeedsLayout();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  std::vector<IndexPath> rows;
  // Collected into a list, because reloadRowsAtIndexPaths erases from the map being walked here.
  for (auto& [ip, cell] : m_visible)
    if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) rows.push_back(ip);
  for (int s : sections) {
    if (auto it = m_headers.find(s); it != m_headers.end()) {
      it->second->removeFromSuperview();
      m_headers.erase(it);
    }
    if (auto it = m_footers.find(s); it != m_footers.end()) {
      it->second->removeFromSuperview();
      m_footers.erase(it);
    }
  }
  reloadRowsAtIndexPaths(rows, animation);
}

// Checks the caller's index paths against the data source's new counts before using them. The data
// source must already have changed while the cached geometry still holds the old counts: 5 rows
// with 2 deleted must now be 3, and a section not named must be unchanged. A mismatch falls back
// to a full reload, which also clears the selection.
void TableView::applyCountChange(const std::vector<IndexPath>& changed, bool inserted) {
  ensureGeometry();
  std::vector<int> before;
  for (auto& g : m_sections) before.push_back(static_cast<int>(g.rowTops.size()));
  // A path given twice counts once, and the shifting below relies on the set's ascending order.
  std::set<IndexPath> unique(changed.begin(), changed.end());
  computeGeometry();
  bool consistent = m_sections.size() == before.size();
  for (std::size_t s = 0; consistent && s < m_sections.size(); ++s) {
    int delta = 0;
    for (auto& ip : unique)
      if (ip.section == static_cast<int>(s)) delta += inserted ? 1 : -1;
    consistent = static_cast<int>(m_sections[s].rowTops.size()) == before[s] + delta;
  }
  if (!consistent) {
    log::warning(inserted ? "TableView: rows inserted but the data source's counts do not match; reloading"
                       : "TableView: rows deleted but the data source's counts do not match; reloading");
    reloadData();
    return;
  }
  // The selection follows the rows that stay.
  std::vector<IndexPath> selection;
  for (auto ip : m_selected) {
    if (!inserted && unique.count(ip)) continue;
    // Insert positions are counted in the new table, delete positions in the old one. Row 2 with
    // inserts at 0 and 3: 0 <= 2 gives shift 1, then 3 <= 3 gives shift 2, so it ends at row 4.
    // Row 5 with 1 and 3 deleted ends at 3.
    int shift = 0;
    for (auto& c : unique)
      if (c.section == ip.section && (inserted ? c.row <= ip.row + shift : c.row < ip.row)) ++shift;
    ip.row += inserted ? shift : -shift;
    selection.push_back(ip);
  }
  // Cells are keyed by index path, and those may now name other rows, so all are dropped and asked
  // for again.
  dropAllCells();
  m_selected = std::move(selection);
  setNeedsLayout();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  applyCountChange(indexPaths, true);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  (void)animation;
  applyCountChange(indexPaths, false);
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  (void)sections;
  (void)animation;
  // The section numbers are not used: the whole table is read again, which clears the selection.
  reloadData();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation) {
  (void)sections;
  (void)animation;
  reloadData();
}

void TableView::beginUpdates() { ++m_updateDepth; }

void TableView::endUpdates() {
  // Calls can nest: an inner endUpdates only lowers the depth, and an extra one cannot take it
  // below 0.
  if (m_updateDepth > 0) --m_updateDepth;
  if (m_updateDepth == 0) {
    // Heights are asked again, as the platform did to animate them.
    m_geometryValid = false;
    setNeedsLayout();
  }
}

// --- Selection and scrolling --------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                     TableViewScrollPosition position) {
  // An empty path clears the selection. Unlike userTappedCell, nothing here reports the change in
  // selection to the delegate.
  if (!ip) {
    // A copy is walked, since deselectRowAtIndexPath erases from m_selected.
    for (auto& s : std::vector<IndexPath>(m_selected)) deselectRowAtIndexPath(s, animated);
    return;
  }
  if (!validRow(*ip)) return;
  if (!m_allowsMultipleSelection) {
    for (auto& s : std::vector<IndexPath>(m_selected))
      if (s != *ip) deselectRowAtIndexPath(s, animated);
  }
  if (std::find(m_selected.begin(), m_selected.end(), *ip) == m_selected.end()) m_selected.push_back(*ip);
  if (auto it = m_visible.find(*ip); it != m_visible.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), ip), m_selected.end());
  if (auto it = m_visible.find(ip); it != m_visible.end()) it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (m_selected.empty()) return std::nullopt;
  return m_selected.front();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
  if (!validRow(ip)) {
    log::warning("TableView: scroll to a row that does not exist");
    return;
  }
  Rect row = rectForRowAtIndexPath(ip);
  Point offset = contentOffset();
  double h = bounds().height();
  // For a row from 880 to 924 and 400 points in sight, Top gives 880, Middle 902 - 200 = 702 and
  // Bottom 924 - 400 = 524. None moves only as far as needed, so a row fully in sight leaves the
  // offset alone.
  switch (position) {
    case TableViewScrollPosition::Top:
      offset.y = row.y();
      break;
    case TableViewScrollPosition::Middle:
      offset.y = row.midY() - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      offset.y = row.maxY() - h;
      break;
    case TableViewScrollPosition::None:
      if (row.y() < offset.y) {
        offset.y = row.y();
      } else if (row.maxY() > offset.y + h) {
        offset.y = row.maxY() - h;
      }
      break;
  }
  Point min = minimumContentOffset(), max = maximumContentOffset();
  // Near the ends the asked position may be out of reach; without this, the last row at Top would
  // leave empty space below it.
  offset.y = std::clamp(offset.y, min.y, max.y);
  setContentOffset(offset, animated);
}

// --- The user's actions ---------------------------------------------------------------------------------

void TableView::userTappedCell(TableViewCell& cell) {
  auto ip = indexPathForCell(cell);
  // A cell already recycled has no index path any more, and its tap is dropped.
  if (!ip || !m_allowsSelection) return;
  auto keep = shared_from_this();
  auto d = m_delegate.lock();
  if (d && !d->shouldHighlightRowAtIndexPath(*this, *ip)) return;
  bool wasSelected = std::find(m_selected.begin(), m_selected.end(), *ip) != m_selected.end();
  // With multiple selection a tap on a selected row turns it off; with single selection it falls
  // through and didSelectRowAtIndexPath is sent again.
  if (m_allowsMultipleSelection && wasSelected) {
    deselectRowAtIndexPath(*ip, false);
    if (d) d->didDeselectRowAtIndexPath(*this, *ip);
    return;
  }
  if (!m_allowsMultipleSelection) {
    for (auto& previous : std::vector<IndexPath>(m_selected)) {
      if (previous == *ip) continue;
      deselectRowAtIndexPath(previous, false);
      if (d) d->didDeselectRowAtIndexPath(*this, previous);
    }
  }
  if (!wasSelected) m_selected.push_back(*ip);
  cell.setSelected(true);
  if (d) d->didSelectRowAtIndexPath(*this, *ip);
}

void TableView::userTappedAccessory(const IndexPath& ip) {
  if (!validRow(ip)) return;
  auto keep = shared_from_this();
  if (auto d = m_delegate.lock()) d->accessoryButtonTappedForRowWithIndexPath(*this, ip);
}

// --- Swipe to delete --------------------------------------------------------------------------------------

bool TableView::SwipeGate::shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
  (void)recognizer;
  // The window point is turned into table coordinates, because the row tops are counted from the
  // start of the content.
  auto ip = m_table.indexPathForRowAtPoint(m_table.convertFromWindow(touch.windowLocation));
  return ip && m_table.rowCanBeSwiped(*ip);
}

bool TableView::rowCanBeSwiped(const IndexPath& ip) {
  // The table's own checks come first; the data source and then the delegate are asked only about
  // a row that has a cell. Without a delegate the data source's yes is enough.
  if (!validRow(ip) || !m_visible.count(ip)) return false;
  auto ds = m_dataSource.lock();
  if (!ds || !ds->canEditRowAtIndexPath(*this, ip)) return false;
  auto d = m_delegate.lock();
  return !d || d->editingStyleForRowAtIndexPath(*this, ip) == CellEditingStyle::Delete;
}

void TableView::swipeRecognized(GestureRecognizer& recognizer) {
  if (recognizer.state() != GestureState::Ended) return;
  auto keep = shared_from_this();
  auto ip = indexPathForRowAtPoint(recognizer.locationInView(this));
  if (ip && rowCanBeSwiped(*ip)) showDeleteConfirmation(*ip);
}

void TableView::showDeleteConfirmation(const IndexPath& ip) {
  hideDeleteConfirmation();
  auto found = m_visible.find(ip);
  if (found == m_visible.end()) return;
  auto cell = found->second;
  auto d = m_delegate.lock();
  const std::string title = d ? d->titleForDeleteConfirmationButton(*this, ip) : "删除";
  const Font font = Font::system(kTableDeleteButtonFontSize);
  const Rect row = cell->bounds();
  // A title 30 points wide would need 60, so the minimum of 74 applies; one of 60 gives 90.
  const double width =
      std::max(kTableDeleteButtonMinWidth, measureText(title, font, 0).width + 2 * kTableDeleteButtonPadding);

  auto button = std::make_shared<Button>(Rect(row.width(), 0, width, row.height()));
  button->setBackgroundColor(kTableDeleteButtonColor);
  button->setTitle(title);
  button->setTitleColor(Color::whiteColor());
  button->titleLabel()->setFont(font);
  // The button hangs in the table's own view tree, so a strong pointer to the table would form a
  // cycle.
  std::weak_ptr<View> weak = weak_from_this();
  button->addAction(controlEvent::TouchUpInside, [weak](Control&) {
    if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->deleteConfirmationTapped();
  });
  // The row's own views slide left by the button's width and the button comes in
  // behind them from the right edge.
  cell->addSubview(button);
  // With a row 320 wide and a button of 74, the button sits at 320 inside the cell and shows at
  // 246 once the bounds start at 74.
  cell->setBounds(Rect(width, 0, row.width(), row.height()));
  m_deleteRow = ip;
  m_deleteButton = button;
  m_deleteCell = cell;
}

void TableView::hideDeleteConfirmation() {
  if (!m_deleteRow) return;
  // Cleared first, so a call that comes back here while the views are being put right returns at
  // once.
  m_deleteRow.reset();
  auto button = std::move(m_deleteButton);
  m_deleteButton.reset();
  if (button) button->removeFromSuperview();
  if (auto cell = m_deleteCell.lock()) cell->setBounds(Rect(0, 0, cell->bounds().width(), cell->bounds().height()));
  m_deleteCell.reset();
}

void TableView::deleteConfirmationTapped() {
  auto ip = m_deleteRow;
  auto keep = shared_from_this();
  // The row is closed before commitEditingStyle, which may delete it; ip was copied above because
  // this call clears m_deleteRow.
  hideDeleteConfirmation();
  // Asked again: the data may have changed since the swipe.
  if (!ip || !rowCanBeSwiped(*ip)) return;
  if (auto ds = m_dataSource.lock()) ds->commitEditingStyle(*this, CellEditingStyle::Delete, *ip);
}

// While the button shows, a touch that would hit something else in the table goes to the table
// itself, so touchesBegan can close the button instead of a cell getting the touch.
std::shared_ptr<View> TableView::hitTest(Point point) {
  auto hit = ScrollView::hitTest(point);
  if (!hit || !m_deleteButton) return hit;
  if (hit.get() == m_deleteButton.get() || hit->isDescendantOf(m_deleteButton.get())) return hit;
  return shared_from_this();
}

void TableView::touchesBegan(const Touch& touch) {
  // The flag is needed because m_deleteRow is cleared at once, yet the moves and the end of the
  // same touch must not reach the scroll view either.
  m_swallowingTouch = m_deleteRow.has_value();
  if (m_swallowingTouch) {
    hideDeleteConfirmation();
    return;
  }
  ScrollView::touchesBegan(touch);
}

void TableView::touchesMoved(const Touch& touch) {
  if (!m_swallowingTouch) ScrollView::touchesMoved(touch);
}

void TableView::touchesEnded(const Touch& touch) {
  // Reads and resets the flag in one step, so the next touch starts afresh.
  if (std::exchange(m_swallowingTouch, false)) return;
  ScrollView::touchesEnded(touch);
}

void TableView::touchesCancelled(const Touch& touch) {
  if (std::exchange(m_swallowingTouch, false)) return;
  ScrollView::touchesCancelled(touch);
}

// A row must not scroll along with its delete button open.
void TableView::contentOffsetDidChange() { hideDeleteConfirmation(); }

}  // namespace kit
