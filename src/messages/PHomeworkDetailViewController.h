#pragma once
// The parent's homework detail ("作业详情"): sender, text, pictures (a row only when
// there are pictures) and voice note, with the reply-and-call bar. It loads the
// detail and sends the read mark once, on its first appearance.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <string>

#include "messages/ParentMessageDetailViewController.h"

namespace hl {

class PHomeworkDetailViewController : public ParentMessageDetailViewController {
 public:
  static constexpr const char* kTitle = "作业详情";

  void viewWillAppear(bool animated) override;
  std::string smsType() const override { return "14"; }

 protected:
  std::string detailTitle() const override { return kTitle; }
  double initialBottomGap() const override { return kBarHeight; }
  bool showsPictureRow() const override;
};

}  // namespace hl
