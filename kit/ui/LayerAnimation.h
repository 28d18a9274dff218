#pragma once
// Keyed animations of a view's layer, as the platform's property animations and
// their groups: the scale, or a turn about an axis in space, from one value to
// another over a duration along a timing curve; and view transitions (a flip),
// which play such an animation on the view whose content changes. The kit gives a
// view its final values at once (View::animate); these animations say how the
// layer moves on the way there, and presentationTransform gives its transform at
// any moment.
// The records are value types, safe on any thread; the functions that take a view
// are main-thread only, like the view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AffineTransform.h"

namespace kit {

// The platform's named timing curves: cubic Béziers from (0, 0) to (1, 1).
enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

// How far the value has gone (0 to 1) at `fraction` (0 to 1, clamped) of the time.
double timingProgress(TimingFunction curve, double fraction);

// A turn by `angle` radians about the axis (x, y, z) through the layer's centre; the
// axis need not be of unit length. A zero axis or angle is no turn.
struct Rotation3D {
  double angle = 0;
  double x = 0, y = 0, z = 1;

  // The turn drawn flat: what it does to the layer's plane seen straight on
  // (orthographic, no perspective), so a half turn about the vertical axis mirrors
  // the layer left to right. About the z axis it is AffineTransform::makeRotation.
  AffineTransform flattened() const;
};

struct LayerPropertyAnimation {
  enum class Property { Scale, Rotation };
  Property property = Property::Scale;
  double fromScale = 1, toScale = 1;
  Rotation3D fromRotation, toRotation;

  static LayerPropertyAnimation scale(double from, double to);
  // Turns from `from` to `to`, both about the axis of the one that turns (a turn to
  // or from none keeps the other's axis).
  static LayerPropertyAnimation rotation(Rotation3D from, Rotation3D to);

  // The value at `progress` (0 to 1, already timed), as a transform of the layer.
  AffineTransform transformAt(double progress) const;
};

// A group of property animations played together (one animation is a group of one).
struct LayerAnimation {
  std::vector<LayerPropertyAnimation> animations;
  double duration = 0.25;  // the platform's default
  TimingFunction timing = TimingFunction::Linear;
  // Plays; 0 counts as 1 (played once).
  double repeatCount = 1;

  double totalDuration() const;
  // The group's transform `elapsed` seconds after it started: each animation's
  // value, applied in the group's order; a repeat starts from the beginning; past
  // the end (or before the start) identity, as an animation removed on completion
  // leaves the layer's own transform.
  AffineTransform transformAt(double elapsed) const;
};

// --- A view's layer ------------------------------------------------------------------------

class View;

// Adds `animation` to the layer of `view` under `key` (one of the same key is
// replaced and never reports its end). It runs from now on the main run loop's
// clock, counts in View::runningAnimations, and after its total duration is removed
// and `didStop` runs. It changes no property of the view, only how the layer is
// drawn on the way. The animations of a view end with it.
void addLayerAnimation(View& view, const std::string& key, LayerAnimation animation,
                       std::function<void()> didStop = {});
// The animation running under `key`; null when there is none.
const LayerAnimation* layerAnimationForKey(const View& view, const std::string& key);
std::vector<std::string> layerAnimationKeys(const View& view);
// Ends an animation at once, without its didStop.
void removeLayerAnimation(View& view, const std::string& key);
// The transform the layer of `view` is drawn with now: its running animations'
// transforms at their elapsed time, in the order they were added, then
// view.transform().
AffineTransform presentationTransform(const View& view);

// --- Transitions ------------------------------------------------------------------------

// The key a transition's animation runs under.
inline constexpr const char* kTransitionAnimationKey = "transition";

enum class ViewTransition {
  // The view turns over about its vertical axis, its left edge coming forward: the
  // new content is seen from behind (mirrored) at first and upright at the end.
  FlipFromLeft,
};

// Runs `changes` at once (the view's new content: subviews exchanged, added or
// removed) and plays `transition` on `view` over `duration`, ease-in-ease-out, as
// its layer's animation kTransitionAnimationKey; `completion(true)` follows after
// the duration.
void transitionWithView(const std::shared_ptr<View>& view, double duration, ViewTransition transition,
                        const std::function<void()>& changes, std::function<void(bool)> completion = {});

}  // namespace kit
