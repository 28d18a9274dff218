#include "messages/OfficeMessageListViewController.h"

namespace hl {

void OfficeMessageListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
