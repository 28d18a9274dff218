#pragma once
// An empty class message page: the pull-to-refresh list base with no state of its
// own and a data request that does nothing, so it shows only what the base shows
// with no data. No screen opens it; the developer menu does. Main thread only.
#include "app/SpeRefreshAndLoadViewController.h"

namespace hl {

class ClassMessageViewController : public SpeRefreshAndLoadViewController {
 public:
  ClassMessageViewController();
  void requestData(bool firstPage) override;
};

}  // namespace hl
