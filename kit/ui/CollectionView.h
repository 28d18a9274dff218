#pragma once
// A scrolling grid of items in sections, placed by a layout object (a flow layout
// unless told otherwise; any CollectionViewLayout serves). Cells and section
// headers/footers come from the data source, which dequeues them by identifier
// from classes registered beforehand; only items on screen are asked for their
// cells, on the next layout pass after a reload or a scroll. A tap on an item
// selects it, telling the delegate. Data source and delegate are weak; the view
// owns its layout. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/CollectionViewFlowLayout.h"
#include "kit/ui/CollectionViewLayout.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/ScrollView.h"

namespace kit {

class CollectionView;

// Kinds of supplementary views in a flow layout.
inline constexpr const char* CollectionElementKindSectionHeader = "SectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "SectionFooter";

enum class CollectionViewScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView& view) {
    (void)view;
    return 1;
  }
  virtual int numberOfItemsInSection(CollectionView& view, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                     const IndexPath& indexPath) = 0;
  virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView& view,
                                                                              const std::string& kind,
                                                                              const IndexPath& indexPath) {
    (void)view;
    (void)kind;
    (void)indexPath;
    return nullptr;
  }
};

// The delegate, with the flow layout's per-item and per-section questions (a
// negative size or spacing, or no insets, means "the layout's own").
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    (void)view;
    (void)indexPath;
    return true;
  }
  virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    (void)view;
    (void)indexPath;
  }
  virtual void didDeselectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    (void)view;
    (void)indexPath;
  }
  virtual void willDisplayCell(CollectionView& view, CollectionViewCell& cell, const IndexPath& indexPath) {
    (void)view;
    (void)cell;
    (void)indexPath;
  }
  virtual Size sizeForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    (void)view;
    (void)indexPath;
    return {-1, -1};
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& view, int section) {
    (void)view;
    (void)section;
    return std::nullopt;
  }
  virtual double minimumLineSpacingForSectionAtIndex(CollectionView& view, int section) {
    (void)view;
    (void)section;
    return -1;
  }
  virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView& view, int section) {
    (void)view;
    (void)section;
    return -1;
  }
  virtual Size referenceSizeForHeaderInSection(CollectionView& view, int section) {
    (void)view;
    (void)section;
    return {-1, -1};
  }
  virtual Size referenceSizeForFooterInSection(CollectionView& view, int section) {
    (void)view;
    (void)section;
    return {-1, -1};
  }
};

class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
  using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

  CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
  // With a copy of `layout`.
  CollectionView(const Rect& frame, const CollectionViewFlowLayout& layout);
  // With a default flow layout.
  explicit CollectionView(const Rect& frame = Rect());
  ~CollectionView() override;

  CollectionViewLayout& collectionViewLayout() { return *m_layout; }
  // A null layout is refused (the view keeps its own).
  void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated = false);
  // The next layout pass starts again from the layout's prepareLayout.
  void invalidateLayout();

  std::weak_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource; }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
  std::weak_ptr<CollectionViewDelegate> delegate() const { return m_delegate; }
  // Also the scroll view's delegate.
  void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
  bool allowsSelection() const { return m_allowsSelection; }
  void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
  bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
  void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
  const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
  void setBackgroundView(std::shared_ptr<View> view);

  // --- Cells -----------------------------------------------------------------------------
  void registerCell(const std::string& identifier, CellFactory factory);
  void registerSupplementaryView(const std::string& kind, const std::string& identifier, SupplementaryFactory factory);
  // A pooled cell, else a new one from the registered factory (a plain cell when none
  // is registered).
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
  std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                           const std::string& identifier,
                                                                           const IndexPath& indexPath);

  // --- Data ------------------------------------------------------------------------------
  void reloadData();
  void reloadSections(const std::vector<int>& sections);
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
  void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
  int numberOfSections();
  int numberOfItemsInSection(int section);

  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleItems();
  std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
  std::optional<IndexPath> indexPathForItemAtPoint(Point point);
  // The item's frame in content coordinates.
  Rect frameForItemAtIndexPath(const IndexPath& indexPath);

  // --- Selection and scrolling -------------------------------------------------------------
  void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                             CollectionViewScrollPosition position = CollectionViewScrollPosition::None);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
  std::vector<IndexPath> indexPathsForSelectedItems() const { return m_selected; }
  void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

  // A tap on a shown cell (the driver sends these through the window).
  void userTappedCell(CollectionViewCell& cell);

  void layoutSubviews() override;

 protected:
  // Bounds changes ask the layout whether they call for a new pass.
  void contentOffsetDidChange() override;
  void frameSizeDidChange(Size oldSize) override;

 private:
  void boundsDidChange();
  void ensureCounts();
  void ensureLayout();
  void updateContentSize();
  // Frames of all items, from one element query over the whole content.
  void ensureItemFrames();
  void tile();
  void dropAll();
  bool validItem(const IndexPath& indexPath);

  std::shared_ptr<CollectionViewLayout> m_layout;
  std::weak_ptr<CollectionViewDataSource> m_dataSource;
  std::weak_ptr<CollectionViewDelegate> m_delegate;
  bool m_allowsSelection = true;
  bool m_allowsMultipleSelection = false;
  std::shared_ptr<View> m_backgroundView;

  bool m_countsValid = false;
  bool m_layoutValid = false;
  bool m_preparing = false;
  bool m_tiling = false;
  std::vector<int> m_itemCounts;  // per section, as the data source last said
  // Item frames the layout gave since its last pass (complete when m_framesComplete).
  std::map<IndexPath, Rect> m_itemFrames;
  bool m_framesComplete = false;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visible;
  std::map<std::pair<std::string, IndexPath>, std::shared_ptr<CollectionReusableView>> m_supplementary;
  std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_pool;
  std::map<std::string, CellFactory> m_cellFactories;
  std::map<std::string, SupplementaryFactory> m_supplementaryFactories;
  std::vector<IndexPath> m_selected;
};

}  // namespace kit
