#pragma once
// A list row of a created class: its tappable picture, name and number. No list
// shows it yet.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class CreatSuccessTableViewCell : public kit::TableViewCell {
 public:
  CreatSuccessTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

  const std::shared_ptr<LumoImageViewEx>& classImage() const { return m_classImage; }
  const std::shared_ptr<kit::Label>& className() const { return m_className; }
  const std::shared_ptr<kit::Label>& classNumber() const { return m_classNumber; }

 private:
  std::shared_ptr<LumoImageViewEx> m_classImage;
  std::shared_ptr<kit::Label> m_className;
  std::shared_ptr<kit::Label> m_classNumber;
};

}  // namespace hl
