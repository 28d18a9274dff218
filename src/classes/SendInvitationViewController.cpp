#include "classes/SendInvitationViewController.h"

namespace hl {

SendInvitationViewController::SendInvitationViewController() {
  smsMessageTypeStr = "8";
  sendTypeStr = "YQ";
  isInvitation = true;
}

void SendInvitationViewController::viewDidLoad() {
  HomeworkViewController::viewDidLoad();
  setTitle(kTitle);
}

}  // namespace hl
