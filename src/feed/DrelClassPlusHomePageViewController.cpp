/*
 * Runs the class feed page: three tabs (class posts, album, my posts) over one chosen class. The
 * two post tabs share one table and one array of raw JSON entries, parsed again whenever a row is
 * needed; the album has its own array and grid, and the page number is common to the three.
 * requestData picks the request by tab, and the answer fills the array and decides between list
 * and empty view. Praise and reply changes act on a remembered row, then fetch that post again and
 * patch its entry. viewWillAppear chooses the class before viewDidAppear loads.
 */
#include "feed/DrelClassPlusHomePageViewController.h"

#include <cstdio>
#include <filesystem>

#include "app/MainTabBarViewController.h"
#include "app/VORDataTool.h"
#include "community/ActivityInfo.h"
#include "community/TopicDetailViewController.h"
#include "community/topicListDTO.h"
#include "contacts/UserDetailViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/DrelClassroomPlusAlbumCollectionViewCell.h"
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"
#include "feed/FeedSupport.h"
#include "feed/SendMoodViewController.h"
#include "feed/ShareInformationDTO.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FileDownload.h"
#include "kit/ui/Device.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/DataBaseModel.h"
#include "platform/HttpConnctionManager.h"
#include "scores/NoScoreDataView.h"
#include "store/sqliteADO.h"
#include "ui/ActivityWebViewController.h"
#include "ui/FontSizeUtil.h"
#include "ui/PubllicMaskViewHelper.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

// The position here is also the value of currentSelectState and the index into m_tabParts: 0
// posts, 1 album, 2 my posts. Reordering one means reordering the others.
const char* const kFeedPageTabTitles[3] = {"班级动态", "班级相册", "我的帖子"};
// The selected picture comes first, the normal one second; setSelectBarState relies on that. The
// blank inside the first two names is part of the name looked up, so tidying it would ask for
// another picture.
const char* const kFeedPageTabImages[3][2] = {
    {"classroom_plus_ dynamic_image", "classroom_plus_ dynamic_normal_image"},
    {"classroom_plus_album_image", "classroom_plus_album_normal_image"},
    {"classroom_plus_my_post_image", "classroom_plus_my_post_normal_image"},
};

// True for versions before 7.0: "6.1" gives true, "7.0" gives false. The page then uses shorter
// lists and a higher no-class picture.
bool feedPageOldSystem() { return kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") < 0; }

// Text that cannot be read as a colour gives black, so callers need no check of their own.
kit::Color feedPageHex(const char* hex) { return Expanded::colorWithHexString(hex).value_or(kit::Color::black()); }

// An absent reply list and one that is not an array both count as 0, so a result above 0 also
// tells the caller that replyArray can be walked.
std::size_t feedPageReplyCount(const ClassTalk& talk) {
  return talk.replyArray && talk.replyArray->is_array() ? talk.replyArray->size() : 0;
}

// Only web addresses open in the web screens.
bool feedPageWebAddress(const std::optional<std::string>& url) {
  return url && (url->rfind("http://", 0) == 0 || url->rfind("https://", 0) == 0);
}

}  // namespace

// Serves both pull controls of the album grid and tells them apart by address: the header starts
// again at page 1, the other one asks for the next page and appends it. The page is held weakly
// because it owns this object.
void DrelClassPlusAlbumRefresh::startRequestData(kit::RefreshBaseView& refreshView) {
  auto page = m_page.lock();
  if (!page) return;
  // The control is closed at once, before the request goes out, so no answer or failure has to
  // remember to close it.
  refreshView.endRefreshing();
  if (&refreshView == header.get()) {
    page->currentPage = 1;
    page->getAlbumPhotoList(false);
  } else {
    page->currentPage += 1;
    page->getAlbumPhotoList(true);
  }
}

// --- Creation and life cycle ------------------------------------------------------------------------

DrelClassPlusHomePageViewController::DrelClassPlusHomePageViewController()
    // The base's own first pull-down would come before any class is chosen and ask
    // nothing: the page loads when it appears.
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, true, true, false) {
  setM_isNeedBottm(true);
  // Makes the first viewDidAppear load the tab; an accepted post answer clears the flag.
  isRequest = true;
  auto& table = *tableView();
  // Hidden until viewDidAppear knows whether there is a class and which view belongs on screen.
  table.setHidden(true);
  table.setShowsVerticalScrollIndicator(false);
  table.setSeparatorStyle(kit::TableViewSeparatorStyle::None);
}

// Both observations last as long as the page, so they end here and not when it leaves the screen.
// A video still downloading is cancelled, since nobody is left to play it.
DrelClassPlusHomePageViewController::~DrelClassPlusHomePageViewController() {
  auto& center = kit::NotificationCenter::defaultCenter();
  center.removeObservation(m_pushObservation);
  center.removeObservation(m_avatarObservation);
  if (m_download) m_download->cancel();
}

// Works once a shared pointer owns the page, so it cannot be called from the constructor. That is
// why delegates and handlers are connected in viewDidLoad.
std::shared_ptr<DrelClassPlusHomePageViewController> DrelClassPlusHomePageViewController::self() {
  return std::static_pointer_cast<DrelClassPlusHomePageViewController>(shared_from_this());
}

void DrelClassPlusHomePageViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  auto me = self();
  std::weak_ptr<DrelClassPlusHomePageViewController> weak = me;
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));

  // Observed for the page's whole life (the base ends what it observes for the time
  // on screen): the avatar, and one feed push observation however often the page
  // appears, so that one push reloads once.
  auto& center = kit::NotificationCenter::defaultCenter();
  // The handlers hold the page weakly. A strong pointer kept by the notification center would keep
  // the page alive, and the destructor that removes the observation would not run.
  m_avatarObservation = center.addObserver(&m_avatarObservation, "UpdateUseImage", [weak](const kit::Notification&) {
    if (auto page = weak.lock()) page->updateUserImage();
  });
  m_pushObservation = center.addObserver(&m_pushObservation, kPushNotification, [weak](const kit::Notification&) {
    if (auto page = weak.lock()) page->listenBPush();
  });

  setTitle("班级+");
  // The tab base's skin picture stays hidden behind the lists and the no-class picture.
  if (m_bgView) m_bgView->setHidden(true);
  if (m_rightBtn) {
    m_rightBtn->setFrame(kit::Rect(W - 60, 20, 60, 44));
    m_rightBtn->setBackgroundImage(nullptr);
    m_rightBtn->setImage(nullptr);
    m_rightBtn->setTitle("发言");
    m_rightBtn->setTitleColor(kit::Color::whiteColor());
    m_rightBtn->setHidden(false);
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto page = weak.lock()) page->sendMessage();
    });
  }
  auto avatar = showLeftViewBtn();
  avatar->setFrame(kit::Rect(15, 25, 32, 32));
  avatar->setHidden(false);
  avatar->setTag(1000);
  // A tap on the avatar comes back through imageExViewDidOk and ends in backBtnToClicked, like the
  // left swipe.
  avatar->setExDelegate(std::static_pointer_cast<LumoImageViewExDelegate>(me));
  if (navigationBG) navigationBG->addSubview(avatar);

  // What remains between kListTop and the 49 points left free at the bottom; systems before 7.0
  // lose another 20.
  const double listHeight = screen.height() - kListTop - 49 - (feedPageOldSystem() ? 20 : 0);
  const kit::Rect listFrame(0, kListTop, W, listHeight);
  // The album grid and the empty-data view get this same frame, so swapping one for another moves
  // nothing on screen.
  tableView()->setFrame(listFrame);
  hiddenKeyboardBtn()->setFrame(view()->bounds());

  // The class bar and the tabs under the navigation bar.
  const double barBottom = navigationBG ? navigationBG->frame().maxY() : kBarHeight;
  classroomSelectBGV = std::make_shared<kit::View>(kit::Rect(0, barBottom, W, 40));
  classroomSelectBGV->setBackgroundColor(feedPageHex("#2095C6"));
  ClassroomNameLB = std::make_shared<kit::Label>(kit::Rect(15, 0, W - 80, 40));
  ClassroomNameLB->setTextColor(kit::Color::whiteColor());
  ClassroomNameLB->setFont(kit::Font::system(14));
  classroomSelectBGV->addSubview(ClassroomNameLB);
  changeClassroomBtn = std::make_shared<kit::Button>(kit::Rect(W - 60, 0, 60, 40));
  changeClassroomBtn->setTitle("切换");
  changeClassroomBtn->setTitleColor(kit::Color::whiteColor());
  changeClassroomBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->changeClassroomBtnAction();
  });
  classroomSelectBGV->addSubview(changeClassroomBtn);

  // Must exist before makeTabButton is called, because that method adds its buttons to this view.
  selectCurrentShowStateBGV = std::make_shared<kit::View>(kit::Rect(0, barBottom + 40, W, 45));
  selectCurrentShowStateBGV->setBackgroundColor(kit::Color::whiteColor());
  classroomDynamicBtn = makeTabButton(0, kFeedPageTabTitles[0], m_tabParts[0]);
  classroomPhotoAlbumBtn = makeTabButton(1, kFeedPageTabTitles[1], m_tabParts[1]);
  myInvitationBtn = makeTabButton(2, kFeedPageTabTitles[2], m_tabParts[2]);
  classroomDynamicBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->classroomDynamicBtnAction();
  });
  classroomPhotoAlbumBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->classroomPhotoAlbumBtnAction();
  });
  myInvitationBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto page = weak.lock()) page->myInvitationBtnAction();
  });
  // The first tab is marked as selected by hand: setSelectBarState would also send a request, and
  // no class has been chosen yet.
  m_tabParts[0].label->setTextColor(feedPageHex("#60CDF6"));
  m_tabParts[0].icon->setImage(kit::Image::named(kFeedPageTabImages[0][0]));

  // The album grid with its own pull controls.
  auto layout = std::make_shared<DrelCollectionViewFlowLayout>();
  // The layout asks the page for item heights through waterFlow.
  layout->degelate = std::static_pointer_cast<WaterFlowDelegate>(me);
  classroomAlbumCllectionView = std::make_shared<kit::CollectionView>(listFrame, layout);
  classroomAlbumCllectionView->setBackgroundColor(kit::Color::whiteColor());
  // The identifier must stay the one that cellForItemAtIndexPath asks for.
  classroomAlbumCllectionView->registerCell("cell",
                                            [] { return std::make_shared<DrelClassroomPlusAlbumCollectionViewCell>(); });
  classroomAlbumCllectionView->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(me));
  classroomAlbumCllectionView->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(me));
  classroomAlbumCllectionView->setHidden(true);
  m_albumRefresh = std::make_shared<DrelClassPlusAlbumRefresh>(weak);
  m_albumRefresh->header = std::make_shared<kit::RefreshHeader>();
  m_albumRefresh->footer = std::make_shared<kit::LoadMoreFooter>();
  m_albumRefresh->header->setDelegate(m_albumRefresh);
  m_albumRefresh->footer->setDelegate(m_albumRefresh);
  classroomAlbumCllectionView->addSubview(m_albumRefresh->header);
  classroomAlbumCllectionView->addSubview(m_albumRefresh->footer);

  noScoreDateView = std::make_shared<NoScoreDataView>(listFrame);
  noScoreDateView->setHidden(true);
  // Both frames end 49 points above the bottom: on a screen 568 points high, 44 + 475 and 64 + 455
  // both give 519.
  nullDataImageView = std::make_shared<kit::ImageView>(
      feedPageOldSystem() ? kit::Rect(0, 44, W, screen.height() - 93) : kit::Rect(0, 64, W, screen.height() - 113));
  nullDataImageView->setImage(kit::Image::named("classroom_plus_ none_data_image.png"));
  nullDataImageView->setContentMode(kit::ContentMode::ScaleAspectFit);
  nullDataImageView->setHidden(true);

  // From the bottom: album grid, empty-data view, no-class picture, posts table.
  view()->addSubview(classroomSelectBGV);
  view()->addSubview(selectCurrentShowStateBGV);
  view()->addSubview(classroomAlbumCllectionView);
  view()->addSubview(noScoreDateView);
  view()->addSubview(nullDataImageView);
  // The table was not added with the views above, so it is raised explicitly to lie over them.
  view()->bringSubviewToFront(tableView().get());

  commentView = FeedCommentBar::make();
  // While typing, the hint names the person answered, or just says "评论" for a comment on the post
  // itself. The choice is read when the hint is needed, so it follows the latest tap.
  commentView->placeholderOnFocus = [weak]() -> std::string {
    auto page = weak.lock();
    if (page && page->selectReplyModel) return "回复:" + page->selectReplyModel->fromName.value_or("");
    return "评论";
  };
  // With nothing typed and no reply chosen, the hint is the name of the post's creator, looked up
  // through classroomDyRow. A row that is gone gives an empty hint.
  commentView->placeholderWhenEmpty = [weak]() -> std::string {
    auto page = weak.lock();
    if (!page) return "评论";
    if (page->selectReplyModel) return "回复:" + page->selectReplyModel->fromName.value_or("");
    auto talk = page->talkAt(page->classroomDyRow);
    return talk ? talk->createrName.value_or("") : std::string();
  };
  commentView->send = [weak] {
    if (auto page = weak.lock()) page->commentReply();
  };
  // Added after the table was raised, so the bar lies above the posts.
  view()->addSubview(commentView->view());
}

// Builds one third of the tab bar and leaves its icon and label in parts, where setSelectBarState
// recolours them. At 320 points a tab is about 106.7 wide; the icon ends at 30, and the label
// starts at 35 and is about 66.7 wide, leaving 5 points on the right.
std::shared_ptr<kit::Button> DrelClassPlusHomePageViewController::makeTabButton(int index, const char* title,
                                                                                TabButton& parts) {
  const double W = kit::Screen::mainBounds().width();
  const double width = W / 3;
  auto button = std::make_shared<kit::Button>(kit::Rect(width * index, 0, width, 45));
  parts.icon = std::make_shared<kit::ImageView>(kit::Rect(10, 13, 20, 20));
  parts.icon->setImage(kit::Image::named(kFeedPageTabImages[index][1]));
  button->addSubview(parts.icon);
  const double iconRight = parts.icon->frame().maxX();
  parts.label = std::make_shared<kit::Label>(kit::Rect(iconRight + 5, 0, width - iconRight - 10, 45));
  parts.label->setFont(kit::Font::system(14));
  parts.label->setText(title);
  parts.label->setTextColor(kit::Color::black());
  button->addSubview(parts.label);
  selectCurrentShowStateBGV->addSubview(button);
  return button;
}

// Reads the class list again at each appearance and settles which class is current: the stored one
// if it is still in the list, otherwise the first, otherwise none.
void DrelClassPlusHomePageViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  updateUserImage();
  if (auto back = backBtn()) back->setHidden(true);

  auto& defaults = kit::UserDefaults::standard();
  classroomListArr = sqliteADO::queryUserAllClassListWithUserId(defaults.stringForKey("KEY_REMOTEID").value_or(""));
  const std::string stored = defaults.stringForKey(kSelectedClassKey).value_or("");
  // Cleared first, so a class that has left the list does not remain chosen.
  classroomDto.reset();
  for (const MyClassListDTO& c : classroomListArr) {
    // The check for an empty stored id matters because an absent class id is read as empty text
    // too; without it, such a class would match when nothing has been stored.
    if (c.classroomIdStr.value_or("") == stored && !stored.empty()) {
      classroomDto = c;
      break;
    }
  }
  // This fallback is not written to the defaults; the stored choice changes when the user picks a
  // class in sureBtnActionDelegate.
  if (!classroomDto && !classroomListArr.empty()) classroomDto = classroomListArr.front();
  ClassroomNameLB->setText(classroomDto ? classroomDto->classNameStr.value_or("") : std::string());

  std::vector<std::string> names;
  for (const MyClassListDTO& c : classroomListArr) names.push_back(c.classNameStr.value_or(""));
  // The picker reports a row number that is used as an index into classroomListArr, so its names
  // must be renewed together with that array.
  if (classroomListView) classroomListView->setDataSource(names);
}

// Without a class the page shows the no-class picture and asks for nothing. Otherwise it loads
// when isRequest is set, so coming back from a profile or a photo keeps the posts already loaded.
void DrelClassPlusHomePageViewController::viewDidAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewDidAppear(animated);
  if (classroomListArr.empty()) {
    nullClasroomListDataViewShow(true);
  } else {
    nullClasroomListDataViewShow(false);
    if (isRequest) requestData(true);
  }
  // A bar left open when the page was covered does not come back with it.
  commentView->setHidden(true);
}

void DrelClassPlusHomePageViewController::backBtnToClicked() {
  if (auto delegate = mDelegate.lock()) delegate->onShowLeftView();
}

void DrelClassPlusHomePageViewController::imageExViewDidOk(LumoImageViewEx&) { backBtnToClicked(); }

void DrelClassPlusHomePageViewController::leftSwipeAction(kit::GestureRecognizer&) { backBtnToClicked(); }

// The default picture is set before the address, so there is something to show until the avatar
// has loaded. Called at each appearance and when the avatar notification arrives.
void DrelClassPlusHomePageViewController::updateUserImage() {
  auto avatar = showLeftViewBtn();
  avatar->setPlaceholderImage(kit::Image::named("defaultHeadImage"));
  avatar->setImageURL(kit::UserDefaults::standard().stringForKey("userHeadImageUrl").value_or(""));
}

// A push reloads whichever tab is open from its first page, provided the menu check allows it.
void DrelClassPlusHomePageViewController::listenBPush() {
  if (VORDataTool::sharedVORDataTool().checkHaveMenuThree()) requestData(true);
}

void DrelClassPlusHomePageViewController::sendMessage() {
  auto composer = std::make_shared<SendMoodViewController>(classroomListArr);
  if (auto nav = navigationController()) nav->pushViewController(composer, true);
  // The list is loaded again on return from the composer, whether or not anything was sent.
  isRequest = true;
}

void DrelClassPlusHomePageViewController::tip(const std::string& text, long seconds) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), seconds);
}

// --- Loading the tabs ------------------------------------------------------------------------------------

void DrelClassPlusHomePageViewController::requestData(bool refresh) {
  // The page number moves before the request is sent, since the requests read currentPage.
  // answerPostList takes the step back when a later page turns out empty.
  if (refresh) {
    currentPage = 1;
  } else {
    currentPage += 1;
  }
  switch (currentSelectState) {
    case 0: getClassDynamicList(); break;
    case 2: getMyClassDynamicList(); break;
    // The album method takes "more", the opposite of "refresh", hence the negation.
    case 1: getAlbumPhotoList(!refresh); break;
    default: break;
  }
}

// Asks for the class posts, position 0. Without a class id it returns quietly and leaves the
// screen as it is.
void DrelClassPlusHomePageViewController::getClassDynamicList() {
  if (!classroomDto || classroomDto->classroomIdStr.value_or("").empty()) return;
  getPostList(0);
}

void DrelClassPlusHomePageViewController::getMyClassDynamicList() {
  if (!classroomDto) return;
  getPostList(1);
}

// The common request of both post tabs; position 0 asks for the class posts and 1 for the user's
// own. classroomDto must be set, which both callers check. The handlers hold the page strongly, so
// it lives until the answer comes, and both of them take the waiting view down.
void DrelClassPlusHomePageViewController::getPostList(int position) {
  showWaitingView();
  auto me = self();
  HttpConnctionManager::sharedInstance().getClassTalk(
      classroomDto->classroomIdStr.value_or(""), feed::childId("0"), currentPage, pageSize, position,
      [me](const kit::Json& answer) { me->answerPostList(answer); },
      [me](auto&&...) { me->failPostList(); });
}

void DrelClassPlusHomePageViewController::answerPostList(const kit::Json& answer) {
  removeAllWaitingView();  // first: the tip below is a HUD of the same view
  if (feed::answerRet(answer) != 0) {
    // A refused request keeps the posts already loaded and shows the empty view just when there
    // are none. isRequest is left as it was, so a first load that was refused is tried again at
    // the next appearance.
    tip(DictStringForKey(answer, "msg").value_or(""), 1);
    if (classTalkListArr.empty()) nullClasroomPlusDataViewShow(true);
  } else {
    // Brings the table back before the new entries are known; the check further down hides it
    // again if the list ends up empty.
    nullClasroomPlusDataViewShow(false);
    const kit::Json data = answer.value("data", kit::Json::array());
    std::vector<kit::Json> entries;
    // A "data" of another type leaves entries empty and is treated like a page without posts.
    if (data.is_array()) entries.assign(data.begin(), data.end());
    // Page 1 replaces the list and later pages are appended. Entries stay raw JSON here and become
    // ClassTalk records in talkAt.
    if (currentPage == 1) {
      classTalkListArr = std::move(entries);
    } else if (!entries.empty()) {
      classTalkListArr.insert(classTalkListArr.end(), entries.begin(), entries.end());
    } else {
      // An empty later page: the next pull-up asks for this page again, so none is skipped.
      currentPage -= 1;
    }
    if (classTalkListArr.empty()) nullClasroomPlusDataViewShow(true);
    isRequest = false;
  }
  reloadDeals();
}

// When the request itself fails, loaded posts stay on screen; the empty view appears just when
// there are none.
void DrelClassPlusHomePageViewController::failPostList() {
  removeAllWaitingView();
  tip("请求失败", 1);
  reloadDeals();
  if (classTalkListArr.empty()) nullClasroomPlusDataViewShow(true);
}

// With more false the answer replaces the album, with more true it is appended. Pages hold 10
// photos. Unlike the post lists it shows no waiting view, and without a class it still asks, with
// an empty class id.
void DrelClassPlusHomePageViewController::getAlbumPhotoList(bool more) {
  auto me = self();
  const std::string classId = classroomDto ? classroomDto->classroomIdStr.value_or("") : std::string();
  HttpConnctionManager::sharedInstance().getClassAlbum(
      classId, feed::childId("0"), std::to_string(currentPage), "10",
      [me, more](const kit::Json& answer) {
        // Success and refusal both go on to afterAlbumAnswer, so the choice between grid and empty
        // view follows what albumArr holds, not how the request went.
        if (feed::answerRet(answer) != 0) {
          me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
        } else if (more) {
          me->parseAlbumLoadData(answer);
        } else {
          me->parseAlbumData(answer);
        }
        me->afterAlbumAnswer();
      },
      [me](auto&&...) {
        me->tip("请求失败", 1);
        me->afterAlbumAnswer();
      });
}

// Clears and then takes the appending path. It runs for accepted answers, so a failed refresh
// leaves the old photos in place.
void DrelClassPlusHomePageViewController::parseAlbumData(const kit::Json& answer) {
  albumArr.clear();
  parseAlbumLoadData(answer);
}

void DrelClassPlusHomePageViewController::parseAlbumLoadData(const kit::Json& answer) {
  const kit::Json data = answer.value("data", kit::Json::array());
  if (data.is_array()) {
    // The new record is created at the end of the array and filled in place.
    for (const kit::Json& element : data) albumArr.emplace_back().encodeFromDictionary(element);
  }
  // Reloads even when nothing was added, because the array may just have been cleared and the grid
  // must not keep items it no longer has.
  classroomAlbumCllectionView->reloadData();
}

void DrelClassPlusHomePageViewController::afterAlbumAnswer() {
  // Judged by the whole album, not by the last answer: an empty third page leaves the grid with
  // the first two.
  nullClasroomPlusDataViewShow(albumArr.empty());
  reloadDeals();
}

// Works out a row's height from the post alone, without building a cell: 95 points, plus the
// words, one media block and the replies. At 320 points wide a photo side is (320 - 22 - 30) / 3,
// about 89.3, so a post without words or replies but with 5 photos gets 95 + 2 * 89.3 + 11 + 15,
// about 299.7. It has to stay in step with what the cell draws, or rows are cut off or leave gaps.
double DrelClassPlusHomePageViewController::cellForHeightWith(const ClassTalk& talk) {
  const double W = kit::Screen::mainBounds().width();
  // Cut to whole points, and used to measure both the post's words and its replies.
  const long textWidth = static_cast<long>(W - 20);
  double h = 95;
  if (talk.content && !talk.content->empty()) {
    h += FontSizeUtil::sizeOfString(talk.content, kit::Font::system(14), textWidth).height + 15;
  }
  // The order decides: a post with opt_type 1 gets 77 points whatever its url_type says. A
  // url_type other than 0 or 1 adds nothing.
  if (talk.opt_type == 1) {
    h += 77;
  } else if (talk.url_type == 1) {
    h += 135;
  } else if (talk.url_type == 0) {
    // The photos the cell draws: every part of picUrl, an empty one included.
    const std::size_t n = ClassRoomDynamicTableViewCell::photoURLs(talk).size();
    const double side = (W - 22 - 30) / 3;
    // One photo has a fixed height; more are laid in rows of three with 11 points between rows. No
    // photo adds nothing, and above nine the height stays at three rows.
    if (n == 1) h += 170 + 15;
    else if (n == 2 || n == 3) h += side + 15;
    else if (n >= 4 && n <= 6) h += 2 * side + 11 + 15;
    else if (n >= 7) h += 3 * side + 22 + 15;
  }
  const std::size_t replies = feedPageReplyCount(talk);
  // Each reply takes its measured text plus 15 points; from two replies on, 20 more are added,
  // none for a single one. With lines measuring 18 points, one reply adds 33 and two add 33 + 33 +
  // 20 = 86.
  if (replies > 0) {
    double sum = 0;
    for (const kit::Json& entry : *talk.replyArray) {
      const ReplyModel reply = ReplyModel::initWithData(entry);
      const std::string line =
          reply.fromName.value_or("") + "回复" + reply.toName.value_or("") + ":" + reply.content.value_or("");
      sum += FontSizeUtil::sizeOfString(line, kit::Font::system(15), textWidth).height + 15;
    }
    h += sum + (replies == 1 ? 0 : 20);
  }
  return h;
}

// --- Tabs, classes and empty views -------------------------------------------------------------------------

void DrelClassPlusHomePageViewController::classroomDynamicBtnAction() {
  // The state is set before setSelectBarState, because that call ends in requestData, which
  // chooses the request by it.
  currentSelectState = 0;
  currentPage = 1;
  tableView()->setHidden(false);
  classroomAlbumCllectionView->setHidden(true);
  setSelectBarState(0);
}

// Shares the table and the entry array with the first tab; the answer for page 1 replaces what
// that tab had loaded.
void DrelClassPlusHomePageViewController::myInvitationBtnAction() {
  currentSelectState = 2;
  currentPage = 1;
  tableView()->setHidden(false);
  classroomAlbumCllectionView->setHidden(true);
  setSelectBarState(2);
}

// Swaps the table for the grid. The page number needs no reset here, because the refresh started
// by setSelectBarState sets it to 1.
void DrelClassPlusHomePageViewController::classroomPhotoAlbumBtnAction() {
  currentSelectState = 1;
  classroomAlbumCllectionView->setHidden(false);
  tableView()->setHidden(true);
  setSelectBarState(1);
}

// Marks one tab, unmarks the other two, and then loads the chosen tab from its first page. Tapping
// the tab that is already open therefore works as a refresh.
void DrelClassPlusHomePageViewController::setSelectBarState(int tab) {
  for (int i = 0; i < 3; ++i) {
    m_tabParts[i].label->setTextColor(i == tab ? feedPageHex("#60CDF6") : kit::Color::black());
    m_tabParts[i].icon->setImage(kit::Image::named(kFeedPageTabImages[i][i == tab ? 0 : 1]));
  }
  requestData(true);
}

void DrelClassPlusHomePageViewController::changeClassroomBtnAction() {
  // The picker is built at the first tap and then kept; later changes to the class list reach it
  // through viewWillAppear.
  if (!classroomListView) {
    // Two classes give 2 rows, five give 3. The number is fixed when the picker is built.
    const long rows = std::min<long>(static_cast<long>(classroomListArr.size()), 3);
    classroomListView = SelectClassroomView::initWithFrameForClassroomPlusChange(kit::Screen::mainBounds(), rows);
    classroomListView->setRowHeight(44);
    classroomListView->setIsLabelCenter(true);
    classroomListView->setLabelFont(kit::Font::system(16));
    classroomListView->setLabelColor(feedPageHex("454545"));
    classroomListView->setBackgroundColor(kit::Color::clear());
    classroomListView->setDelegate(std::static_pointer_cast<SelectClassroomViewDelegate>(self()));
    classroomListView->setHidden(true);
    std::vector<std::string> names;
    for (const MyClassListDTO& c : classroomListArr) names.push_back(c.classNameStr.value_or(""));
    classroomListView->setDataSource(names);
    // The picker has the size of the whole screen, so it goes on the parent controller's view when
    // there is one and on the page's own view otherwise.
    auto owner = parentVc.lock();
    (owner ? owner->view() : view())->addSubview(classroomListView);
  }
  classroomListView->setHidden(false);
  // Raised at each opening, since other views may have come to the front after it was added.
  if (auto parent = classroomListView->superview()) parent->bringSubviewToFront(classroomListView.get());
}

// Takes the picked row as an index into classroomListArr and ignores one outside it. The class id
// is stored so that viewWillAppear finds the same class next time.
void DrelClassPlusHomePageViewController::sureBtnActionDelegate(kit::Button&, const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= classroomListArr.size()) return;
  classroomDto = classroomListArr[static_cast<std::size_t>(indexPath.row)];
  kit::UserDefaults::standard().setString(kSelectedClassKey, classroomDto->classroomIdStr.value_or(""));
  refreshClassroomName();
}

void DrelClassPlusHomePageViewController::refreshClassroomName() {
  ClassroomNameLB->setText(classroomDto ? classroomDto->classNameStr.value_or("") : std::string());
  requestData(true);
}

// Decides the screen by whether there is a class. Without one, both bars, both lists and the speak
// button give way to the no-class picture; with one, the open tab decides between table and grid.
void DrelClassPlusHomePageViewController::nullClasroomListDataViewShow(bool noClass) {
  classroomSelectBGV->setHidden(noClass);
  selectCurrentShowStateBGV->setHidden(noClass);
  tableView()->setHidden(noClass || currentSelectState == 1);
  classroomAlbumCllectionView->setHidden(noClass || currentSelectState != 1);
  nullDataImageView->setHidden(!noClass);
  if (m_rightBtn) m_rightBtn->setHidden(noClass);
}

// Decides the screen by whether the open tab has data. The class bar and the tabs are left alone,
// so the user can move on from an empty tab.
void DrelClassPlusHomePageViewController::nullClasroomPlusDataViewShow(bool noData) {
  if (noData) {
    classroomAlbumCllectionView->setHidden(true);
    tableView()->setHidden(true);
    noScoreDateView->setHidden(false);
    nullDataImageView->setHidden(true);
    return;
  }
  tableView()->setHidden(currentSelectState == 1);
  // The album tab gets its grid back once there is something to show.
  if (currentSelectState == 1) classroomAlbumCllectionView->setHidden(false);
  noScoreDateView->setHidden(true);
  nullDataImageView->setHidden(true);
}

// --- Posts table ---------------------------------------------------------------------------------------------

std::optional<ClassTalk> DrelClassPlusHomePageViewController::talkAt(int row) const {
  // The common way from a row number to a post. A row outside the list gives no value, which
  // callers must check: a remembered row can outlive a reload. The result is a separate record, so
  // changing it does not change the list.
  if (row < 0 || static_cast<std::size_t>(row) >= classTalkListArr.size()) return std::nullopt;
  return ClassTalk::initWithData(classTalkListArr[static_cast<std::size_t>(row)]);
}

// A post is a section with a single row, which lets the 10-point header separate the posts. Hence
// indexPath.section, not row, is the index into classTalkListArr throughout.
int DrelClassPlusHomePageViewController::numberOfSectionsInTableView(kit::TableView&) {
  return currentSelectState == 1 ? 1 : static_cast<int>(classTalkListArr.size());
}

int DrelClassPlusHomePageViewController::numberOfRowsInSection(kit::TableView&, int) { return 1; }

// The height is worked out from the entry at each question, so a patched post needs no stored
// height to be renewed.
double DrelClassPlusHomePageViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  if (currentSelectState == 1) return 0;
  auto talk = talkAt(indexPath.section);
  return talk ? cellForHeightWith(*talk) : 0;
}

double DrelClassPlusHomePageViewController::heightForHeaderInSection(kit::TableView&, int) { return 10; }

double DrelClassPlusHomePageViewController::heightForFooterInSection(kit::TableView&, int) { return 0.05; }

std::shared_ptr<kit::TableViewCell> DrelClassPlusHomePageViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // On the album tab the table is hidden and has one row of height 0; a plain cell fills it
  // without looking at the posts.
  if (currentSelectState == 1) {
    auto cell = table.dequeueReusableCell("classroomPhotoCell");
    return cell ? cell : std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "classroomPhotoCell");
  }
  const std::string identifier = currentSelectState == 2 ? "myInvitationCell" : "classroomDynamicCell";
  // The result is null when nothing is waiting for reuse and also when the cell has another type;
  // a new cell is made in both cases.
  auto cell = std::dynamic_pointer_cast<ClassRoomDynamicTableViewCell>(table.dequeueReusableCell(identifier));
  auto me = self();
  if (!cell) {
    cell = std::make_shared<ClassRoomDynamicTableViewCell>(identifier);
    cell->delegate = std::static_pointer_cast<ClassRoomDynamicTableViewCellDeledate>(me);
  }
  std::weak_ptr<DrelClassPlusHomePageViewController> weak = me;
  // Set again for a reused cell as well: the row, and the handlers below, must belong to the post
  // it shows now, not to its former one.
  cell->row = indexPath.section;
  cell->loveClick = [weak](int row, bool praised) {
    if (auto page = weak.lock()) page->praiseTalkWith(row, praised);
  };
  cell->replyClick = [weak](int row, const std::optional<ReplyModel>& reply, int kind) {
    auto page = weak.lock();
    if (!page) return;
    // Remembered before the bar or the sheet opens, because commentReply, clickedButtonAtIndex and
    // getClassDynamic read these fields later. Kind 0 opens the comment bar, kind 1 asks whether
    // to delete the reply.
    page->classroomDyRow = row;
    page->selectReplyModel = reply;
    if (kind == 0) page->openCommentBar(row, reply);
    else if (kind == 1) page->createUIActionSheet();
  };
  cell->imageClick = [weak](const std::vector<std::string>& urls, int index, int kind) {
    auto page = weak.lock();
    if (!page) return;
    if (kind == ClassRoomDynamicTableViewCell::kShowPhotos) {
      std::vector<PhotoShowElement> elements(urls.begin(), urls.end());
      auto pager = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForGeneral(elements, index, false);
      if (auto nav = page->navigationController()) nav->pushViewController(pager, true);
    } else if (kind == ClassRoomDynamicTableViewCell::kShowVideo && !urls.empty()) {
      page->downloadFileURL(urls.front());
    }
  };
  cell->linkClick = [weak](const ClassTalk& talk, int kind) {
    if (auto page = weak.lock()) page->pushShareWithUrl(talk, kind);
  };
  if (auto talk = talkAt(indexPath.section)) cell->drawRectWithTalk(*talk);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  // Names for scripted runs and readers of the screen.
  cell->loveButton->setAccessibilityLabel("praise");
  cell->commentButton->setAccessibilityLabel("comment");
  // Checked after drawing, since the video view has to be there before it can be given a name.
  if (cell->showType == ClassRoomDynamicTableViewCell::kShowVideo && cell->infoView && !cell->infoView->subviews().empty()) {
    cell->infoView->subviews().front()->setAccessibilityLabel("video");
  }
  return cell;
}

// Closes the keyboard and the bar but does not clear the typed words.
void DrelClassPlusHomePageViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  commentView->unfocus();
  commentView->setHidden(true);
}

// The bar is created in viewDidLoad, so a touch arriving before that finds none.
void DrelClassPlusHomePageViewController::touchesBegan(const kit::Touch& touch) {
  if (commentView) commentView->putAwayOnTouchOutside(touch);
}

void DrelClassPlusHomePageViewController::scrollViewWillBeginDragging(kit::ScrollView&) { commentView->unfocus(); }

// --- Album grid -------------------------------------------------------------------------------------------------

int DrelClassPlusHomePageViewController::numberOfItemsInSection(kit::CollectionView&, int) {
  // Seven photos give eight items. The extra one has no record, which is why the methods below
  // compare the row with albumArr.size().
  return static_cast<int>(albumArr.size()) + 1;  // and an empty last item
}

std::shared_ptr<kit::CollectionViewCell> DrelClassPlusHomePageViewController::cellForItemAtIndexPath(
    kit::CollectionView& view, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<DrelClassroomPlusAlbumCollectionViewCell>(view.dequeueReusableCell("cell", indexPath));
  if (!cell) return nullptr;
  const auto row = static_cast<std::size_t>(indexPath.row);
  // The extra item is filled with an empty record, so a reused cell does not keep the photo it
  // showed before.
  cell->creatClassroomPlusAlbumCollectionViewCellItem(row < albumArr.size() ? albumArr[row] : DrelClassroomAlbumDTO());
  return cell;
}

void DrelClassPlusHomePageViewController::didSelectItemAtIndexPath(kit::CollectionView&, const kit::IndexPath& indexPath) {
  // A tap on the extra last item does nothing. For a real photo the pager gets the whole album and
  // the tapped position.
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= albumArr.size()) return;
  auto pager = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumber(albumArr, indexPath);
  if (auto nav = navigationController()) nav->pushViewController(pager, true);
}

// Gives the height at which a photo keeps its proportions in the given column width: 600 by 800 in
// a column of 150 gives 800 / 600 * 150 = 200. The extra last item gets 0.
double DrelClassPlusHomePageViewController::waterFlow(DrelCollectionViewFlowLayout&, double width,
                                                      const kit::IndexPath& indexPath) {
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= albumArr.size()) return 0;
  const DrelClassroomAlbumDTO& record = albumArr[static_cast<std::size_t>(indexPath.row)];
  auto number = [](const std::optional<std::string>& text) {
    // The sizes arrive as text. stod throws on text without a leading number and on values out of
    // range; both become 0, like an absent size.
    try {
      return text && !text->empty() ? std::stod(*text) : 0.0;
    } catch (...) {
      return 0.0;
    }
  };
  const double w = number(record.smallpath_w), h = number(record.smallpath_h);
  // The width is tested first, which keeps zero out of the division. The finite check is needed
  // because stod also accepts "inf" and "nan"; an unusable size gives height 0.
  return w > 0 && std::isfinite(h / w) ? h / w * width : 0;
}

// --- Post actions ------------------------------------------------------------------------------------------------

void DrelClassPlusHomePageViewController::praiseTalkWith(int row, bool isLove) {
  // getClassDynamic fetches the post of this row after a successful answer, so the row has to be
  // remembered here.
  classroomDyRow = row;
  auto talk = talkAt(row);
  if (!talk) return;
  showWaitingView();
  auto me = self();
  // A post already praised sends 2, one not yet praised sends 1. Nothing is changed locally: the
  // new state comes with the post fetched afterwards.
  HttpConnctionManager::sharedInstance().praiseTalk(
      std::to_string(talk->talkID), isLove ? 2 : 1, feed::childId(""),
      [me](const kit::Json& answer) {
        me->removeWaitingView();
        if (feed::answerRet(answer) == 0) {
          me->getClassDynamic();
        } else {
          me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
        }
      },
      [me](auto&&...) {
        me->removeWaitingView();
        me->tip("请求失败", 1);
      });
}

void DrelClassPlusHomePageViewController::openCommentBar(int row, const std::optional<ReplyModel>& reply) {
  classroomDyRow = row;
  selectReplyModel = reply;
  auto talk = talkAt(row);
  if (!talk) return;
  // The bar still opens at 99 replies and is refused at 100.
  if (feedPageReplyCount(*talk) >= 100) {
    tip("已超出最大得评论数量", 2);
    return;
  }
  commentView->setHidden(false);
  view()->bringSubviewToFront(commentView->view().get());
  commentView->focus();
}

// Sends the typed words for the remembered post: as an answer when selectReplyModel is set,
// otherwise as a comment on the post itself. Words that are blank stop before a request is made,
// and the hint is shown again.
void DrelClassPlusHomePageViewController::commentReply() {
  auto talk = talkAt(classroomDyRow);
  if (!talk) return;
  if (commentView->isBlank()) {
    commentView->showPlaceholder(commentView->placeholderWhenEmpty());
    tip("回复/评论不能为空", 1);
    return;
  }
  commentView->unfocus();
  showWaitingView();
  // Taken before the request and copied into the handler, because another tap may change
  // selectReplyModel before the answer arrives. An addressee of "0" marks a comment on the post.
  const bool answering = selectReplyModel.has_value();
  const std::string toId = answering ? std::to_string(selectReplyModel->fromID) : "0";
  const std::string toStudentId = answering ? std::to_string(selectReplyModel->fromstudentID) : "0";
  auto me = self();
  HttpConnctionManager::sharedInstance().classReplyTalk(
      std::to_string(talk->talkID), feed::childId(""), toId, toStudentId, commentView->text(),
      [me, answering](const kit::Json& answer) {
        me->removeWaitingView();
        // A refusal also keeps the typed words and leaves the bar as it is, so the user can try
        // again.
        if (feed::answerRet(answer) != 0) {
          me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
          return;
        }
        me->getClassDynamic();
        me->commentView->clear();
        me->commentView->showPlaceholder(me->commentView->placeholderWhenEmpty());
        me->commentView->setHidden(true);
        me->tip(answering ? "回复成功" : "评论成功", 1);
      },
      // The typed text stays: a failed transport must not lose it.
      [me](auto&&...) {
        me->removeWaitingView();
        me->tip("回复/评论失败", 1);
      });
}

// Needs selectReplyModel to be set, as replyClick does first. The sheet is kept in a member, and
// its answer arrives in clickedButtonAtIndex.
void DrelClassPlusHomePageViewController::createUIActionSheet() {
  m_sheet = std::make_shared<kit::ActionSheet>("确定删除此条评论吗",
                                               std::static_pointer_cast<kit::ActionSheetDelegate>(self()), "取消", "",
                                               std::vector<std::string>{"确定"});
  m_sheet->showInView(view());
}

void DrelClassPlusHomePageViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, int buttonIndex) {
  // Goes by the button's title, so the text must match the one given in createUIActionSheet.
  // Cancelling ends here too.
  if (buttonIndex == sheet.cancelButtonIndex() || sheet.buttonTitleAtIndex(buttonIndex) != "确定") return;
  if (!selectReplyModel) return;
  auto me = self();
  HttpConnctionManager::sharedInstance().deleteReplyTalk(
      std::to_string(selectReplyModel->talkID), feed::childId("0"),
      [me](const kit::Json& answer) {
        // The reply is not removed locally; it goes when the post is fetched again. The server's
        // message is shown for success and refusal alike.
        if (feed::answerRet(answer) == 0) me->getClassDynamic();
        me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
      },
      [me](auto&&...) { me->tip("删除回复失败", 1); });
}

void DrelClassPlusHomePageViewController::clickCommentDelegate(const ClassTalk& talk) {
  (void)talk;
  commentView->focus();
}

// Deletes a whole post, named by its row. A row that is no longer in the list sends nothing.
void DrelClassPlusHomePageViewController::clickDeleteDelegate(int row) {
  auto talk = talkAt(row);
  if (!talk) return;
  showWaitingView();
  auto me = self();
  HttpConnctionManager::sharedInstance().deleteTalk(
      std::to_string(talk->talkID), feed::childId("0"),
      [me](const kit::Json& answer) {
        me->removeWaitingView();
        if (feed::answerRet(answer) == 0) {
          // The list starts again from its first page: later pages have shifted.
          me->currentPage = 1;
          // Reloads the list that is open, so a deletion under my posts does not fill the table
          // with the class posts.
          if (me->currentSelectState == 2) me->getMyClassDynamicList();
          else me->getClassDynamicList();
        } else {
          me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
        }
      },
      [me](auto&&...) { me->showError(); });
}

// Fetches the post of the remembered row again and replaces its one entry, so the other posts and
// the loaded pages stay. The id is taken now because the row may point to another post once the
// answer arrives.
void DrelClassPlusHomePageViewController::getClassDynamic() {
  auto talk = talkAt(classroomDyRow);
  if (!talk) return;
  const long id = talk->talkID;
  showWaitingView();
  auto me = self();
  HttpConnctionManager::sharedInstance().getClassTalkDetail(
      std::to_string(id), feed::childId("0"),
      [me, id](const kit::Json& answer) {
        me->removeWaitingView();
        if (feed::answerRet(answer) != 0) {
          me->tip(DictStringForKey(answer, "msg").value_or(""), 1);
          return;
        }
        const kit::Json data = answer.value("data", kit::Json());
        // An accepted answer without a post in it leaves the entry unchanged.
        if (!data.is_object()) return;
        // The list may have been reloaded meanwhile: patch the entry of this post
        // wherever it is now, or nothing when it is gone.
        for (std::size_t i = 0; i < me->classTalkListArr.size(); ++i) {
          const kit::Json& old = me->classTalkListArr[i];
          if (ClassTalk::initWithData(old).talkID != id) continue;
          kit::Json copy = data;
          // For a shared post, the share fields are carried over from the list entry rather than
          // taken from the answer. A key the old entry lacks becomes null, even if the answer had
          // a value for it.
          if (old.contains("share_id") && !old["share_id"].is_null()) {
            copy["share_type"] = ClassTalk::initWithData(old).share_type;
            for (const char* key : {"share_title", "share_sub_title", "share_sub_content", "share_pic", "share_id",
                                    "share_url"}) {
              copy[key] = old.contains(key) ? old[key] : kit::Json();
            }
          }
          // opt_type and url_type are also kept from the list entry; cellForHeightWith chooses the
          // media block by them, so a change here would alter the row's shape.
          const ClassTalk oldTalk = ClassTalk::initWithData(old);
          copy["opt_type"] = oldTalk.opt_type;
          copy["url_type"] = oldTalk.url_type;
          // Must come last: old refers to this same slot, so reading it after the move would see
          // the new entry.
          me->classTalkListArr[i] = std::move(copy);
          // The index in the list is the section number, so just this post is drawn and measured
          // again.
          me->tableView()->reloadSections({static_cast<int>(i)}, kit::TableViewRowAnimation::Automatic);
          break;
        }
      },
      [me](auto&&...) {
        me->removeAllWaitingView();
        me->tip("请求失败", 1);
      });
}

void DrelClassPlusHomePageViewController::downloadFileURL(const std::string& url) {
  if (url.empty()) return;
  // Held weakly here, unlike in the requests above: a strong pointer would keep the page alive
  // until the download ended, and the destructor could not cancel it.
  std::weak_ptr<DrelClassPlusHomePageViewController> weak = self();
  m_download = feed::openVideo(
      url,
      [weak](const std::string& path) {
        auto page = weak.lock();
        if (!page) return;
        page->removeAllWaitingView();
        auto player = std::make_shared<ClassPlayVideoViewController>("file://" + path);
        if (auto nav = page->navigationController()) nav->pushViewController(player, true);
      },
      [weak] {
        if (auto page = weak.lock()) {
          page->removeAllWaitingView();
          page->tip("视频下载失败", 1);
        }
      },
      [weak] {
        // A waiting view that stays until the download ends: it takes the touches, so a
        // second tap on a video cannot start a second download and a second player.
        if (auto page = weak.lock()) page->showWaitNotHideView();
      });
}

// Opens what a shared post points to: kind 1 in the activity web screen, kind 0 in the topic
// screen. Another kind, or an address that is not a web address, opens nothing. The share record
// is passed on with type "2" for the activity and "1" for the topic.
void DrelClassPlusHomePageViewController::pushShareWithUrl(const ClassTalk& talk, int kind) {
  if (!feedPageWebAddress(talk.share_url)) return;
  auto nav = navigationController();
  if (!nav) return;
  ShareInformationDTO share;
  share.shareId = talk.share_id.value_or("");
  share.studentId = feed::childId("0");
  share.picurl = talk.share_pic.value_or("");
  share.title = talk.share_title.value_or("");
  share.url = talk.share_url.value_or("");
  share.isFromClassroomPlus = true;
  if (kind == 1) {
    // The values go in by position, so their order must follow the fields of ActivityInfo.
    ActivityInfo activity{share.shareId, share.picurl, share.url, "", share.title, ""};
    share.type = "2";
    auto page = ActivityWebViewController::initWithParameterForClassroomPlus(activity.action, "1", true, share);
    page->setAppName(activity.title);
    nav->pushViewController(page, true);
  } else if (kind == 0) {
    topicListDTO topic;
    // The comments address comes from the post itself, while the other topic fields repeat the
    // share record.
    topic.topicCommentsUrl = talk.commentUrl.value_or("");
    topic.topicDetailUrl = share.url;
    topic.topicId = share.shareId;
    topic.topicName = share.title;
    topic.topicPicUrl = share.picurl;
    share.content = talk.content.value_or("");
    share.type = "1";
    nav->pushViewController(TopicDetailViewController::initWithParameterForClassroomPlus(topic, share), true);
  }
}

void DrelClassPlusHomePageViewController::pushProfile(const std::string& userId, const std::string& name) {
  UserDetailViewController::pushProfile(navigationController(), userId, name);
}

// Avatar and name taps both end in pushProfile; this one identifies the user by the post's
// creator.
void DrelClassPlusHomePageViewController::clickUserImageDelegate(const ClassTalk& talk) {
  pushProfile(std::to_string(talk.createrID), talk.createrName.value_or(""));
}

void DrelClassPlusHomePageViewController::clickName(const std::string& name, long ID) {
  pushProfile(std::to_string(ID), name);
}

// --- The keyboard ---------------------------------------------------------------------------------------------------

void DrelClassPlusHomePageViewController::keyboardWasShown(const kit::Notification& notification) {
  hiddenKeyboardBtn()->setHidden(false);
  // The order matters: the full-size button comes over the lists to catch taps beside the bar,
  // then the bar comes over the button. The other way round, the button would cover the bar and
  // take its taps.
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
  view()->bringSubviewToFront(commentView->view().get());
  commentView->keyboardWillShow(notification);
}

void DrelClassPlusHomePageViewController::keyboardWillBeHidden(const kit::Notification&) {
  commentView->keyboardWillHide();
  hiddenKeyboardBtn()->setHidden(true);
}

// Hides the button at once instead of waiting for the keyboard notification; when that arrives,
// hiding it again changes nothing.
void DrelClassPlusHomePageViewController::hiddenKeyboardBtnAction(kit::Button&) {
  hiddenKeyboardBtn()->setHidden(true);
  commentView->unfocus();
}

}  // namespace hl
