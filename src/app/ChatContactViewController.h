#pragma once
// The message centre, the first tab for a teacher: two fixed entries (activities
// and topics) followed by the newest stored message of each conversation, newest
// first. Its bar carries the user's avatar, which opens the side menu, and the
// "通讯录" button with the friend-request dot. The list is rebuilt from the store
// on every appearance, on a new chat message and on a dissolution notice; nothing
// is fetched from the network for it.
//
// Created once by the tab bar and owned by it. Main thread; the chat bridge may
// call onReceivedNewMessageCallback from any thread and the work moves to the
// main run loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MessageCenterTableviewCell.h"
#include "app/RollAdsDataDTO.h"
#include "app/SpeRefreshAndLoadCustomHeaderViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "community/TopicListViewController.h"
#include "community/topicListDTO.h"
#include "contacts/FriendClassDownloader.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/web/WebView.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class ChatContactViewController : public SpeRefreshAndLoadCustomHeaderViewController,
                                  public IMServerManagerDelegate,
                                  public LumoImageViewExDelegate,
                                  public MessageCenterTableviewCellDelegate,
                                  public FriendClassDownloaderDelegate,
                                  public TopicListViewDelegate {
 public:
  static constexpr const char* kTitle = "消息";
  static constexpr const char* kContactsTitle = "通讯录";
  static constexpr const char* kTouristText = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kRefreshNotification = "RefreshChatContactVc";
  static constexpr const char* kUpdateUserImage = "UpdateUseImage";
  static constexpr int kAvatarTag = 1000;
  static constexpr const char* kInformationTitle = "消息";
  static constexpr const char* kNewsTitle = "话题";
  static constexpr int kCarouselSlots = 5;
  static constexpr double kCarouselInterval = 5.0;

  ChatContactViewController();
  ~ChatContactViewController() override;

  // --- Life cycle ------------------------------------------------------------------------------
  void viewDidLoad() override;
  // Becomes the chat bridge's delegate, reloads the list and the avatar, observes
  // the dissolution notices and the push marks.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- The list ---------------------------------------------------------------------------------
  // The newest message of each conversation from the store, by integer id
  // descending (equal ids keep the store's order).
  void refreshTableView();
  // Shows the "通讯录" dot when a friend request is marked, then reloads the table.
  void listenBPush();
  void requestData(bool firstPage) override;

  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  bool canEditRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void commitEditingStyle(kit::TableView& table, kit::CellEditingStyle style, const kit::IndexPath& indexPath) override;

  // --- Chat bridge ------------------------------------------------------------------------------
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override;
  // One refresh for messages that arrived together.
  void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) override;

  // --- Bar and taps -----------------------------------------------------------------------------
  void backBtnToClicked() override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;
  void rightSwipeAction();
  // A carousel slot (tags 0 to 4) opens its advertisement; any other view, such as
  // the avatar, opens the side menu.
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void contactsBtnAction();

  // --- The message/topic switch (made, placed on no screen) -------------------------------------------
  // "消息" shows the list; "话题" shows the topic list view, made on first use.
  void informationBtnAction();
  void newsBtnAction();
  // Topics from `parseDic`'s `data`: replacing the list for a refresh, added to it otherwise.
  void requestDataTopicListViewDelegate(bool refresh) override;
  // A tapped topic opens its page.
  void tableViewTopicListViewDelegate(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

  // --- The advertisement carousel (made, placed on no screen) ------------------------------------------
  // Fills the slots from `rollAdsArr`: slot n shows ad n, the last slot every ad from
  // the fifth on (the last of them stays).
  void reloadRollAds();
  // Each tick of the 5 s timer moves `timeCount` one page on (0 to 4, then 0) and
  // scrolls the carousel there.
  void scrollTimer();
  // The page indicator changed: the carousel scrolls to that page.
  void pageControlAction();

  // --- Operations nothing in the app calls ---------------------------------------------------------
  // Opens the contact picker of a new chat.
  void createNewChat();
  void removeSessionAndReloadTable(const ADTChatMessage& message);
  // A header view's button: tag 20000 opens the office messages.
  virtual void backgroundBtnActionDelegate(kit::Button& sender);
  // The store refresh started on loading reports here; the list needs nothing of it.
  void downloadClassesFinish(bool succeeded) override { (void)succeeded; }
  void downloadFriendsFinish(bool succeeded) override { (void)succeeded; }

  // --- Fields -----------------------------------------------------------------------------------
  std::vector<ADTChatMessage> m_arrHistoryChatMsg;
  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  std::vector<RollAdsDataDTO> rollAdsArr;
  std::shared_ptr<kit::WebView> newsWebView;
  std::string topicUrlStr;
  kit::Json parseDic;  // null for none
  std::optional<std::string> phone;
  std::shared_ptr<kit::ImageView> notifyflag;
  std::shared_ptr<FriendClassDownloader> friendClassDownloader;
  std::vector<kit::Json> m_arrIMContacters;  // not used by the screen
  std::shared_ptr<kit::Button> informationBtn;
  std::shared_ptr<kit::Button> newsBtn;
  bool isShowIformationView = true;
  std::shared_ptr<TopicListView> topicListView;  // made on the first "话题"
  std::vector<topicListDTO> topicListArr;
  std::shared_ptr<kit::ScrollView> headScrollView;
  std::shared_ptr<LumoImageViewEx> scrollImageViewOne;
  std::shared_ptr<LumoImageViewEx> scrollImageViewTwo;
  std::shared_ptr<LumoImageViewEx> scrollImageViewThree;
  std::shared_ptr<LumoImageViewEx> scrollImageViewFour;
  std::shared_ptr<LumoImageViewEx> scrollImageViewFive;
  std::shared_ptr<kit::PageControl> pageControl;
  std::int32_t timeCount = 0;
  // The clear container centred in the bar, which stays empty.
  std::shared_ptr<kit::View> navigationCentreView;

 protected:
  // Selecting a row as a teacher; the parent's screen changes it.
  virtual void selectRow(const kit::IndexPath& indexPath);
  void openChat(const ADTChatMessage& message);
  void startScreenObservations();
  void loadAvatar();
  // For the parent screen, which skips the teacher's initialiser.
  struct ParentInit {};
  explicit ChatContactViewController(ParentInit);

 private:
  void initView();
  void makeCarousel();
  std::shared_ptr<LumoImageViewEx> carouselSlot(int tag) const;

  kit::TimerId m_scrollTimer = 0;
};

}  // namespace hl
