#pragma once
// A grid of equal cells in a fixed number of rows and columns per page, inside an
// inner scroll view. Two layouts: vertical (rows one under the other, each row the
// page height divided by the row count, the content as high as all rows) and paged
// (pages of rows × columns side by side, the scroll view paging between them).
//
// The data source gives the number of cells and each cell by index; cells are asked
// for anew at every reload. A tap on a cell tells the delegate its index; every
// finished layout is reported (didFinishLoading). Changing the rows, the columns,
// the margin or the layout, or asking for a reload, lays the grid out again at the
// next display (or at layoutIfNeeded). When the content has been scrolled to its end
// and the delegate says more can be loaded, it is asked to load more.
//
// Owned by its superview; data source and delegate are weak. Main thread only.
#include <memory>
#include <vector>

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit {

class GridView;

// One cell of a grid. Subclasses add their content.
class GridViewCell : public View {
 public:
  GridViewCell() = default;
  explicit GridViewCell(const Rect& frame) : View(frame) {}

  // The grid that shows this cell (null before it is placed).
  GridView* gridView() const { return m_grid; }
  void touchesEnded(const Touch& touch) override;

 private:
  friend class GridView;
  GridView* m_grid = nullptr;
};

class GridViewDataSource {
 public:
  virtual ~GridViewDataSource() = default;
  virtual int numberOfCellsInGridView(GridView& grid) = 0;
  virtual std::shared_ptr<GridViewCell> cellAtIndex(GridView& grid, int index) = 0;
};

class GridViewDelegate {
 public:
  virtual ~GridViewDelegate() = default;
  virtual void didSelectCell(GridView& grid, GridViewCell& cell, int index) {
    (void)grid;
    (void)cell;
    (void)index;
  }
  // After every layout of the cells.
  virtual void didFinishLoading(GridView& grid) { (void)grid; }
  virtual bool canLoadMoreForGrid(GridView& grid) {
    (void)grid;
    return false;
  }
  virtual void loadMoreForGrid(GridView& grid) { (void)grid; }
};

enum class GridLayoutStyle { Vertical = 0, Paged = 1 };

class GridView : public View {
 public:
  GridView();
  explicit GridView(const Rect& frame);
  ~GridView() override;

  // --- Shape ------------------------------------------------------------------------------
  int numberOfRowsPerPage() const { return m_rows; }
  void setNumberOfRowsPerPage(int rows);
  int numberOfColumnsPerPage() const { return m_columns; }
  void setNumberOfColumnsPerPage(int columns);
  // Space between neighbouring cells and between the cells and the page's edges.
  double cellMargin() const { return m_margin; }
  void setCellMargin(double margin);
  GridLayoutStyle layoutStyle() const { return m_style; }
  void setLayoutStyle(GridLayoutStyle style);

  // --- Data source and delegate -------------------------------------------------------------
  std::weak_ptr<GridViewDataSource> dataSource() const { return m_dataSource; }
  void setDataSource(std::weak_ptr<GridViewDataSource> dataSource);
  std::weak_ptr<GridViewDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<GridViewDelegate> delegate) { m_delegate = std::move(delegate); }

  // --- Content -------------------------------------------------------------------------------
  // The inner scroll view; its frame may be changed (the grid keeps it), and its
  // scrolling turned off.
  const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }
  void setScrollEnabled(bool enabled) { m_scrollView->setScrollEnabled(enabled); }
  bool isScrollEnabled() const { return m_scrollView->isScrollEnabled(); }
  // Asks the data source again at the next layout.
  void reloadData();
  // The cells of the last layout, by index.
  const std::vector<std::shared_ptr<GridViewCell>>& cells() const { return m_cells; }
  std::shared_ptr<GridViewCell> cellAtIndex(int index) const;
  int indexOfCell(const GridViewCell& cell) const;
  // The frame of cell `index` in the scroll view's content.
  Rect frameForCellAtIndex(int index) const;
  // How many layouts were done (tests, benchmarks).
  int layoutCount() const { return m_layoutCount; }

  void layoutSubviews() override;

  // A tap on a shown cell.
  void userTappedCell(GridViewCell& cell);

 protected:
  void frameSizeDidChange(Size oldSize) override;

 private:
  class ScrollObserver;
  void markDirty();
  void rebuild();
  void checkLoadMore();

  int m_rows = 1;
  int m_columns = 1;
  double m_margin = 0;
  GridLayoutStyle m_style = GridLayoutStyle::Vertical;
  std::weak_ptr<GridViewDataSource> m_dataSource;
  std::weak_ptr<GridViewDelegate> m_delegate;
  std::shared_ptr<ScrollView> m_scrollView;
  std::shared_ptr<ScrollObserver> m_scrollObserver;
  std::vector<std::shared_ptr<GridViewCell>> m_cells;
  bool m_dirty = true;
  bool m_askedForMore = false;
  int m_layoutCount = 0;
};

}  // namespace kit
