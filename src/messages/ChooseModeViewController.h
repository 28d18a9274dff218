#pragma once
// The template chooser: the templates of one kind (the composer's own), without the
// tab strip. A row tap gives the template's text to `homeworkDelegate` and pops; a
// result picked in the search it opens reaches `delegate` after both screens have
// popped.
//
// Owned by the navigation controller that shows it; main thread only.
#include <memory>
#include <string>

#include "messages/HomeworkModeViewController.h"
#include "messages/TemplateSearchViewController.h"

namespace hl {

class ChooseModeViewControllerDelegate {
 public:
  virtual ~ChooseModeViewControllerDelegate() = default;
  // The text chosen on the search screen.
  virtual void tableViewdidSelectRowAtIndexPathChooseModeViewDelegate(const std::string& templateText) = 0;
};

class ChooseModeViewController : public HomeworkModeViewController, public TemplateSearchViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "模板选择";

  // The kind is the composer's `smsMessageType` ("14", "2", "3" or "1").
  explicit ChooseModeViewController(const std::string& initWithTemplateType);

  // The base screen without its tab strip; the list fills the screen below the bar.
  void viewDidLoad() override;

  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Opens the search of this kind; its results come back here.
  void searchBackgroundBtnAction() override;
  // A result of that search: pops the chooser, then hands the text on.
  void tableViewdidSelectRowAtIndexPathDelegate(const std::string& templateText) override;

  std::weak_ptr<ChooseModeViewControllerDelegate> delegate;

 protected:
  bool rowsShowDisclosure() const override { return false; }
};

}  // namespace hl
