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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MessageCenterTableviewCell.h"
#include "app/RollAdsDataDTO.h"
#include "app/SpeRefreshAndLoadCustomHeaderViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "contacts/FriendClassDownloader.h"
#include "kit/foundation/Json.h"
#include "kit/web/WebView.h"
#include "ui/LumoImageViewEx.h"

namespace hl {

class ChatContactViewController : public SpeRefreshAndLoadCustomHeaderViewController,
                                  public IMServerManagerDelegate,
                                  public LumoImageViewExDelegate,
                                  public MessageCenterTableviewCellDelegate,
                                  public FriendClassDownloaderDelegate {
 public:
  static constexpr const char* kTitle = "消息";
  static constexpr const char* kContactsTitle = "通讯录";
  static constexpr const char* kTouristText = "尊敬的游客，完整功能需成为Pelmora用户后才能使用";
  static constexpr const char* kRefreshNotification = "RefreshChatContactVc";
  static constexpr const char* kUpdateUserImage = "UpdateUseImage";
  static constexpr int kAvatarTag = 1000;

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

  // --- Bar and taps -----------------------------------------------------------------------------
  void backBtnToClicked() override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;
  void rightSwipeAction();
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void contactsBtnAction();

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
};

}  // namespace hl
