#pragma once
// The parent's home-school tab, for the child under KEY_CURRENT_CHILERENID: an
// advertisement carousel, the row "作业" with today's homework, the rows "通知" and
// "点评" to the mailboxes and "成绩" and "刷卡考勤" to the score and attendance
// screens, each with the red dot of its push mark. A parent of two or more children
// switches child with "切换" and a drop-down over the tab bar's view. Pull-down, each
// appearance and each push mark run the request chain: message list, today's
// homework, advertisements, each step going on after a failure. A tourist sees the
// page but is told at every tap what they are missing.
//
// Also here: PHomeAndeSchoolCell (one menu row) and PHomeAndeSchoolSelector (which
// screen a row opens).
//
// Owned by the main tab bar; lives as long as it. Main thread only: answers, the
// carousel timer and notifications arrive on the main run loop.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "app/SpeRefreshAndLoadViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Control.h"
#include "kit/ui/ScrollView.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/LatestOneMessageDTO.h"
#include "messages/NotificationTableViewCell.h"
#include "ui/LumoImageViewEx.h"
#include "ui/SearchRecordView.h"

namespace hl {

// One menu row of the parent's page: the owner of its cell and the cell's views.
class PHomeAndeSchoolCell {
 public:
  static constexpr double kRowHeight = 62;
  // initWithIsRollCall: YES hides the detail line and centres the title.
  explicit PHomeAndeSchoolCell(bool isRollCall);

  std::shared_ptr<kit::TableViewCell> cell;
  std::shared_ptr<kit::ImageView> icon;
  std::shared_ptr<kit::Label> titleLabel;
  std::shared_ptr<kit::Label> detailLabel;
  std::shared_ptr<kit::ImageView> vLine;
  std::shared_ptr<kit::ImageView> notifyflag;  // the red dot
  std::shared_ptr<kit::ImageView> accessoryIcon;
};

// Opens the screen of a row of the parent's page.
class PHomeAndeSchoolSelector {
 public:
  PHomeAndeSchoolSelector() = delete;
  // Section 1: homework, notices ("2,10"), comments ("3"); section 2: scores,
  // attendance. The screen gets the tab bar found in the navigation stack (or none)
  // and is pushed; any other row opens nothing.
  static void selectHomeSchoolIndexPath(const kit::IndexPath& indexPath,
                                        const std::shared_ptr<kit::ViewController>& viewController);
};

class PHomeAndeSchoolViewController : public SpeRefreshAndLoadViewController,
                                      public searchRecordViewDelegate,
                                      public LumoImageViewExDelegate,
                                      public NotificationTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "家校互动";
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kNoHomework = "今日暂无作业";
  static constexpr const char* kFailedText = "请求失败";
  static constexpr const char* kSwitchTitle = "切换";
  static constexpr double kCarouselHeight = 140;
  static constexpr double kCarouselInterval = 5.0;
  static constexpr int kCarouselPages = 5;
  static constexpr int kAvatarTag = 1000;

  // --- Creation and life cycle ---------------------------------------------------------------
  // A grouped list with the pull-down refresh; follows the avatar for its life.
  PHomeAndeSchoolViewController();
  ~PHomeAndeSchoolViewController() override;
  // The list, the carousel, the children and title, the avatar, the timer.
  void viewDidLoad() override;
  // The request chain and the avatar; follows the push marks while on screen.
  void viewWillAppear(bool animated) override;
  // Stops following the push marks.
  void viewWillDisappear(bool animated) override;

  // --- The request chain --------------------------------------------------------------------------
  // true (the pull-down): the chain; false: nothing. The first display runs one
  // chain: the automatic pull-down and the first appearance share it.
  void requestData(bool firstPage) override;
  void requestChain();
  void getParentMessageListRequest();
  void getTodayMessageRequest();
  void getRollAdsRequest();
  void parseGetRollAdsData(const kit::Json& answer);
  // KBDPushToNotify: the chain again when a home-school mark is pending.
  void listenBPush();
  void updateUserImage();

  // --- The carousel ------------------------------------------------------------------------------
  std::shared_ptr<kit::ScrollView> homeworkHeadScrollView();
  void creatAdsImage();
  void scrollTimer();
  int timeCount() const { return m_timeCount; }

  // --- Children -----------------------------------------------------------------------------------
  // The children of the signed-in parent from the store, and the title.
  void loadChildren();
  std::shared_ptr<SearchRecordView> childrenListView();
  void settingBtnClicked() override;
  void shadowViewTapped();
  void searchViewTableView(kit::TableView& table, const kit::IndexPath& didSelectRowAtIndexPath,
                           const std::string& searchContent) override;
  void deleteCellAtPath(long row) override { (void)row; }
  bool settingBtnSelected() const { return m_settingBtnSelected; }
  const std::shared_ptr<kit::Control>& shadowView() const { return m_shadowView; }

  // --- Taps ----------------------------------------------------------------------------------------
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void homeworkOneHundredBtnActionNotificationTableViewCellDelegate(kit::Button& sender) override;
  void backBtnToClicked() override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;

  // --- The list --------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // The homework row's detail: today's homework, or "今日暂无作业".
  std::string homeworkDetailText() const;

  // --- Fields -----------------------------------------------------------------------------------------
  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  // The tab bar: its view holds the children drop-down and the shade.
  std::weak_ptr<kit::ViewController> parentVc;
  std::vector<RollAdsDataDTO> rollAdsArr;
  std::vector<std::shared_ptr<LumoImageViewEx>> adsImageArr;
  // The children's names and, in the same order, their ids.
  std::vector<std::string> childrenArr;
  std::vector<std::string> childrenIds;
  std::vector<HomeworkListOutboxListDTO> pNotificationListArr;
  std::optional<LatestOneMessageDTO> lastMessageDto;
  std::string pageSize = "10";

 private:
  std::shared_ptr<PHomeAndeSchoolViewController> self();
  bool isTourist() const;
  void showTip(const std::string& text);
  void closeChildrenList();
  // The end of the chain: removes the page's waiting views but not its tips.
  void removeChainWaitingViews();
  // Counts one of the first display's triggers; true when the chain the other one
  // started is still running, so this one starts none.
  bool joinsFirstDisplayChain();

  std::shared_ptr<kit::ScrollView> m_homeworkHeadScrollView;
  std::shared_ptr<SearchRecordView> m_childrenListView;
  std::shared_ptr<kit::Control> m_shadowView;
  int m_timeCount = 0;
  kit::TimerId m_timer = 0;
  bool m_settingBtnSelected = false;
  bool m_chainRunning = false;     // from the chain's first request to its last answer
  int m_firstDisplayTriggers = 0;  // first-display triggers still to come (viewDidLoad sets it)
  // The identity of the push-mark observation of the time on screen.
  char m_pushObserver = 0;
};

}  // namespace hl
