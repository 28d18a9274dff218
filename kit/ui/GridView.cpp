/*
 * Lays out equal cells inside an inner scroll view and turns taps and scrolling into delegate
 * calls. Setters only mark the grid dirty; the next layout pass then drops the old cells, asks the
 * data source for new ones and sizes the content. Frames, page counts and load-more checks all
 * take the scroll view's bounds as the page size, not the grid's own frame.
 */
#include "kit/ui/GridView.h"

#include <algorithm>
#include <cmath>

namespace kit {

void GridViewCell::touchesEnded(const Touch& touch) {
  (void)touch;
  // Holds the cell until the call returns, since the delegate may reload the grid or drop the cell
  // while handling the tap.
  auto keep = shared_from_this();
  if (m_grid) m_grid->userTappedCell(*this);
}

// Hears the inner scroll view for the load-more hook.
class GridView::ScrollObserver : public ScrollViewDelegate {
 public:
  explicit ScrollObserver(GridView* grid) : m_grid(grid) {}
  void scrollViewDidScroll(ScrollView& scrollView) override {
    (void)scrollView;
    if (m_grid) m_grid->checkLoadMore();
  }
  void detach() { m_grid = nullptr; }

 private:
  GridView* m_grid;
};

GridView::GridView() : GridView(Rect()) {}

GridView::GridView(const Rect& frame) : View(frame) {
  m_scrollView = std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()));
  m_scrollView->setShowsHorizontalScrollIndicator(false);
  m_scrollView->setShowsVerticalScrollIndicator(false);
  m_scrollObserver = std::make_shared<ScrollObserver>(this);
  m_scrollView->setDelegate(m_scrollObserver);
  addSubview(m_scrollView);
}

// The scroll view and observer are shared objects that can outlive the grid, so the observer's raw
// pointer is cleared here.
GridView::~GridView() { m_scrollObserver->detach(); }

void GridView::setNumberOfRowsPerPage(int rows) {
  // At least 1, because the layout divides by the row and column counts.
  m_rows = std::max(rows, 1);
  markDirty();
}

void GridView::setNumberOfColumnsPerPage(int columns) {
  m_columns = std::max(columns, 1);
  markDirty();
}

void GridView::setCellMargin(double margin) {
  m_margin = std::max(margin, 0.0);
  markDirty();
}

void GridView::setLayoutStyle(GridLayoutStyle style) {
  m_style = style;
  markDirty();
}

void GridView::setDataSource(std::weak_ptr<GridViewDataSource> dataSource) {
  m_dataSource = std::move(dataSource);
  markDirty();
}

void GridView::reloadData() { markDirty(); }

void GridView::markDirty() {
  m_dirty = true;
  setNeedsLayout();
}

void GridView::frameSizeDidChange(Size oldSize) {
  (void)oldSize;
  // The scroll view keeps the grid's width; its height is the page's own setting
  // (the roll call stretches it), so only a grid that has not been set up yet moves it.
  Rect inner = m_scrollView->frame();
  inner.size.width = frame().width();
  if (inner.height() <= 0) inner.size.height = frame().height();
  m_scrollView->setFrame(inner);
  // Column widths follow the page width, so the cells need new frames.
  markDirty();
}

std::shared_ptr<GridViewCell> GridView::cellAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(m_cells.size())) return nullptr;
  return m_cells[static_cast<std::size_t>(index)];
}

int GridView::indexOfCell(const GridViewCell& cell) const {
  for (std::size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i].get() == &cell) return static_cast<int>(i);
  return -1;
}

// Works from the index alone, so it also answers for cells not yet created. Paged, 2 rows by 3
// columns, page 320 by 200, margin 5: cells are 100 by 92.5, and index 8 falls on page 1, row 0,
// column 2, at x 320 + 5 + 2 * 105 = 535, y 5.
Rect GridView::frameForCellAtIndex(int index) const {
  const Size page = m_scrollView->bounds().size;
  const double columnWidth = std::max((page.width - m_margin * (m_columns + 1)) / m_columns, 0.0);
  // Without a margin a row is exactly the page height divided by the rows.
  const double rowHeight = std::max((page.height - m_margin * (m_rows + 1)) / m_rows, 0.0);
  int pageIndex = 0, row = 0;
  // Holds for both styles: a page has a whole number of rows, so its first index is a multiple of
  // the column count.
  const int column = index % m_columns;
  if (m_style == GridLayoutStyle::Paged) {
    const int perPage = m_rows * m_columns;
    pageIndex = index / perPage;
    row = (index % perPage) / m_columns;
  } else {
    row = index / m_columns;
  }
  const double x = pageIndex * page.width + m_margin + column * (columnWidth + m_margin);
  const double y = m_margin + row * (rowHeight + m_margin);
  return Rect(x, y, columnWidth, rowHeight);
}

void GridView::layoutSubviews() {
  View::layoutSubviews();
  // Layout passes with nothing changed keep the existing cells.
  if (m_dirty) rebuild();
}

void GridView::rebuild() {
  // Cleared before the data source and delegate are called, so a reload they ask for meanwhile
  // stays marked.
  m_dirty = false;
  m_askedForMore = false;
  for (auto& cell : m_cells) {
    // A removed cell may still be held elsewhere; without its grid pointer, a late tap on it does
    // nothing.
    cell->m_grid = nullptr;
    cell->removeFromSuperview();
  }
  m_cells.clear();
  auto source = m_dataSource.lock();
  const int count = source ? std::max(source->numberOfCellsInGridView(*this), 0) : 0;
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<GridViewCell> cell = source->cellAtIndex(*this, i);
    // A null from the data source becomes a blank cell, which keeps positions in m_cells equal to
    // data source indexes.
    if (!cell) cell = std::make_shared<GridViewCell>();
    cell->m_grid = this;
    cell->setFrame(frameForCellAtIndex(i));
    m_scrollView->addSubview(cell);
    m_cells.push_back(std::move(cell));
  }
  const Size page = m_scrollView->bounds().size;
  if (m_style == GridLayoutStyle::Paged) {
    const int perPage = m_rows * m_columns;
    // Rounds up, with one page even when empty: 7 cells at 6 per page give (7 + 5) / 6 = 2.
    const int pages = std::max((count + perPage - 1) / perPage, 1);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setContentSize({pages * page.width, page.height});
  } else {
    const int rows = (count + m_columns - 1) / m_columns;
    m_scrollView->setPagingEnabled(false);
    // Must match the row height in frameForCellAtIndex, or the content would end before or after
    // the last row. Three rows of 92.5 with margin 5 make 5 + 3 * 97.5 = 297.5.
    const double rowHeight = std::max((page.height - m_margin * (m_rows + 1)) / m_rows, 0.0);
    m_scrollView->setContentSize({page.width, rows > 0 ? m_margin + rows * (rowHeight + m_margin) : 0.0});
  }
  ++m_layoutCount;
  if (auto delegate = m_delegate.lock()) delegate->didFinishLoading(*this);
}

void GridView::userTappedCell(GridViewCell& cell) {
  const int index = indexOfCell(cell);
  // Only cells of the current layout are reported.
  if (index < 0) return;
  if (auto delegate = m_delegate.lock()) delegate->didSelectCell(*this, cell, index);
}

void GridView::checkLoadMore() {
  const Point offset = m_scrollView->contentOffset();
  const Size content = m_scrollView->contentSize();
  const Size page = m_scrollView->bounds().size;
  // Half a point of slack absorbs rounding in the offset. Content no longer than the page counts
  // as being at its end.
  const bool atEnd = m_style == GridLayoutStyle::Paged ? offset.x + page.width >= content.width - 0.5
                                                       : offset.y + page.height >= content.height - 0.5;
  if (!atEnd || m_askedForMore || m_cells.empty()) return;
  auto delegate = m_delegate.lock();
  if (!delegate || !delegate->canLoadMoreForGrid(*this)) return;
  // Set before the call, so scrolling during the load does not ask again; the next rebuild clears
  // it.
  m_askedForMore = true;
  delegate->loadMoreForGrid(*this);
}

}  // namespace kit
