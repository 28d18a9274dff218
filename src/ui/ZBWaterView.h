#pragma once
// The waterfall view: a scroll view that lays variable-height cells out in
// columns, masonry fashion (every cell goes under the currently shortest column,
// the leftmost on a tie). Only the cells on screen exist; a cell that leaves the
// screen goes to a spare pool of its reuse identifier, from which the data source
// takes cells again. Pulling down far enough asks the delegate for a refresh, and
// reaching the end asks it for more data while a loading footer shows.
//
// Because each cell goes where the smallest column bottom is and column bottoms
// only grow, cell tops never decrease with the index: the cells on screen are
// always one run of consecutive indexes.
//
// Owned by its superview (std::shared_ptr); data source and delegate are weak.
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ScrollView.h"
#include "ui/ZBFlowView.h"

namespace hl {

class ZBWaterView;

// The margins and columns the data source asks for.
struct CustomWaterInfo {
  double topMargin = 0;
  double bottomMargin = 0;
  double leftMargin = 0;
  double rightMargin = 0;
  double horizonPadding = 0;  // between columns
  double veticalPadding = 0;  // between cells of a column
  double numOfColumn = 0;
};

// A laid-out cell: its bottom-left corner (the gap below it included) and index.
struct TopEntity {
  kit::Point point;
  int index = 0;
};

class ZBWaterViewDatasource {
 public:
  virtual ~ZBWaterViewDatasource() = default;
  virtual CustomWaterInfo infoOfWaterView(ZBWaterView& waterView) = 0;
  virtual int numberOfFlowViewInWaterView(ZBWaterView& waterView) = 0;
  virtual double waterViewHeightOfFlowViewAtIndex(ZBWaterView& waterView, int heightOfFlowViewAtIndex) = 0;
  // Preferably a cell from dequeueReusableCellWithIdentifier.
  virtual std::shared_ptr<ZBFlowView> waterViewFlowViewAtIndex(ZBWaterView& waterView, int flowViewAtIndex) = 0;
};

class ZBWaterViewDelegate {
 public:
  virtual ~ZBWaterViewDelegate() = default;
  virtual void waterView(ZBWaterView& waterView, int didSelectAtIndex) {
    (void)waterView;
    (void)didSelectAtIndex;
  }
  virtual void refreshByWaterView(ZBWaterView& waterView) { (void)waterView; }
  virtual void needLoadMoreByWaterView(ZBWaterView& waterView) { (void)waterView; }
  virtual void phoneWaterViewDidScroll(ZBWaterView& waterView) { (void)waterView; }
};

class ZBWaterView : public kit::ScrollView, public ZBFlowViewDelegate {
 public:
  // How far past the top a pull asks for a refresh.
  static constexpr double kRefreshPullDistance = 150;
  // Added below the tallest column.
  static constexpr double kContentBottomGap = 50;
  static constexpr double kFooterHeight = 40;
  // How long the loading footer stays after endLoadMore.
  static constexpr double kFooterRemoveDelay = 0.5;

  ZBWaterView();
  explicit ZBWaterView(const kit::Rect& frame);
  ~ZBWaterView() override;

  // --- Data --------------------------------------------------------------------------------
  std::weak_ptr<ZBWaterViewDatasource> waterDataSource;
  std::weak_ptr<ZBWaterViewDelegate> waterDelegate;

  // Discards every cell and lays everything out again.
  void reloadData();
  // The most recently recycled spare cell of `identifier`, taken out of the pool;
  // null when there is none.
  std::shared_ptr<ZBFlowView> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The owner's answer after loading more: the loading footer goes a little later.
  void endLoadMore();
  bool isDataEnd() const { return m_isDataEnd; }
  void setIsDataEnd(bool isDataEnd) { m_isDataEnd = isDataEnd; }

  // --- What is laid out (read by the owner and tests) ------------------------------------------
  const CustomWaterInfo& waterInfo() const { return m_waterInfo; }
  double columnWidth() const { return m_resWidth; }
  // The origin of every cell in index order (bodyView coordinates).
  const std::vector<kit::Point>& cellOrigins() const { return m_origins; }
  // Every laid-out cell by its bottom, lowest bottom first.
  const std::vector<TopEntity>& topEntities() const { return m_tops; }
  // The cells on screen, in index order.
  const std::vector<std::shared_ptr<ZBFlowView>>& visibleCells() const { return m_visibleCells; }
  // Spare cells waiting in the pool of `identifier`.
  std::size_t spareCount(const std::string& identifier) const;
  std::shared_ptr<kit::View> bodyView() const { return m_bodyView; }
  std::shared_ptr<kit::View> loadingFooter() const { return m_footer; }

  // --- Platform hooks ------------------------------------------------------------------------
  void layoutSubviews() override;
  void pressedAtFlowView(ZBFlowView& flowView) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  // The part of bodyView that is on screen: [top, bottom).
  struct Window {
    double top = 0;
    double bottom = 0;
  };
  Window visibleWindow() const;
  double cellHeight(int index) const;
  double cellBottom(int index) const { return m_origins[index].y + cellHeight(index); }
  bool intersects(int index, const Window& window) const;

  void layOut();
  void discardCells();
  // Creates the cells from index 0 on that meet the window (the first layout).
  void createCellsInWindow();
  std::shared_ptr<ZBFlowView> makeCell(int index);
  void recycle(const std::shared_ptr<ZBFlowView>& cell);
  // Applies the first rule that keeps the cells on screen in step with the window;
  // false when none applied.
  bool followWindowOnce();
  void askForRefreshOrMore();

  CustomWaterInfo m_waterInfo;
  int m_count = 0;
  double m_resWidth = 0;
  std::vector<kit::Point> m_columnHeads;  // x and current bottom of each column
  std::vector<kit::Point> m_origins;
  std::vector<TopEntity> m_tops;
  std::map<int, double> m_heights;
  int m_firstIndex = 0;
  std::vector<std::shared_ptr<ZBFlowView>> m_visibleCells;
  std::map<std::string, std::vector<std::shared_ptr<ZBFlowView>>> m_spares;
  std::shared_ptr<kit::View> m_bodyView;
  std::shared_ptr<kit::View> m_footer;
  bool m_isDataEnd = true;
  bool m_laidOut = false;
  bool m_following = false;  // guards against re-entry while cells change
};

}  // namespace hl
