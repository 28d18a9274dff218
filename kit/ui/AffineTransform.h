#pragma once
// A 2-D affine transform in the platform's row-vector form: a point (x, y) maps to
//   (a·x + c·y + tx,  b·x + d·y + ty).
// A view's transform is applied about its centre (see View::setTransform). With y
// pointing down, a positive rotation turns clockwise on screen, as on the platform.
// A value type; safe on any thread.
#include <cmath>

#include "kit/ui/Geometry.h"

namespace kit {

struct AffineTransform {
  Float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // --- Making -------------------------------------------------------------------------
  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform makeScale(Float sx, Float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static constexpr AffineTransform makeTranslation(Float x, Float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform makeRotation(Float radians) {
    const Float cosine = std::cos(radians), sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
  }

  // --- Combining ----------------------------------------------------------------------
  // This transform followed by `then` (the platform's Concat(this, then)).
  constexpr AffineTransform concat(const AffineTransform& then) const {
    return {a * then.a + b * then.c,
            a * then.b + b * then.d,
            c * then.a + d * then.c,
            c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
  }
  // The transform that undoes this one. A singular transform (a zero scale) has no
  // inverse; like the platform, it is then returned unchanged.
  constexpr bool isInvertible() const { return determinant() != 0; }
  constexpr AffineTransform inverted() const {
    const Float det = determinant();
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }

  // --- Applying -----------------------------------------------------------------------
  constexpr Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The smallest upright rectangle holding the transformed rectangle.
  Rect apply(const Rect& r) const {
    const Point corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                              apply({r.maxX(), r.maxY()})};
    Float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
  }

  constexpr bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // Only scales along the axes (no rotation, shear or translation).
  constexpr bool isScale() const { return b == 0 && c == 0 && tx == 0 && ty == 0; }
  constexpr Float determinant() const { return a * d - b * c; }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace kit
