/*
 * Lays out a table row as four flags, each a quarter of the screen wide, and fills them with up to
 * four roll calls of one month. setData gives every shown flag the index path of its entry, and
 * OnSelectWith passes the path it receives from a flag on to the cell's own delegate.
 */
#include "attendance/HistoryTableViewCell.h"

#include "attendance/ADTCommentMonthInfo.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"

namespace hl {

HistoryTableViewCell::HistoryTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  const double W = kit::Screen::mainBounds().width();
  for (int k = 0; k < 4; ++k) {
    auto flag = std::make_shared<AbenseFlagView>(kit::Rect(k * W / 4, 0, W / 4, 80));
    contentView()->addSubview(flag);
    m_flags[static_cast<std::size_t>(k)] = flag;
  }
  m_flagView1 = m_flags[0];
  m_flagView2 = m_flags[1];
  m_flagView3 = m_flags[2];
  m_flagView4 = m_flags[3];
  // The last point of the 70-point row. It is added after the flags, which reach down to 80, so
  // that it draws over them.
  m_sep = std::make_shared<kit::ImageView>(kit::Rect(0, 69, W, 1));
  m_sep->setImage(kit::Image::named("classDetailSep"));
  contentView()->addSubview(m_sep);
}

void HistoryTableViewCell::setData(const std::vector<kit::Json>& entries, int section, int row) {
  // shared_from_this works only once a shared_ptr owns the cell, so the flags get their delegate
  // here and not in the constructor.
  auto self = std::static_pointer_cast<HistoryTableViewCell>(shared_from_this());
  // A reused cell may have shown more entries than this row has, so every slot starts hidden.
  for (const auto& flag : m_flags) {
    flag->setHidden(true);
    flag->m_delegate = std::static_pointer_cast<AbenseFlagViewDelegate>(self);
  }
  for (std::size_t k = 0; k < entries.size() && k < m_flags.size(); ++k) {
    const kit::Json& entry = entries[k];
    m_flags[k]->setHidden(false);
    const bool full = entry.is_object() && entry.contains("come") && historyIntValue(entry["come"]) == 1;
    // The path's row counts entries in the month, not table rows: slot 1 of table row 2 gets 4 × 2
    // + 1 = 9.
    m_flags[k]->refreshWithDate(DictStringForKey(entry, "date").value_or(""), full,
                                kit::IndexPath::forRow(4 * row + static_cast<int>(k), section));
  }
}

void HistoryTableViewCell::OnSelectWith(const kit::IndexPath& path) {
  if (auto delegate = m_delegate.lock()) delegate->OnCheckAllInfo(path);
}

}  // namespace hl
