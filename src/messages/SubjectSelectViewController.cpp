/*
 * Shows the subjects the server returns and reports the tapped one to its delegate. Each
 * appearance sends a request; its answer replaces subjectArr and reloads the table, which reads
 * its row count and texts from that vector. All row lookups check the vector's size, so an index
 * beyond the list does no harm.
 */
#include "messages/SubjectSelectViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

SubjectSelectViewController::SubjectSelectViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

void SubjectSelectViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto self = std::static_pointer_cast<SubjectSelectViewController>(shared_from_this());
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  tableView()->setShowsVerticalScrollIndicator(false);
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
}

void SubjectSelectViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  // The request may outlast the screen. With a weak pointer, an answer that arrives after the pop
  // is dropped and does not touch a dead view.
  std::weak_ptr<SubjectSelectViewController> weak =
      std::static_pointer_cast<SubjectSelectViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getSubjectList(
      [weak](const kit::Json& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (!envelope::retSucceeded(answer)) {
          PubllicMaskViewHelper::showTipViewWith(DictStringForKey(answer, "msg"), self->view(), 1);
          return;
        }
        self->parseSubjectListData(&answer);
      },
      [weak](auto&&...) {
        if (auto self = weak.lock()) {
          PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        }
      });
}

// Builds the new list aside and swaps it in just before the reload, so rows and data agree. An
// answer without a "data" list empties the picker; a null answer changes nothing.
void SubjectSelectViewController::parseSubjectListData(const kit::Json* answer) {
  if (answer == nullptr) return;
  std::vector<SubjectListDTO> subjects;
  if (const kit::Json* data = DictArrayForKey(*answer, "data")) {
    for (const kit::Json& element : *data) {
      SubjectListDTO subject;
      subject.encodeFromDictionary(element);
      subjects.push_back(std::move(subject));
    }
  }
  subjectArr = std::move(subjects);
  tableView()->reloadData();
}

int SubjectSelectViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(subjectArr.size());
}

std::shared_ptr<kit::TableViewCell> SubjectSelectViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, kCellIdentifier);
  const std::size_t row = static_cast<std::size_t>(indexPath.row);
  // A reused cell still shows its former text, so the text is set even when the row has no
  // subject.
  cell->textLabel()->setText(row < subjectArr.size() ? subjectArr[row].subjectName : std::string());
  return cell;
}

double SubjectSelectViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return kRowHeight;
}

// Tiny but not 0, since a grouped table in the manner of UIKit can read 0 as a request for its
// default height.
double SubjectSelectViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.0000001; }

void SubjectSelectViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const std::size_t row = static_cast<std::size_t>(indexPath.row);
  // A negative row turns into a huge unsigned number, so this one check covers both ends.
  if (row >= subjectArr.size()) return;
  // The choice is handed over before the pop; if the delegate is gone, the screen still closes.
  if (auto d = delegate.lock()) d->setSubjectCall(subjectArr[row]);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
