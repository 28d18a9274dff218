#pragma once
// The parent's vote on a notice. The notice detail opens it with the notice's vote
// options and message id; this is the part it needs: sending the chosen option
// ("sendVote") for the current child, and going back once the server took it. The
// screen's own layout comes with the votes' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl {

class ParentVoteViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "投票";
  static constexpr const char* kRequestFailed = "请求失败";

  void viewDidLoad() override;

  const std::vector<MessageDetailVoteJsonHomeAndSchoolDTO>& voteOptionArr() const { return m_options; }
  void setVoteOptionArr(std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> options) { m_options = std::move(options); }
  const std::string& messageId() const { return m_messageId; }
  void setMessageId(std::string id) { m_messageId = std::move(id); }

  // Votes for option `index` (in the order given) for the current child; an index
  // outside the options sends nothing. A taken vote pops this screen; a refusal
  // shows the server's text, a failure "请求失败".
  void voteForOption(std::size_t index);

 private:
  std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> m_options;
  std::string m_messageId;
};

}  // namespace hl
