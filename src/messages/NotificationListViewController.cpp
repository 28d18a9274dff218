#include "messages/NotificationListViewController.h"

namespace hl {

void NotificationListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
