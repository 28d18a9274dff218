#pragma once
// A row of the class chooser: the class's name centred on the grey ground with a thin
// line along the bottom.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "classes/MyClassListDTO.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class SelectClassroomListTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "selectClassroomCell";
  static constexpr double kRowHeight = 44;

  explicit SelectClassroomListTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

  // creatSelectClassroomListItem:
  void creatSelectClassroomListItem(const MyClassListDTO& classroom);

  const std::shared_ptr<kit::Label>& classroomName() const { return m_name; }
  const std::shared_ptr<kit::ImageView>& vLine() const { return m_line; }

 private:
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::ImageView> m_line;
};

}  // namespace hl
