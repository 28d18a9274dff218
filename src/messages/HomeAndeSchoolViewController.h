#pragma once
// The teacher's home-school tab, "家校互动": under the bar an advertisement carousel
// that turns every 5 s, and below it a grid of buttons that open the four
// composers, the template manager, the teacher's attendance and, seventh, the
// teacher's score statistics ("成绩", tag 10008). A tourist is told what they are
// missing instead. The avatar opens the side menu.
//
// The page also keeps the teacher's managed classes and follows the class chosen on
// the roll-call screens ("RollCallDaySelectClass"); it carries a roll-call entry
// (tag 10006), the invitation composer (tag 10007), the "班级邀请" button, a class
// drop-down and a page control that no control on screen reaches.
//
// Owned by the main tab bar; lives as long as it. Main thread only: answers and the
// carousel timer arrive on the main run loop.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/MyClassListDTO.h"
#include "contacts/FriendClassDownloader.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "ui/DropDownMenu.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class HomeAndeSchoolTableViewCell;

// The grid cell's report of a tapped button.
class HomeAndeSchoolTableViewCellDelegate {
 public:
  virtual ~HomeAndeSchoolTableViewCellDelegate() = default;
  virtual void sendHomeAndSchoolMessageBtnActionHomeAndeSchoolTableViewCellDelegate(kit::Button& sender) = 0;
};

class HomeAndeSchoolViewController : public SpeRefreshAndLoadViewController,
                                     public FriendClassDownloaderDelegate,
                                     public LumoImageViewExDelegate,
                                     public DropDownMenuDelegate,
                                     public HomeAndeSchoolTableViewCellDelegate {
 public:
  static constexpr const char* kTitle = "家校互动";
  static constexpr const char* kTouristTip = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kSelectClassNotification = "RollCallDaySelectClass";
  static constexpr const char* kLastClassKeyPrefix = "RollCallLastClassid";
  static constexpr const char* kNoRightText = "无权限访问";
  static constexpr const char* kNotCalledYet = "查询成功,未考勤！";
  static constexpr double kCarouselHeight = 140;
  static constexpr double kCarouselInterval = 5.0;
  static constexpr int kCarouselPages = 5;
  static constexpr int kFirstGridTag = 10000;
  static constexpr int kRollCallTag = 10006;
  static constexpr int kInvitationTag = 10007;
  static constexpr int kScoreTag = 10008;
  static constexpr int kAvatarTag = 1000;

  // --- Creation and life cycle ---------------------------------------------------------------
  // A grouped list without refresh controls; no advertisements yet.
  HomeAndeSchoolViewController();
  ~HomeAndeSchoolViewController() override;
  // The bar, the carousel, the list, then the grid, the carousel's image views, the
  // managed classes and the timer; follows the roll-call screens' class choice for
  // the page's whole life.
  void viewDidLoad() override;
  // The avatar, then the advertisements.
  void viewWillAppear(bool animated) override;

  // --- The carousel ------------------------------------------------------------------------------
  // Made on first use and added to the page's view.
  std::shared_ptr<kit::ScrollView> homeworkHeadScrollView();
  void creatAdsImage();
  void creatTimeScroll();
  // One step of the timer: the next of the five positions.
  void scrollTimer();
  void pageTurn(kit::PageControl& sender);
  void getRollAdsRequest();
  void parseGetRollAdsData(const kit::Json& answer);
  int timeCount() const { return m_timeCount; }

  // --- The grid ---------------------------------------------------------------------------------
  // Made on first use, clear.
  std::shared_ptr<kit::View> homeAndSchoolCellView();
  void setHomeAndSchoolCellItemView();
  void sendHomeAndSchoolMessageBtnAction(kit::Button& sender);
  void sendHomeAndSchoolMessageBtnActionHomeAndeSchoolTableViewCellDelegate(kit::Button& sender) override;
  // The side of a grid button and the side margin at a screen width.
  static double gridButtonSide(double width) { return (width - 245) / 2 + 55; }
  static double gridMargin(double width) { return 40 - (width - 245) / 4; }

  // --- Taps and gestures ------------------------------------------------------------------------
  void imageExViewDidOk(LumoImageViewEx& view) override;
  // Asks mDelegate to open the side menu.
  void backBtnToClicked() override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;
  // Asks the base's m_delegate to return to the main view; nothing sends it.
  void rightSwipeAction();

  // --- Managed classes and roll call (reached by no control) --------------------------------------
  // The managed classes from the store and the one last chosen for roll call.
  void addClassBtn();
  // "RollCallDaySelectClass": the row index as the notification's object (a number).
  void selectMenu(const kit::Notification& notification);
  void selectMenu(DropDownMenu& menu, const kit::IndexPath& AtIndexPath) override;
  void hideMenu(DropDownMenu& menu) override { (void)menu; }
  void switchClass();
  void rollcall();
  void openRollCall();
  void downloadClassesFinish(bool succeeded) override;
  void downloadFriendsFinish(bool succeeded) override { (void)succeeded; }
  void QRCBtnClick();
  // "RollCallLastClassid" and the login user id.
  static std::string lastClassKey();
  const std::vector<MyClassListDTO>& classInfos() const { return m_classInfos; }
  const std::vector<std::string>& classNames() const { return m_classNames; }
  std::size_t selectedClassIndex() const { return m_selectedClassIndex; }
  const std::shared_ptr<kit::Button>& QRCBtn() const { return m_QRCBtn; }
  const std::shared_ptr<DropDownMenu>& classMenu() const { return m_classMenu; }

  // --- The list: one row holding the grid ----------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;

  // --- Fields the tab bar and tests read ------------------------------------------------------------
  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  // The tab bar: the roll-call screens' home-school controller.
  std::weak_ptr<kit::ViewController> maintabVc;
  std::vector<RollAdsDataDTO> rollAdsArr;
  std::vector<std::shared_ptr<LumoImageViewEx>> adsImageArr;
  std::shared_ptr<kit::PageControl> pageControl;
  // The current class's name; never made on this page.
  std::shared_ptr<kit::Label> classLabel;

 private:
  std::shared_ptr<HomeAndeSchoolViewController> self();
  bool isTourist() const;
  void showTouristTip();
  void push(const std::shared_ptr<kit::ViewController>& screen);
  // The stored last roll-call class among m_classInfos, or 0.
  void chooseStoredClass();
  // Makes `row` of the managed classes the current one and stores it for roll call;
  // a row past the end changes nothing.
  void selectClassRow(int row);

  std::shared_ptr<kit::ScrollView> m_homeworkHeadScrollView;
  std::shared_ptr<kit::View> m_homeAndSchoolCellView;
  int m_timeCount = 0;
  kit::TimerId m_timer = 0;
  std::vector<MyClassListDTO> m_classInfos;
  std::vector<std::string> m_classNames;
  std::size_t m_selectedClassIndex = 0;
  std::shared_ptr<DropDownMenu> m_classMenu;
  std::shared_ptr<kit::Button> m_QRCBtn;
  std::shared_ptr<FriendClassDownloader> m_classDownloader;
};

// A second form of the grid as a list cell ("成绩" in place of "查考勤"). Nothing in
// the system makes it.
class HomeAndeSchoolTableViewCell : public kit::TableViewCell {
 public:
  HomeAndeSchoolTableViewCell();
  void creatHomeAndSchoolViewItem();
  std::weak_ptr<HomeAndeSchoolTableViewCellDelegate> delegate;
};

}  // namespace hl
