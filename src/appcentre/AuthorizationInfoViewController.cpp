/*
 * Lays out the grant page as one grouped table: the header shows the application, the rows its
 * rights, the footer the confirm button. The record and the rights should be set before the view
 * loads, because viewDidLoad reloads the table and the setters do not. A tick changes the local
 * store at once and is separate from the grant request, which carries the application's id but no
 * rights. After a grant the notification goes out first and the page is popped later.
 */
#include "appcentre/AuthorizationInfoViewController.h"

#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/InternalApplicationPurchaseViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

constexpr const char* kAuthorizationCellId = "internalClassViewCellOne";

// A text that does not parse as a colour gives black, so callers have a usable colour in either
// case.
kit::Color authorizationColor(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

}  // namespace

AuthorizationInfoViewController::AuthorizationInfoViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Grouped, false, false, false) {}

void AuthorizationInfoViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle("授权登录");
  view()->setBackgroundColor(authorizationColor("#F0EFF4"));
  // The base's white background would cover the page's ground under the clear table.
  if (m_bgView) m_bgView->setHidden(true);
  if (auto table = tableView()) {
    auto self = std::static_pointer_cast<AuthorizationInfoViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setShowsVerticalScrollIndicator(false);
    table->setBackgroundColor(kit::Color::clear());
    table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    // The reload comes after the data source and delegate are set, so that the table asks this
    // page for its rows, heights and views.
    table->reloadData();
  }
}

// --- The list -----------------------------------------------------------------------------------

int AuthorizationInfoViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(authorizationInfoArr.size());
}

std::shared_ptr<kit::TableViewCell> AuthorizationInfoViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one has
  // another type. The new cell takes the same id, so it can be reused later.
  auto cell = std::dynamic_pointer_cast<InstalledInternalApplicationTableCell>(
      table.dequeueReusableCell(kAuthorizationCellId));
  if (!cell) cell = std::make_shared<InstalledInternalApplicationTableCell>(kAuthorizationCellId);
  cell->setBackgroundColor(kit::Color::clear());
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->delegate = std::dynamic_pointer_cast<InstalledInternalApplicationDelegate>(shared_from_this());
  // A row past the end of the list gets an empty right instead of a read outside the vector. A
  // negative row turns into a huge unsigned number here and ends up in the same branch.
  const std::size_t row = static_cast<std::size_t>(indexPath.row);
  cell->creatAuthorizationInfoTableCellItem(row < authorizationInfoArr.size() ? authorizationInfoArr[row]
                                                                             : AuthorizationInfoDTO(),
                                            indexPath);
  return cell;
}

double AuthorizationInfoViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return 40; }
// The heights must match the frames built below: 195 is the panel of 150 plus the question of 45,
// and the footer's 85 is a gap of 45 plus the button of 40.
double AuthorizationInfoViewController::heightForHeaderInSection(kit::TableView&, int) { return 195; }
double AuthorizationInfoViewController::heightForFooterInSection(kit::TableView&, int) { return 85; }

std::shared_ptr<kit::View> AuthorizationInfoViewController::viewForHeaderInSection(kit::TableView&, int) {
  const double w = kit::Screen::mainBounds().width();
  auto header = std::make_shared<kit::View>(kit::Rect(0, 0, w, 195));
  header->setBackgroundColor(kit::Color::clear());
  auto panel = std::make_shared<kit::View>(kit::Rect(0, 0, w, 150));
  panel->setBackgroundColor(kit::Color::whiteColor());
  header->addSubview(panel);
  // Half of the remaining width on each side centres the logo: on a screen 320 wide it starts at x
  // 125. It ends at y 95, where the name begins, and the name's 55 fill the panel to 150.
  auto logo = std::make_shared<LumoImageView>(kit::Rect((w - 70) / 2, 25, 70, 70));
  logo->setPlaceholderImage(kit::Image::named("login_default_user_Image"));
  logo->setImageURL(m_dto->appLogo.value_or(""));
  panel->addSubview(logo);
  auto name = std::make_shared<kit::Label>(kit::Rect(0, 95, w, 55));
  name->setTextAlignment(kit::TextAlignment::Center);
  name->setFont(kit::Font::system(18));
  name->setBackgroundColor(kit::Color::whiteColor());
  name->setText(m_dto->appName.value_or(""));
  panel->addSubview(name);
  auto question = std::make_shared<kit::Label>(kit::Rect(0, 150, w, 45));
  question->setTextAlignment(kit::TextAlignment::Center);
  question->setFont(kit::Font::system(18));
  question->setText("确认授权:" + m_dto->appName.value_or(""));
  header->addSubview(question);
  return header;
}

std::shared_ptr<kit::View> AuthorizationInfoViewController::viewForFooterInSection(kit::TableView&, int) {
  const double w = kit::Screen::mainBounds().width();
  auto footer = std::make_shared<kit::View>(kit::Rect(0, 0, w, 85));
  footer->setBackgroundColor(kit::Color::clear());
  auto confirm = std::make_shared<kit::Button>(kit::Rect(10, 45, w - 20, 40));
  confirm->setTitle("确认授权");
  confirm->setTitleColor(kit::Color::whiteColor());
  confirm->setBackgroundColor(authorizationColor("#04BE01"));
  // The page's own table holds this button, so a strong pointer in the action would form a cycle
  // and keep the page alive.
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  confirm->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto screen = std::dynamic_pointer_cast<AuthorizationInfoViewController>(weak.lock())) {
      screen->confirmBtnAction();
    }
  });
  footer->addSubview(confirm);
  return footer;
}

// --- Actions ------------------------------------------------------------------------------------

void AuthorizationInfoViewController::selecterBtnActionDelegate(kit::Button& button) {
  // The button is flipped first, so isSelected() below gives the new state. The cell starts its
  // tick selected, so the first tap takes the delete branch.
  button.setSelected(!button.isSelected());
  const int row = button.tag();
  // A tag outside the list still flips the button but leaves the store untouched.
  if (row < 0 || static_cast<std::size_t>(row) >= authorizationInfoArr.size()) return;
  const AuthorizationInfoDTO& right = authorizationInfoArr[static_cast<std::size_t>(row)];
  if (button.isSelected()) {
    sqliteADO::saveAuthorizationInfo(right);
  } else {
    sqliteADO::deleteAuthorizationInfoTable("", right.api_id.value_or(""));
  }
}

// Both answers hold the page strongly, so its view still exists for the tip even if the user has
// left before the answer arrives.
void AuthorizationInfoViewController::confirmBtnAction() {
  auto screen = std::static_pointer_cast<AuthorizationInfoViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().appSimpleGrant(
      m_dto->appId.value_or(""),
      [screen](const kit::Json& answer) {
        // The message is shown before the result is checked, so a refusal is also explained to the
        // user.
        PubllicMaskViewHelper::showTipViewWith(envelope::msg(answer), screen->view(), 1);
        // Granted only when the answer says so: an answer without "ret" (which the
        // envelope's reading would take as 0) is no grant, and the page stays.
        if (!answer.is_object() || !answer.contains("ret") || envelope::code(answer, "ret") != 0) return;
        // Listeners hear of the grant at once and do not wait for the page to leave.
        kit::NotificationCenter::defaultCenter().post(InternalApplicationPurchaseSuccess);
        // The timer holds the page weakly: if it has been released within the second, nothing is
        // popped.
        std::weak_ptr<kit::ViewController> weak = screen;
        kit::RunLoop::main().after(1.0, [weak] {
          if (auto page = std::dynamic_pointer_cast<AuthorizationInfoViewController>(weak.lock())) {
            page->backToPreviousView();
          }
        });
      },
      [screen](const RequestOperationPtr&, const PlatformError&) {
        // A failed request posts nothing and leaves the page open, so the user can confirm again.
        PubllicMaskViewHelper::showTipViewWith(std::string("请求失败"), screen->view(), 1);
      });
}

void AuthorizationInfoViewController::backToPreviousView() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace hl
