#include "feed/ClassMessageViewController.h"

namespace hl {

ClassMessageViewController::ClassMessageViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, true, false) {}

void ClassMessageViewController::requestData(bool firstPage) {
  (void)firstPage;
  // Nothing to ask for: the page lists nothing yet. The pull controls end as after
  // an empty answer.
  reloadDeals();
}

}  // namespace hl
