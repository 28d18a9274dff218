/*
 * Folds and unfolds a table of texts by changing its hidden flag, the heights of table and
 * control, and the control's place among its siblings. The constructor works out both heights once
 * and dropdown() applies them. Folding has two ways: coilup() acts at once and leaves the heights
 * alone, while a chosen row goes from the table through Rows to didChoose(), which tells the
 * delegate and starts a timer that sets both heights to 0. m_showList records the state for all of
 * them.
 */
#include "ui/DropDownMenu.h"

#include <algorithm>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

// The list's rows. Owned by the menu; the table holds it weakly.
class DropDownMenu::Rows : public kit::TableViewDataSource, public kit::TableViewDelegate {
 public:
  explicit Rows(DropDownMenu& owner) : m_owner(owner) {}

  int numberOfRowsInSection(kit::TableView&, int) override { return static_cast<int>(m_owner.m_tableArray.size()); }

  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override {
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    const auto row = static_cast<std::size_t>(indexPath.row);
    const std::shared_ptr<kit::Label>& label = cell->textLabel();
    // A row outside the array gets an empty text instead of an invalid read; a negative row turns
    // into a huge unsigned number and fails the same test.
    label->setText(row < m_owner.m_tableArray.size() ? m_owner.m_tableArray[row] : std::string());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::whiteColor());
    label->setHighlightedTextColor(kit::Color::rgba(1, 1, 0));
    label->setFont(kit::Font::boldSystem(13));
    cell->setBackgroundColor(kit::Color::clear());
    return cell;
  }

  double heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override { return m_owner.m_cellHeight; }

  void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) override {
    m_owner.didChoose(indexPath);
  }

 private:
  DropDownMenu& m_owner;
};

DropDownMenu::DropDownMenu(const kit::Rect& frame, double MaxHeight, double tableOffset, double itemHeight,
                           std::vector<std::string> Array, double Alpha, std::weak_ptr<DropDownMenuDelegate> Delegate)
    : kit::Control(frame),
      m_tableArray(std::move(Array)),
      m_cellHeight(itemHeight),
      m_maxHeight(MaxHeight),
      m_delegate(std::move(Delegate)) {
  // The list is as high as its rows, up to MaxHeight: with rows of 40 and a maximum of 100, two
  // rows give 80 and three give 100. The size is read from m_tableArray because Array has already
  // been moved from.
  m_tabheight = std::min(static_cast<double>(m_tableArray.size()) * itemHeight, MaxHeight);
  // The unfolded control is 30 points higher than its list, so a list of 80 gives 110.
  m_frameHeight = m_tabheight + 30;

  m_rows = std::make_shared<Rows>(*this);
  // The table starts with no height and hidden; dropdown() gives it m_tabheight.
  m_tv = std::make_shared<kit::TableView>(kit::Rect(0, tableOffset, frame.width(), 0));
  m_tv->setDataSource(m_rows);
  m_tv->setDelegate(m_rows);
  m_tv->setBackgroundColor(kit::Color::black().withAlpha(Alpha));
  m_tv->setSeparatorColor(kit::Color::white(2.0 / 3.0));
  m_tv->setShowsVerticalScrollIndicator(true);
  m_tv->setBounces(false);
  m_tv->setHidden(true);
  addSubview(m_tv);

  // The menu does not fold itself here: the delegate decides and can call coilup().
  addAction(kit::controlEvent::TouchDown, [this](kit::Control&) {
    // The control owns this action, so `this` is alive whenever it runs.
    if (auto d = m_delegate.lock()) d->hideMenu(*this);
  });
}

DropDownMenu::~DropDownMenu() {
  if (m_foldTimer) kit::RunLoop::main().cancel(m_foldTimer);
}

void DropDownMenu::setHeight(kit::View& view, double height) {
  kit::Rect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}

void DropDownMenu::dropdown() {
  if (m_showList) return;
  // Without this, siblings added later would cover the list. A menu that is in no view yet skips
  // the step.
  if (kit::View* parent = superviewPtr()) parent->bringSubviewToFront(this);
  m_tv->setHidden(false);
  m_showList = true;
  setHeight(*this, m_frameHeight);
  setHeight(*m_tv, m_tabheight);
}

void DropDownMenu::coilup() {
  if (!m_showList) return;
  // The control keeps its full height here, so going to the back is what stops it from covering
  // its siblings.
  if (kit::View* parent = superviewPtr()) parent->sendSubviewToBack(this);
  m_tv->setHidden(true);
  m_showList = false;
}

void DropDownMenu::didChoose(const kit::IndexPath& indexPath) {
  // The delegate may release the menu inside selectMenu(); this reference keeps it alive to the
  // end of the method.
  auto keep = kit::shared_from(this);
  if (auto d = m_delegate.lock()) d->selectMenu(*this, indexPath);
  // A second choice within 0.1 s restarts the wait, so one timer at most is pending and it
  // deselects the latest row.
  if (m_foldTimer) kit::RunLoop::main().cancel(m_foldTimer);
  // The timer holds the menu weakly, so a pending fold does not prolong its life.
  std::weak_ptr<DropDownMenu> weak = keep;
  m_foldTimer = kit::RunLoop::main().after(0.1, [weak, indexPath] {
    auto self = weak.lock();
    if (!self) return;
    // The timer has fired, so its id is cleared before anything could try to cancel it again.
    self->m_foldTimer = 0;
    self->m_showList = false;
    self->m_tv->setHidden(true);
    self->setHeight(*self, 0);
    self->setHeight(*self->m_tv, 0);
    self->m_tv->deselectRowAtIndexPath(indexPath, true);
  });
}

}  // namespace hl
