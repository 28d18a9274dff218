#pragma once
// The teacher's sent invitations ("邀请使用客户端"): the sent-message mailbox for
// message type "8". A row opens the invitation's detail; the right button opens a
// new invitation composer. Owned by the navigation controller. Main thread only.
#include <memory>
#include <string>

#include "messages/HomeworkListViewController.h"

namespace hl {

class InvitationListViewController : public HomeworkListViewController {
 public:
  static constexpr const char* kTitle = "邀请使用客户端";

  InvitationListViewController() { smsMessageTypeStr = "8"; }

 protected:
  std::string mailboxTitle() const override { return kTitle; }
  std::shared_ptr<kit::ViewController> makeDetail(const HomeworkListOutboxListDTO& item) override;
  std::shared_ptr<kit::ViewController> makeComposer() override;
};

}  // namespace hl
