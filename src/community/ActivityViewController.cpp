/*
 * Shows the platform's activities as a table of picture rows under two tabs and opens a chosen one
 * as a web page. The first load, a refresh, a further page and a change of tab all go through
 * loadData(), which replaces the rows for page "1" and appends them for later pages. The page
 * number and the no-more flag are shared by these paths and are reset before page "1" is asked
 * again. A tapped row must pass openActivity() before its page is pushed.
 */
#include "community/ActivityViewController.h"

#include "community/CommunityCounts.h"
#include "community/GetActivityListClient.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/ActivityWebViewController.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace community {

std::string activityStateText(const std::string& timeout) {
  if (timeout == "1") return "进行中";
  if (timeout == "2") return "未开始";
  // Any other value, including the "" of a missing state, counts as ended.
  return "已结束";
}

std::string activityRowTitle(const std::string& title) {
  // A title of 20 characters is returned whole; one of 21 becomes its first 20 followed by "...".
  if (kit::text::length(title) < 21) return title;
  return kit::text::substringTo(title, 20) + "...";
}

ShareInformationDTO activityShareInformation(const ActivityInfo& activity) {
  ShareInformationDTO share;
  share.shareId = activity.activityid;
  share.studentId = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  // The stored "-100" is passed on as "0"; with nothing stored the id stays "".
  if (share.studentId == "-100") share.studentId = "0";
  share.picurl = activity.url;
  share.title = activity.title;
  share.sub_title = "";
  share.content = "";
  share.url = activity.action;
  share.type = "2";
  return share;
}

}  // namespace community

// --- The row -----------------------------------------------------------------------------------------

ActivityCell::ActivityCell(const ActivityInfo& initWithInfo) {
  // The row's layout: the picture across the top; below it the title on a line of its
  // own (it is made as wide as the row) and the state under its right end, with the
  // mark at the right of the state.
  const double W = kit::Screen::mainBounds().width();
  cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "ActivityCell");
  // The horizontal values here and below are starting ones for a row 320 wide; the end of the
  // constructor fits them to the screen. The tops and heights stay as given.
  activityImageView = std::make_shared<LumoImageView>(kit::Rect(0, 0, 320, 224));
  activityTitleLabel = std::make_shared<kit::Label>(kit::Rect(15, 228, 200, 26));
  activityTitleLabel->setFont(kit::Font::system(16));
  stateLabel = std::make_shared<kit::Label>(kit::Rect(230, 254, 50, 20));
  stateLabel->setFont(kit::Font::system(14));
  stateLabel->setTextAlignment(kit::TextAlignment::Right);
  stateLabel->setTextColor(Expanded::colorWithHexString("#00A0E9").value_or(kit::Color::black()));
  // The mark stands on the state's line, clear of the title's line (which reaches
  // the row's right end).
  accessoryImageView = std::make_shared<kit::ImageView>(kit::Rect(297, 257, 8, 14));
  accessoryImageView->setImage(kit::Image::named("arrow"));
  for (const std::shared_ptr<kit::View>& part :
       std::initializer_list<std::shared_ptr<kit::View>>{activityImageView, activityTitleLabel, stateLabel,
                                                        accessoryImageView}) {
    cell->contentView()->addSubview(part);
  }

  stateLabel->setText(community::activityStateText(initWithInfo.timeout));
  activityTitleLabel->setText(community::activityRowTitle(initWithInfo.title));
  activityImageView->setShouldAdjustPlaceholder(false);
  activityImageView->setImageForAllSDK(initWithInfo.url, kit::Image::named(kPlaceholderImage));
  const kit::Rect picture = activityImageView->frame();
  activityImageView->setFrame(kit::Rect(picture.x(), picture.y(), W, picture.height()));
  const kit::Rect mark = accessoryImageView->frame();
  // The order matters, because the state is placed from the mark's new frame. On a screen 375 wide
  // the mark goes to 375 - 8 - 15 = 352 and the state to 352 - 50 - 15 = 287.
  accessoryImageView->setFrame(kit::Rect(W - mark.width() - 15, mark.y(), mark.width(), mark.height()));
  const kit::Rect state = stateLabel->frame();
  stateLabel->setFrame(
      kit::Rect(accessoryImageView->frame().x() - state.width() - 15, state.y(), state.width(), state.height()));
  const kit::Rect title = activityTitleLabel->frame();
  // Keeps the left margin of 15 and runs to the row's right end: 360 wide on a 375 screen.
  activityTitleLabel->setFrame(kit::Rect(title.x(), title.y(), W - title.x(), title.height()));
}

// --- The page ---------------------------------------------------------------------------------------

ActivityViewController::ActivityViewController() = default;

void ActivityViewController::viewDidLoad() {
  PushMoreViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  auto self = shared_from(this);
  // The page holds the tabs and the tabs hold their tap handlers, so a strong pointer in a handler
  // would close a cycle and the page would never be freed.
  std::weak_ptr<ActivityViewController> weak = self;

  // The two tabs under the bar, then the list.
  auto makeTab = [&](double x, const char* text, bool left) {
    auto tab = std::make_shared<kit::View>(kit::Rect(x, 64, W / 2, kTabHeight));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 10, 80, 20));
    label->setText(text);
    label->setFont(kit::Font::system(15));
    label->setTextAlignment(kit::TextAlignment::Center);
    // Centres the label in its half: a tab 160 wide puts it at (160 - 80) / 2 = 40.
    label->setFrame(kit::Rect((tab->frame().width() - 80) / 2, 10, 80, 20));
    tab->addSubview(label);
    // The handler outlives this method, so it captures by value, unlike makeTab itself, which is
    // used only here and may refer to the locals.
    tab->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak, left](kit::GestureRecognizer&) {
      auto page = weak.lock();
      if (!page) return;
      if (left) {
        page->switchToLocation();
      } else {
        page->switchToOngoing();
      }
    }));
    view()->addSubview(tab);
    return std::pair{tab, label};
  };
  std::tie(m_leftTab, m_regionLabel) = makeTab(0, "全部活动", true);
  std::tie(m_rightTab, m_onGoingLabel) = makeTab(W / 2, "进行中", false);
  // Starts right below the tabs and gives up the same height, so it ends at the bottom of the
  // screen.
  m_table = std::make_shared<kit::TableView>(
      kit::Rect(0, 64 + kTabHeight, W, screen.height() - 64 - kTabHeight), kit::TableViewStyle::Plain);
  m_table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  view()->addSubview(m_table);

  // Needs both tabs and both labels, so it can only run after makeTab has filled the four members.
  // The state is set directly because switchToLocation() returns at once when the left tab is
  // already marked as chosen.
  paintTabs(true);
  m_tabLeft = true;
  loadData("1");
}

bool ActivityViewController::openActivity(const std::string& activityId) {
  // A tourist gets a tip and false, and the visit is not counted; the caller then opens nothing.
  if (kit::UserDefaults::standard().boolForKey("KEY_IS_TOURIST")) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kTouristText), view(), 1);
    return false;
  }
  community::countActivityVisit(activityId);
  return true;
}

void ActivityViewController::refresh(kit::ScrollView& scrollView) {
  (void)scrollView;
  // Both are reset before the load, otherwise a list that had reached its end would refuse further
  // pages after the refresh.
  m_noMore = false;
  m_pageNum = 1;
  loadData("1");
}

void ActivityViewController::loadMore(kit::ScrollView& scrollView) {
  (void)scrollView;
  // The end is already known, so no request is sent; the pull still has to be ended by
  // stopLoading().
  if (m_noMore) {
    showMsg(kNoMoreText);
    stopLoading();
    return;
  }
  loadData(std::to_string(m_pageNum));
}

void ActivityViewController::loadData(const std::string& page) {
  showWaitingView();
  // Held strongly by both callbacks, so the page exists until the answer comes even if the user
  // has gone back.
  auto self = shared_from(this);
  GetActivityListClient::sharedClient().getActivityList(
      page, kPageSize,
      [self, page](const GetActivityListRet& answer) {
        self->removeAllWaitingView();
        self->stopLoading();
        // A refusal leaves the rows and m_pageNum alone, so the next pull-up asks for the same
        // page again.
        if (answer.ret != "0") {
          self->showMsg(answer.msg);
          return;
        }
        // Cleared only when a good answer is in hand, so the old rows stay visible during a
        // refresh and survive a failed one.
        if (page == "1") self->m_activities.clear();
        self->m_activities.insert(self->m_activities.end(), answer.data.begin(), answer.data.end());
        // Anything but a full page of 20 marks the end. With 33 activities page 1 brings 20 and
        // m_pageNum becomes 2, then page 2 brings 13 and sets the flag. With exactly 40 the end
        // shows only when page 3 comes back empty. A short first page sets the flag without a
        // message.
        if (answer.data.size() != 20) {
          self->m_noMore = true;
          if (page != "1") self->showMsg(kNoMoreText);
        } else {
          ++self->m_pageNum;
        }
        self->m_table->reloadData();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        self->showError();
        self->stopLoading();
      });
}

void ActivityViewController::switchToLocation() {
  // A tap on the tab already chosen neither repaints nor loads.
  if (m_tabLeft) return;
  chooseTab(true);
}

void ActivityViewController::switchToOngoing() {
  if (!m_tabLeft) return;
  chooseTab(false);
}

void ActivityViewController::chooseTab(bool left) {
  paintTabs(left);
  m_tabLeft = left;
  // The paging state starts over with the new tab, while the old rows stay until the answer for
  // page "1" replaces them.
  m_noMore = false;
  m_pageNum = 1;
  loadData("1");
}

void ActivityViewController::paintTabs(bool left) {
  // The fallback, used when the hex text gives no colour, is nearly the same grey as `lightGray`;
  // the label colours would then still tell the tabs apart.
  const kit::Color chosen = Expanded::colorWithHexString("#00DEFF").value_or(kit::Color::white(0.667));
  const kit::Color lightGray = kit::Color::white(2.0 / 3.0);
  const kit::Color darkGray = kit::Color::white(1.0 / 3.0);
  m_leftTab->setBackgroundColor(left ? chosen : lightGray);
  m_rightTab->setBackgroundColor(left ? lightGray : chosen);
  m_regionLabel->setTextColor(left ? kit::Color::whiteColor() : darkGray);
  m_onGoingLabel->setTextColor(left ? darkGray : kit::Color::whiteColor());
}

int ActivityViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_activities.size());
}

std::shared_ptr<kit::TableViewCell> ActivityViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  (void)table;
  // A row past the end is drawn from an empty record instead of reading outside the list. The
  // ActivityCell is a temporary; the shared pointer returned from it keeps the table cell alive.
  const auto row = static_cast<std::size_t>(indexPath.row);
  // Built anew for every row, never reused.
  return ActivityCell(row < m_activities.size() ? m_activities[row] : ActivityInfo{}).cell;
}

double ActivityViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

void ActivityViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_activities.size()) return;
  // A copy, so the values used below do not depend on m_activities staying unchanged.
  const ActivityInfo activity = m_activities[row];
  if (!openActivity(activity.activityid)) {
    table.deselectRowAtIndexPath(indexPath, true);
    return;
  }
  // The page's own rule keeps the signed form to the platform's hosts: an `action`
  // elsewhere opens by a plain GET.
  auto page = std::make_shared<ActivityWebViewController>(activity.action, activity.monitorParam, true,
                                                          community::activityShareInformation(activity));
  page->setAppName(activity.title);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
  // Deselected on this path as on the refused one, so the row is not still highlighted when the
  // user comes back.
  table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace hl
