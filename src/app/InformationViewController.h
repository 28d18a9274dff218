#pragma once
// The "消息" page shell: a list page with a title whose back button asks its owner to
// show the side menu. It fetches nothing.
//
// Owned by the controller that shows it. Main thread only.
#include <memory>

#include "app/SpeRefreshAndLoadViewController.h"

namespace hl {

class InformationViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kTitle = "消息";

  // A plain list without refresh controls, automatic refresh or bottom bar.
  InformationViewController();
  void viewDidLoad() override;
  // Asks mDelegate to show the side menu.
  void backBtnToClicked() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
};

}  // namespace hl
