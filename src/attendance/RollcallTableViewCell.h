#pragma once
// A row of the class-platform roll call and of its review: five member buttons side
// by side. In roll-call mode a tap toggles a button and tells the delegate; in review
// mode the buttons only show the selection.
//
// Owned by its table; the delegate (the screen) is not retained. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "attendance/ChildSelectView.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class RollcallTableViewCellDelegate {
 public:
  virtual ~RollcallTableViewCellDelegate() = default;
  virtual void OnSelectChild(ChildSelectView& button) = 0;
};

class RollcallTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 80;

  // initWithStyle:reuseIdentifier:
  explicit RollcallTableViewCell(std::string reuseIdentifier);

  // Roll-call mode: the row's members in their slots, the other slots hidden.
  void setData(const std::vector<RollCallMember>& row);
  // Review mode: the same, untappable, each slot selected as its member.
  void setReviewData(const std::vector<RollCallMember>& row);
  // A slot's tap.
  void selectBtnClicked(ChildSelectView& button);

  std::shared_ptr<ChildSelectView> slot(int k) const { return m_slots.at(static_cast<std::size_t>(k)); }

  std::shared_ptr<ChildSelectView> m_child1, m_child2, m_child3, m_child4, m_child5;
  std::weak_ptr<RollcallTableViewCellDelegate> m_delegate;

 private:
  std::array<std::shared_ptr<ChildSelectView>, 5> m_slots;
};

}  // namespace hl
