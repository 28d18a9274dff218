/*
 * Opens a picture by animating a copy of the avatar's image view, so the avatar itself never
 * moves. showImage records the avatar's window frame in one shared slot, puts copy and cover on
 * the key window, and hooks a tap to hideImage. hideImage receives only the recognizer, so it
 * finds the cover through the tapped view, the copy by tag and the way back in that slot.
 */
#include "ui/SJAvatarBrowser.h"

#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

kit::Rect& oldFrame() {
  static kit::Rect frame;
  return frame;
}

constexpr int kCopyTag = 1;

}  // namespace

void SJAvatarBrowser::showImage(const std::shared_ptr<kit::ImageView>& avatarImageView) {
  auto window = kit::Application::shared().keyWindow();
  if (!avatarImageView || !window) return;
  kit::ImagePtr image = avatarImageView->image();
  kit::Rect screen = kit::Screen::mainBounds();

  auto background = std::make_shared<kit::View>(screen);
  background->setBackgroundColor(kit::Color::black());
  background->setAlpha(0);
  oldFrame() = avatarImageView->convertRect(avatarImageView->bounds(), window.get());
  auto copy = std::make_shared<kit::ImageView>(oldFrame());
  copy->setImage(image);
  copy->setTag(kCopyTag);
  background->addSubview(copy);
  window->addSubview(background);

  background->addGestureRecognizer(
      std::make_shared<kit::TapGestureRecognizer>([](kit::GestureRecognizer& tap) { hideImage(tap); }));

  kit::Size size = image ? image->size() : kit::Size{0, 0};
  // Fits the width and keeps the proportions: a 100 × 50 image on a 320-point screen becomes 160
  // high. No image, or one of zero width, gives height 0 instead of a division by zero.
  double height = size.width > 0 ? size.height * screen.width() / size.width : 0;
  kit::View::animate(kDuration, [copy, background, screen, height] {
    copy->setFrame(kit::Rect(0, (screen.height() - height) / 2, screen.width(), height));
    background->setAlpha(1);
  });
}

void SJAvatarBrowser::hideImage(kit::GestureRecognizer& tap) {
  auto background = tap.view();
  if (!background) return;
  auto copy = background->viewWithTag(kCopyTag);
  kit::Rect back = oldFrame();
  kit::View::animate(
      kDuration,
      [copy, background, back] {
        if (copy) copy->setFrame(back);
        background->setAlpha(0);
      },
      [background](bool) { background->removeFromSuperview(); });
}

}  // namespace hl
