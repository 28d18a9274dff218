#pragma once
// One row of the older range chooser: a class (or, with no class id, the
// all-classes row) with a tick icon. The cell view is `cell`; this object owns it
// and keeps the class's id and name. A row marked `isSelectAllCell` announces its
// state ("SetAllSendMoodSelectCell") and every other row takes that state over.
//
// Owned by its chooser, which keeps one per row. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
class TableViewCell;
}  // namespace kit

namespace hl {

class SendMoodSelectCell {
 public:
  static constexpr const char* kSetAllSendMoodSelectCell = "SetAllSendMoodSelectCell";
  static constexpr double kRowHeight = 44;

  // initWithClassId:className: — no id for the all-classes row.
  SendMoodSelectCell(std::optional<std::string> classId, std::string className);
  ~SendMoodSelectCell();
  SendMoodSelectCell(const SendMoodSelectCell&) = delete;
  SendMoodSelectCell& operator=(const SendMoodSelectCell&) = delete;

  // Keeps the state and shows it; the all-classes row then tells the other rows.
  void setSelected(bool selected);
  // Another row's announcement: the state only, announcing nothing.
  void setAllSelectState(bool selected);
  bool isSelected() const { return m_selected; }

  std::shared_ptr<kit::TableViewCell> cell;
  std::shared_ptr<kit::Label> classNameLabel;
  std::shared_ptr<kit::ImageView> selectIcon;
  std::optional<std::string> classid;
  std::string classname;
  bool isSelectAllCell = false;

 private:
  void showSelection();

  bool m_selected = false;
};

}  // namespace hl
