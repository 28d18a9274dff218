#pragma once
// The invitation composer ("邀请使用客户端"): a home-school message of its own type
// that invites the parents of the teacher's classes to install the client.
//
// Owned by the navigation controller. Main thread only.
#include "messages/HomeworkViewController.h"

namespace hl {

class SendInvitationViewController : public HomeworkViewController {
 public:
  static constexpr const char* kTitle = "邀请使用客户端";

  SendInvitationViewController();

  void viewDidLoad() override;
};

}  // namespace hl
