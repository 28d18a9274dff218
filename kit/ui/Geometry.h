/*
 * Plain value types for geometry, compared member by member with exact floating-point equality.
 * Rect keeps its size as given, negative or not; the min and max accessors sort the two edges, and
 * hit testing builds on them.
 */
#pragma once
// Points, sizes, rectangles and insets in points (the platform's CGFloat geometry).
#include <algorithm>

namespace kit {

using Float = double;

struct Point {
  Float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  Float width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  Float top = 0, left = 0, bottom = 0, right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(Float x, Float y, Float w, Float h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  Float x() const { return origin.x; }
  Float y() const { return origin.y; }
  Float width() const { return size.width; }
  Float height() const { return size.height; }
  // With x 10 and width -4, minX gives 6 and maxX gives 10.
  Float minX() const { return std::min(origin.x, origin.x + size.width); }
  Float minY() const { return std::min(origin.y, origin.y + size.height); }
  Float maxX() const { return std::max(origin.x, origin.x + size.width); }
  Float maxY() const { return std::max(origin.y, origin.y + size.height); }
  Float midX() const { return origin.x + size.width / 2; }
  Float midY() const { return origin.y + size.height / 2; }
  // Right and bottom edges are outside, so a point on the border between two adjoining rectangles
  // belongs to one only.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Insets wider than the rectangle leave a negative size: width 10 less 6 and 6 is -2, which
  // isEmpty reports.
  Rect inset(const EdgeInsets& i) const {
    return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace kit
