#include "messages/CommentListViewController.h"

namespace hl {

void CommentListViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
