#pragma once
// The teacher's homework detail: header, states ("状态"), text ("内容"), voice and one
// row per picture. Opened by the homework mailbox, the pop-ups and the message
// centre with the message id. Owned by the navigation controller that shows it.
// Main thread only.
#include <string>
#include <vector>

#include "messages/TeacherMessageDetailViewController.h"

namespace hl {

class HomeworkDetailViewController : public TeacherMessageDetailViewController {
 public:
  static constexpr const char* kTitle = "作业详情";

 protected:
  std::string detailTitle() const override { return kTitle; }
  std::vector<Section> sections() const override {
    return {Section::Header, Section::States, Section::Content, Section::Voice, Section::Pictures};
  }
};

}  // namespace hl
