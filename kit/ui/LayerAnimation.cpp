/*
 * Runs keyed animations on top of a view's own transform, which is not written here.
 * addLayerAnimation() records an animation and its start time in one table shared by the views,
 * and starts an empty View::animate() as its end timer. presentationTransform() evaluates the
 * recorded ones at the run loop's current time, by way of timingProgress(), and combines them with
 * the view's transform. Adding, removing and finishing edit the same table, so a serial tells a
 * timer whether its animation is still the one running.
 */
#include "kit/ui/LayerAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/View.h"

namespace kit {
namespace {

// The two inner control points of a cubic Bézier whose ends are fixed at (0, 0) and (1, 1); x is
// time, y is progress.
struct LayerAnimationCurve {
  double x1, y1, x2, y2;
};

LayerAnimationCurve layerAnimationCurveOf(TimingFunction curve) {
  switch (curve) {
    case TimingFunction::EaseIn:
      return {0.42, 0, 1, 1};
    case TimingFunction::EaseOut:
      return {0, 0, 0.58, 1};
    case TimingFunction::EaseInEaseOut:
      return {0.42, 0, 0.58, 1};
    case TimingFunction::Linear:
      break;
  }
  return {0, 0, 1, 1};
}

// One coordinate of the Bézier from 0 to 1 with control values p1 and p2, at t.
double layerAnimationBezier(double p1, double p2, double t) {
  // The start value is 0, so its term is left out. With p1 = 0, p2 = 1 and t = 0.5 this gives
  // 0.375 + 0.125 = 0.5.
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

double timingProgress(TimingFunction curve, double fraction) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // The ends are returned exactly, as the halving below only comes close to them.
  if (curve == TimingFunction::Linear || fraction == 0 || fraction == 1) return fraction;
  const LayerAnimationCurve c = layerAnimationCurveOf(curve);
  // x(t) rises monotonically from 0 to 1 for these curves: halve the interval of t
  // until x(t) is the fraction of the time.
  double low = 0, high = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (low + high) / 2;
    if (layerAnimationBezier(c.x1, c.x2, mid) < fraction) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // The t found on the time curve is read on the progress curve: for EaseIn, a fraction of 0.6575
  // is reached at t = 0.5, where progress is only 0.5.
  return layerAnimationBezier(c.y1, c.y2, (low + high) / 2);
}

AffineTransform Rotation3D::flattened() const {
  const double length = std::sqrt(x * x + y * y + z * z);
  // Without an axis or an angle there is no turn; this also keeps a zero length out of the
  // divisions below.
  if (length == 0 || angle == 0) return AffineTransform::identity();
  const double ux = x / length, uy = y / length, uz = z / length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // The upper 2 x 2 block of the rotation matrix (Rodrigues): where the layer's x
  // and y axes go, seen along z.
  AffineTransform out;
  // About the y axis this leaves a = cos(angle) and d = 1: at 60 degrees the layer is half as
  // wide, at 180 it is mirrored.
  out.a = c + ux * ux * t;
  out.b = uy * ux * t + uz * s;
  out.c = ux * uy * t - uz * s;
  out.d = c + uy * uy * t;
  return out;
}

LayerPropertyAnimation LayerPropertyAnimation::scale(double from, double to) {
  LayerPropertyAnimation animation;
  animation.property = Property::Scale;
  animation.fromScale = from;
  animation.toScale = to;
  return animation;
}

LayerPropertyAnimation LayerPropertyAnimation::rotation(Rotation3D from, Rotation3D to) {
  LayerPropertyAnimation animation;
  animation.property = Property::Rotation;
  // An end with angle 0 takes the other end's axis, so that the angle runs about one axis.
  // transformAt() uses fromRotation's axis throughout, and a zero axis there would flatten to the
  // identity at every progress.
  if (from.angle == 0) {
    from.x = to.x, from.y = to.y, from.z = to.z;
  } else if (to.angle == 0) {
    to.x = from.x, to.y = from.y, to.z = from.z;
  }
  animation.fromRotation = from;
  animation.toRotation = to;
  return animation;
}

AffineTransform LayerPropertyAnimation::transformAt(double progress) const {
  if (property == Property::Scale) {
    const double scale = fromScale + (toScale - fromScale) * progress;
    return AffineTransform::makeScale(scale, scale);
  }
  Rotation3D now = fromRotation;
  // From -pi to 0, a progress of 0.5 gives -pi/2, where a turn about the y axis is seen edge-on.
  now.angle = fromRotation.angle + (toRotation.angle - fromRotation.angle) * progress;
  return now.flattened();
}

double LayerAnimation::totalDuration() const {
  // A repeat count below 1 counts as one run; a duration of 0.5 repeated 2.5 times lasts 1.25.
  return std::max(0.0, duration) * std::max(1.0, repeatCount);
}

AffineTransform LayerAnimation::transformAt(double elapsed) const {
  // The negated test also catches a NaN duration. Nothing is held past the end: the identity
  // leaves the view's own transform, even before the timer has removed the entry.
  if (!(duration > 0) || elapsed < 0 || elapsed >= totalDuration()) return AffineTransform::identity();
  // The time within the current run: with a duration of 0.5, an elapsed 1.2 leaves 0.2, a fraction
  // of 0.4.
  const double fraction = std::fmod(elapsed, duration) / duration;
  const double progress = timingProgress(timing, fraction);
  AffineTransform out = AffineTransform::identity();
  for (const LayerPropertyAnimation& animation : animations) out = out.concat(animation.transformAt(progress));
  return out;
}

// --- A view's layer ------------------------------------------------------------------------

namespace {

struct LayerAnimationRunning {
  std::string key;
  LayerAnimation animation;
  double startTime = 0;
  std::uint64_t serial = 0;  // which addition a finishing timer belongs to
};

struct LayerAnimationsOfView {
  std::weak_ptr<const View> view;  // tells a view that is gone from a new one at its address
  std::vector<LayerAnimationRunning> running;
};

// The running animations by view; main thread only. A view's entry goes when its
// last animation ends or, once the view is gone, at the next look-up.
std::unordered_map<const View*, LayerAnimationsOfView>& layerAnimationTable() {
  static std::unordered_map<const View*, LayerAnimationsOfView> table;
  return table;
}

// Null when nothing runs on the view. The pointer leads into the table and must not be used once
// the view's entry is erased.
std::vector<LayerAnimationRunning>* layerAnimationsOf(const View& view) {
  auto& table = layerAnimationTable();
  std::erase_if(table, [](const auto& entry) { return entry.second.view.expired(); });
  auto it = table.find(&view);
  return it == table.end() ? nullptr : &it->second.running;
}

}  // namespace

void addLayerAnimation(View& view, const std::string& key, LayerAnimation animation, std::function<void()> didStop) {
  static std::uint64_t serials = 0;
  const std::uint64_t serial = ++serials;
  // Keeps one animation per key. It has to come before the entry is fetched below, since removing
  // the last animation erases that entry. The replaced animation's didStop is not called.
  removeLayerAnimation(view, key);
  // Read before the animation is moved into the entry.
  const double total = animation.totalDuration();
  auto& entry = layerAnimationTable()[&view];
  // Needs a view held by a shared_ptr: otherwise this pointer is empty, counts as expired, and the
  // entry goes at the next look-up.
  entry.view = view.weak_from_this();
  entry.running.push_back({key, std::move(animation), RunLoop::main().now(), serial});
  std::weak_ptr<View> weak = view.weak_from_this();
  // An animation block of no changes: the timer that View::runningAnimations counts.
  View::animate(total, {}, [weak, key, serial, didStop = std::move(didStop)](bool) {
    auto owner = weak.lock();
    if (!owner) return;
    auto* running = layerAnimationsOf(*owner);
    if (!running) return;
    // The key alone is not enough: the timer of a replaced animation would end its successor
    // early.
    auto it = std::find_if(running->begin(), running->end(),
                           [&](const LayerAnimationRunning& a) { return a.key == key && a.serial == serial; });
    if (it == running->end()) return;  // replaced or removed: it never finished
    // The table is brought up to date before didStop runs, so the callback can add an animation
    // under the same key.
    running->erase(it);
    if (running->empty()) layerAnimationTable().erase(owner.get());
    if (didStop) didStop();
  });
}

// The result points into the view's list, so adding or removing an animation on that view can
// invalidate it.
const LayerAnimation* layerAnimationForKey(const View& view, const std::string& key) {
  if (auto* running = layerAnimationsOf(view)) {
    for (const LayerAnimationRunning& a : *running) {
      if (a.key == key) return &a.animation;
    }
  }
  return nullptr;
}

std::vector<std::string> layerAnimationKeys(const View& view) {
  std::vector<std::string> keys;
  if (auto* running = layerAnimationsOf(view)) {
    for (const LayerAnimationRunning& a : *running) keys.push_back(a.key);
  }
  return keys;
}

void removeLayerAnimation(View& view, const std::string& key) {
  auto* running = layerAnimationsOf(view);
  if (!running) return;
  std::erase_if(*running, [&](const LayerAnimationRunning& a) { return a.key == key; });
  if (running->empty()) layerAnimationTable().erase(&view);
}

AffineTransform presentationTransform(const View& view) {
  AffineTransform out = AffineTransform::identity();
  if (auto* running = layerAnimationsOf(view)) {
    // Read once, so that animations started at the same time stay in step.
    const double now = RunLoop::main().now();
    for (const LayerAnimationRunning& a : *running) out = out.concat(a.animation.transformAt(now - a.startTime));
  }
  return out.concat(view.transform());
}

// --- Transitions ------------------------------------------------------------------------

void transitionWithView(const std::shared_ptr<View>& view, double duration, ViewTransition transition,
                        const std::function<void()>& changes, std::function<void(bool)> completion) {
  // Applied at once, so the view already has its new content while it turns.
  if (changes) changes();
  std::function<void()> didStop = [completion = std::move(completion)] {
    if (completion) completion(true);
  };
  if (!view) {
    // Without a view there is nothing to turn, but the completion still goes through the timer.
    View::animate(duration, {}, [didStop = std::move(didStop)](bool) { didStop(); });
    return;
  }
  LayerAnimation turn;
  turn.duration = std::max(0.0, duration);
  turn.timing = TimingFunction::EaseInEaseOut;
  switch (transition) {
    case ViewTransition::FlipFromLeft:
      // Half a turn about the vertical axis back to none: the new side comes round.
      turn.animations.push_back(
          LayerPropertyAnimation::rotation(Rotation3D{-std::numbers::pi, 0, 1, 0}, Rotation3D{0, 0, 1, 0}));
      break;
  }
  // Transitions share one key, so a second one on the same view replaces the first, whose
  // completion is then not called.
  addLayerAnimation(*view, kTransitionAnimationKey, std::move(turn), std::move(didStop));
}

}  // namespace kit
