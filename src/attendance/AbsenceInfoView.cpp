/*
 * Places a read-only text view with the given names over a background picture, both built once in
 * the constructor.
 */
#include "attendance/AbsenceInfoView.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl {

AbsenceInfoView::AbsenceInfoView(const kit::Rect& frame, const std::string& names) : kit::View(frame) {
  setBackgroundColor(kit::Color::whiteColor());
  m_background =
      std::make_shared<kit::ImageView>(kit::Rect(10, 15, kit::Screen::mainBounds().width() - 20, 100));
  m_background->setImage(kit::Image::named("reviewInfoBg"));
  m_background->setUserInteractionEnabled(true);
  addSubview(m_background);
  // The text keeps 70 points free on each side: a frame 320 wide leaves 180. The clear background
  // lets the picture show through.
  m_names = std::make_shared<kit::TextView>(kit::Rect(70, 33, frame.width() - 140, frame.height() - 50));
  m_names->setEditable(false);
  m_names->setBackgroundColor(kit::Color::clear());
  m_names->setTextColor(kit::Color::black());
  m_names->setFont(kit::Font::system(16));
  m_names->setText(names);
  addSubview(m_names);
}

}  // namespace hl
