#pragma once
// The class-feed tab of teachers and parents: for one chosen class, its posts
// ("班级动态"), its album ("班级相册") and the user's own posts there ("我的帖子"),
// with a class bar that names the class and switches to another, the avatar that
// opens the side menu and "发言" that opens the composer. The user acts on a post
// through its cell: praise, comment and reply in the comment bar, delete their own
// reply or post, open photos in the pager, download and play the video, open a
// shared topic or activity, and see a person's profile. After each change the one
// post is read again and patched in place.
//
// Owned by the main tab bar. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "classes/MyClassListDTO.h"
#include "feed/ClassRoomDynamicTableViewCell.h"
#include "feed/DrelClassroomAlbumDTO.h"
#include "feed/DrelCollectionViewFlowLayout.h"
#include "feed/FeedCommentBar.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/RefreshHeader.h"
#include "ui/LumoImageViewEx.h"
#include "ui/SelectClassroomView.h"

namespace kit::net {
class FileDownload;
}

namespace hl {

class MainTabBarViewController;
class NoScoreDataView;
class DrelClassPlusHomePageViewController;

// The album grid's pull controls: the header loads page 1 again, the footer the next
// page (each ends its own refreshing first).
class DrelClassPlusAlbumRefresh : public kit::RefreshViewDelegate {
 public:
  explicit DrelClassPlusAlbumRefresh(std::weak_ptr<DrelClassPlusHomePageViewController> page) : m_page(std::move(page)) {}
  void startRequestData(kit::RefreshBaseView& refreshView) override;
  std::shared_ptr<kit::RefreshHeader> header;
  std::shared_ptr<kit::RefreshBaseView> footer;

 private:
  std::weak_ptr<DrelClassPlusHomePageViewController> m_page;
};

class DrelClassPlusHomePageViewController : public SpeRefreshAndLoadViewController,
                                            public kit::CollectionViewDataSource,
                                            public kit::CollectionViewDelegate,
                                            public WaterFlowDelegate,
                                            public SelectClassroomViewDelegate,
                                            public ClassRoomDynamicTableViewCellDeledate,
                                            public LumoImageViewExDelegate,
                                            public kit::ActionSheetDelegate {
 public:
  static constexpr int kPageSize = 10;
  static constexpr double kListTop = 149;  // bar 64 + class bar 40 + tabs 45
  static constexpr const char* kSelectedClassKey = "KEY_CURRENT_CLASSROOM_PLUS_SELECTED_CLASSROOMID";
  static constexpr const char* kPushNotification = "KBDPushToNotify";

  // --- Creation and life cycle -------------------------------------------------------------------
  DrelClassPlusHomePageViewController();
  ~DrelClassPlusHomePageViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // Asks mDelegate to open the side menu.
  void backBtnToClicked() override;

  // --- Loading the tabs -------------------------------------------------------------------------------
  void requestData(bool refresh) override;
  void getClassDynamicList();
  void getMyClassDynamicList();
  void getAlbumPhotoList(bool more);
  void parseAlbumData(const kit::Json& answer);
  void parseAlbumLoadData(const kit::Json& answer);
  // The height of a post's row at the screen's width.
  static double cellForHeightWith(const ClassTalk& talk);

  // --- Tabs, classes, empty views -----------------------------------------------------------------------
  void classroomDynamicBtnAction();
  void classroomPhotoAlbumBtnAction();
  void myInvitationBtnAction();
  void setSelectBarState(int tab);
  void changeClassroomBtnAction();
  void refreshClassroomName();
  void sureBtnActionDelegate(kit::Button& sender, const kit::IndexPath& didSelectRowAtIndexPath) override;
  void nullClasroomListDataViewShow(bool noClass);
  void nullClasroomPlusDataViewShow(bool noData);
  void listenBPush();
  void updateUserImage();
  void sendMessage();
  void imageExViewDidOk(LumoImageViewEx& view) override;
  void leftSwipeAction(kit::GestureRecognizer& recognizer) override;

  // --- Post actions -----------------------------------------------------------------------------------------
  void praiseTalkWith(int row, bool isLove);
  void openCommentBar(int row, const std::optional<ReplyModel>& reply);
  void commentReply();
  void createUIActionSheet();
  void clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) override;
  void getClassDynamic();
  void pushShareWithUrl(const ClassTalk& talk, int kind);
  void downloadFileURL(const std::string& url);
  // Gives the comment input the focus (the post cell does not send it).
  void clickCommentDelegate(const ClassTalk& talk) override;
  void clickDeleteDelegate(int row) override;
  void clickUserImageDelegate(const ClassTalk& talk) override;
  void clickName(const std::string& name, long ID) override;
  void keyboardWasShown(const kit::Notification& notification) override;
  void keyboardWillBeHidden(const kit::Notification& notification) override;
  void hiddenKeyboardBtnAction(kit::Button& sender) override;
  // A touch on the page itself, outside the comment bar: the input loses the focus and
  // the bar hides.
  void touchesBegan(const kit::Touch& touch) override;
  void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;

  // --- Posts table ---------------------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  double heightForHeaderInSection(kit::TableView& table, int section) override;
  double heightForFooterInSection(kit::TableView& table, int section) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Album grid ----------------------------------------------------------------------------------------------
  int numberOfItemsInSection(kit::CollectionView& view, int section) override;
  std::shared_ptr<kit::CollectionViewCell> cellForItemAtIndexPath(kit::CollectionView& view,
                                                                  const kit::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(kit::CollectionView& view, const kit::IndexPath& indexPath) override;
  double waterFlow(DrelCollectionViewFlowLayout& layout, double heightForWidth,
                   const kit::IndexPath& atIndexPath) override;

  // --- State ---------------------------------------------------------------------------------------------------
  int currentSelectState = 0;
  int currentPage = 1;
  int pageSize = kPageSize;
  std::vector<MyClassListDTO> classroomListArr;
  std::optional<MyClassListDTO> classroomDto;
  std::vector<kit::Json> classTalkListArr;
  std::vector<DrelClassroomAlbumDTO> albumArr;
  int classroomDyRow = 0;
  std::optional<ReplyModel> selectReplyModel;

  // --- Views ---------------------------------------------------------------------------------------------------
  std::shared_ptr<kit::View> classroomSelectBGV;
  std::shared_ptr<kit::Label> ClassroomNameLB;
  std::shared_ptr<kit::Button> changeClassroomBtn;
  std::shared_ptr<kit::View> selectCurrentShowStateBGV;
  std::shared_ptr<kit::Button> classroomDynamicBtn;
  std::shared_ptr<kit::Button> classroomPhotoAlbumBtn;
  std::shared_ptr<kit::Button> myInvitationBtn;
  std::shared_ptr<kit::CollectionView> classroomAlbumCllectionView;
  std::shared_ptr<NoScoreDataView> noScoreDateView;
  std::shared_ptr<kit::ImageView> nullDataImageView;
  std::shared_ptr<SelectClassroomView> classroomListView;
  std::shared_ptr<FeedCommentBar> commentView;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;
  std::weak_ptr<MainTabBarViewController> parentVc;

 private:
  struct TabButton {
    std::shared_ptr<kit::ImageView> icon;
    std::shared_ptr<kit::Label> label;
  };
  std::shared_ptr<kit::Button> makeTabButton(int index, const char* title, TabButton& parts);
  std::optional<ClassTalk> talkAt(int row) const;
  std::shared_ptr<DrelClassPlusHomePageViewController> self();
  void answerPostList(const kit::Json& answer);
  void failPostList();
  void getPostList(int position);
  void afterAlbumAnswer();
  void tip(const std::string& text, long seconds);
  void pushProfile(const std::string& userId, const std::string& name);

  TabButton m_tabParts[3];
  std::shared_ptr<DrelClassPlusAlbumRefresh> m_albumRefresh;
  std::shared_ptr<kit::ActionSheet> m_sheet;
  std::shared_ptr<kit::net::FileDownload> m_download;
  kit::NotificationCenter::ObservationId m_pushObservation = 0;
  kit::NotificationCenter::ObservationId m_avatarObservation = 0;
};

}  // namespace hl
