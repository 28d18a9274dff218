#pragma once
// An sRGB colour with alpha, components 0…1, or a pattern of a named image
// (colorWithPatternImage:). Value type.
#include <string>

namespace kit {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 0;
  std::string patternImage;  // non-empty for a pattern colour

  static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a, {}}; }
  static Color rgb255(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a, {}}; }
  static Color white(double w, double a = 1.0) { return {w, w, w, a, {}}; }
  static Color clear() { return {0, 0, 0, 0, {}}; }
  static Color black() { return {0, 0, 0, 1, {}}; }
  static Color whiteColor() { return {1, 1, 1, 1, {}}; }
  static Color pattern(std::string imageName) { return {0, 0, 0, 1, std::move(imageName)}; }

  Color withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  bool isClear() const { return alpha == 0 && patternImage.empty(); }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace kit
