#pragma once
// A dark translucent drop-down list of texts (the class switchers): folded it shows
// nothing, unfolded it lies in front of its siblings with its list. Choosing a row
// tells the delegate and folds the menu 0.1 s later (shrinking it to nothing); any
// touch-down on the control itself asks the delegate to hide the menu. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Control.h"
#include "kit/ui/TableView.h"

namespace hl {

class DropDownMenu;

class DropDownMenuDelegate {
 public:
  virtual ~DropDownMenuDelegate() = default;
  virtual void selectMenu(DropDownMenu& menu, const kit::IndexPath& AtIndexPath) = 0;
  virtual void hideMenu(DropDownMenu& menu) = 0;
};

class DropDownMenu : public kit::Control {
 public:
  // Held weakly: the screen that owns the menu is its delegate.
  DropDownMenu(const kit::Rect& frame, double MaxHeight, double tableOffset, double itemHeight,
               std::vector<std::string> Array, double Alpha, std::weak_ptr<DropDownMenuDelegate> Delegate);
  ~DropDownMenu() override;

  // Unfolds (only when folded) and folds (only when unfolded; the control keeps its
  // height but goes behind its siblings).
  void dropdown();
  void coilup();
  bool showList() const { return m_showList; }

  const std::shared_ptr<kit::TableView>& tv() const { return m_tv; }
  const std::vector<std::string>& tableArray() const { return m_tableArray; }
  double tabheight() const { return m_tabheight; }
  double frameHeight() const { return m_frameHeight; }
  double cellHeight() const { return m_cellHeight; }
  double maxHeight() const { return m_maxHeight; }
  std::weak_ptr<DropDownMenuDelegate> delegate() const { return m_delegate; }

 private:
  class Rows;
  friend class Rows;
  void didChoose(const kit::IndexPath& indexPath);
  void setHeight(kit::View& view, double height);

  std::shared_ptr<kit::TableView> m_tv;
  std::shared_ptr<Rows> m_rows;
  std::vector<std::string> m_tableArray;
  double m_tabheight = 0;
  double m_frameHeight = 0;
  double m_cellHeight = 0;
  double m_maxHeight = 0;
  std::weak_ptr<DropDownMenuDelegate> m_delegate;
  bool m_showList = false;
  kit::TimerId m_foldTimer = 0;
};

}  // namespace hl
