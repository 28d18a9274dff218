/*
 * Runs the roll call over one set of shared member objects. A tap in a cell reaches OnSelectChild,
 * which writes the tick into the member and recounts for the bar; sending and reviewing then read
 * the ticks from those same members, so no second list of choices has to be kept in step. The
 * bar's buttons come back through the delegate methods, which send the request or push the next
 * screen. The table and the bar are wired and framed in viewDidLoad, and the count can be shown
 * only after that.
 */
#include "attendance/RollCallViewController.h"

#include "attendance/HistoryRollcallViewController.h"
#include "attendance/RollcallReviewViewController.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/LocalTimeUtil.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

namespace {

// Copies each contact into an object of its own and keeps the row layout, empty rows included.
// Ticks made on this screen therefore land on the copies and not on the caller's contacts.
RollCallRows rollCallShared(const std::vector<std::vector<ADTIMContacter>>& students) {
  RollCallRows rows;
  for (const auto& row : students) {
    auto& shared = rows.emplace_back();
    for (const auto& member : row) shared.push_back(std::make_shared<ADTIMContacter>(member));
  }
  return rows;
}

// The table's header: the day, centred.
std::shared_ptr<kit::View> rollCallDayHeader(const std::string& day, double y, double height) {
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, height));
  header->setBackgroundColor(kit::Color::clear());
  // The label is 20 high, so y = 10 in a header of 40 leaves 10 above and 10 below.
  auto label = std::make_shared<kit::Label>(kit::Rect(0, y, w, 20));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::white(0.5));
  label->setFont(kit::Font::system(14));
  label->setText(day);
  header->addSubview(label);
  return header;
}

}  // namespace

RollCallViewController::RollCallViewController(const std::vector<std::vector<ADTIMContacter>>& students,
                                               ADTIMGroup group)
    : RollCallViewController(rollCallShared(students), std::move(group)) {}

// Takes the member pointers as they are: whoever else holds the same members sees the ticks made
// here.
RollCallViewController::RollCallViewController(RollCallRows students, ADTIMGroup group)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, false, false, false),
      m_arrDataSource(std::move(students)),
      m_group(std::move(group)) {}

void RollCallViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  titleLabel()->setTextColor(kit::Color::black());
  m_title = LocalTimeUtil::getCurrentDay();
  const kit::Color background = kit::Color::rgb255(248, 248, 240);
  if (navigationBG) navigationBG->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  useDarkBarContent();

  auto self = shared_from(this);
  auto table = tableView();
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::whiteColor());
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  // The table gets what the bar leaves. On a 568-point screen with top = 64 that is 568 - 64 -
  // 162.5 = 341.5, or 321.5 from system 7.0 on. The 162.5 is the bar's kPanelHeight written out,
  // so the two must change together.
  double height = screen.height() - top - 162.5;
  if (kit::Device::systemVersionNumber() >= 7.0) height -= 20;
  table->setFrame(kit::Rect(0, top, screen.width(), height));

  // The bar starts where the table ends, so the table's frame has to be set before this. In the
  // same example it starts at 385.5 and is 182.5 high.
  const double barTop = table->frame().maxY();
  m_controlleView = std::make_shared<RollCallShowTipView>(kit::Rect(0, barTop, screen.width(), screen.height() - barTop));
  // The bar holds this pointer weakly, so the screen can own the bar without a cycle. It must be
  // set before a tap can have an effect.
  m_controlleView->m_delegate = std::static_pointer_cast<RollCallShowTipViewDelegate>(self);
  view()->addSubview(m_controlleView);
  refreshNum();
  table->reloadData();
}

// --- The bar --------------------------------------------------------------------------------------

void RollCallViewController::OnCheckSelectedStudentsInfo() {
  if (auto navigation = navigationController()) {
    // The review receives the same member objects with their ticks of this moment, and the day
    // already shown in the header.
    navigation->pushViewController(std::make_shared<RollcallReviewViewController>(m_arrDataSource, m_title), true);
  }
}

void RollCallViewController::OnSendRollcall() {
  // The ids are gathered at the tap, so ticks changed while the request runs do not alter what was
  // sent.
  const RollCallSend send = rollCallSend(m_arrDataSource);
  auto self = shared_from(this);
  // The captured pointer keeps the screen alive until the request's callbacks are released, so a
  // late answer still has a view to show its tip on.
  auto tip = [self](const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, self->view(), 1); };
  // With nobody ticked no request goes out; the teacher only gets the tip.
  if (send.childids.empty()) {
    tip(kNoneSelected);
    return;
  }
  HttpConnctionManager::sharedInstance().signinWith(
      send.childids, send.classId,
      [tip](const kit::Json& answer) {
        // A "ret" of 0 shows the fixed success text; any other code shows the message taken from
        // the answer.
        tip(envelope::code(answer, "ret") == 0 ? std::string(kSent) : envelope::msg(answer));
      },
      [tip](const RequestOperationPtr&, const PlatformError&) { tip(kSendFailed); });
}

void RollCallViewController::OnCheckHistory() {
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<HistoryRollcallViewController>(m_group), true);
  }
}

// --- The cells ------------------------------------------------------------------------------------

void RollCallViewController::OnSelectChild(ChildSelectView& button) {
  // The member is found by identity, not by its contents. The cell has already flipped the button,
  // so isSelected() is the new state, and the recount must follow the write.
  for (const auto& member : rollCallMembers(m_arrDataSource)) {
    if (member == button.m_contact) member->m_isSelectToSend = button.isSelected();
  }
  refreshNum();
}

void RollCallViewController::refreshNum() {
  // The bar does not exist before viewDidLoad creates it, so an earlier call does nothing.
  if (m_controlleView) m_controlleView->refreshView(rollCallSelectedCount(m_arrDataSource));
}

// --- Table ----------------------------------------------------------------------------------------

int RollCallViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(m_arrDataSource.size());
}

std::shared_ptr<kit::TableViewCell> RollCallViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell is free and when the cell is of another type; either way
  // a new one is made.
  auto cell = std::dynamic_pointer_cast<RollcallTableViewCell>(table.dequeueReusableCell("spe"));
  if (!cell) cell = std::make_shared<RollcallTableViewCell>("spe");
  cell->m_delegate = std::static_pointer_cast<RollcallTableViewCellDelegate>(shared_from(this));
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row past the end leaves the cell's content as it was. A negative row turns into a huge
  // unsigned value and fails the same test.
  if (row < m_arrDataSource.size()) cell->setData(m_arrDataSource[row]);
  return cell;
}

double RollCallViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return RollcallTableViewCell::kRowHeight;
}

// Must equal the height given to rollCallDayHeader below.
double RollCallViewController::heightForHeaderInSection(kit::TableView&, int) { return 40; }

std::shared_ptr<kit::View> RollCallViewController::viewForHeaderInSection(kit::TableView&, int) {
  return rollCallDayHeader(m_title, 10, 40);
}

}  // namespace hl
