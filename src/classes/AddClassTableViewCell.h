#pragma once
// A row of up to three child names on the join-a-class screen; a tap on a named
// button hands the name to the delegate, a tap on an empty one does nothing.
// Owned by its table; main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class AddClassTableViewCellDelegate {
 public:
  virtual ~AddClassTableViewCellDelegate() = default;
  virtual void OnSelectChildName(const std::string& name) = 0;
};

class AddClassTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "spe";
  static constexpr double kRowHeight = 50;

  AddClassTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  // Not retained.
  void setM_delegate(std::weak_ptr<AddClassTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
  // Button i gets the i-th name, or the empty title where the row has fewer.
  void setCellValue(const std::vector<std::string>& names);

  const std::shared_ptr<kit::Button>& m_firstChildBtn() const { return m_buttons[0]; }
  const std::shared_ptr<kit::Button>& m_secondChildBtn() const { return m_buttons[1]; }
  const std::shared_ptr<kit::Button>& m_thirdChildBtn() const { return m_buttons[2]; }

 private:
  void childButtonTapped(const kit::Button& button);

  std::shared_ptr<kit::Button> m_buttons[3];
  std::weak_ptr<AddClassTableViewCellDelegate> m_delegate;
};

}  // namespace hl
