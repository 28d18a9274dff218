#pragma once
// The picker of a homework's (or office message's) school subject. The list is
// fetched anew ("getSubjectList") every time the screen is shown; a tap hands the
// chosen subject to the delegate and pops the screen. A refusal or a failed request
// leaves the earlier list with a tip.
//
// Owned by the navigation controller that shows it; main thread only.
#include <memory>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/Json.h"
#include "messages/SubjectListDTO.h"

namespace hl {

class SubjectSelectViewControllerDelegate {
 public:
  virtual ~SubjectSelectViewControllerDelegate() = default;
  virtual void setSubjectCall(const SubjectListDTO& subject) = 0;
};

class SubjectSelectViewController : public SpeRefreshAndLoadViewController {
 public:
  static constexpr const char* kCellIdentifier = "subjectCell";
  static constexpr double kRowHeight = 40;
  static constexpr const char* kRequestFailed = "请求失败";

  // A grouped list without refresh controls, paging or bottom bar.
  SubjectSelectViewController();
  void viewDidLoad() override;
  // Fetches the subjects.
  void viewWillAppear(bool animated) override;

  // Takes a "getSubjectList" answer: one subject per element of its "data" list.
  void parseSubjectListData(const kit::Json* answer);

  // --- The list ----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  std::vector<SubjectListDTO> subjectArr;
  // The composer that pushed the picker, held weakly: it lies beneath the picker on
  // the navigation stack for as long as the picker is shown.
  std::weak_ptr<SubjectSelectViewControllerDelegate> delegate;
};

}  // namespace hl
