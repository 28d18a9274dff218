#pragma once
// The template manager: the templates of every kind under their tabs, a row tap
// opening the detail, and swipe to delete ("删除"). A delete is sent 0.3 s after
// the swipe's confirmation; a second confirmation of the same template within that
// time replaces the first, so one request goes out. The answer's text is always
// shown; a success removes the row of that template wherever the list has it by
// then (after a refresh it may stand elsewhere, or be gone).
//
// Owned by the navigation controller that shows it; main thread only.
#include <map>
#include <string>

#include "kit/foundation/RunLoop.h"
#include "messages/HomeworkModeViewController.h"

namespace hl {

class ManageModeViewController : public HomeworkModeViewController {
 public:
  static constexpr const char* kTitle = "模板管理";
  static constexpr const char* kDeleteTitle = "删除";
  static constexpr double kDeleteDelay = 0.3;

  ManageModeViewController() = default;
  ~ManageModeViewController() override;

  void viewDidLoad() override;

  // --- Swipe to delete ------------------------------------------------------------------------
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  std::string titleForDeleteConfirmationButton(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Schedules the delete of the row's template (replacing one pending for it).
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;
  // Sends "userTemplateDelete" for the template.
  void deleteCell(const std::string& templateId);

 private:
  void didDeleteTemplate(const std::string& templateId, const kit::Json& answer);

  // Template id -> its scheduled delete.
  std::map<std::string, kit::TimerId> m_pendingDeletes;
};

}  // namespace hl
