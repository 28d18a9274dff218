#pragma once
// A scrolling list of rows in sections, plain or grouped, with section headers and
// footers and a table header and footer view. The data source says how many rows
// there are and makes (or dequeues) a cell for a row; only rows that are on screen
// are asked for their cells, on the next layout pass after a reload or a scroll.
// Cells that leave the screen go to a pool by reuse identifier. A tap on a row
// deselects the previous row and selects it, telling the delegate. A left swipe on a
// row the data source lets a person edit slides the row left and shows a red delete
// button at its right end; a tap on the button commits the delete through the data
// source, a touch anywhere else in the table or a scroll puts the row back. Data
// source and delegate are weak. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TableViewHeaderFooterView.h"

namespace kit {

class Button;
class SwipeGestureRecognizer;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& table) {
    (void)table;
    return 1;
  }
  virtual int numberOfRowsInSection(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
  virtual std::string titleForHeaderInSection(TableView& table, int section) {
    (void)table;
    (void)section;
    return {};
  }
  virtual std::string titleForFooterInSection(TableView& table, int section) {
    (void)table;
    (void)section;
    return {};
  }
  // Whether a person may swipe the row to delete it. No by default: a data source
  // that commits deletes says yes for the rows it lets go (the platform offered the
  // swipe wherever a commit was implemented; a C++ data source says so here).
  virtual bool canEditRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return false;
  }
  // The user confirmed a delete (or insert) of a row.
  virtual void commitEditingStyle(TableView& table, CellEditingStyle style, const IndexPath& indexPath) {
    (void)table;
    (void)style;
    (void)indexPath;
  }
  // The section index along the right edge (empty: none).
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& table) {
    (void)table;
    return {};
  }
  virtual int sectionForSectionIndexTitle(TableView& table, const std::string& title, int index) {
    (void)table;
    (void)title;
    return index;
  }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Heights: return TableView::kDefaultHeight to use the table's own.
  virtual double heightForRowAtIndexPath(TableView& table, const IndexPath& indexPath);
  virtual double heightForHeaderInSection(TableView& table, int section);
  virtual double heightForFooterInSection(TableView& table, int section);
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) {
    (void)table;
    (void)section;
    return nullptr;
  }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& table, int section) {
    (void)table;
    (void)section;
    return nullptr;
  }
  virtual void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& indexPath) {
    (void)table;
    (void)cell;
    (void)indexPath;
  }
  virtual bool shouldHighlightRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return true;
  }
  virtual void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
  }
  virtual void didDeselectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
  }
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
  }
  virtual CellEditingStyle editingStyleForRowAtIndexPath(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return CellEditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButton(TableView& table, const IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return "删除";
  }
};

class TableView : public ScrollView {
 public:
  // A delegate's height answer meaning "the table's default".
  static constexpr double kDefaultHeight = -1;

  explicit TableView(const Rect& frame = Rect(), TableViewStyle style = TableViewStyle::Plain);

  TableViewStyle style() const { return m_style; }

  // --- Data source and delegate (weak) -----------------------------------------------------
  std::weak_ptr<TableViewDataSource> dataSource() const { return m_dataSource; }
  void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
  std::weak_ptr<TableViewDelegate> delegate() const { return m_delegate; }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

  // --- Look -------------------------------------------------------------------------------
  double rowHeight() const { return m_rowHeight; }
  void setRowHeight(double height);
  double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return m_sectionFooterHeight; }
  void setSectionFooterHeight(double height);
  TableViewSeparatorStyle separatorStyle() const { return m_separatorStyle; }
  void setSeparatorStyle(TableViewSeparatorStyle style) { m_separatorStyle = style; }
  const Color& separatorColor() const { return m_separatorColor; }
  void setSeparatorColor(const Color& color) { m_separatorColor = color; }
  const EdgeInsets& separatorInset() const { return m_separatorInset; }
  void setSeparatorInset(const EdgeInsets& insets) { m_separatorInset = insets; }
  const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
  void setTableFooterView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
  void setBackgroundView(std::shared_ptr<View> view);
  const Color& sectionIndexColor() const { return m_sectionIndexColor; }
  void setSectionIndexColor(const Color& color) { m_sectionIndexColor = color; }
  bool allowsSelection() const { return m_allowsSelection; }
  void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
  bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
  void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
  bool isEditing() const { return m_editing; }
  void setEditing(bool editing, bool animated = false);

  // --- Data -------------------------------------------------------------------------------
  // Forgets all rows and cells; the data source is asked again on the next layout.
  void reloadData();
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                              TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  void reloadSections(const std::vector<int>& sections,
                      TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  // The data source must already answer the new counts; the selection follows the
  // rows that stay. A count that does not match is logged and the table reloaded.
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                              TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                              TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  void insertSections(const std::vector<int>& sections,
                      TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  void deleteSections(const std::vector<int>& sections,
                      TableViewRowAnimation animation = TableViewRowAnimation::Automatic);
  void beginUpdates();
  void endUpdates();
  int numberOfSections();
  int numberOfRowsInSection(int section);

  // --- Cells ------------------------------------------------------------------------------
  // A pooled cell with `identifier`, or null.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
  // A pooled cell, else one made by the factory registered for `identifier` (a plain
  // cell when none is registered).
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  void registerCell(const std::string& identifier, std::function<std::shared_ptr<TableViewCell>()> factory);
  // The on-screen cell of a row (null when it is not on screen).
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::shared_ptr<View> headerViewForSection(int section);
  // Section headers and footers by reuse identifier: a registered identifier's views
  // are pooled when they leave the table; dequeuing gives a pooled one, else one made
  // by the factory, and null for an identifier never registered.
  void registerHeaderFooterView(const std::string& identifier,
                                std::function<std::shared_ptr<TableViewHeaderFooterView>()> factory);
  std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);
  std::shared_ptr<View> footerViewForSection(int section);

  // --- Geometry (content coordinates) ---------------------------------------------------------
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForSection(int section);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);

  // --- Selection and scrolling ----------------------------------------------------------------
  // Selects in code: no delegate call.
  void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                            TableViewScrollPosition position = TableViewScrollPosition::None);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const { return m_selected; }
  void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

  // --- The user's actions (the cells and the window's touches send these) --------------------
  // A tap on a shown cell: deselects the previous row, selects this one and tells the
  // delegate.
  void userTappedCell(TableViewCell& cell);
  void userTappedAccessory(const IndexPath& indexPath);

  // --- Swipe to delete --------------------------------------------------------------------------
  // The row whose delete button shows, and that button (null when none shows).
  std::optional<IndexPath> indexPathForDeleteConfirmation() const { return m_deleteRow; }
  std::shared_ptr<Button> deleteConfirmationButton() const { return m_deleteButton; }

  // Makes the rows' geometry and the on-screen cells current now.
  void layoutSubviews() override;
  // While a delete button shows, every touch in the table other than on the button
  // is the table's own: it puts the row back and reaches nothing else.
  std::shared_ptr<View> hitTest(Point point) override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct SectionGeometry {
    double top = 0;
    double headerHeight = 0;
    std::vector<double> rowTops;
    std::vector<double> rowHeights;
    double footerTop = 0;
    double footerHeight = 0;
    double bottom = 0;
  };
  void ensureGeometry();
  void computeGeometry();
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  // Takes a section view off the table, into its pool when its identifier is registered.
  void enqueueSectionView(const std::shared_ptr<View>& view);
  void dropAllCells();
  bool validRow(const IndexPath& indexPath);
  double defaultHeaderHeight(int section, bool footer);
  std::shared_ptr<View> makeSectionView(int section, bool footer);
  void applyCountChange(const std::vector<IndexPath>& changed, bool inserted);
  // Swipe to delete: whether the row may be deleted by a swipe now, showing and
  // hiding its button, and the button's tap.
  bool rowCanBeSwiped(const IndexPath& indexPath);
  void swipeRecognized(GestureRecognizer& recognizer);
  void showDeleteConfirmation(const IndexPath& indexPath);
  void hideDeleteConfirmation();
  void deleteConfirmationTapped();
  // Lets the swipe begin only on a row that can be swiped.
  class SwipeGate : public GestureRecognizerDelegate {
   public:
    explicit SwipeGate(TableView& table) : m_table(table) {}
    bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;

   private:
    TableView& m_table;
  };

  TableViewStyle m_style;
  std::weak_ptr<TableViewDataSource> m_dataSource;
  std::weak_ptr<TableViewDelegate> m_delegate;
  double m_rowHeight = 44;
  double m_sectionHeaderHeight;
  double m_sectionFooterHeight;
  TableViewSeparatorStyle m_separatorStyle = TableViewSeparatorStyle::SingleLine;
  Color m_separatorColor = Color::white(0.78);
  EdgeInsets m_separatorInset{0, 15, 0, 0};
  std::shared_ptr<View> m_tableHeaderView;
  std::shared_ptr<View> m_tableFooterView;
  std::shared_ptr<View> m_backgroundView;
  Color m_sectionIndexColor = Color::clear();
  bool m_allowsSelection = true;
  bool m_allowsMultipleSelection = false;
  bool m_editing = false;
  int m_updateDepth = 0;

  bool m_geometryValid = false;
  bool m_tiling = false;
  std::vector<SectionGeometry> m_sections;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
  std::map<int, std::shared_ptr<View>> m_headers;
  std::map<int, std::shared_ptr<View>> m_footers;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
  std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> m_factories;
  std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> m_sectionViewPool;
  std::map<std::string, std::function<std::shared_ptr<TableViewHeaderFooterView>()>> m_sectionViewFactories;
  std::vector<IndexPath> m_selected;

  std::shared_ptr<SwipeGestureRecognizer> m_deleteSwipe;
  std::shared_ptr<SwipeGate> m_deleteSwipeGate;  // the swipe's delegate (weak there)
  std::optional<IndexPath> m_deleteRow;
  std::shared_ptr<Button> m_deleteButton;
  std::weak_ptr<TableViewCell> m_deleteCell;
  bool m_swallowingTouch = false;
};

}  // namespace kit
