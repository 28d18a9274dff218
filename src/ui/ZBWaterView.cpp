#include "ui/ZBWaterView.h"

#include <algorithm>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Screen.h"
#include "ui/UIScrollViewLoadingMore.h"

namespace hl {

namespace {
double waterScreenWidth() { return kit::Screen::mainBounds().width(); }
}  // namespace

ZBWaterView::ZBWaterView() : ZBWaterView(kit::Rect()) {}

ZBWaterView::ZBWaterView(const kit::Rect& frame) : kit::ScrollView(frame) {
  m_bodyView = std::make_shared<kit::View>(kit::Rect(0, 0, frame.width(), 0));
  addSubview(m_bodyView);
}

ZBWaterView::~ZBWaterView() = default;

// --- Layout --------------------------------------------------------------------------------

void ZBWaterView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  if (!m_laidOut) reloadData();
}

void ZBWaterView::reloadData() {
  discardCells();
  layOut();
  createCellsInWindow();
  m_laidOut = true;
}

void ZBWaterView::discardCells() {
  for (auto& cell : m_visibleCells) cell->removeFromSuperview();
  m_visibleCells.clear();
  m_firstIndex = 0;
}

void ZBWaterView::layOut() {
  m_columnHeads.clear();
  m_origins.clear();
  m_tops.clear();
  m_heights.clear();
  m_count = 0;
  auto source = waterDataSource.lock();
  if (!source) return;

  m_waterInfo = source->infoOfWaterView(*this);
  // A column count below one would divide by zero: it counts as one column.
  const int columns = std::max(1, static_cast<int>(m_waterInfo.numOfColumn));
  m_resWidth = (waterScreenWidth() - m_waterInfo.leftMargin - m_waterInfo.rightMargin -
                (columns - 1) * m_waterInfo.horizonPadding) /
               columns;
  for (int i = 0; i < columns; ++i) {
    m_columnHeads.push_back({m_waterInfo.leftMargin + i * (m_resWidth + m_waterInfo.horizonPadding), 0});
  }

  m_count = std::max(0, source->numberOfFlowViewInWaterView(*this));
  m_origins.reserve(m_count);
  m_tops.reserve(m_count);
  for (int k = 0; k < m_count; ++k) {
    const double height = std::max(0.0, source->waterViewHeightOfFlowViewAtIndex(*this, k));
    m_heights[k] = height;
    // The shortest column; strict comparison keeps the leftmost on a tie.
    auto head = std::min_element(m_columnHeads.begin(), m_columnHeads.end(),
                                 [](const kit::Point& a, const kit::Point& b) { return a.y < b.y; });
    m_origins.push_back(*head);
    head->y += m_waterInfo.veticalPadding + height;
    TopEntity entity{*head, k};
    auto at = std::upper_bound(m_tops.begin(), m_tops.end(), entity,
                               [](const TopEntity& a, const TopEntity& b) { return a.point.y < b.point.y; });
    m_tops.insert(at, entity);
  }

  double tallest = 0;
  for (const auto& head : m_columnHeads) tallest = std::max(tallest, head.y);
  const double contentHeight = tallest + kContentBottomGap;
  m_bodyView->setFrame(kit::Rect(0, m_waterInfo.topMargin, bounds().width(), contentHeight));
  setContentSize({bounds().width(), contentHeight});
}

ZBWaterView::Window ZBWaterView::visibleWindow() const {
  const double top = contentOffset().y - m_waterInfo.topMargin;
  return {top, top + bounds().height()};
}

double ZBWaterView::cellHeight(int index) const {
  auto found = m_heights.find(index);
  return found == m_heights.end() ? 0 : found->second;
}

bool ZBWaterView::intersects(int index, const Window& window) const {
  return m_origins[index].y < window.bottom && cellBottom(index) >= window.top;
}

void ZBWaterView::createCellsInWindow() {
  const Window window = visibleWindow();
  for (int k = 0; k < m_count; ++k) {
    if (m_origins[k].y >= window.bottom) break;  // this and every later cell start below
    // Once the first cell on screen is found, the run continues up to the first
    // cell below the window, so the cells on screen stay consecutive.
    if (m_visibleCells.empty() && !intersects(k, window)) continue;
    if (m_visibleCells.empty()) m_firstIndex = k;
    if (auto cell = makeCell(k)) m_visibleCells.push_back(cell);
  }
}

std::shared_ptr<ZBFlowView> ZBWaterView::makeCell(int index) {
  auto source = waterDataSource.lock();
  if (!source) return nullptr;
  std::shared_ptr<ZBFlowView> cell = source->waterViewFlowViewAtIndex(*this, index);
  if (!cell) cell = std::make_shared<ZBFlowView>();  // a missing cell keeps its place empty
  const kit::Point origin = m_origins[index];
  cell->setFrame(kit::Rect(origin.x, origin.y, m_resWidth, cellHeight(index)));
  cell->setIndex(index);
  if (auto self = std::static_pointer_cast<ZBWaterView>(weak_from_this().lock())) {
    cell->flowViewDelegate = std::static_pointer_cast<ZBFlowViewDelegate>(self);
  }
  m_bodyView->addSubview(cell);
  return cell;
}

void ZBWaterView::recycle(const std::shared_ptr<ZBFlowView>& cell) {
  cell->removeFromSuperview();
  m_spares[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<ZBFlowView> ZBWaterView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto found = m_spares.find(identifier);
  if (found == m_spares.end() || found->second.empty()) return nullptr;
  std::shared_ptr<ZBFlowView> cell = found->second.back();
  found->second.pop_back();
  return cell;
}

std::size_t ZBWaterView::spareCount(const std::string& identifier) const {
  auto found = m_spares.find(identifier);
  return found == m_spares.end() ? 0 : found->second.size();
}

// --- Scrolling -------------------------------------------------------------------------------

bool ZBWaterView::followWindowOnce() {
  const Window window = visibleWindow();
  if (m_visibleCells.empty()) {
    createCellsInWindow();
    return !m_visibleCells.empty();
  }
  const int first = m_firstIndex;
  const int last = m_firstIndex + static_cast<int>(m_visibleCells.size()) - 1;

  // 1. The first cell on screen ends above the window.
  if (cellBottom(first) < window.top) {
    recycle(m_visibleCells.front());
    m_visibleCells.erase(m_visibleCells.begin());
    ++m_firstIndex;
    return true;
  }
  // 2. The cell before the first one reaches into the window again.
  if (first > 0 && intersects(first - 1, window)) {
    if (auto cell = makeCell(first - 1)) {
      m_visibleCells.insert(m_visibleCells.begin(), cell);
      --m_firstIndex;
      return true;
    }
  }
  // 3. The cell after the last one starts inside the window.
  if (last + 1 < m_count && m_origins[last + 1].y < window.bottom) {
    if (auto cell = makeCell(last + 1)) {
      m_visibleCells.push_back(cell);
      return true;
    }
  }
  // 4. The last cell on screen starts below the window.
  if (m_origins[last].y >= window.bottom) {
    recycle(m_visibleCells.back());
    m_visibleCells.pop_back();
    return true;
  }
  return false;
}

void ZBWaterView::contentOffsetDidChange() {
  kit::ScrollView::contentOffsetDidChange();
  if (!m_laidOut || m_following) return;
  m_following = true;
  // One scroll event may move the window by more than a cell (a jump in code):
  // the rules apply until the cells on screen match the window, so no part of it
  // is left empty. Each pass moves a cell in or out, so the loop is bounded.
  bool changed = false;
  for (int guard = 0; guard < 2 * m_count + 2 && followWindowOnce(); ++guard) changed = true;
  m_following = false;
  // As before, a scroll event that moved cells does nothing else.
  if (!changed) askForRefreshOrMore();
  if (auto delegate = waterDelegate.lock()) delegate->phoneWaterViewDidScroll(*this);
}

void ZBWaterView::askForRefreshOrMore() {
  auto delegate = waterDelegate.lock();
  const double offset = contentOffset().y;
  if (offset + m_waterInfo.topMargin < -kRefreshPullDistance) {
    if (delegate) delegate->refreshByWaterView(*this);
    return;
  }
  if (m_isDataEnd || m_footer) return;
  const double contentHeight = contentSize().height;
  if (offset + bounds().height() >= contentHeight - m_waterInfo.bottomMargin) {
    m_footer = LoadingMore::loadingMoreWithFrame(
        *this, kit::Rect(0, contentHeight - m_waterInfo.bottomMargin - kFooterHeight, waterScreenWidth(), kFooterHeight));
    addSubview(m_footer);
    if (delegate) delegate->needLoadMoreByWaterView(*this);
  }
}

void ZBWaterView::endLoadMore() {
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::RunLoop::main().after(kFooterRemoveDelay, [weak] {
    auto self = std::static_pointer_cast<ZBWaterView>(weak.lock());
    if (!self || !self->m_footer) return;
    self->m_footer->removeFromSuperview();
    self->m_footer.reset();
  });
}

// --- Cells -------------------------------------------------------------------------------------

void ZBWaterView::pressedAtFlowView(ZBFlowView& flowView) {
  if (auto delegate = waterDelegate.lock()) delegate->waterView(*this, flowView.index());
}

}  // namespace hl
