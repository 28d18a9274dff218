#pragma once
// The voters of one vote option of a notice. The message details open it with the
// option and its voters; the votes' own screens fill in the list with their
// subsystem. Owned by the navigation controller that shows it. Main thread only.
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl {

class VoteDetailViewController : public BaseViewController {
 public:
  const MessageDetailVoteJsonHomeAndSchoolDTO& messageDetailVoteJsonHomeAndSchoolDto() const { return m_option; }
  void setMessageDetailVoteJsonHomeAndSchoolDto(MessageDetailVoteJsonHomeAndSchoolDTO option) {
    m_option = std::move(option);
  }
  const std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO>& voteForAgree() const { return m_voters; }
  void setVoteForAgree(std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> voters) {
    m_voters = std::move(voters);
  }

 private:
  MessageDetailVoteJsonHomeAndSchoolDTO m_option;
  std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> m_voters;
};

}  // namespace hl
