#pragma once
// A row of an evaluation history: the day, a bar as long as the positive share (with
// the share written in it) and the grade after the bar.
//
// Owned by its table. Main thread only.
#include <memory>

#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

namespace hl {

class CommentHistoryTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "POM";
  static constexpr double kRowHeight = 60;

  explicit CommentHistoryTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

  // One evaluation record (a remark map of the class server).
  void setCellData(const kit::Json& record);

  const std::shared_ptr<kit::Label>& m_dateLab() const { return m_date; }
  const std::shared_ptr<kit::View>& m_tip() const { return m_bar; }
  const std::shared_ptr<kit::Label>& m_perTipLab() const { return m_barText; }
  const std::shared_ptr<kit::Label>& m_perLab() const { return m_grade; }

 private:
  std::shared_ptr<kit::Label> m_date;
  std::shared_ptr<kit::View> m_bar;
  std::shared_ptr<kit::Label> m_barText;
  std::shared_ptr<kit::Label> m_grade;
};

}  // namespace hl
