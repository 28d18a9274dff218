#include "community/TopicDetailViewController.h"

namespace hl {

void TopicDetailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
