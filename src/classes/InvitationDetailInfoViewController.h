#pragma once
// The detail of one sent invitation ("邀请详情"): the sender row with the recipients
// panel behind its expand button, the delivery and reply states ("状态"), the text
// ("内容", a long press offers "复制"), the voice row and one row per picture.
// Loaded once, on the first appearance, for the id the list sets before the push.
// Owned by the navigation controller. Main thread only.
#include <string>
#include <vector>

#include "messages/TeacherMessageDetailViewController.h"

namespace hl {

class InvitationDetailInfoViewController : public TeacherMessageDetailViewController {
 public:
  static constexpr const char* kTitle = "邀请详情";

 protected:
  std::string detailTitle() const override { return kTitle; }
  std::string detailKind() const override { return "8"; }
  std::vector<Section> sections() const override {
    return {Section::Header, Section::States, Section::Content, Section::Voice, Section::Pictures};
  }
};

}  // namespace hl
