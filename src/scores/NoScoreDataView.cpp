/*
 * Builds a picture with a caption below it and places both once, in the constructor, from the size
 * of the frame passed in. The two accessors create their view, add it as a subview on the first
 * call and return that same view afterwards, so the constructor's layout calls are also what puts
 * them on screen.
 */
#include "scores/NoScoreDataView.h"

#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color noScoreColour(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::clear()); }

}  // namespace

NoScoreDataView::NoScoreDataView(const kit::Rect& frame) : kit::View(frame) {
  setBackgroundColor(noScoreColour("#F2F2F2"));
  const double w = frame.width(), h = frame.height();
  // In a 320 by 480 frame the picture sits at x 115, y 162.5 and ends at 267.5.
  noScoreImageView()->setFrame(kit::Rect((w - 90) / 2, (h - 155) / 2, 90, 105));
  // The picture must have its frame by now, since the caption's top is read from it: 267.5 + 19 =
  // 286.5 in the same example.
  noScoreLabel()->setFrame(kit::Rect(0, noScoreImageView()->frame().maxY() + 19, w, 30));
}

std::shared_ptr<kit::ImageView> NoScoreDataView::noScoreImageView() {
  if (!m_noScoreImageView) {
    m_noScoreImageView = std::make_shared<kit::ImageView>();
    m_noScoreImageView->setImage(kit::Image::named(kImage));
    addSubview(m_noScoreImageView);
  }
  return m_noScoreImageView;
}

std::shared_ptr<kit::Label> NoScoreDataView::noScoreLabel() {
  if (!m_noScoreLabel) {
    m_noScoreLabel = std::make_shared<kit::Label>();
    m_noScoreLabel->setText(kText);
    m_noScoreLabel->setFont(kit::Font::system(18));
    m_noScoreLabel->setTextColor(noScoreColour("#787878"));
    m_noScoreLabel->setTextAlignment(kit::TextAlignment::Center);
    m_noScoreLabel->setBackgroundColor(kit::Color::clear());
    addSubview(m_noScoreLabel);
  }
  return m_noScoreLabel;
}

}  // namespace hl
