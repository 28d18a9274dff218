/*
 * Deletes templates from a list in two stages. A confirmed swipe starts a short timer kept under
 * the template's id; when it fires, its entry is dropped and the request goes out. The answer's
 * text is shown, and on code 0 the row is looked up by id, removed from the list and then from the
 * table. A failed request just shows a tip and leaves the row.
 */
#include "messages/ManageModeViewController.h"

#include <algorithm>

#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

// A delete whose timer has not fired yet is dropped with the screen and never sent.
ManageModeViewController::~ManageModeViewController() {
  for (auto& [id, timer] : m_pendingDeletes) kit::RunLoop::main().cancel(timer);
}

void ManageModeViewController::viewDidLoad() {
  HomeworkModeViewController::viewDidLoad();
  setTitle(kTitle);
}

bool ManageModeViewController::canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return true; }

std::string ManageModeViewController::titleForDeleteConfirmationButton(kit::TableView&, const kit::IndexPath&) {
  return kDeleteTitle;
}

void ManageModeViewController::commitEditingStyle(kit::TableView&, kit::CellEditingStyle style,
                                                  const kit::IndexPath& indexPath) {
  if (style != kit::CellEditingStyle::Delete) return;
  const TemplateListDTO* item = templateAt(indexPath);
  if (!item) return;
  // The row is remembered by its template, not its place: the list may be reloaded
  // before the delete goes out or its answer comes back.
  const std::string templateId = item->templateId;
  // Overwriting the map entry would not stop the old timer, so it is cancelled first.
  if (auto pending = m_pendingDeletes.find(templateId); pending != m_pendingDeletes.end()) {
    kit::RunLoop::main().cancel(pending->second);
  }
  // The timer holds the screen weakly, so waiting does not keep it alive. The request below holds
  // it strongly, so the answer still finds its view.
  std::weak_ptr<ManageModeViewController> weak =
      std::static_pointer_cast<ManageModeViewController>(shared_from_this());
  m_pendingDeletes[templateId] = kit::RunLoop::main().after(kDeleteDelay, [weak, templateId] {
    auto self = weak.lock();
    if (!self) return;
    self->m_pendingDeletes.erase(templateId);
    self->deleteCell(templateId);
  });
}

void ManageModeViewController::deleteCell(const std::string& templateId) {
  auto self = std::static_pointer_cast<ManageModeViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().userTemplateDelete(
      templateId, [self, templateId](const kit::Json& answer) { self->didDeleteTemplate(templateId, answer); },
      [self](auto&&...) { PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1); });
}

void ManageModeViewController::didDeleteTemplate(const std::string& templateId, const kit::Json& answer) {
  PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), view(), 1);
  if (static_cast<long>(envelope::code(answer, "ret")) != 0) return;
  auto row = std::find_if(templateListArr.begin(), templateListArr.end(),
                          [&](const TemplateListDTO& t) { return t.templateId == templateId; });
  if (row == templateListArr.end()) return;
  // The index is taken before the erase, which invalidates the iterator. The list shrinks before
  // the table is told, so both agree on the row count.
  const int index = static_cast<int>(row - templateListArr.begin());
  templateListArr.erase(row);
  tableView()->deleteRowsAtIndexPaths({kit::IndexPath{0, index}}, kit::TableViewRowAnimation::Left);
}

}  // namespace hl
