#pragma once
// The activities ("精彩活动"), opened from the message centre's activities entry: a
// list of the platform's activities fetched twenty at a time. A page that comes back
// short marks the end: later pull-ups say "没有更多了" without asking; a pull-down or
// a tab switch starts again from page 1. Both tabs ask for the same list (the request
// carries no tab). Opening an activity counts the visit and pushes its page with the
// activity's share record; tourists are refused first.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/PushMoreViewController.h"
#include "community/ActivityInfo.h"
#include "feed/ShareInformationDTO.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageView.h"

namespace hl {

namespace community {
// The state text of an activity's `timeout`: "0" "已结束", "1" "进行中", "2" "未开始",
// anything else "已结束".
std::string activityStateText(const std::string& timeout);
// The title as the row shows it: whole below 21 characters (UTF-16 units), else its
// first 20 and "...".
std::string activityRowTitle(const std::string& title);
// The share record of an opened activity (type "2"); the current child id, "0" for a
// teacher's "-100".
ShareInformationDTO activityShareInformation(const ActivityInfo& activity);
}  // namespace community

// The row of one activity, built in code with the outlets of its layout: the picture
// across the row, the title below it, the state and a mark at the right end.
class ActivityCell {
 public:
  static constexpr const char* kPlaceholderImage = "activity_default.png";

  explicit ActivityCell(const ActivityInfo& initWithInfo);

  std::shared_ptr<kit::TableViewCell> cell;
  std::shared_ptr<LumoImageView> activityImageView;
  std::shared_ptr<kit::Label> activityTitleLabel;
  std::shared_ptr<kit::Label> stateLabel;
  std::shared_ptr<kit::ImageView> accessoryImageView;
};

class ActivityViewController : public PushMoreViewController {
 public:
  static constexpr const char* kTitle = "精彩活动";
  static constexpr const char* kTouristText = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kNoMoreText = "没有更多了";
  static constexpr const char* kPageSize = "20";
  static constexpr double kRowHeight = 280;
  static constexpr double kTabHeight = 40;

  ActivityViewController();
  void viewDidLoad() override;

  // Opens one activity: tourists see the tip; others count the visit. False when refused.
  bool openActivity(const std::string& activityId);

  // --- Loading -----------------------------------------------------------------------------------
  void refresh(kit::ScrollView& scrollView) override;
  void loadMore(kit::ScrollView& scrollView) override;
  void loadData(const std::string& page);

  // --- The tabs ----------------------------------------------------------------------------------
  void switchToLocation();
  void switchToOngoing();

  // --- The table ---------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  const std::shared_ptr<kit::TableView>& tableview() const { return m_table; }
  const std::shared_ptr<kit::View>& leftTabView() const { return m_leftTab; }
  const std::shared_ptr<kit::View>& rightTabView() const { return m_rightTab; }
  const std::shared_ptr<kit::Label>& regionLabel() const { return m_regionLabel; }
  const std::shared_ptr<kit::Label>& onGoingLabel() const { return m_onGoingLabel; }
  const std::vector<ActivityInfo>& tablist() const { return m_activities; }
  long pageNum() const { return m_pageNum; }
  bool noMore() const { return m_noMore; }
  bool tabLeft() const { return m_tabLeft; }

 private:
  // The chosen tab turns blue with a white label, the other grey.
  void paintTabs(bool left);
  // Chooses the tab and reloads page 1.
  void chooseTab(bool left);

  std::shared_ptr<kit::TableView> m_table;
  std::shared_ptr<kit::View> m_leftTab;
  std::shared_ptr<kit::View> m_rightTab;
  std::shared_ptr<kit::Label> m_regionLabel;
  std::shared_ptr<kit::Label> m_onGoingLabel;
  std::vector<ActivityInfo> m_activities;
  long m_pageNum = 1;
  bool m_noMore = false;
  bool m_tabLeft = true;
};

}  // namespace hl
