#pragma once
// The older range chooser "发送范围": an all-classes row, then the classes the user
// manages and those the user joined, as the local store lists them. "确认" posts
// "SendMoodSelectClassFinish" with [ids joined by ",", [names]] of the ticked
// classes (nothing when none is ticked) and goes back. Tapping a row ticks or
// unticks it; the all-classes row ticks or unticks every row.
//
// Nothing in the app opens it (the composer still answers its notice). Owned by
// the navigation controller that shows it. Main thread only.
#include <memory>
#include <vector>

#include "app/BaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "feed/SendMoodSelectCell.h"

namespace hl {

class SendMoodSelectClassViewController : public BaseViewController {
 public:
  static constexpr const char* kTitle = "发送范围";
  static constexpr const char* kConfirmTitle = "确认";
  static constexpr const char* kSendMoodSelectClassFinish = "SendMoodSelectClassFinish";

  // init: reads the user's classes from the local store.
  SendMoodSelectClassViewController();

  void viewDidLoad() override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  void confirm();

  std::vector<MyClassListDTO> tablist;
  // One per row, made once: row 0 is the all-classes row, row k the class k − 1.
  std::vector<std::unique_ptr<SendMoodSelectCell>> cells;
  std::shared_ptr<kit::TableView> tableView;
};

}  // namespace hl
