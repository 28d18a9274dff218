#pragma once
// A cell with one centred class name. Nothing in the system makes it. Owned by its
// table; main thread only.
#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class ClassNameTableViewCell : public kit::TableViewCell {
 public:
  ClassNameTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);
  void setName(const std::string& name);
  const std::shared_ptr<kit::Label>& m_classNameLab() const { return m_label; }

 private:
  std::shared_ptr<kit::Label> m_label;
};

}  // namespace hl
