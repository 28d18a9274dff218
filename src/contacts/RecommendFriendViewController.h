#pragma once
// Recommending the app to friends. For now it is what the side menu needs: a base
// screen made with init and pushed. The recommendation comes with the contacts'
// own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>

#include "app/BaseViewController.h"

namespace hl {

class RecommendFriendViewController : public BaseViewController {
 public:
  RecommendFriendViewController();
  ~RecommendFriendViewController() override;
};

}  // namespace hl
