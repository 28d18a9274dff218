#pragma once
// The progress HUD: a rounded panel over a view with a spinner, a custom view or
// nothing (text only), a one-line label and a wrapping details label. It covers
// the whole view it is added to (taking its touches), is centred on it, moved by
// xOffset/yOffset, at least minSize big, with `margin` points around its content.
// Hiding can be animated (it fades for kAnimationDuration) and delayed on the
// main run loop's clock; removeFromSuperViewOnHide makes a hidden HUD leave its view.
// A HUD that shows progress (a spinner or a custom view) is a waiting view; a
// text-only one is a message, and the waiting-view calls below never hide it, so
// a message shown after a spinner stays its full time.
// The view tree owns a shown HUD. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"

namespace kit {

class Label;
class ActivityIndicator;

enum class HUDMode { Indeterminate, CustomView, Text };

class ProgressHUD : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  ProgressHUD();
  // A HUD covering `view` (not yet added).
  explicit ProgressHUD(const Rect& frame);
  ~ProgressHUD() override;

  // --- On a view ---------------------------------------------------------------------
  // Makes a HUD covering `view`, adds it as its topmost subview and shows it.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
  // Hides the topmost HUD of `view` that is not already hiding (with
  // removeFromSuperViewOnHide set); false when there is none.
  static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);
  // Hides every HUD of `view`; the number hidden.
  static int hideAllHUDsForView(const std::shared_ptr<View>& view, bool animated);
  static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<View>& view);
  static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<View>& view);

  // --- Waiting views on a view (text-only HUDs left alone) -------------------------------
  // The topmost waiting HUD of `view` that is not already hiding.
  static std::shared_ptr<ProgressHUD> waitingHUDForView(const std::shared_ptr<View>& view);
  // Hides that HUD (removed on hide); false when there is none.
  static bool hideWaitingHUDForView(const std::shared_ptr<View>& view, bool animated);
  // Hides every waiting HUD of `view`; the number hidden.
  static int hideAllWaitingHUDsForView(const std::shared_ptr<View>& view, bool animated);

  // --- Showing and hiding ----------------------------------------------------------------
  void show(bool animated);
  void hide(bool animated);
  // Hides `delay` seconds from now (0: on the next pass of the run loop).
  void hide(bool animated, double delay);
  bool isShowing() const { return m_showing; }
  // True from the start of a hide until it is done.
  bool isHiding() const { return m_hiding; }
  bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
  void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }
  // Runs once the HUD is hidden.
  void setCompletion(std::function<void()> completion) { m_completion = std::move(completion); }

  // --- Content ---------------------------------------------------------------------------
  HUDMode mode() const { return m_mode; }
  // True unless the HUD is text only.
  bool isWaitingView() const { return m_mode != HUDMode::Text; }
  void setMode(HUDMode mode);
  const std::string& labelText() const { return m_labelText; }
  void setLabelText(std::string text);
  const std::string& detailsLabelText() const { return m_detailsText; }
  void setDetailsLabelText(std::string text);
  const Font& labelFont() const { return m_labelFont; }
  void setLabelFont(const Font& font);
  const Font& detailsLabelFont() const { return m_detailsFont; }
  void setDetailsLabelFont(const Font& font);
  const std::shared_ptr<View>& customView() const { return m_customView; }
  void setCustomView(std::shared_ptr<View> view);

  // --- Geometry ----------------------------------------------------------------------------
  double margin() const { return m_margin; }
  void setMargin(double margin);
  double xOffset() const { return m_xOffset; }
  void setXOffset(double offset);
  double yOffset() const { return m_yOffset; }
  void setYOffset(double offset);
  Size minSize() const { return m_minSize; }
  void setMinSize(Size size);
  // The panel's frame in the HUD's coordinates (after layout).
  Rect panelFrame() const;

  std::shared_ptr<Label> label() const { return m_label; }
  std::shared_ptr<Label> detailsLabel() const { return m_detailsLabel; }
  std::shared_ptr<ActivityIndicator> indicator() const { return m_indicator; }

  void layoutSubviews() override;

 private:
  void done();
  void updateIndicator();

  HUDMode m_mode = HUDMode::Indeterminate;
  std::string m_labelText;
  std::string m_detailsText;
  Font m_labelFont = Font::boldSystem(16);
  Font m_detailsFont = Font::boldSystem(12);
  std::shared_ptr<View> m_customView;
  double m_margin = 20;
  double m_xOffset = 0;
  double m_yOffset = 0;
  Size m_minSize;
  bool m_removeOnHide = false;
  bool m_showing = false;
  bool m_hiding = false;
  TimerId m_hideTimer = 0;
  std::function<void()> m_completion;

  std::shared_ptr<View> m_panel;
  std::shared_ptr<ActivityIndicator> m_indicator;
  std::shared_ptr<Label> m_label;
  std::shared_ptr<Label> m_detailsLabel;
};

}  // namespace kit
