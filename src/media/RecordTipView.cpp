/*
 * Builds two translucent recording tips over the same background picture, each with a caption from
 * recordTipLabel. The first switches between a white and a red state and shows the volume as a
 * numbered picture; the second never changes after construction.
 */
#include "media/RecordTipView.h"

#include <algorithm>
#include <cmath>

namespace hl {
namespace {

// The caption sits 10 points above the bottom edge: in a height of 150 it spans 120 to 140.
std::shared_ptr<kit::Label> recordTipLabel(const kit::Rect& bounds, const std::string& text) {
  auto label = std::make_shared<kit::Label>(kit::Rect(0, bounds.size.height - 30, bounds.size.width, 20));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setFont(kit::Font::system(14));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextColor(kit::Color::whiteColor());
  label->setText(text);
  return label;
}

}  // namespace

RecordTipView::RecordTipView(const kit::Rect& frame) : kit::ImageView(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(kit::Color::clear());
  setImage(kit::Image::named("record_bg"));
  setAlpha(0.7);
  m_tipIcon = std::make_shared<kit::ImageView>();
  m_tipIcon->setBackgroundColor(kit::Color::clear());
  addSubview(m_tipIcon);
  m_tipText = recordTipLabel(bounds(), kWhiteText);
  addSubview(m_tipText);
  // Comes last because it uses both the icon and the label.
  setWhiteState();
}

// Centres the icon horizontally: a width of 160 gives x = 65. Both states call it, so a changed
// size takes effect at the next state change.
void RecordTipView::placeIcon() { m_tipIcon->setFrame(kit::Rect((bounds().size.width - 30) / 2, 20, 30, 50)); }

void RecordTipView::setWhiteState() {
  placeIcon();
  m_tipIcon->setImage(kit::Image::named("record_animate_1"));
  m_tipText->setTextColor(kit::Color::whiteColor());
  m_tipText->setText(kWhiteText);
}

void RecordTipView::setRedState() {
  placeIcon();
  m_tipIcon->setImage(kit::Image::named("voicesearch_nonetwork"));
  m_tipText->setTextColor(kit::Color::rgba(1, 0, 0));
  m_tipText->setText(kRedText);
}

// Changes the picture only; caption and colour stay as the last state left them. The index is not
// checked here.
void RecordTipView::setVolumeIndex(long index) {
  m_tipIcon->setImage(kit::Image::named("record_animate_" + std::to_string(index)));
}

// Rounds up, so any sound above zero shows at least 1: 0 gives 0, 0.01 gives 1, 1 gives 10. NaN
// becomes 0 first, as clamp would pass it through and its conversion to long is undefined.
long RecordTipView::volumeIndexForLevel(float level) {
  const float clamped = std::clamp(std::isnan(level) ? 0.0f : level, 0.0f, 1.0f);
  return static_cast<long>(std::ceil(clamped * 10.0f));
}

RoecordTimeTooShortTipView::RoecordTimeTooShortTipView(const kit::Rect& frame) : kit::ImageView(frame) {
  setImage(kit::Image::named("record_bg"));
  setAlpha(0.7);
  // The position is fixed, so the picture is centred only in a view 160 wide.
  auto picture = std::make_shared<kit::ImageView>(kit::Rect(40, 10, 80, 80));
  picture->setImage(kit::Image::named("voice_to_short"));
  picture->setBackgroundColor(kit::Color::clear());
  addSubview(picture);
  addSubview(recordTipLabel(bounds(), kText));
}

}  // namespace hl
