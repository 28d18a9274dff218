#include "messages/HomeworkListViewController.h"

namespace hl {

void HomeworkListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
