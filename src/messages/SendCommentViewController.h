#pragma once
// "点评": the comment composer. The homework composer's form for message kind "3"
// (send type "DP") without the subject row; its templates are of kind "3".
//
// Owned by the navigation controller that shows it. Main thread only.
#include "messages/HomeworkViewController.h"

namespace hl {

class SendCommentViewController : public HomeworkViewController {
 public:
  static constexpr const char* kTitle = "点评";

  SendCommentViewController();
  void viewDidLoad() override;

 protected:
  double recipientRowExtra() const override { return 20; }
  double voiceRowReserve() const override { return 80; }
  bool showsSubjectRow() const override { return false; }
  std::string templateType() const override { return "3"; }
  std::shared_ptr<kit::ViewController> makeHistoryList() override;
};

}  // namespace hl
