#include "messages/PHomeworkListViewController.h"

namespace hl {

void PHomeworkListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
