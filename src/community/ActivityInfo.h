#pragma once
// An activity as the screens that open its page pass it on: its id, picture, page
// address, analytics parameter and title. A plain record; the activities' own work
// fills it from their lists.
#include <optional>
#include <string>

namespace hl {

struct ActivityInfo {
  std::string activityid;
  std::string url;     // the picture
  std::string action;  // the page address
  std::optional<std::string> monitorParam;
  std::string title;
};

}  // namespace hl
