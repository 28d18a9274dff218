#pragma once
// How every screen reports results, refusals and failures: a short text tip over a
// view that goes away by itself after a whole number of seconds, a tip placed at a
// given height for the chat and voice controls, and the blocking mask that covers
// the key window with a spinner and a line of text while the system waits.
//
// Class methods only and no state: every call builds new views and hands them to the
// view tree, which owns them from then on. Main thread only; the delayed hides and
// the fade run on the main run loop.
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/View.h"

namespace hl {

class PubllicMaskViewHelper {
 public:
  PubllicMaskViewHelper() = delete;

  // The tag by which the blocking mask is found in the key window.
  static constexpr int kMaskViewTag = 171;

  // --- Blocking mask ----------------------------------------------------------------
  // Adds a new mask with a spinner and the text to the key window (also when one is
  // already there).
  static void showMaskViewIn(const std::optional<std::string>& text);
  // Removes the first mask found among the key window's subviews (back to front).
  static void hideMaskView();

  // --- Text tip ---------------------------------------------------------------------------
  // Shows the text in a text-only progress HUD over `inSuperView` and hides it after
  // `withDuration` seconds.
  static void showTipViewWith(const std::optional<std::string>& text, const std::shared_ptr<kit::View>& inSuperView,
                              long withDuration);
  // Hides the topmost progress HUD inside the view at once.
  static void hideView(const std::shared_ptr<kit::View>& view, bool animated);

  // --- Chat tip ---------------------------------------------------------------------------
  // Shows the text in a grey box on the key window, centred across the screen with
  // its top edge at `WhenChattingWithCenter`; fully visible for 0.5 s, then faded out
  // over 1.0 s and removed, whatever `withDuration` says.
  static void showTipViewWith(const std::optional<std::string>& text, double WhenChattingWithCenter, long withDuration);
  // Fades the chat tip out over 1.0 s and removes it.
  static void removeCurrentTipView(const std::shared_ptr<kit::View>& view);
};

}  // namespace hl
