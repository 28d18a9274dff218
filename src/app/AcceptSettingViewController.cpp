/*
 * Shows a one-row table whose switch mirrors a flag kept by the platform. Each appearance starts a
 * read; its answer is stored in flag and the table reloads, which carries the value through
 * cellForRowAtIndexPath into the cell. A change travels the other way: the cell calls this class
 * as its delegate, which sends the new state and shows a waiting view until the request ends. The
 * request closures hold the controller, so it stays alive while an answer is pending.
 */
#include "app/AcceptSettingViewController.h"

#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A value of the answer as the platform's "%@" wrote it.
std::string textOf(const kit::Json& value) {
  // Text is taken out directly because dump() would put quotes round it. The number 1 comes out as
  // "1", just like the text "1".
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "(null)";
  return value.dump();
}

}  // namespace

void AcceptSettingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  if (m_titleLabel) m_titleLabel->setTextColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  m_tableView = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), kit::TableViewStyle::Plain);
  m_tableView->setBackgroundColor(Expanded::colorWithHexString("#F3F3F3").value_or(kit::Color::whiteColor()));
  // shared_from_this() works only once a shared_ptr owns the controller, so this wiring can't move
  // into the constructor.
  auto self = std::static_pointer_cast<AcceptSettingViewController>(shared_from_this());
  m_tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  view()->addSubview(m_tableView);
}

void AcceptSettingViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  requestReceiveFlag();
}

// --- Reading and writing the setting -------------------------------------------------------------

void AcceptSettingViewController::requestReceiveFlag() {
  auto self = std::static_pointer_cast<AcceptSettingViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().getReceiveFlag(
      [self](const kit::Json& answer) {
        if (envelope::retSucceeded(answer)) {
          // The key is looked up only once it is known to exist. An answer without it passes a
          // null value on, and flag becomes "(null)".
          self->flag = textOf(answer.is_object() && answer.contains("flag") ? answer["flag"] : kit::Json());
          if (self->m_tableView) self->m_tableView->reloadData();
        } else {
          self->showTip(envelope::msg(answer));
        }
      },
      [self](const PlatformError&) { self->showTip(kReadFailedText); });
}

void AcceptSettingViewController::acceptMessageSwitchActionSettingTableViewCellDelegate(kit::Switch& sender) {
  const std::string sent = sender.isOn() ? "1" : "0";
  // The table may drop the cell before the answer comes, so the switch is held weakly and looked
  // for again when it is needed.
  std::weak_ptr<kit::View> weakSwitch = sender.weak_from_this();
  showWaitingView();
  auto self = std::static_pointer_cast<AcceptSettingViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().settingsReceiveFlag(
      sent, kSmsMessageType,
      [self, sent, weakSwitch](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          // Turns the switch to the opposite of what was sent: off after a refused "1", on after a
          // refused "0".
          if (auto control = std::static_pointer_cast<kit::Switch>(weakSwitch.lock())) control->setOn(sent != "1");
        }
        self->removeWaitingView();
        self->showTip(envelope::msg(answer));
      },
      [self](const PlatformError&) {
        self->showTip(kWriteFailedText);
        self->removeWaitingView();
      });
}

void AcceptSettingViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- The table -----------------------------------------------------------------------------------

int AcceptSettingViewController::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int AcceptSettingViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

std::shared_ptr<kit::TableViewCell> AcceptSettingViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SettingTableViewCell>(table.dequeueReusableCell(kReuseIdentifier));
  if (!cell) cell = std::make_shared<SettingTableViewCell>(kit::TableViewCellStyle::Default, kReuseIdentifier);
  // Set on reused cells as well as new ones, so the switch reports to this controller whichever
  // way the cell was obtained.
  cell->m_Delegate = std::static_pointer_cast<SettingTableViewCellDelegate>(
      std::static_pointer_cast<AcceptSettingViewController>(shared_from_this()));
  cell->setAcceptSettingViewCellItem(indexPath, flag);
  return cell;
}

double AcceptSettingViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 50; }

double AcceptSettingViewController::heightForHeaderInSection(kit::TableView&, int) { return 20; }

// Practically nothing: a zero height would fall back to the table's default.
double AcceptSettingViewController::heightForFooterInSection(kit::TableView&, int) { return 0.01; }

}  // namespace hl
