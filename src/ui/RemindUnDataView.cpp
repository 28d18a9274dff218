/*
 * Builds a notice view around a single label, which is made and attached when first asked for.
 */
#include "ui/RemindUnDataView.h"

namespace hl {

RemindUnDataView::RemindUnDataView() : kit::View(kit::Rect()) {}

RemindUnDataView::RemindUnDataView(const kit::Rect& frame, const std::string& text) : kit::View(frame) {
  // Going through the accessor makes the label and adds it as a subview.
  const std::shared_ptr<kit::Label>& label = remindLabel();
  // Centred vertically: a height of 200 gives y = 80, one below 40 a negative y.
  label->setFrame(kit::Rect(0, (frame.height() - 40) / 2, frame.width(), 40));
  label->setText(text);
}

const std::shared_ptr<kit::Label>& RemindUnDataView::remindLabel() {
  if (!m_remindLabel) {
    m_remindLabel = std::make_shared<kit::Label>();
    m_remindLabel->setTextColor(kit::Color::black());
    m_remindLabel->setFont(kit::Font::system(18));
    m_remindLabel->setTextAlignment(kit::TextAlignment::Center);
    addSubview(m_remindLabel);
  }
  return m_remindLabel;
}

}  // namespace hl
