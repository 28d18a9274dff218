/*
 * Lays out the card form and sends the edited nickname to the platform. The table asks for three
 * rows, and each cell gets this screen as its delegate, so the text field's events come back here
 * and leave the typed text in m_editName. Saving reads that copy, not the field, and ends in a tip
 * whether the platform accepts, refuses or cannot be reached.
 */
#include "classes/ClassCardViewController.h"

#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kClassCardCellIdentifier = "searchClassViewCell";

// Every text field and text view in the tree gives up the keyboard.
void classCardResignInputs(kit::View& view) {
  // Children are visited before the view itself is tested, so inputs nested inside cells are
  // reached too. The view passed in by the caller is not tested, just what lies below it.
  for (const auto& subview : view.subviews()) {
    classCardResignInputs(*subview);
    if (dynamic_cast<kit::TextField*>(subview.get()) || dynamic_cast<kit::TextView*>(subview.get()))
      subview->resignFirstResponder();
  }
}

}  // namespace

void ClassCardViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  auto self = shared_from(this);
  const kit::Rect screen = kit::Screen::mainBounds();
  auto table = mGeneralTableView();
  table->setFrame(kit::Rect(0, 64, screen.width(), screen.height() - 64));
  view()->addSubview(table);
  view()->setBackgroundColor(Expanded::colorWithHexString("#EFFAFE").value_or(kit::Color::whiteColor()));

  // On a 320-point-wide screen the button spans 258 to 301. Its top is 30 from system 7 on and 50
  // before that.
  m_saveBtn = std::make_shared<kit::Button>(
      kit::Rect(screen.width() - 62, kit::Device::systemVersionNumber() >= 7.0 ? 30 : 50, 43, 22.5));
  m_saveBtn->setTitle("保存");
  // The button belongs to this screen and holds the action, so a strong pointer in it would keep
  // the screen alive for good.
  std::weak_ptr<ClassCardViewController> weak = self;
  m_saveBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto card = weak.lock()) card->rightBtnAction();
  });
  // Without a navigation background the button goes on the screen's own view, so saving stays
  // reachable.
  if (navigationBG) {
    navigationBG->setUserInteractionEnabled(true);
    navigationBG->addSubview(m_saveBtn);
  } else {
    view()->addSubview(m_saveBtn);
  }

  // A tap anywhere, on a row too, ends editing; the row still gets its own touch.
  auto endsEditing = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
    if (auto card = weak.lock()) classCardResignInputs(*card->view());
  });
  endsEditing->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(endsEditing);
}

int ClassCardViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 3;
}

std::shared_ptr<kit::TableViewCell> ClassCardViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<ClassListTableViewCell>(table.dequeueReusableCell(kClassCardCellIdentifier));
  if (!cell) {
    cell = std::make_shared<ClassListTableViewCell>(kit::TableViewCellStyle::Default, kClassCardCellIdentifier);
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
  }
  // Set on reused cells as well as new ones, since both pass through here.
  cell->delegate = std::static_pointer_cast<ClassListTableViewCellDelegate>(shared_from(this));
  // All three rows receive the same four values; the index path alone tells them apart.
  cell->creatClassCardViewItem(userName, userType, userNickName, userID, indexPath);
  return cell;
}

double ClassCardViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

std::optional<bool> ClassCardViewController::textFieldShouldBeginEditingClassListTableViewCellDelegate(
    kit::TextField& textField) {
  // m_editName is unset until editing begins. It is copied at the start, at the end and on return,
  // not on each keystroke.
  m_editName = textField.text();
  return true;
}

void ClassCardViewController::textFieldDidEndEditingClassListTableViewCellDelegate(kit::TextField& textField) {
  m_editName = textField.text();
}

std::optional<bool> ClassCardViewController::textFieldShouldReturnClassListTableViewCellDelegate(
    kit::TextField& textField) {
  textField.resignFirstResponder();
  m_editName = textField.text();
  return true;
}

void ClassCardViewController::rightBtnAction() {
  // Covers both a field not yet edited and one left empty; the dereference in the request below
  // relies on it.
  if (!m_editName || m_editName->empty()) {
    showTip(kEmptyNameTip);
    return;
  }
  // Shown after the name check, so the early return leaves no waiting view behind; both handlers
  // take it down before their tip.
  showWaitingView();
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().updateClassroomVisitCard(
      classroomId, *m_editName,
      [self](const kit::Json& answer) {
        self->removeWaitingView();
        // An answer that arrives can still be a refusal, and then the platform's own message is
        // shown.
        self->showTip(envelope::retSucceeded(answer) ? std::string(kSavedTip) : envelope::msg(answer));
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->removeWaitingView();
        self->showTip(kFailedTip);
      });
}

void ClassCardViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

}  // namespace hl
