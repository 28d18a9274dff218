#pragma once
// The post composer, opened by the class feed's "发言" with the user's classes. For
// now it is the titled screen the feed pushes; the composer's own work completes it.
// Main thread only.
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"

namespace hl {

class SendMoodViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "发言";
  // initWithNibNameAndClassroomList:bundle:classroomListArr:
  explicit SendMoodViewController(std::vector<MyClassListDTO> classroomListArr)
      : classroomListArr(std::move(classroomListArr)) {}
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(kit::Color::whiteColor());
  }
  std::vector<MyClassListDTO> classroomListArr;
};

}  // namespace hl
