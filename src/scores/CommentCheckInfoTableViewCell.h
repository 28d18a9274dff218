#pragma once
// A row of the evaluation review: one criterion's title, the side chosen as text and
// its icon. Read-only.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class CommentCheckInfoTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 180;

  explicit CommentCheckInfoTableViewCell(std::string reuseIdentifier = "spe");

  // Types 1-4 show criterion rows 0-3, the positive side when `isPositive`; any
  // type places the separator.
  void setCommentType(int type, bool isPositive);

  const std::shared_ptr<kit::Label>& m_title() const { return m_titleLabel; }
  const std::shared_ptr<kit::Label>& m_content() const { return m_contentLabel; }
  const std::shared_ptr<kit::ImageView>& m_icon() const { return m_iconView; }
  const std::shared_ptr<kit::ImageView>& sep() const { return m_sep; }
  // The name of the icon shown ("" before a type is set).
  const std::string& iconName() const { return m_iconName; }

 private:
  std::shared_ptr<kit::Label> m_titleLabel;
  std::shared_ptr<kit::Label> m_contentLabel;
  std::shared_ptr<kit::ImageView> m_iconView;
  std::shared_ptr<kit::ImageView> m_sep;
  std::string m_iconName;
};

}  // namespace hl
