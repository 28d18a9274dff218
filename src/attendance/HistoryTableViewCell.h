#pragma once
// A row of the roll-call history: four flags side by side and a separator.
//
// Owned by its table; the delegate (the screen) is not retained. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "attendance/AbenseFlagView.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class HistoryTableViewCellDelegate {
 public:
  virtual ~HistoryTableViewCellDelegate() = default;
  virtual void OnCheckAllInfo(const kit::IndexPath& path) = 0;
};

class HistoryTableViewCell : public kit::TableViewCell, public AbenseFlagViewDelegate {
 public:
  static constexpr double kRowHeight = 70;

  // initWithStyle:reuseIdentifier:
  explicit HistoryTableViewCell(std::string reuseIdentifier);

  // setData:WithSection: the row's entries (at most four) of section `section`, row
  // `row` of the table: slot k shows the month's entry 4 × row + k.
  void setData(const std::vector<kit::Json>& entries, int section, int row);
  void OnSelectWith(const kit::IndexPath& path) override;

  std::shared_ptr<AbenseFlagView> flag(int k) const { return m_flags.at(static_cast<std::size_t>(k)); }

  std::shared_ptr<AbenseFlagView> m_flagView1, m_flagView2, m_flagView3, m_flagView4;
  std::shared_ptr<kit::ImageView> m_sep;
  std::weak_ptr<HistoryTableViewCellDelegate> m_delegate;

 private:
  std::array<std::shared_ptr<AbenseFlagView>, 4> m_flags;
};

}  // namespace hl
