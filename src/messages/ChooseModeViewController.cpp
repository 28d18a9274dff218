/*
 * Turns the homework template list into a picker that hands back one template's text and leaves
 * the screen. A row tapped here answers through homeworkDelegate, while a choice made in the
 * pushed search screen answers through delegate.
 */
#include "messages/ChooseModeViewController.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace hl {

ChooseModeViewController::ChooseModeViewController(const std::string& initWithTemplateType) {
  templateType = initWithTemplateType;
}

void ChooseModeViewController::viewDidLoad() {
  // The base goes first: buttonView is used unchecked below, so it must exist by then.
  HomeworkModeViewController::viewDidLoad();
  setTitle(kTitle);
  buttonView->setHidden(true);
  const kit::Rect screen = kit::Screen::mainBounds();
  tableView()->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight));
}

void ChooseModeViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  const TemplateListDTO* item = templateAt(indexPath);
  if (!item) return;
  // Copied before the callback, because item points into data this method does not own.
  const std::string text = item->templateText;
  if (auto d = homeworkDelegate.lock()) d->onReturnSelectedHomeworkModel(text);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void ChooseModeViewController::searchBackgroundBtnAction() {
  pushTemplateSearch(TemplateSearchViewController::kEnterChooser);
}

void ChooseModeViewController::tableViewdidSelectRowAtIndexPathDelegate(const std::string& templateText) {
  // The search screen has popped itself: this screen is on top again.
  auto keep = shared_from_this();
  // The pop may release the navigation stack's reference to this screen; keep holds it alive so
  // that delegate can still be read afterwards.
  if (auto navigation = navigationController()) navigation->popViewController(true);
  if (auto d = delegate.lock()) d->tableViewdidSelectRowAtIndexPathChooseModeViewDelegate(templateText);
}

}  // namespace hl
