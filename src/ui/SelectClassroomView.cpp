/*
 * Builds a class picker from three layers: a dimming button, a table, and a header that the table
 * shows as its section header. Both factories go through make, which differs only in where it puts
 * the list and how far the dimming reaches. A row tap just stores its index path; confirm later
 * hands that to the delegate. Closing only hides the view, so it stays in its superview with its
 * choice and can be shown again.
 */
#include "ui/SelectClassroomView.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "ui/UIColorExpanded.h"

namespace hl {

// The list's rows and header. Owned by the view; the table holds it weakly.
class SelectClassroomView::Rows : public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  explicit Rows(SelectClassroomView& owner) : m_owner(owner) {}

  int numberOfRowsInSection(kit::TableView&, int) override { return static_cast<int>(m_owner.m_dataSource.size()); }

  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override {
    auto cell = table.dequeueReusableCell("searchCell");
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "searchCell");
    const auto row = static_cast<std::size_t>(indexPath.row);
    const std::shared_ptr<kit::Label>& label = cell->textLabel();
    // A row past the end of the data is left blank, which happens when the table has not yet
    // caught up with a shorter list.
    label->setText(row < m_owner.m_dataSource.size() ? m_owner.m_dataSource[row] : std::string());
    label->setTextAlignment(m_owner.m_isLabelCenter ? kit::TextAlignment::Center : kit::TextAlignment::Left);
    if (m_owner.m_labelColor) label->setTextColor(*m_owner.m_labelColor);
    if (m_owner.m_labelFont) label->setFont(*m_owner.m_labelFont);
    return cell;
  }

  double heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
    return static_cast<double>(m_owner.m_rowHeight);
  }
  double heightForHeaderInSection(kit::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, int) override { return m_owner.m_header; }

  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) override {
    // Nothing is reported here; confirm reads this value when "确认" is tapped.
    m_owner.m_indexPath = indexPath;
  }

 private:
  SelectClassroomView& m_owner;
};

SelectClassroomView::SelectClassroomView() : kit::View(kit::Rect()) {}

SelectClassroomView::~SelectClassroomView() = default;

std::shared_ptr<SelectClassroomView> SelectClassroomView::initWithFrameForClassroomPlusChange(const kit::Rect& frame,
                                                                                              long rowNumber) {
  return make(frame, rowNumber, false);
}

std::shared_ptr<SelectClassroomView> SelectClassroomView::initWithFrameForClassroomPlusChangeAboutKaoqin(
    const kit::Rect& frame, long rowNumber) {
  return make(frame, rowNumber, true);
}

std::shared_ptr<SelectClassroomView> SelectClassroomView::make(const kit::Rect& frame, long rowNumber, bool atTop) {
  // The view must already be in a shared pointer here, since the button actions below take weak
  // pointers to it.
  auto view = std::make_shared<SelectClassroomView>();
  view->setFrame(frame);
  std::weak_ptr<SelectClassroomView> weak = view;
  const double w = frame.width();
  // Three rows give 3 × 44 + 40 = 172 points. The height comes from the constant, so a later
  // setRowHeight changes the rows but not the table's frame.
  const double listHeight = static_cast<double>(rowNumber) * kRowHeight + kHeaderHeight;

  // For the bottom list in a 568-point frame with three rows, the button ends at 568 - 172 = 396,
  // exactly where the table starts. For the top list it spans the frame, and the table, added
  // later, lies over it.
  view->m_dimmedButton = std::make_shared<kit::Button>(atTop ? kit::Rect(0, 0, w, frame.height())
                                                             : kit::Rect(0, 0, w, frame.height() - listHeight));
  view->m_dimmedButton->setBackgroundColor(kit::Color::black());
  view->m_dimmedButton->setAlpha(0.5);
  // Weak, because the view owns the button and the button owns the action; a strong pointer would
  // keep the view alive for good.
  view->m_dimmedButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->setHidden(true);
  });
  view->addSubview(view->m_dimmedButton);

  // The header: white, "取消" and "确认", a hairline along its bottom.
  view->m_header = std::make_shared<kit::View>(kit::Rect(0, 0, w, kHeaderHeight));
  view->m_header->setBackgroundColor(kit::Color::whiteColor());
  view->m_cancelButton = std::make_shared<kit::Button>(kit::Rect(0, 0, 60, kHeaderHeight));
  view->m_cancelButton->setTitle("取消");
  view->m_cancelButton->setTitleColor(kit::Color::black());
  view->m_cancelButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->setHidden(true);
  });
  view->m_header->addSubview(view->m_cancelButton);
  view->m_confirmButton = std::make_shared<kit::Button>(kit::Rect(w - 60, 0, 60, kHeaderHeight));
  view->m_confirmButton->setTitle("确认");
  view->m_confirmButton->setTitleColor(kit::Color::black());
  view->m_confirmButton->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->confirm();
  });
  view->m_header->addSubview(view->m_confirmButton);
  // 39.5 + 0.5 ends exactly at the header's 40-point bottom edge.
  auto line = std::make_shared<kit::View>(kit::Rect(0, 39.5, w, 0.5));
  line->setBackgroundColor(Expanded::colorWithHexString("#BCBCBC").value_or(kit::Color::clear()));
  view->m_header->addSubview(line);

  view->m_rows = std::make_shared<Rows>(*view);
  view->m_selectTableView = std::make_shared<kit::TableView>(
      atTop ? kit::Rect(0, 0, w, listHeight) : kit::Rect(0, frame.height() - listHeight, w, listHeight));
  view->m_selectTableView->setDataSource(view->m_rows);
  view->m_selectTableView->setDelegate(view->m_rows);
  view->addSubview(view->m_selectTableView);
  return view;
}

void SelectClassroomView::setDataSource(std::vector<std::string> dataSource) {
  // Setting equal texts again costs no reload.
  if (dataSource == m_dataSource) return;
  m_dataSource = std::move(dataSource);
  // A view made with the plain constructor has no table, so there is nothing to reload.
  if (m_selectTableView) m_selectTableView->reloadData();
}

void SelectClassroomView::setRowHeight(long rowHeight) {
  m_rowHeight = rowHeight;
  if (m_selectTableView) m_selectTableView->reloadData();
}

void SelectClassroomView::confirm() {
  // Holds the view through the call, as the delegate may drop the last other reference to it while
  // its button and index path are still in use.
  auto keep = kit::shared_from(this);
  setHidden(true);
  // With no row chosen, "确认" just closes the view, like "取消".
  if (!m_indexPath) return;
  // The button exists whenever this runs, since its own action is the one caller.
  if (auto d = m_delegate.lock()) d->sureBtnActionDelegate(*m_confirmButton, *m_indexPath);
}

}  // namespace hl
