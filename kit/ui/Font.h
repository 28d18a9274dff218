#pragma once
// A font as the screens ask for it: the system font of a size, bold or italic or
// neither, or a named family. Measuring and drawing map it onto an installed font (see TextMeasure).
#include <string>

namespace kit {

struct Font {
  double pointSize = 17;
  bool bold = false;
  std::string family;  // empty: the system font
  bool italic = false;

  static Font system(double size) { return {size, false, {}, false}; }
  static Font boldSystem(double size) { return {size, true, {}, false}; }
  static Font italicSystem(double size) { return {size, false, {}, true}; }
  static Font named(std::string family, double size) { return {size, false, std::move(family), false}; }
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace kit
