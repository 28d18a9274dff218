#pragma once
// One value of the ring chart: its name for the legend, its colour, and its share of
// the full circle (1.0 the whole ring, 0.25 a quarter). A value.
#include <string>
#include <utility>

#include "kit/ui/Color.h"

namespace hl {

struct CSPercentageColor {
  std::string title;
  kit::Color color;
  float percentage = 0;

  CSPercentageColor() = default;
  // initWithTitle:color:percentage:
  CSPercentageColor(std::string title_, kit::Color color_, float percentage_)
      : title(std::move(title_)), color(std::move(color_)), percentage(percentage_) {}
};

}  // namespace hl
