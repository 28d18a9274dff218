#pragma once
// The teacher's notice detail: header, states, the vote options ("投票详情", a tap
// shows an option's voters), text, voice and one row per picture. Opened by the
// notice mailbox, the pop-ups and the message centre with the message id and kind;
// without a kind it loads as kind "2". Owned by the navigation controller that
// shows it. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "messages/TeacherMessageDetailViewController.h"

namespace hl {

class NotificationDetailViewController : public TeacherMessageDetailViewController {
 public:
  static constexpr const char* kTitle = "通知详情";
  static constexpr const char* kVoteHeader = "投票详情";

  // The kind of the message, as decimal text.
  const std::string& smsMessageType() const { return m_smsMessageType; }
  void setSmsMessageType(std::string type) { m_smsMessageType = std::move(type); }

 protected:
  std::string detailTitle() const override { return kTitle; }
  std::vector<Section> sections() const override {
    return {Section::Header, Section::States, Section::Vote, Section::Content, Section::Voice, Section::Pictures};
  }
  // A notice opened without a kind loads as kind "2".
  std::string detailKind() const override { return m_smsMessageType.empty() ? "2" : m_smsMessageType; }
  void fillHeader(CommentDetailTableViewCell& cell) override;
  double sectionHeaderHeight(Section kind) const override;
  std::shared_ptr<kit::View> sectionHeaderView(Section kind) const override;

 private:
  std::string m_smsMessageType;
};

}  // namespace hl
