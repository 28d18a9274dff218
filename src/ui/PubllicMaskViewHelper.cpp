#include "ui/PubllicMaskViewHelper.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "ui/FontSizeUtil.h"
#include "ui/MaskView.h"

namespace hl {
namespace {

// The platform's gray colour.
const kit::Color kSystemGray = kit::Color::white(0.5);

}  // namespace

// --- Blocking mask ------------------------------------------------------------------------

void PubllicMaskViewHelper::showMaskViewIn(const std::optional<std::string>& text) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  const double H = screen.height();

  auto mask = std::make_shared<MaskView>(kit::Rect(0, 0, W, H));
  mask->setTag(kMaskViewTag);
  // Without a key window the mask has nowhere to go and is dropped.
  if (auto window = kit::Application::shared().keyWindow()) window->addSubview(mask);

  auto spinner = std::make_shared<kit::ActivityIndicator>(kit::Rect((W - 40) / 2, (H - 40) / 2, 40, 40),
                                                          kit::ActivityIndicatorStyle::WhiteLarge);
  spinner->startAnimating();
  mask->addSubview(spinner);

  auto label = std::make_shared<kit::Label>(kit::Rect(0, spinner->frame().maxY(), W, 30));
  label->setBackgroundColor(kit::Color::clear());
  label->setText(text.value_or(std::string()));
  label->setTextColor(kit::Color::whiteColor());
  label->setFont(kit::Font::system(20));
  label->setTextAlignment(kit::TextAlignment::Center);
  mask->addSubview(label);
}

void PubllicMaskViewHelper::hideMaskView() {
  auto window = kit::Application::shared().keyWindow();
  if (!window) return;
  // A copy: removing changes the list being walked.
  const std::vector<std::shared_ptr<kit::View>> subviews = window->subviews();
  for (const auto& view : subviews) {
    if (view->tag() == kMaskViewTag) {
      view->removeFromSuperview();
      return;
    }
  }
}

// --- Text tip -------------------------------------------------------------------------------

void PubllicMaskViewHelper::showTipViewWith(const std::optional<std::string>& text,
                                            const std::shared_ptr<kit::View>& inSuperView, long withDuration) {
  if (!inSuperView) return;
  auto hud = kit::ProgressHUD::showHUDAddedTo(inSuperView, true);
  hud->setMode(kit::HUDMode::Text);
  hud->setDetailsLabelText(text.value_or(std::string()));
  // The tip is the HUD's only line: it reads at the size of a title (the HUD's own
  // title font), not at the small size of a line under a title.
  hud->setDetailsLabelFont(hud->labelFont());
  hud->setMargin(10);
  // On the short 480-point screens the tip sits higher, clear of the keyboard.
  hud->setYOffset(kit::Screen::mainBounds().height() == 480 ? -40 : 0);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, static_cast<double>(withDuration));
}

void PubllicMaskViewHelper::hideView(const std::shared_ptr<kit::View>& view, bool animated) {
  if (view) kit::ProgressHUD::hideHUDForView(view, animated);
}

// --- Chat tip -------------------------------------------------------------------------------

void PubllicMaskViewHelper::showTipViewWith(const std::optional<std::string>& text, double WhenChattingWithCenter,
                                            long withDuration) {
  (void)withDuration;  // the chat tip keeps its own timing
  const kit::Rect screen = kit::Screen::mainBounds();
  const kit::Font font = kit::Font::system(16);
  const kit::Size size = FontSizeUtil::sizeOfString(text, font, static_cast<long>(screen.width()));

  auto box = std::make_shared<kit::ImageView>(
      kit::Rect((screen.width() - size.width) / 2, WhenChattingWithCenter, size.width, size.height));
  box->setBackgroundColor(kSystemGray);
  if (auto window = kit::Application::shared().keyWindow()) window->addSubview(box);

  auto label = std::make_shared<kit::Label>(box->bounds());
  label->setBackgroundColor(kit::Color::clear());
  label->setNumberOfLines(0);
  label->setLineBreakMode(kit::LineBreak::CharWrap);
  label->setText(text.value_or(std::string()));
  label->setTextColor(kit::Color::black());
  label->setFont(font);
  label->setTextAlignment(kit::TextAlignment::Center);
  box->addSubview(label);

  // The delayed call keeps the tip alive until it has faded, as the platform's did.
  kit::RunLoop::main().after(0.5, [box] { removeCurrentTipView(box); });
}

void PubllicMaskViewHelper::removeCurrentTipView(const std::shared_ptr<kit::View>& view) {
  if (!view) return;
  kit::View::animate(
      1.0, [view] { view->setAlpha(0); }, [view](bool) { view->removeFromSuperview(); });
}

}  // namespace hl
