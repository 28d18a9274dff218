/*
 * Shows vote options as a list of buttons, sends the chosen one and then thanks the parent.
 * m_options is the source for the rows: a tap goes from the cell through its weak delegate to the
 * page, which stores the option in m_voteOptionStr, re-marks m_options and reloads, so the buttons
 * are redrawn from the records. Submitting reads m_voteOptionStr, not the buttons. An accepted
 * answer pushes the result page, which pops past the vote page to the notice detail. Options set
 * after viewDidLoad show only at the next reload.
 */
#include "votes/ParentVoteViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MailboxAnswers.h"
#include "messages/PNotificationDetailViewController.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// A string that yields no colour gives white, so callers need no check of their own.
kit::Color parentVoteHex(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::whiteColor());
}

}  // namespace

// --- The option row ---------------------------------------------------------------------------

std::shared_ptr<kit::Button> ParentVoteTableViewCell::joinBtn() {
  if (!m_joinBtn) {
    m_joinBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_joinBtn->setSelected(false);
    m_joinBtn->setBackgroundColor(parentVoteHex("#e2e2e2"));
    m_joinBtn->setBackgroundImage(kit::Image::named("custom_dialog_content_panel"), kit::controlState::Normal);
    m_joinBtn->setBackgroundImage(kit::Image::named("contact_item_press"), kit::controlState::Selected);
    m_joinBtn->setTitleColor(kit::Color::black(), kit::controlState::Normal);
    m_joinBtn->setTitleColor(kit::Color::black(), kit::controlState::Selected);
    // The cell owns the button and the button owns this action; a strong pointer here would form a
    // cycle and keep the cell alive.
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_joinBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<ParentVoteTableViewCell>(weak.lock())) {
        self->joinBtnAction(static_cast<kit::Button&>(sender));
      }
    });
  }
  return m_joinBtn;
}

// Rewrites the option, selected state and titles on every call, so a recycled row keeps nothing of
// its previous option. On a 320-point screen the button is 280 wide, with 20 points free on either
// side.
void ParentVoteTableViewCell::parentVoteItem(const MessageDetailVoteJsonHomeAndSchoolDTO& record) {
  auto button = joinBtn();
  button->setFrame(kit::Rect(20, 0, kit::Screen::mainBounds().width() - 40, 60));
  button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
  button->setContentEdgeInsets(kit::EdgeInsets{0, 10, 0, 0});
  voteDto = record;
  voteOption = record.voteOption;
  button->setSelected(record.isSelected());
  // Both states get the text, since the button may be drawn in either one.
  button->setTitle(record.voteContent, kit::controlState::Normal);
  button->setTitle(record.voteContent, kit::controlState::Selected);
  // The button stays in the cell across reuse, so only the first fill adds it.
  if (!button->superview()) contentView()->addSubview(button);
}

// The flip is provisional. Tapping the option already chosen turns its button off here, but the
// page then marks that option again and reloads, and parentVoteItem sets the button back to
// selected.
void ParentVoteTableViewCell::joinBtnAction(kit::Button& sender) {
  sender.setSelected(!sender.isSelected());
  if (auto target = delegate.lock()) target->joinBtnActionParentVoteTableViewCellDelegate(voteOption);
}

// --- The vote page ----------------------------------------------------------------------------

ParentVoteViewController::ParentVoteViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Grouped, false, false, false) {}

void ParentVoteViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  auto table = tableView();
  table->setShowsVerticalScrollIndicator(false);
  table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  table->setBackgroundColor(kit::Color::whiteColor());
  table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(kit::shared_from(this)));
  table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(kit::shared_from(this)));
  // The list stops 70 points above the bottom edge, which leaves a strip for the submit button. On
  // a 320 by 568 screen the button starts at y 498, is 252 wide and 55 high, and leaves 15 points
  // below it.
  table->setFrame(kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight - 70));
  submitBrn()->setFrame(kit::Rect(34, screen.height() - 70, screen.width() - 68, 55));
  table->reloadData();
}

// The first call, made from viewDidLoad, builds the button and adds it to the page; later calls
// return the same one.
std::shared_ptr<kit::Button> ParentVoteViewController::submitBrn() {
  if (!m_submitBrn) {
    m_submitBrn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_submitBrn->setTitle(kSubmitTitle);
    m_submitBrn->setTitleColor(kit::Color::whiteColor());
    m_submitBrn->setBackgroundColor(parentVoteHex("#3bafda"));
    // Weak for the same reason as in the cell: the page owns the button that holds this action.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    m_submitBrn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto self = std::static_pointer_cast<ParentVoteViewController>(weak.lock())) self->submitBrnAction();
    });
    view()->addSubview(m_submitBrn);
  }
  return m_submitBrn;
}

void ParentVoteViewController::joinBtnActionParentVoteTableViewCellDelegate(const std::string& voteOption) {
  m_voteOptionStr = voteOption;
  markChosen(m_options, voteOption);
  // The reload has to come last. voteOption refers to the tapped cell's own string, which
  // parentVoteItem may overwrite when the reload fills that cell again.
  tableView()->reloadData();
}

void ParentVoteViewController::submitBrnAction() {
  // Unset means nothing was tapped yet; empty means the tapped option carries no text. Neither is
  // sent.
  if (!m_voteOptionStr || m_voteOptionStr->empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kChooseTip), view(), 1);
    return;
  }
  // A waiting view that stays until the answer, taking the touches: a second "提交"
  // would send the vote again.
  showWaitNotHideView();
  // With no current child stored, the vote goes out with an empty child id.
  const std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  // Both callbacks hold the page strongly, unlike the button actions, so its view still exists
  // when the answer arrives even if the page has been left meanwhile.
  auto self = std::static_pointer_cast<ParentVoteViewController>(shared_from_this());
  HttpConnctionManager::sharedInstance().sendVote(
      m_messageId, *m_voteOptionStr, child,
      [self](const kit::Json& answer) {
        PubllicMaskViewHelper::showTipViewWith(mailbox::answerMsg(answer), self->view(), 1);
        // Only 0 counts as a taken vote. With another code the page stays, the choice is kept and
        // the parent can submit again.
        if (mailbox::answerRet(answer) == 0) {
          if (auto navigation = self->navigationController()) {
            navigation->pushViewController(std::make_shared<ParentVoteResultViewController>(), true);
          }
        }
        // Runs whatever the code was; otherwise the waiting view would go on taking the touches of
        // this page.
        self->removeWaitingView();
      },
      [self](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(kRequestFailed), self->view(), 1);
        self->removeWaitingView();
      });
}

int ParentVoteViewController::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(m_options.size()); }

std::shared_ptr<kit::TableViewCell> ParentVoteViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  auto cell =
      std::dynamic_pointer_cast<ParentVoteTableViewCell>(table.dequeueReusableCell(ParentVoteTableViewCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<ParentVoteTableViewCell>(kit::TableViewCellStyle::Default,
                                                     ParentVoteTableViewCell::kReuseIdentifier);
    // Set once at creation, because these do not depend on the row.
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clear());
  }
  // The cast goes through the concrete class, since the delegate interface is a separate base that
  // the controller pointer cannot be statically cast to directly.
  cell->delegate = std::static_pointer_cast<ParentVoteTableViewCellDelegate>(
      std::static_pointer_cast<ParentVoteViewController>(shared_from_this()));
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_options.size()) {
    cell->parentVoteItem(m_options[indexPath.row]);
  }
  return cell;
}

double ParentVoteViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

double ParentVoteViewController::heightForHeaderInSection(kit::TableView&, int) { return 20; }

// --- The thank-you page ------------------------------------------------------------------------

void ParentVoteResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double y = screen.height() * 5 / 24;
  thanksLabel = std::make_shared<kit::Label>(kit::Rect(screen.width() / 2 - 45, y, screen.width() / 3, 30));
  thanksLabel->setText(kThanksText);
  view()->addSubview(thanksLabel);
  // Sizes scale with the screen. At 320 by 568 the label starts at y 118.3, and the button is
  // about 79.3 wide, 28.4 high and starts at y 168.3: the label's 30 points plus a gap of 20.
  const double width = screen.width() * 268 / 1080.8;
  thankBackBtn = std::make_shared<kit::Button>(
      kit::Rect((screen.width() - width) / 2, y + 30 + 20, width, screen.height() / 20), kit::ButtonType::Custom);
  thankBackBtn->setBackgroundColor(parentVoteHex("#3bafda"));
  thankBackBtn->setTitle(kBackTitle);
  thankBackBtn->setTitleColor(kit::Color::whiteColor());
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  thankBackBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = std::static_pointer_cast<ParentVoteResultViewController>(weak.lock())) self->thankBackBtnAction();
  });
  view()->addSubview(thankBackBtn);
}

void ParentVoteResultViewController::thankBackBtnAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  // A copy of the list, so the loop does not depend on the navigation controller's own list while
  // popping changes it.
  const auto stack = navigation->viewControllers();
  for (const auto& controller : stack) {
    if (std::dynamic_pointer_cast<PNotificationDetailViewController>(controller)) {
      navigation->popToViewController(controller, true);
      return;
    }
  }
}

// A single step back would land on the vote page that pushed this one, so the back button takes
// the same route as the thank-you button.
void ParentVoteResultViewController::backBtnToClicked() { thankBackBtnAction(); }

}  // namespace hl
