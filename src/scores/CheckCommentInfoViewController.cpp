/*
 * Shows one comment record as four criterion rows, either alone or beside a paged history list. In
 * the two-page mode the tabs slide a pager between both tables, and a pull on the history list
 * leads through startRequestData to requestData, which fetches a page, merges it into m_arrHistory
 * and schedules a reload. Both tables use this object as data source and delegate, so the list
 * methods tell them apart by address. Tapping a history row pushes another screen of this class in
 * the single-list mode.
 */
#include "scores/CheckCommentInfoViewController.h"

#include <utility>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "scores/CommentCheckInfoTableViewCell.h"
#include "scores/CommentDetailViewController.h"
#include "scores/CommentHistoryTableViewCell.h"
#include "scores/RemarkRecord.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {

// --- Creation and loading --------------------------------------------------------------------------

CheckCommentInfoViewController::CheckCommentInfoViewController(const kit::Json& record, bool isOnlyShowCurrent)
    : m_commentDic(record.is_object() ? record : kit::Json::object()), m_isShowCurrentData(isOnlyShowCurrent) {}

CheckCommentInfoViewController::CheckCommentInfoViewController(const kit::Json& record, bool isOnlyShowCurrent,
                                                               ADTIMContacter contact)
    : CheckCommentInfoViewController(record, isOnlyShowCurrent) {
  // The contact is what requestData sends; a screen made without one can show its record but loads
  // no history.
  m_contact = std::move(contact);
}

void CheckCommentInfoViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  setTitle(kTitle);
  if (auto label = titleLabel()) label->setTextColor(kit::Color::black());
  // The tables are created here, so this must run before reloadData() hands them on.
  initView();
  reloadData();
}

void CheckCommentInfoViewController::initView() {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width(), H = screen.height();
  // The content starts at the lower edge of the navigation bar, or at kBarHeight when there is no
  // bar view.
  const double B = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  const double S = kit::Device::systemVersionNumber() >= 7.0 ? 20 : 0;
  // shared_from_this() needs a shared_ptr that already owns the screen, so this method cannot be
  // called from a constructor.
  auto self = std::static_pointer_cast<CheckCommentInfoViewController>(shared_from_this());
  auto adopt = [&](kit::TableView& table) {
    table.setBackgroundColor(kit::Color::clear());
    table.setSeparatorStyle(kit::TableViewSeparatorStyle::None);
    table.setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table.setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  };

  // In this mode the tabs, the pager and the history table are never made and stay null, which is
  // why the other methods check for them.
  if (m_isShowCurrentData) {
    m_today = std::make_shared<kit::TableView>(kit::Rect(0, B, W, H - B - S), kit::TableViewStyle::Plain);
    adopt(*m_today);
    view()->addSubview(m_today);
    return;
  }

  auto tab = [&](double x, const char* title, int tag) {
    auto button = std::make_shared<kit::Button>(kit::Rect(x, B + 20, 120, 30));
    button->setTitle(title);
    button->setTag(tag);
    CommentDetailViewController::paintTab(*button, tag == 0);
    // The screen keeps the button and the button keeps its action, so a strong capture here would
    // form a cycle and the screen would never be freed.
    std::weak_ptr<CheckCommentInfoViewController> weak = self;
    button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      auto screen = weak.lock();
      auto* tapped = dynamic_cast<kit::Button*>(&sender);
      if (screen && tapped) screen->switchClicked(*tapped);
    });
    view()->addSubview(button);
    return button;
  };
  m_left = tab(40, kRecordTab, 0);
  // The first tab spans 40 to 160, so the second starts exactly where it ends.
  m_right = tab(160, kHistoryTab, 1);

  const double top = m_left->frame().maxY();
  m_pager = std::make_shared<kit::ScrollView>(kit::Rect(0, top, W, H - top - S));
  // Dragging is off, so the page changes only through the tabs and m_isToday cannot fall out of
  // step with the offset.
  m_pager->setScrollEnabled(false);
  // Two screen widths hold the record at x = 0 and the history at x = W; switchClicked scrolls to
  // these same offsets.
  m_pager->setContentSize(kit::Size{2 * W, H - B});
  view()->addSubview(m_pager);
  m_today = std::make_shared<kit::TableView>(kit::Rect(0, 0, W, H - top - S), kit::TableViewStyle::Plain);
  adopt(*m_today);
  m_pager->addSubview(m_today);
  m_history = std::make_shared<SpeCommonTableView>(kit::Rect(W, 0, W, H - top), kit::TableViewStyle::Plain, true,
                                                   true, false,
                                                   std::static_pointer_cast<kit::RefreshViewDelegate>(self));
  adopt(*m_history);
  m_pager->addSubview(m_history);
  CommentDetailViewController::addHistoryDivider(*m_pager, W);
}

void CheckCommentInfoViewController::reloadData() {
  CommentDetailViewController::reloadPageShown(m_isToday, m_today.get(), m_history.get());
}

void CheckCommentInfoViewController::reloadDataLater() {
  // The weak reference lets the screen close during the delay; the reload is then dropped.
  std::weak_ptr<CheckCommentInfoViewController> weak =
      std::static_pointer_cast<CheckCommentInfoViewController>(shared_from_this());
  kit::RunLoop::main().after(CommentDetailViewController::kReloadDelay, [weak] {
    if (auto screen = weak.lock()) screen->reloadData();
  });
}

// --- Two-page mode ---------------------------------------------------------------------------------

void CheckCommentInfoViewController::switchClicked(kit::Button& tab) {
  // The pager is made together with both tabs and the history table, so this one check also covers
  // the uses of m_left and m_right below.
  if (!m_pager) return;
  const bool history = tab.tag() == 1;
  std::weak_ptr<CheckCommentInfoViewController> weak =
      std::static_pointer_cast<CheckCommentInfoViewController>(shared_from_this());
  if (history) {
    // Posted to the main loop instead of called directly, so the header starts refreshing after
    // this method has set m_isToday and started the slide.
    kit::RunLoop::main().post([weak] {
      auto screen = weak.lock();
      if (screen && screen->m_history && screen->m_history->_header()) screen->m_history->_header()->beginRefreshing();
    });
  }
  CommentDetailViewController::paintTab(*m_left, !history);
  CommentDetailViewController::paintTab(*m_right, history);
  m_isToday = !history;
  const double W = kit::Screen::mainBounds().width();
  auto pager = m_pager;
  kit::View::animate(
      CommentDetailViewController::kSwitchDuration,
      [pager, history, W] { pager->setContentOffset(kit::Point{history ? W : 0, 0}); },
      [weak](bool) {
        auto screen = weak.lock();
        if (!screen) return;
        // The page is read from m_isToday when the animation ends, not from the tab captured at
        // its start. If another tab is tapped during the slide, the table reloaded is the one
        // chosen last.
        const std::shared_ptr<kit::TableView> shown =
            screen->m_isToday ? screen->m_today : std::static_pointer_cast<kit::TableView>(screen->m_history);
        shown->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(screen));
        shown->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(screen));
        shown->reloadData();
      });
}

void CheckCommentInfoViewController::startRequestData(kit::RefreshBaseView& refreshView) {
  // The history list's header means a refresh from page 1; any other refresh view asks for the
  // next page.
  requestData(m_history && &refreshView == m_history->_header().get());
}

void CheckCommentInfoViewController::requestData(bool refresh) {
  // Without a contact there is no class and no child to ask for.
  if (!m_contact) {
    // The reload still runs, so a pull without a contact also ends in the usual list update.
    reloadDataLater();
    return;
  }
  // The counter moves before the answer arrives, and `page` keeps the number this request asked
  // for. With page 2 loaded, the next pull sets 3; if that fails, stepBack returns to 2 and the
  // following pull asks for 3 again.
  m_index0fMonth = refresh ? 1 : m_index0fMonth + 1;
  const int page = m_index0fMonth;
  auto self = std::static_pointer_cast<CheckCommentInfoViewController>(shared_from_this());
  // A further page that failed is asked again by the next pull, not skipped.
  auto stepBack = [self, refresh, page] {
    // The comparison protects a newer request: if a refresh has set the counter to 1 in the
    // meantime, a late failure of page 3 leaves it alone. A failed refresh is not stepped back, so
    // the counter stays at 1.
    if (!refresh && self->m_index0fMonth == page) self->m_index0fMonth = page - 1;
  };
  HttpConnctionManager::sharedInstance().getCommentsWith(
      *m_contact, page, CommentDetailViewController::kPageSize,
      [self, refresh, stepBack](const kit::Json& answer) {
        const remark::Answer read = remark::readAnswer(answer);
        if (read.ret != 0) {
          PubllicMaskViewHelper::showTipViewWith(read.msg, self->view(), 1);
          stepBack();
        } else if (read.data) {
          // The old records are cleared only once new ones have arrived, so a refresh that fails
          // or brings no data keeps the list as it was. Further pages are appended.
          if (refresh) self->m_arrHistory = kit::Json::array();
          for (const kit::Json& record : *read.data) self->m_arrHistory.push_back(record);
        } else if (refresh) {
          PubllicMaskViewHelper::showTipViewWith(std::string(CommentDetailViewController::kNoRecord), self->view(), 1);
        }
        self->reloadDataLater();
      },
      [self, stepBack](auto&&...) {
        PubllicMaskViewHelper::showTipViewWith(std::string(CommentDetailViewController::kHistoryFailed), self->view(),
                                               1);
        stepBack();
        self->reloadDataLater();
      });
}

// --- Lists ----------------------------------------------------------------------------------------

int CheckCommentInfoViewController::numberOfRowsInSection(kit::TableView& table, int) {
  // One row for each criterion, whatever the record holds.
  if (&table == m_today.get()) return 4;
  return static_cast<int>(m_arrHistory.size());
}

std::shared_ptr<kit::TableViewCell> CheckCommentInfoViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  if (&table == m_today.get()) {
    // Rows count from 0 and criteria from 1, so rows 0 to 3 show criteria 1 to 4. These cells are
    // made anew each time and do not come from the reuse queue.
    auto cell = std::make_shared<CommentCheckInfoTableViewCell>("spe");
    cell->setUserInteractionEnabled(false);
    // Only a value of exactly 1 is the positive side; 2, -1, "" or none are not.
    cell->setCommentType(indexPath.row + 1, remark::criterionValue(m_commentDic, indexPath.row + 1) == 1);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<CommentHistoryTableViewCell>(
      table.dequeueReusableCell(CommentHistoryTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<CommentHistoryTableViewCell>();
  // The records can change before the table reloads, since the reload is delayed. If a refresh
  // cuts 40 records to 20, the table may still ask for row 30, which must not be read.
  if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < m_arrHistory.size()) {
    cell->setCellData(m_arrHistory[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double CheckCommentInfoViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath&) {
  if (&table == m_today.get()) return CommentCheckInfoTableViewCell::kRowHeight;
  return CommentHistoryTableViewCell::kRowHeight;
}

void CheckCommentInfoViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  // Only the history list, and only while its page is chosen, opens a record; the criterion rows
  // lead nowhere.
  if (m_isToday || &table != m_history.get()) return;
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_arrHistory.size()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  // The `true` selects the single-list mode, and no contact is passed because that screen requests
  // no history.
  navigation->pushViewController(std::make_shared<CheckCommentInfoViewController>(
                                     m_arrHistory[static_cast<std::size_t>(indexPath.row)], true),
                                 true);
}

}  // namespace hl
