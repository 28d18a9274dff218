/*
 * Builds the view with its reuse identifier, fixed from then on.
 */
#include "kit/ui/TableViewHeaderFooterView.h"

#include <utility>

namespace kit {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier)) {}

}  // namespace kit
