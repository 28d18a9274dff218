#pragma once
// An empty list screen of the score pages: it adds nothing to its base. No screen
// of the app opens it; the developer menu does.
//
// Owned by the navigation controller that shows it. Main thread only.
#include "app/SpeRefreshAndLoadViewController.h"

namespace hl {

class PScoreDetailViewController : public SpeRefreshAndLoadViewController {
 public:
  PScoreDetailViewController() : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, true, false) {}
};

}  // namespace hl
