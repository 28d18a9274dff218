#pragma once
// Scrolling a table to its end and asking whether it is there. Main thread only.
#include "kit/ui/TableView.h"

namespace hl::Expanded {

// The content offset has reached the content's height less the table's height.
bool scrolledToBottom(const kit::TableView& table);
// Scrolls the last row of the last section to the bottom, when that section has rows.
void setScrolledToBottom(kit::TableView& table, bool animated);

}  // namespace hl::Expanded
