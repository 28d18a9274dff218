/*
 * Lays three text buttons side by side in a row. setCellValue() writes the names as button titles,
 * and a tap reads the title back, so the title itself is the value reported to the delegate.
 */
#include "classes/AddClassTableViewCell.h"

namespace hl {

AddClassTableViewCell::AddClassTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  const double xs[3] = {20, 110, 200};
  for (int i = 0; i < 3; ++i) {
    // The buttons cover x 20 to 90, 110 to 180 and 200 to 270.
    auto button = std::make_shared<kit::Button>(kit::Rect(xs[i], 0, 70, kRowHeight));
    button->setBackgroundColor(kit::Color::clear());
    button->setTitleColor(kit::Color::black());
    // The action holds a plain pointer to the cell, so a button must not be tapped after its cell
    // is gone.
    button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control& control) {
      childButtonTapped(static_cast<const kit::Button&>(control));
    });
    contentView()->addSubview(button);
    m_buttons[i] = std::move(button);
  }
}

void AddClassTableViewCell::setCellValue(const std::vector<std::string>& names) {
  // All three titles are rewritten, which clears old names from a reused cell; names after the
  // third are ignored.
  for (std::size_t i = 0; i < 3; ++i) m_buttons[i]->setTitle(i < names.size() ? names[i] : std::string());
}

void AddClassTableViewCell::childButtonTapped(const kit::Button& button) {
  const std::string name = button.title();
  if (name.empty()) return;
  if (auto delegate = m_delegate.lock()) delegate->OnSelectChildName(name);
}

}  // namespace hl
