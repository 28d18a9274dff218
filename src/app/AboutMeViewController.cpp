/*
 * Builds the about page in code. viewDidLoad sets the title and ground colour, then calls the
 * three accessors purely for their effect: each makes its view, adds it to the page and keeps it
 * in a member, so later calls return the same one. The version label takes its position from the
 * emblem above it, while the signature is placed from the bottom of the screen.
 */
#include "app/AboutMeViewController.h"

#include "kit/foundation/Config.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

kit::Color grey() { return Expanded::colorWithHexString("#5b5b5b").value_or(kit::Color::black()); }

}  // namespace

void AboutMeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(Expanded::colorWithHexString("#F1F2F3").value_or(kit::Color::whiteColor()));
  appVersionImage();
  appVersionLabel();
  appSignature();
}

std::shared_ptr<kit::ImageView> AboutMeViewController::appVersionImage() {
  if (!m_appVersionImage) {
    const double width = kit::Screen::mainBounds().width();
    const double barBottom = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
    // Centred by halving what the 50-point width leaves over: on a screen 320 wide, x is 135. A
    // bar ending at 64 puts the top at 164 and the bottom at 232.
    m_appVersionImage = std::make_shared<kit::ImageView>(kit::Rect((width - 50) / 2, barBottom + 100, 50, 68));
    m_appVersionImage->setImage(kit::Image::named("qe_about_us_image"));
    view()->addSubview(m_appVersionImage);
  }
  return m_appVersionImage;
}

std::shared_ptr<kit::Label> AboutMeViewController::appVersionLabel() {
  if (!m_appVersionLabel) {
    const double width = kit::Screen::mainBounds().width();
    // Goes through the accessor, not the member, so the emblem exists and has a frame whichever of
    // the two is asked for first.
    m_appVersionLabel = std::make_shared<kit::Label>(kit::Rect(0, appVersionImage()->frame().maxY(), width, 50));
    m_appVersionLabel->setFont(kit::Font::system(12));
    m_appVersionLabel->setTextColor(grey());
    m_appVersionLabel->setTextAlignment(kit::TextAlignment::Center);
    m_appVersionLabel->setNumberOfLines(0);
    const kit::Config& config = kit::Config::shared();
    m_appVersionLabel->setText(config.string("settings.displayName") + " :v" + config.string("settings.shortVersion") +
                               "\n");
    view()->addSubview(m_appVersionLabel);
  }
  return m_appVersionLabel;
}

std::shared_ptr<kit::Label> AboutMeViewController::appSignature() {
  if (!m_appSignature) {
    const kit::Rect screen = kit::Screen::mainBounds();
    m_appSignature = std::make_shared<kit::Label>(kit::Rect(0, screen.height() - 60 - 25, screen.width(), 25));
    m_appSignature->setFont(kit::Font::system(12));
    m_appSignature->setTextColor(grey());
    m_appSignature->setTextAlignment(kit::TextAlignment::Center);
    m_appSignature->setText(kSignature);
    view()->addSubview(m_appSignature);
  }
  return m_appSignature;
}

}  // namespace hl
