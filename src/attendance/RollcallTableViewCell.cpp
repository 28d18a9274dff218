/*
 * Keeps five buttons for the life of the cell and refills them for whichever row it shows. Both
 * fill methods first hide all the slots and then open one per member, so nothing is left over from
 * the previous row. In roll-call mode a tap flips the button, and the delegate stores the new
 * state in the member, from which the next fill reads it back.
 */
#include "attendance/RollcallTableViewCell.h"

#include "kit/ui/Screen.h"

namespace hl {

RollcallTableViewCell::RollcallTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  // On a 320-point screen each slot is 64 wide, at x = 0, 64, 128, 192 and 256.
  const double w = kit::Screen::mainBounds().width() / 5;
  for (int k = 0; k < 5; ++k) {
    auto button = std::make_shared<ChildSelectView>(kit::Rect(k * w, 0, w, kRowHeight), nullptr);
    // A plain pointer, because a shared one stored in the button's own action would keep the
    // button alive forever.
    ChildSelectView* raw = button.get();
    button->addAction(kit::controlEvent::TouchUpInside, [this, raw](kit::Control&) { selectBtnClicked(*raw); });
    contentView()->addSubview(button);
    m_slots[static_cast<std::size_t>(k)] = button;
  }
  m_child1 = m_slots[0];
  m_child2 = m_slots[1];
  m_child3 = m_slots[2];
  m_child4 = m_slots[3];
  m_child5 = m_slots[4];
}

void RollcallTableViewCell::setData(const std::vector<RollCallMember>& row) {
  for (const auto& button : m_slots) button->setHidden(true);
  // A row of three opens slots 0 to 2 and leaves 3 and 4 hidden; members past the fifth are not
  // shown.
  for (std::size_t k = 0; k < row.size() && k < m_slots.size(); ++k) {
    m_slots[k]->setHidden(false);
    // Undoes setReviewData, which turns touches off.
    m_slots[k]->setUserInteractionEnabled(true);
    m_slots[k]->refreshView(row[k]);
    // A reused cell shows the selection of its new members.
    m_slots[k]->setSelected(row[k] && row[k]->m_isSelectToSend);
    m_slots[k]->changeState();
  }
}

void RollcallTableViewCell::setReviewData(const std::vector<RollCallMember>& row) {
  for (const auto& button : m_slots) {
    button->setHidden(true);
    button->setUserInteractionEnabled(false);
    button->setSelected(false);
  }
  for (std::size_t k = 0; k < row.size() && k < m_slots.size(); ++k) {
    m_slots[k]->setHidden(false);
    m_slots[k]->refreshView(row[k]);
    m_slots[k]->setSelected(row[k] && row[k]->m_isSelectToSend);
    m_slots[k]->changeState();
  }
}

void RollcallTableViewCell::selectBtnClicked(ChildSelectView& button) {
  // Flipped before the delegate is told, because the delegate reads isSelected() as the new state.
  button.setSelected(!button.isSelected());
  if (auto delegate = m_delegate.lock()) delegate->OnSelectChild(button);
  button.changeState();
}

}  // namespace hl
