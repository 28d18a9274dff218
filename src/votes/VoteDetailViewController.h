#pragma once
// The voters of one vote option of a notice ("投票详情"): the option's text under
// the title and one row per voter (picture, name). The teacher's notice detail opens
// it with the option and its voters; the page fetches nothing and never changes what
// it was given. A page given no voters lists none.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <utility>
#include <vector>

#include "app/BaseViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "ui/LumoImageView.h"

namespace hl {

// One voter: the picture, the name and the row's bottom line.
class VoteDetailTableViewCell : public kit::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellIdentify";
  using kit::TableViewCell::TableViewCell;

  // The voter, or none (the default picture and no name).
  void voteItem(const MessageDetailVoteJsonPersonHomeAndSchoolDTO* voter);

  std::shared_ptr<LumoImageView> userImg();
  std::shared_ptr<kit::Label> userName();
  std::shared_ptr<kit::ImageView> lineBG();

 private:
  std::shared_ptr<LumoImageView> m_userImg;
  std::shared_ptr<kit::Label> m_userName;
  std::shared_ptr<kit::ImageView> m_lineBG;
};

class VoteDetailViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "投票详情";
  static constexpr double kRowHeight = 55;

  const MessageDetailVoteJsonHomeAndSchoolDTO& messageDetailVoteJsonHomeAndSchoolDto() const { return m_option; }
  void setMessageDetailVoteJsonHomeAndSchoolDto(MessageDetailVoteJsonHomeAndSchoolDTO option) {
    m_option = std::move(option);
  }
  // The rows: one a voter.
  const std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO>& voteForAgree() const { return m_voters; }
  void setVoteForAgree(std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> voters) {
    m_voters = std::move(voters);
  }

  void viewDidLoad() override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  std::shared_ptr<kit::Label> titleLittle;
  std::shared_ptr<kit::TableView> voteDetailTableView;

 private:
  MessageDetailVoteJsonHomeAndSchoolDTO m_option;
  std::vector<MessageDetailVoteJsonPersonHomeAndSchoolDTO> m_voters;
};

// The sample page of the voters against ("不同意"): five sample rows of its own.
// Nothing in the app opens it; the developer menu lists it.
class VoteForDisagreeViewController : public VoteDetailViewController {
 public:
  static constexpr const char* kSubtitle = "不同意";
  static constexpr int kSampleRows = 5;

  VoteForDisagreeViewController();
  void viewDidLoad() override;
};

}  // namespace hl
