/*
 * Dresses a view controller before it is displayed and again when it rotates. The display path
 * whitens the bar buttons, swaps in a title label and ends with the bar background; the rotation
 * path changes the background alone. Both go through setBarBackground, which takes its picture
 * from the public backgroundImageName, so the choice of picture lives in one place.
 */
#include "app/ShareViewAppearanceDelegate.h"

#include <memory>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

namespace hl {
namespace {

bool isLandscape(kit::InterfaceOrientation o) {
  return o == kit::InterfaceOrientation::LandscapeLeft || o == kit::InterfaceOrientation::LandscapeRight;
}

// Works only on items whose custom view is a Button; an item without one, or with another kind of
// view, is left as it is.
void whiteTitle(const std::shared_ptr<kit::BarButtonItem>& item) {
  if (!item) return;
  if (auto button = std::dynamic_pointer_cast<kit::Button>(item->customView())) {
    button->setTitleColor(kit::Color::whiteColor(), kit::controlState::Normal);
  }
}

void setBarBackground(kit::ViewController& viewController, kit::InterfaceOrientation orientation) {
  auto nav = viewController.navigationController();
  if (!nav) return;
  nav->navigationBar()->setBackgroundImage(
      kit::Image::named(ShareViewAppearanceDelegate::backgroundImageName(orientation)), kit::BarMetrics::Default);
}

}  // namespace

// The tablet is settled first, so the screen height matters only for a phone in landscape: a
// height of 568 picks the -568h picture, 480 the plain one.
std::string ShareViewAppearanceDelegate::backgroundImageName(kit::InterfaceOrientation orientation) {
  if (kit::Device::isPad()) {
    return isLandscape(orientation) ? "iPadLandscapeNavigationBarBG.png" : "iPadNavigationBarBG.png";
  }
  if (!isLandscape(orientation)) return "iPhoneNavigationBarBG.png";
  return kit::Screen::mainBounds().size.height == 568 ? "iPhoneLandscapeNavigationBarBG-568h.png"
                                                      : "iPhoneLandscapeNavigationBarBG.png";
}

void ShareViewAppearanceDelegate::viewOnWillDisplay(kit::ViewController& viewController, int shareType) {
  (void)shareType;
  kit::NavigationItem& item = viewController.navigationItem();
  if (kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") >= 0) {
    whiteTitle(item.leftBarButtonItem());
    whiteTitle(item.rightBarButtonItem());
    auto label = std::make_shared<kit::Label>();
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::whiteColor());
    label->setText(viewController.title());
    label->setFont(kit::Font::boldSystem(18));
    // Measured after the text and font are set, since the size depends on both.
    label->sizeToFit();
    item.setTitleView(label);
  }
  kit::InterfaceOrientation orientation = kit::Application::shared().statusBarOrientation();
  // On a tablet with system 7.0 or later both blocks run, and this label replaces the one set
  // above, so the 22-point shadowed title wins over the bold 18-point one.
  if (kit::Device::isPad()) {
    auto label = std::make_shared<kit::Label>();
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::whiteColor());
    label->setShadowColor(kit::Color::white(0.5));
    label->setFont(kit::Font::system(22));
    label->setText(viewController.title());
    item.setTitleView(label);
    label->sizeToFit();
  }
  setBarBackground(viewController, orientation);
}

void ShareViewAppearanceDelegate::viewAutorotateToInterfaceOrientation(kit::ViewController& viewController,
                                                                       kit::InterfaceOrientation orientation,
                                                                       int shareType) {
  (void)shareType;
  setBarBackground(viewController, orientation);
}

}  // namespace hl
