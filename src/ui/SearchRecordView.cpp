/*
 * Feeds a table from the view's list of texts and passes taps on to a weakly held delegate. The
 * nested row source keeps no data of its own: it reads the view's fields each time the table asks,
 * so a changed setting reaches a row when its cell is next built. A row tap goes straight to the
 * delegate, while a delete tap passes through the cell's stored row to deleteTapped.
 */
#include "ui/SearchRecordView.h"

#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

// The table's rows. Owned by the view, which outlives every call the table makes
// (the table holds this weakly), so the back pointer stays valid.
class SearchRecordView::Rows : public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  explicit Rows(SearchRecordView& owner) : m_owner(owner) {}

  int numberOfRowsInSection(kit::TableView&, int) override { return static_cast<int>(m_owner.m_dataSource.size()); }

  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override {
    // The cast relies on this method being the one that makes this table's "searchCell" cells,
    // each of them a Cell.
    auto cell = std::static_pointer_cast<Cell>(table.dequeueReusableCell("searchCell"));
    if (!cell) cell = std::make_shared<Cell>();
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    const auto row = static_cast<std::size_t>(indexPath.row);
    const std::shared_ptr<kit::Label>& label = cell->textLabel();
    // An index beyond the data gives a blank row instead of an out-of-range read.
    label->setText(row < m_owner.m_dataSource.size() ? m_owner.m_dataSource[row] : std::string());
    label->setTextAlignment(m_owner.m_isLabelCenter ? kit::TextAlignment::Center : kit::TextAlignment::Left);
    if (m_owner.m_labelColor) label->setTextColor(*m_owner.m_labelColor);
    if (m_owner.m_labelFont) label->setFont(*m_owner.m_labelFont);
    // Rewritten on each use, because the button's action is attached once and reads it at tap
    // time: a cell made for row 0 and reused for row 7 reports 7.
    cell->row = indexPath.row;
    if (m_owner.m_isDelete) {
      // Made once per cell; adding it on each reuse would stack buttons and report one tap several
      // times.
      if (!cell->deleteButton) {
        cell->deleteButton =
            std::make_shared<kit::Button>(kit::Rect(kit::Screen::mainBounds().width() - 40, 10, 20, 20));
        cell->deleteButton->setImage(kit::Image::named("delete@2x.png"));
        // The cell owns the button and the button owns this action, so a strong pointer here would
        // keep the cell alive in a cycle.
        std::weak_ptr<Cell> weakCell = cell;
        std::weak_ptr<SearchRecordView> weakOwner = kit::shared_from(&m_owner);
        cell->deleteButton->addAction(kit::controlEvent::TouchUpInside, [weakCell, weakOwner](kit::Control&) {
          auto c = weakCell.lock();
          auto owner = weakOwner.lock();
          if (c && owner) owner->deleteTapped(c->row);
        });
        cell->contentView()->addSubview(cell->deleteButton);
      }
      cell->deleteButton->setHidden(false);
    } else if (cell->deleteButton) {
      // A reused cell may still carry a button from when deleting was on.
      cell->deleteButton->setHidden(true);
    }
    return cell;
  }

  double heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
    return static_cast<double>(m_owner.m_rowHeight);
  }

  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= m_owner.m_dataSource.size()) return;
    // A copy, so the text survives if the delegate replaces the data during the call.
    const std::string text = m_owner.m_dataSource[row];
    if (auto d = m_owner.m_delegate.lock()) d->searchViewTableView(table, indexPath, text);
  }

 private:
  class Cell : public kit::TableViewCell {
   public:
    Cell() : kit::TableViewCell(kit::TableViewCellStyle::Default, "searchCell") {}
    std::shared_ptr<kit::Button> deleteButton;
    int row = 0;
  };

  SearchRecordView& m_owner;
};

SearchRecordView::SearchRecordView() : kit::View(kit::Rect()) { makeTable(kit::Rect()); }

SearchRecordView::SearchRecordView(const kit::Rect& frame) : kit::View(frame) {
  makeTable(kit::Rect(0, 0, frame.width(), frame.height()));
}

std::shared_ptr<SearchRecordView> SearchRecordView::initWithFrameForClassroomPlusChange(const kit::Rect& frame) {
  auto view = std::make_shared<SearchRecordView>(frame);
  // The constructor let the table fill the view; this moves it below the bar, so a 300-point frame
  // leaves it 260.
  view->m_searchRecord->setFrame(kit::Rect(0, 40, frame.width(), frame.height() - 40));
  view->m_cancelButton = std::make_shared<kit::Button>(kit::Rect(0, 0, 60, 40));
  view->m_cancelButton->setTitle("取消");
  view->m_cancelButton->setTitleColor(kit::Color::black());
  view->addSubview(view->m_cancelButton);
  view->m_confirmButton = std::make_shared<kit::Button>(kit::Rect(frame.width() - 60, 0, 60, 40));
  view->m_confirmButton->setTitle("确认");
  view->m_confirmButton->setTitleColor(kit::Color::black());
  view->addSubview(view->m_confirmButton);
  return view;
}

SearchRecordView::~SearchRecordView() = default;

void SearchRecordView::makeTable(const kit::Rect& frame) {
  m_rows = std::make_shared<Rows>(*this);
  m_searchRecord = std::make_shared<kit::TableView>(frame);
  m_searchRecord->setDataSource(m_rows);
  m_searchRecord->setDelegate(m_rows);
  addSubview(m_searchRecord);
}

void SearchRecordView::setRowHeight(long rowHeight) {
  m_rowHeight = rowHeight;
  m_searchRecord->setRowHeight(static_cast<double>(rowHeight));
}

void SearchRecordView::deleteTapped(long row) {
  // Stored before the call, so the delegate can already read it. The row itself stays in the data
  // until the owner takes it out.
  deletePath = row;
  if (auto d = m_delegate.lock()) d->deleteCellAtPath(row);
}

}  // namespace hl
