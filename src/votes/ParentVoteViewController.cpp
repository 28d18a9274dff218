#include "votes/ParentVoteViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "messages/MailboxAnswers.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

void ParentVoteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
}

void ParentVoteViewController::voteForOption(std::size_t index) {
  if (index >= m_options.size()) return;
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  std::weak_ptr<ParentVoteViewController> weak = std::static_pointer_cast<ParentVoteViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendVote(
      m_messageId, m_options[index].voteOption, child,
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (mailbox::answerRet(answer) != 0) {
          PubllicMaskViewHelper::showTipViewWith(mailbox::answerMsg(answer), self->view(), 1);
          return;
        }
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
      [weak](auto&&...) {
        if (auto self = weak.lock()) {
          PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        }
      });
}

}  // namespace hl
