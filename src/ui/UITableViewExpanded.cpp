/*
 * Works on the table's geometry and index paths and keeps no state.
 */
#include "ui/UITableViewExpanded.h"

namespace hl::Expanded {

bool scrolledToBottom(const kit::TableView& table) {
  // Content shorter than the table counts as at the bottom: 300 − 500 = −200, which offset 0
  // passes.
  return table.contentOffset().y >= table.contentSize().height - table.frame().height();
}

void setScrolledToBottom(kit::TableView& table, bool animated) {
  const int sections = table.numberOfSections();
  if (sections <= 0) return;
  const int rows = table.numberOfRowsInSection(sections - 1);
  if (rows <= 0) return;
  table.scrollToRowAtIndexPath(kit::IndexPath::forRow(rows - 1, sections - 1), kit::TableViewScrollPosition::Bottom,
                               animated);
}

}  // namespace hl::Expanded
