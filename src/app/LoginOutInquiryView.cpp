/*
 * Makes the two labels on first request, each with the same look, and adds them to the view at
 * that moment.
 */
#include "app/LoginOutInquiryView.h"

#include "ui/UIColorExpanded.h"

namespace hl {

std::shared_ptr<kit::Label> LoginOutInquiryView::makeLabel() {
  auto label = std::make_shared<kit::Label>();
  label->setFont(kit::Font::system(12));
  // The fallback covers a colour text that cannot be parsed.
  label->setTextColor(Expanded::colorWithHexString("#5b5b5b").value_or(kit::Color::black()));
  label->setTextAlignment(kit::TextAlignment::Center);
  // No frame is set here, so placing the label is left to the caller.
  addSubview(label);
  return label;
}

std::shared_ptr<kit::Label> LoginOutInquiryView::titleLabel() {
  if (!m_titleLabel) m_titleLabel = makeLabel();
  return m_titleLabel;
}

std::shared_ptr<kit::Label> LoginOutInquiryView::contentLabel() {
  if (!m_contentLabel) m_contentLabel = makeLabel();
  return m_contentLabel;
}

}  // namespace hl
