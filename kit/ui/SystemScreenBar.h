#pragma once
// The bar across the top of the phone's own screens (the composers, the camera):
// 64 points high under the status bar, light grey with a hairline below, the title
// in the middle and up to two text buttons at the sides. The buttons are returned
// so that the screen can enable or find them. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class Button;
class Label;

struct SystemScreenBar {
  static constexpr double kHeight = 64;

  std::shared_ptr<View> view;
  std::shared_ptr<Label> title;
  std::shared_ptr<Button> left;   // null when no left title was given
  std::shared_ptr<Button> right;  // null when no right title was given

  // `width` is the screen's; an empty button title means no button on that side.
  static SystemScreenBar make(double width, const std::string& title, const std::string& leftTitle,
                              std::function<void()> leftAction, const std::string& rightTitle,
                              std::function<void()> rightAction);
};

// A composer's recipients line: `label` and the recipients joined by "、".
std::string composerRecipientsLine(const std::string& label, const std::vector<std::string>& recipients);

}  // namespace kit
