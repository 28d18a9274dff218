/*
 * Lays out a list between the top bar and an optional bottom bar and turns its refresh controls
 * into first-page or next-page requests. The constructor fixes the frame and the list's class;
 * viewDidLoad connects the list to the screen and posts the first refresh. A control that starts
 * refreshing comes back through startRequestData to requestData, and the screen ends the round
 * with reloadDeals.
 */
#include "app/SpeRefreshAndLoadViewController.h"

#include <typeinfo>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/Screen.h"
#include "ui/SpeCustomHeaderTableView.h"

namespace hl {
namespace {

bool newSystem() { return kit::Device::systemVersionNumber() >= 7.0; }

// Top of the list: below the 64-point bar (84 before system 7.0, which counted the
// status bar apart), or the screen's own top height.
double listTop(long customTop) {
  // Any negative value means the default top, while 0 is a real top. A custom 108 stays 108 from
  // system 7.0 on and becomes 128 before it.
  if (customTop < 0) return newSystem() ? 64 : 84;
  return newSystem() ? static_cast<double>(customTop) : static_cast<double>(customTop) + 20;
}

double bottomGap(bool bottomBar) {
  if (bottomBar) return newSystem() ? 49 : 69;
  return newSystem() ? 0 : 20;
}

}  // namespace

// Before system 7.0 the asked style is replaced by Plain; the other two public initialisers keep
// it as given.
SpeRefreshAndLoadViewController::SpeRefreshAndLoadViewController(kit::TableViewStyle initWithStyle,
                                                                 bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore,
                                                                 bool withIsNeedBottobBar)
    : SpeRefreshAndLoadViewController(ListKind::Common, newSystem() ? initWithStyle : kit::TableViewStyle::Plain,
                                      withIsNeedPullDown, withIsNeedPullUpLoadMore, withIsNeedBottobBar, -1, true) {}

SpeRefreshAndLoadViewController::SpeRefreshAndLoadViewController(kit::TableViewStyle initWithStyle,
                                                                 bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore,
                                                                 bool withIsNeedBottobBar,
                                                                 long withIsCustomNavigatiionHeight)
    : SpeRefreshAndLoadViewController(ListKind::Common, initWithStyle, withIsNeedPullDown, withIsNeedPullUpLoadMore,
                                      withIsNeedBottobBar, withIsCustomNavigatiionHeight, true) {}

SpeRefreshAndLoadViewController::SpeRefreshAndLoadViewController(NoNeedAutoRefresh,
                                                                 kit::TableViewStyle initNoNeedAutoRefreshWithStyle,
                                                                 bool withIsNeedPullDown, bool withIsNeedPullUpLoadMore,
                                                                 bool withIsNeedBottobBar)
    : SpeRefreshAndLoadViewController(ListKind::Common, initNoNeedAutoRefreshWithStyle, withIsNeedPullDown,
                                      withIsNeedPullUpLoadMore, withIsNeedBottobBar, -1, false) {}

SpeRefreshAndLoadViewController::SpeRefreshAndLoadViewController(ListKind kind, kit::TableViewStyle style,
                                                                 bool pullDown, bool pullUp, bool bottomBar,
                                                                 long customTop, bool autoReload)
    : TabbarBaseViewController(false), m_isNeedAutoReload(autoReload) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double top = listTop(customTop);
  // On a 568-point screen with a bottom bar the height is 568 - 64 - 49 = 455, or 568 - 84 - 69 =
  // 415 before system 7.0.
  const kit::Rect frame(0, top, screen.width(), screen.height() - top - bottomGap(bottomBar));
  // The list reports to this screen once the screen can be pointed at (viewDidLoad).
  if (kind == ListKind::CustomHeader) {
    m_tableView = std::make_shared<SpeCustomHeaderTableView>(frame, style, pullDown, pullUp, bottomBar);
  } else {
    m_tableView = std::make_shared<SpeCommonTableView>(frame, style, pullDown, pullUp, bottomBar);
  }
}

void SpeRefreshAndLoadViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  // shared_from_this needs a shared_ptr that already owns the screen, so this cannot move into the
  // constructor.
  auto self = std::static_pointer_cast<SpeRefreshAndLoadViewController>(shared_from_this());
  m_tableView->setViewController(std::static_pointer_cast<kit::RefreshViewDelegate>(self));
  view()->addSubview(m_tableView);
  if (!m_isNeedAutoReload) return;
  // On the next turn, so that the screen's own viewDidLoad has finished first.
  std::weak_ptr<SpeRefreshAndLoadViewController> weak = self;
  // The block holds the screen weakly: a screen released before the next turn is not kept alive,
  // and the lock then fails.
  kit::RunLoop::main().post([weak] {
    auto screen = weak.lock();
    if (!screen) return;
    // The header is null when the screen was made without pull-down or on the custom-header list;
    // then nothing starts.
    if (const auto& header = screen->m_tableView->_header()) header->beginRefreshing();
  });
}

void SpeRefreshAndLoadViewController::startRequestData(kit::RefreshBaseView& refreshView) {
  // typeid compares the exact dynamic class, so a subclass of RefreshHeader takes the else branch;
  // a dynamic_cast would let it in.
  if (typeid(refreshView) == typeid(kit::RefreshHeader)) {
    // Removed before the request, so that a tip shown by an answer arriving inside requestData is
    // not taken away again.
    removeEmptyView();
    requestData(true);
  } else {
    requestData(false);
  }
}

void SpeRefreshAndLoadViewController::refreshViewBeginRefreshing(kit::RefreshBaseView& refreshView) {
  // Compares identity, not class: another header is ignored, and a list without one matches
  // nothing.
  if (&refreshView == m_tableView->_header().get()) requestData(true);
}

void SpeRefreshAndLoadViewController::reloadDeals() {
  if (const auto& header = m_tableView->_header()) header->endRefreshing();
  if (const auto& footer = m_tableView->_footer()) footer->endRefreshing();
  m_tableView->reloadData();
}

void SpeRefreshAndLoadViewController::showEmptyView() {
  // A second call keeps the present tip, so repeated empty answers do not stack views.
  if (m_emptyTipView) return;
  m_tableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_emptyTipView =
      std::make_shared<EmptyTipView>(kit::Rect(0, 0, kit::Screen::mainBounds().width(), m_tableView->frame().height()));
}

void SpeRefreshAndLoadViewController::removeEmptyView() {
  if (!m_emptyTipView) return;
  m_emptyTipView->removeFromSuperview();
  // Dropping the pointer matters as much as leaving the superview: showEmptyView makes a new tip
  // only while it is null.
  m_emptyTipView.reset();
}

}  // namespace hl
