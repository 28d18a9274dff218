// The class feed's screens end to end over loopback against the stand-in's feed: the
// page's classes, tabs and pages, the actions on posts as the stand-in's store keeps
// them, the comment bar's rules, the re-read post patched in place, the video
// downloaded once and played, the empty views, the photo pager's modes and the
// detail opened from the album.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "app/AppLaunchTestSupport.h"
#include "app/BPushModel.h"
#include "app/VORDataTool.h"
#include "community/TopicDetailViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/DrelClassDynamicDetailViewController.h"
#include "feed/DrelClassPlusHomePageViewController.h"
#include "feed/DrelClassroomPlusPhotoShowDetailViewController.h"
#include "feed/FeedSupport.h"
#include "feed/ClassVideoViewController.h"
#include "feed/SendMoodSelectClassViewController.h"
#include "feed/SendMoodViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/media/CaptureDevice.h"
#include "feed/ShareToClassZoneViewController.h"
#include "kit/services/ShareService.h"
#include "standin/ContentPages.h"
#include "ui/ActivityWebViewController.h"
#include "ui/LumoImageViewEx.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Window.h"
#include "scores/NoScoreDataView.h"
#include "standin/Directory.h"
#include "store/LoginUserUtil.h"
#include "standin/CatalogueReplies.h"
#include "standin/FeedCommands.h"
#include "standin/LoginAccounts.h"
#include "standin/TopicCommands.h"
#include "tests/CommandTableSupport.h"

namespace hl::catalogue_test {
namespace {

class FeedScreensTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    standin::StandinStore& store = platform.store();
    namespace dir = standin::directory;
    wang = kUserId;
    li = "1002";
    zhao = dir::userByAccount(store, standin::accounts::kTeacherAccount)->value("userId", "");
    sun = dir::userByAccount(store, standin::accounts::kParentAccount)->value("userId", "");
    auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = '动态三班'");
    third = rows.empty() ? dir::createClassroom(store, zhao, "动态三班", "1", "") : dir::text(rows.front(), "id");
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '3')",
        {third, li});
    for (const char* t : {"standin_feed_posts", "standin_feed_post_classes", "standin_feed_photos",
                          "standin_feed_replies", "standin_feed_praises", "standin_feed_files"}) {
      store.execute(std::string("DELETE FROM ") + t);
    }
    standin::feed::addDemoPosts(store, "1", third, {wang, zhao}, {li, sun});
    std::error_code ec;
    std::filesystem::remove_all(feed::videoFolder(), ec);
    signInAs(li, {{"1", "一年级一班"}, {third, "动态三班"}});
    defaults().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, "0");
    defaults().setString("KEY_CURRENT_CHILERENID", "1");
  }

  void TearDown() override {
    std::weak_ptr<DrelClassPlusHomePageViewController> gone = page;
    // The window lets go of its screens (the application keeps its windows), and a
    // transition the test did not wait for ends (it holds both of its screens).
    if (window) window->setRootViewController(nullptr);
    kit::ViewController::finishPendingTransitions();
    nav.reset();
    page.reset();
    window.reset();
    kit::dispatch::waitGlobalIdle();
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    // The page goes with its navigation controller: nothing of it may outlive the
    // test and hear the next one's pushes or ask with its session.
    EXPECT_TRUE(gone.expired()) << "the feed page outlived its screen";
    kit::Application::shared().reset();
    CommandTableTest::TearDown();
  }

  static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

  void signInAs(const std::string& userId, const std::vector<std::pair<std::string, std::string>>& classes) {
    standin::Session s = platform.store().createSession(userId);
    defaults().setString("KEY_REMOTEID", userId);
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = s.token;
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::stol(userId)}, {"type", 2}}));
    sqliteADO::deleteUserAllClassTable();
    for (const auto& [id, name] : classes) {
      MyClassListDTO c;
      c.classroomIdStr = id;
      c.classNameStr = name;
      ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(c));
    }
  }

  // The page on screen at the root of a navigation controller, as the tab shows it.
  void openPage() {
    page = std::make_shared<DrelClassPlusHomePageViewController>();
    nav = std::make_shared<kit::NavigationController>(page);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    driver.settle();
  }

  bool waitFor(const std::function<bool()>& condition) {
    for (int round = 0; round < 40; ++round) {
      if (driver.runUntil(condition, 0.25)) return true;
      driver.advance(0.6);
    }
    return condition();
  }

  bool waitForPosts(std::size_t n) {
    return waitFor([&] { return page->classTalkListArr.size() == n && !page->tableView()->isHidden(); });
  }

  std::vector<standin::ReceivedRequest> requests(const std::string& command) {
    std::vector<standin::ReceivedRequest> out;
    for (const auto& r : platform.received()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  // The row of the first post whose words begin with `text`.
  int rowOf(const std::string& text) {
    for (std::size_t i = 0; i < page->classTalkListArr.size(); ++i) {
      if (page->classTalkListArr[i].value("content", "").starts_with(text)) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no post " << text;
    return -1;
  }

  // A person waits for the waiting view and the tips over the page to go.
  void waitForNoHud() {
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
  }

  // Drags the posts table until the content's `y` shows 60 points below the table's
  // top, or as near as the list's ends allow.
  void scrollPostsTo(double y) {
    auto table = page->tableView();
    const double most = std::max(0.0, table->contentSize().height - table->frame().height());
    const double target = std::clamp(y - 60, 0.0, most);
    if (std::abs(table->contentOffset().y - target) >= 1) {
      waitForNoHud();
      EXPECT_TRUE(driver.scrollTo(table, kit::Point(0, target))) << "from " << table->contentOffset().y << " to " << target;
    }
    driver.settle();
  }

  std::shared_ptr<ClassRoomDynamicTableViewCell> postCell(int row) {
    return std::dynamic_pointer_cast<ClassRoomDynamicTableViewCell>(
        page->tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(0, row)));
  }

  // The post's cell, its top dragged into view.
  std::shared_ptr<ClassRoomDynamicTableViewCell> cellAt(int row) {
    scrollPostsTo(page->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(0, row)).y() + 60);
    return postCell(row);
  }

  // Drags the posts table until `part` of the row's cell is in view, then taps it as
  // a finger would (the cell is fetched again: scrolling may reuse cells).
  bool tapInCell(int row, const std::function<std::shared_ptr<kit::View>(ClassRoomDynamicTableViewCell&)>& part) {
    auto cell = cellAt(row);
    if (!cell || !part(*cell)) return false;
    const double top = page->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(0, row)).y();
    scrollPostsTo(top + part(*cell)->convertPoint(kit::Point(0, 0), cell.get()).y);
    cell = postCell(row);
    waitForNoHud();
    return cell && part(*cell) && driver.tap(part(*cell));
  }

  // Taps the video picture of the post's cell.
  bool tapVideo(int row) {
    return tapInCell(row, [](ClassRoomDynamicTableViewCell& cell) -> std::shared_ptr<kit::View> {
      return cell.infoView && !cell.infoView->subviews().empty() ? cell.infoView->subviews().front() : nullptr;
    });
  }

  using CellControl = std::shared_ptr<PraiseAndCommentsButton> ClassRoomDynamicTableViewCell::*;
  bool tapInRow(int row, CellControl control) {
    return tapInCell(row, [control](ClassRoomDynamicTableViewCell& cell) -> std::shared_ptr<kit::View> { return cell.*control; });
  }

  // Taps the post's reply line `index` (a row of the cell's reply table).
  bool tapReplyLine(int row, int index) {
    auto cell = cellAt(row);
    if (!cell || !cell->replyTable) return false;
    const kit::IndexPath line = kit::IndexPath::forRow(index, 0);
    const double top = page->tableView()->rectForRowAtIndexPath(kit::IndexPath::forRow(0, row)).y();
    const kit::Point at = cell->replyTable->convertPoint(cell->replyTable->rectForRowAtIndexPath(line).origin, cell.get());
    scrollPostsTo(top + at.y);
    cell = postCell(row);
    waitForNoHud();
    return cell && cell->replyTable && driver.tapRow(cell->replyTable, line);
  }

  // Taps the check button of the class chooser's row `row` (the few classes all show).
  bool tapClassCheck(const std::shared_ptr<DrelSelectClassroomViewController>& chooser, int row) {
    auto table = chooser->selectClassroomTable();
    const kit::IndexPath path = kit::IndexPath::forRow(row, 0);
    auto cell = std::dynamic_pointer_cast<SelectClassroomTableViewCell>(table->cellForRowAtIndexPath(path));
    return cell && driver.tap(cell->selectBtn);
  }

  // A finger drags the posts up past their last row and lets go, once the footer has
  // settled from the last pull (its end animates on the clock) and the tips are gone.
  void pullUp() {
    driver.advance(1.0);
    waitForNoHud();
    auto table = page->tableView();
    table->layoutIfNeeded();
    const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
    ASSERT_TRUE(driver.scrollTo(table, {0, end + kit::RefreshBaseView::kHeight + 10}));
    driver.settle();
  }

  // A finger pulls the posts down from their top past the header and lets go.
  void pullDown() {
    driver.advance(1.0);
    waitForNoHud();
    auto table = page->tableView();
    if (table->contentOffset().y != 0) {
      ASSERT_TRUE(driver.scrollTo(table, {0, 0}));
    }
    ASSERT_TRUE(driver.scrollTo(table, {0, -(kit::RefreshBaseView::kHeight + 10)}));
    driver.settle();
  }

  // A push of the class feed arrives: the page reads its first page again.
  void feedPushArrives() {
    BPushModel mark;
    mark.type = 2;
    mark.src_id = "1";
    ASSERT_TRUE(sqliteADO::saveBPushModel(mark));
    VORDataTool::sharedVORDataTool().reloadPushList();
    kit::NotificationCenter::defaultCenter().post(DrelClassPlusHomePageViewController::kPushNotification);
    sqliteADO::deleteBPushModelWithTypeAndParam(2, "1");
    VORDataTool::sharedVORDataTool().reloadPushList();
  }

  std::size_t count(const std::string& sql, const std::vector<kit::Json>& params) {
    return platform.store().query(sql, params).size();
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<DrelClassPlusHomePageViewController> page;
  std::shared_ptr<kit::NavigationController> nav;
  kit::UIDriver driver;
  std::string wang, li, zhao, sun, third;
};

TEST_F(FeedScreensTest, OpensOnTheFirstClassAndPagesWithoutSkippingAfterAnEmptyPage) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  EXPECT_EQ(page->ClassroomNameLB->text(), "一年级一班") << "\"0\" stored at login matches no class";
  EXPECT_EQ(defaults().stringForKey(DrelClassPlusHomePageViewController::kSelectedClassKey), "0");
  pullUp();
  ASSERT_TRUE(waitForPosts(20));
  pullUp();
  ASSERT_TRUE(waitForPosts(25));
  platform.clearReceived();
  pullUp();  // page 4 is empty
  ASSERT_TRUE(waitFor([&] { return requests("getClassTalk").size() == 1 && page->currentPage == 3; }));
  EXPECT_EQ(page->classTalkListArr.size(), 25u);
  pullUp();  // asks page 4 again
  ASSERT_TRUE(waitFor([&] { return requests("getClassTalk").size() == 2; }));
  EXPECT_EQ(requests("getClassTalk")[1].field("page"), "4");
}

TEST_F(FeedScreensTest, SwitchingClassStoresItAndAClassStoredElsewhereIsTheOneOpened) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  ASSERT_TRUE(driver.tapText("切换"));
  ASSERT_TRUE(page->classroomListView && !page->classroomListView->isHidden());
  ASSERT_TRUE(driver.tapText("动态三班"));
  ASSERT_TRUE(driver.tapText("确认"));
  EXPECT_EQ(defaults().stringForKey(DrelClassPlusHomePageViewController::kSelectedClassKey), third);
  EXPECT_EQ(page->ClassroomNameLB->text(), "动态三班");
  ASSERT_TRUE(waitForPosts(5));

  // Another screen stores the first class: the page opens on it when it shows again.
  defaults().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, "1");
  auto other = std::make_shared<kit::ViewController>();
  nav->pushViewController(other, false);
  nav->popViewController(false);
  driver.settle();
  EXPECT_EQ(page->ClassroomNameLB->text(), "一年级一班");
}

TEST_F(FeedScreensTest, MyPostsShowOnlyTheParentsAndTheAlbumLeadsToThePagerAndTheDetail) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  ASSERT_TRUE(driver.tapText("我的帖子"));
  ASSERT_TRUE(waitForPosts(1));
  EXPECT_EQ(page->classTalkListArr[0].value("createrId", ""), li);

  ASSERT_TRUE(driver.tapText("班级相册"));
  ASSERT_TRUE(waitFor([&] { return page->albumArr.size() == 10 && !page->classroomAlbumCllectionView->isHidden(); }));
  EXPECT_TRUE(page->tableView()->isHidden());
  driver.settle();
  ASSERT_TRUE(driver.tapItem(page->classroomAlbumCllectionView, kit::IndexPath::forItem(4, 0)));
  driver.advance(0.5);
  auto pager = std::dynamic_pointer_cast<DrelClassroomPlusPhotoShowDetailViewController>(nav->topViewController());
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->mode(), DrelClassroomPlusPhotoShowDetailViewController::Mode::album);
  EXPECT_EQ(pager->currentPage(), 4);
  auto pageView = std::dynamic_pointer_cast<PhotoScrollViewContentView>(pager->photoScrollView->subviews()[4]);
  ASSERT_TRUE(pageView);
  ASSERT_TRUE(driver.tap(pageView->commentBtn));
  driver.advance(0.5);
  auto detail = std::dynamic_pointer_cast<DrelClassDynamicDetailViewController>(nav->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return detail->classTalk.content.has_value(); }));
  EXPECT_FALSE(detail->commentView->isHidden());
  EXPECT_TRUE(kit::Keyboard::isVisible());
  EXPECT_TRUE(detail->commentView->input()->isFirstResponder());
}

TEST_F(FeedScreensTest, PraiseCommentReplyAndDeletionsReachTheStore) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int spring = rowOf("今天的春游");
  const long springId = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(spring)]).talkID;
  auto praised = [&] { return count("SELECT 1 FROM standin_feed_praises WHERE postId = ? AND userId = ?", {springId, li}); };

  // Praise, then take it back, through the cell's button.
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::loveButton));
  ASSERT_TRUE(waitFor([&] { return ClassTalk::initWithData(page->classTalkListArr[spring]).isPraise == 1; }));
  EXPECT_EQ(praised(), 1u);
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::loveButton));
  ASSERT_TRUE(waitFor([&] { return ClassTalk::initWithData(page->classTalkListArr[spring]).isPraise == 0; }));
  EXPECT_EQ(praised(), 0u);

  // A comment on the post, then a reply to the teacher's comment.
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::commentButton));
  ASSERT_TRUE(page->commentView->input()->isFirstResponder());
  EXPECT_EQ(page->commentView->view()->writeCommentLabel()->text(), "评论");
  driver.typeText(page->commentView->input(), "谢谢 老师");
  driver.typeText(page->commentView->input(), "\n");
  // The app's own result: the bar goes once the answer came and the post was read again.
  ASSERT_TRUE(waitFor([&] {
    return page->commentView->isHidden() && page->commentView->text().empty() &&
           ClassTalk::initWithData(page->classTalkListArr[spring]).replyArray->size() == 4;
  }));
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE content = '谢谢 老师'", {}), 1u);
  const ReplyModel teachers = ReplyModel::initWithData((*ClassTalk::initWithData(page->classTalkListArr[spring]).replyArray)[0]);
  ASSERT_EQ(std::to_string(teachers.fromID), zhao);
  driver.advance(1.5);  // the success tip is gone
  ASSERT_TRUE(tapReplyLine(spring, 0));
  EXPECT_EQ(page->commentView->view()->writeCommentLabel()->text(), "回复:" + teachers.fromName.value_or(""));
  driver.typeText(page->commentView->input(), "同意");
  driver.typeText(page->commentView->input(), "\n");
  ASSERT_TRUE(waitFor([&] {
    return page->commentView->isHidden() && ClassTalk::initWithData(page->classTalkListArr[spring]).replyArray->size() == 5;
  }));
  auto reply = platform.store().query("SELECT toId, fromId FROM standin_feed_replies WHERE content = '同意'");
  EXPECT_EQ(reply[0]["toId"], zhao);
  EXPECT_EQ(reply[0]["fromId"], li);

  // Deleting one's own reply through the sheet.
  const kit::Json own = (*ClassTalk::initWithData(page->classTalkListArr[spring]).replyArray)[3];
  ASSERT_EQ(own.value("content", ""), "谢谢 老师");
  driver.advance(1.5);  // the success tip is gone
  ASSERT_TRUE(tapReplyLine(spring, 3));
  ASSERT_TRUE(driver.tapSheetButton("确定"));
  ASSERT_TRUE(waitFor([&] { return ClassTalk::initWithData(page->classTalkListArr[spring]).replyArray->size() == 4; }));
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_replies WHERE content = '谢谢 老师'", {}), 0u);

  // Another's post offers no delete; a forged delete is refused by the server.
  EXPECT_TRUE(!cellAt(spring)->deleteBtn || cellAt(spring)->deleteBtn->isHidden());
  Calls forged;
  HttpConnctionManager::sharedInstance().deleteTalk(std::to_string(springId), "1", forged.success(), forged.failure());
  ASSERT_TRUE(wait(forged));
  EXPECT_EQ(forged.answer.value("msg", ""), "只能删除自己的帖子");
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_posts WHERE id = ?", {springId}), 1u);

  // One's own post: a refusal is shown and keeps it; then it is deleted, and the list
  // starts again from page 1.
  const int mine = rowOf("谢谢老师们的照顾");
  const long mineId = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(mine)]).talkID;
  auto cell = cellAt(mine);
  ASSERT_TRUE(cell->deleteBtn && !cell->deleteBtn->isHidden());
  auto deleteBtnOf = [](ClassRoomDynamicTableViewCell& c) -> std::shared_ptr<kit::View> { return c.deleteBtn; };
  platform.injectFault(standin::Service::Terminal, "deleteTalk", standin::CommandFault::refuse(1, "暂时不能删除"));
  ASSERT_TRUE(tapInCell(mine, deleteBtnOf));
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(waitFor([&] { return driver.findByText("暂时不能删除") != nullptr; }));
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_posts WHERE id = ?", {mineId}), 1u);
  platform.clearFaults();
  driver.advance(1.5);
  ASSERT_TRUE(tapInCell(mine, deleteBtnOf));
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(waitFor([&] {
    if (page->classTalkListArr.size() != 10 || page->currentPage != 1) return false;
    for (const kit::Json& entry : page->classTalkListArr) {
      if (ClassTalk::initWithData(entry).talkID == mineId) return false;
    }
    return true;
  }));
  EXPECT_EQ(count("SELECT 1 FROM standin_feed_posts WHERE id = ?", {mineId}), 0u);
}

TEST_F(FeedScreensTest, TheReReadPostKeepsItsSharedLinkAndPatchesTheRightEntry) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int topic = rowOf("推荐一个话题");
  ASSERT_TRUE(tapInRow(topic, &ClassRoomDynamicTableViewCell::commentButton));
  driver.typeText(page->commentView->input(), "好话题");
  driver.typeText(page->commentView->input(), "\n");
  ASSERT_TRUE(waitFor([&] { return ClassTalk::initWithData(page->classTalkListArr[topic]).replyNum == 1; }));
  const ClassTalk patched = ClassTalk::initWithData(page->classTalkListArr[topic]);
  EXPECT_EQ(patched.opt_type, 1);
  EXPECT_EQ(patched.share_id, "801");
  EXPECT_EQ(patched.share_type, 1);
  EXPECT_EQ(patched.share_url, "http://127.0.0.1/topic/today.html");

  // The answer arrives after the list was reloaded and shortened: the entry with the
  // same id is patched wherever it is, and a post no longer listed changes nothing.
  // The praise's re-read is held while a push brings a shorter first page (only the
  // newest post and the spring outing are left), then the praise is taken back in
  // the store, so only the re-read can tell.
  const int spring = rowOf("今天的春游");
  const long springId = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(spring)]).talkID;
  const long newestId = ClassTalk::initWithData(page->classTalkListArr[0]).talkID;
  const std::string newestText = page->classTalkListArr[0].value("content", "");
  auto holdReRead = [&] {
    platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "getClassTalkDetail"; });
  };
  auto keepOnly = [&](const std::vector<long>& ids) {
    for (const auto& row : platform.store().query("SELECT id FROM standin_feed_posts")) {
      const long id = static_cast<long>(row.value("id", 0LL));
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        platform.store().execute("DELETE FROM standin_feed_posts WHERE id = ?", {id});
      }
    }
  };
  ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
  holdReRead();
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::loveButton));
  ASSERT_TRUE(waitFor([&] { return platform.heldCount() == 1; }));
  keepOnly({newestId, springId});
  platform.clearReceived();
  feedPushArrives();
  ASSERT_TRUE(waitFor([&] { return requests("getClassTalk").size() == 1 && page->classTalkListArr.size() == 2; }));
  ASSERT_EQ(ClassTalk::initWithData(page->classTalkListArr[1]).talkID, springId);
  ASSERT_EQ(ClassTalk::initWithData(page->classTalkListArr[1]).isPraise, 1) << "the reload saw the praise";
  platform.store().execute("DELETE FROM standin_feed_praises WHERE postId = ? AND userId = ?", {springId, li});
  platform.releaseAllHeld();
  platform.holdRequests({});
  ASSERT_TRUE(waitFor([&] { return ClassTalk::initWithData(page->classTalkListArr[1]).isPraise == 0; }));
  EXPECT_EQ(page->classTalkListArr.size(), 2u);
  EXPECT_EQ(page->classTalkListArr[0].value("content", ""), newestText);

  // The re-read of a post that a later reload no longer lists changes nothing.
  ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
  holdReRead();
  ASSERT_TRUE(tapInRow(1, &ClassRoomDynamicTableViewCell::loveButton));
  ASSERT_TRUE(waitFor([&] { return platform.heldCount() == 1; }));
  keepOnly({newestId});
  feedPushArrives();
  ASSERT_TRUE(waitFor([&] { return page->classTalkListArr.size() == 1; }));
  const std::vector<kit::Json> before = page->classTalkListArr;
  platform.releaseAllHeld();
  platform.holdRequests({});
  ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
  driver.runUntil([] { return false; }, 0.5);
  EXPECT_EQ(page->classTalkListArr, before);
}

TEST_F(FeedScreensTest, TheChildIdEachRequestCarries) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int spring = rowOf("今天的春游");
  struct Case {
    const char* child;
    const char* praiseAndReply;
    const char* others;
  };
  for (const Case& c : {Case{"-100", "", "0"}, Case{"7", "7", "7"}}) {
    SCOPED_TRACE(c.child);
    defaults().setString("KEY_CURRENT_CHILERENID", c.child);
    platform.clearReceived();
    ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::loveButton));
    ASSERT_TRUE(waitFor([&] { return !requests("getClassTalkDetail").empty(); }));
    ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
    ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::commentButton));
    driver.typeText(page->commentView->input(), "好");
    driver.typeText(page->commentView->input(), "\n");
    ASSERT_TRUE(waitFor([&] { return !requests("replyTalk").empty(); }));
    ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
    pullDown();
    ASSERT_TRUE(waitFor([&] { return requests("getClassTalk").size() >= 1; }));
    EXPECT_EQ(requests("praiseTalk")[0].field("studentid"), c.praiseAndReply);
    EXPECT_EQ(requests("replyTalk")[0].field("studentId"), c.praiseAndReply);
    EXPECT_EQ(requests("getClassTalkDetail")[0].field("studentid"), c.others);
    EXPECT_EQ(requests("getClassTalk")[0].field("studentid"), c.others);
    ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
    ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::loveButton));  // back as it was
    ASSERT_TRUE(waitFor([&] { return requests("praiseTalk").size() == 2; }));
    // The praise's answer asks for the post again: let that finish, or it lands among
    // the next case's requests.
    ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
  }
}

TEST_F(FeedScreensTest, TheCommentBarsRules) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int spring = rowOf("今天的春游");
  // The post has `n` comments on the server, and a pull-down shows them.
  const long springId = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(spring)]).talkID;
  auto withReplies = [&](std::size_t n) {
    platform.store().execute("DELETE FROM standin_feed_replies WHERE postId = ?", {springId});
    for (std::size_t i = 0; i < n; ++i) {
      platform.store().execute(
          "INSERT INTO standin_feed_replies (postId, fromId, toId, content, createdAt) VALUES (?, ?, '0', 'x', "
          "'2026-12-14 10:00:00')",
          {springId, zhao});
    }
    pullDown();
    ASSERT_TRUE(waitFor([&] {
      const auto replies = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(spring)]).replyArray;
      return replies && replies->size() == n;
    })) << n;
    ASSERT_TRUE(hl::testing::waitForAppIdle(driver));
  };
  auto input = page->commentView->input();

  withReplies(100);
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::commentButton));
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_FALSE(kit::Keyboard::isVisible());
  EXPECT_NE(driver.findByText("已超出最大得评论数量"), nullptr);
  driver.advance(2.5);
  withReplies(99);
  ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::commentButton));
  EXPECT_TRUE(input->isFirstResponder());

  // Fifty characters, then the 51st is refused; one insertion past fifty (an input
  // method's candidate) is refused whole.
  const std::string fifty(50, 'a');
  driver.typeText(input, fifty);
  EXPECT_EQ(input->text(), fifty);
  driver.typeText(input, "b");
  EXPECT_EQ(input->text(), fifty);
  ASSERT_TRUE(driver.deleteBackward(input, 50));
  ASSERT_EQ(input->text(), "");
  ASSERT_TRUE(driver.typeComposed(input, "", std::string(60, 'c')));
  EXPECT_EQ(input->text(), "");
  // Emptied: the placeholder names the post's author.
  driver.typeText(input, "x");
  ASSERT_TRUE(driver.deleteBackward(input));
  EXPECT_EQ(page->commentView->view()->writeCommentLabel()->text(), "王老师");

  // Spaces only are not sent.
  platform.clearReceived();
  driver.typeText(input, "   ");
  driver.typeText(input, "\n");
  EXPECT_NE(driver.findByText("回复/评论不能为空"), nullptr);
  driver.advance(1.5);
  EXPECT_TRUE(requests("replyTalk").empty());

  // A transport failure keeps the typed text.
  ASSERT_TRUE(input->isFirstResponder()) << "the blank text kept the input";
  ASSERT_TRUE(driver.deleteBackward(input, static_cast<int>(kit::text::toUtf16(input->text()).size())));
  ASSERT_EQ(input->text(), "");
  platform.registerCommand(standin::Service::Terminal, "replyTalk", [](const standin::CommandRequest&) {
    return standin::Reply::raw("<html>bad gateway</html>", "text/html", 502);
  });
  driver.typeText(input, "留着 我");
  driver.typeText(input, "\n");
  ASSERT_TRUE(waitFor([&] { return driver.findByText("回复/评论失败") != nullptr; }));
  EXPECT_EQ(input->text(), "留着 我");
}

// A touch on the page takes the focus from the comment input. While the keyboard is
// up the first touch lands on the page-wide hide-keyboard button and leaves the bar
// shown; a touch on the page itself (here the class bar's name, which is no control)
// or a tap on a post then puts the bar away, and a touch on the bar itself does not.
// The spot under the hide-keyboard button is the post's own comment button once the
// keyboard is down: a second touch there would rightly open the bar again.
TEST_F(FeedScreensTest, TouchingThePageClosesTheKeyboardAndPutsTheCommentBarAway) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int spring = rowOf("今天的春游");
  enum class Then { TouchTheBar, TouchThePage, TapAPost };
  for (const Then then : {Then::TouchTheBar, Then::TouchThePage, Then::TapAPost}) {
    SCOPED_TRACE(static_cast<int>(then));
    ASSERT_TRUE(tapInRow(spring, &ClassRoomDynamicTableViewCell::commentButton));
    ASSERT_TRUE(page->commentView->input()->isFirstResponder());
    ASSERT_FALSE(page->commentView->isHidden());
    ASSERT_TRUE(kit::Keyboard::isVisible());
    ASSERT_FALSE(page->hiddenKeyboardBtn()->isHidden());
    ASSERT_TRUE(driver.tapAt(page->view(), kit::Point{160, 250}));
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_FALSE(page->commentView->input()->isFirstResponder());
    EXPECT_FALSE(page->commentView->isHidden()) << "the hide-keyboard button leaves the bar";
    EXPECT_TRUE(page->hiddenKeyboardBtn()->isHidden());
    switch (then) {
      case Then::TouchTheBar:
        ASSERT_TRUE(driver.tapAt(page->commentView->view(), kit::Point{2, 2}));
        EXPECT_FALSE(page->commentView->isHidden()) << "a touch on the bar keeps it";
        EXPECT_FALSE(kit::Keyboard::isVisible()) << "the bar's edge is not its input";
        ASSERT_TRUE(driver.tap(page->ClassroomNameLB));
        break;
      case Then::TouchThePage:
        ASSERT_TRUE(driver.tap(page->ClassroomNameLB));
        break;
      case Then::TapAPost: {
        auto cell = cellAt(spring);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell->publishTimeLabel));
        break;
      }
    }
    EXPECT_TRUE(page->commentView->isHidden());
    EXPECT_FALSE(kit::Keyboard::isVisible());
    EXPECT_EQ(nav->topViewController(), page);
  }
}

// The detail opened to comment: its keyboard is up once the post has come. A touch
// on the bar keeps it; a touch that reaches the screen itself closes the keyboard and
// hides the comment bar.
TEST_F(FeedScreensTest, TouchingThePostDetailClosesTheKeyboardAndHidesTheCommentBar) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  // Opened to comment from a photo of the class album: its page's comment button.
  ASSERT_TRUE(driver.tapText("班级相册"));
  ASSERT_TRUE(waitFor([&] { return page->albumArr.size() == 10 && !page->classroomAlbumCllectionView->isHidden(); }));
  driver.settle();
  ASSERT_TRUE(driver.tapItem(page->classroomAlbumCllectionView, kit::IndexPath::forItem(0, 0)));
  driver.advance(0.5);
  auto pager = std::dynamic_pointer_cast<DrelClassroomPlusPhotoShowDetailViewController>(nav->topViewController());
  ASSERT_TRUE(pager);
  auto pageView = std::dynamic_pointer_cast<PhotoScrollViewContentView>(pager->photoScrollView->subviews()[0]);
  ASSERT_TRUE(pageView);
  ASSERT_TRUE(driver.tap(pageView->commentBtn));
  driver.advance(0.5);
  auto detail = std::dynamic_pointer_cast<DrelClassDynamicDetailViewController>(nav->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return detail->classTalk.content.has_value() && kit::Keyboard::isVisible(); }));
  ASSERT_TRUE(detail->commentView->input()->isFirstResponder());
  ASSERT_FALSE(detail->commentView->isHidden());

  ASSERT_TRUE(driver.tapAt(detail->commentView->view(), kit::Point{2, 2}));
  EXPECT_FALSE(detail->commentView->isHidden()) << "a touch on the bar keeps it";
  EXPECT_TRUE(kit::Keyboard::isVisible());
  // The loading notice (a second) is gone: the touches fall on the page itself.
  ASSERT_TRUE(waitFor([&] { return driver.findByText("正在加载.....") == nullptr; }));
  ASSERT_TRUE(kit::Keyboard::isVisible());
  ASSERT_FALSE(detail->hiddenKeyboardBtn()->isHidden());
  // The first touch lands on the button spread under the keyboard: the keyboard goes,
  // the bar stays.
  ASSERT_TRUE(driver.tapEmptySpot(detail->view()));
  EXPECT_FALSE(kit::Keyboard::isVisible());
  EXPECT_TRUE(detail->hiddenKeyboardBtn()->isHidden());
  EXPECT_FALSE(detail->commentView->isHidden()) << "the first touch only closes the keyboard";
  // The next touch on the page hides the bar.
  ASSERT_TRUE(driver.tapEmptySpot(detail->view()));
  EXPECT_TRUE(detail->commentView->isHidden());
  EXPECT_FALSE(kit::Keyboard::isVisible());
}

TEST_F(FeedScreensTest, AVideoIsDownloadedOnceAndAFailedDownloadLeavesNothing) {
  openPage();
  ASSERT_TRUE(waitForPosts(10));
  const int videoRow = rowOf("升旗仪式的视频");
  const ClassTalk video = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(videoRow)]);
  ASSERT_TRUE(video.videoUrl);
  auto playerShown = [&] { return std::dynamic_pointer_cast<ClassPlayVideoViewController>(nav->topViewController()); };
  platform.clearReceived();
  ASSERT_TRUE(tapVideo(videoRow));
  ASSERT_TRUE(waitFor([&] { return playerShown() != nullptr; }));
  auto player = playerShown();
  EXPECT_TRUE(std::filesystem::exists(feed::videoFilePath(*video.videoUrl)));
  ASSERT_TRUE(driver.tap(player->playVideoBtn()));
  EXPECT_TRUE(player->isPlaying);
  ASSERT_TRUE(driver.tap(player->backToPrevious));
  driver.settle();
  ASSERT_EQ(nav->topViewController(), page);
  const std::size_t served = platform.received().size();
  ASSERT_TRUE(tapVideo(videoRow));
  EXPECT_TRUE(playerShown());
  EXPECT_EQ(platform.received().size(), served) << "the second tap plays the kept file";
  ASSERT_TRUE(driver.tap(playerShown()->backToPrevious));
  driver.settle();
  ASSERT_EQ(nav->topViewController(), page);

  // The post's video is gone from the server: the list read again names a missing file.
  const long videoId = video.talkID;
  const std::string kept = platform.store().query("SELECT videoPath FROM standin_feed_posts WHERE id = ?", {videoId})
                               .front()
                               .value("videoPath", std::string());
  platform.store().execute("UPDATE standin_feed_posts SET videoPath = ? WHERE id = ?",
                           {kept.substr(0, kept.rfind('/') + 1) + "99999.mp4", videoId});
  const std::string base = video.videoUrl->substr(0, video.videoUrl->find("/feed/"));
  pullDown();
  ASSERT_TRUE(waitFor([&] {
    const int at = rowOf("升旗仪式的视频");
    auto shown = ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(at)]).videoUrl;
    return shown && *shown == base + "/feed/files/99999.mp4";
  }));
  waitForNoHud();
  ASSERT_TRUE(tapVideo(rowOf("升旗仪式的视频")));
  ASSERT_TRUE(waitFor([&] { return driver.findByText("视频下载失败") != nullptr; }));
  EXPECT_FALSE(std::filesystem::exists(feed::videoFilePath(base + "/feed/files/99999.mp4")));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(feed::videoFolder())) {
    ++files;
    EXPECT_FALSE(entry.path().string().ends_with(".part"));
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(FeedScreensTest, EmptyViewsAndOneReloadPerPush) {
  // A class without posts: the empty-data view.
  const std::string empty = standin::directory::createClassroom(platform.store(), zhao, "空班", "1", "");
  platform.store().execute(
      "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '3')",
      {empty, li});
  signInAs(li, {{empty, "空班"}, {"1", "一年级一班"}});
  openPage();
  ASSERT_TRUE(waitFor([&] { return !page->noScoreDateView->isHidden(); }));
  EXPECT_TRUE(page->tableView()->isHidden());
  // The album tab of an empty class, then a class with photos: the grid comes back.
  ASSERT_TRUE(driver.tapText("班级相册"));
  ASSERT_TRUE(waitFor([&] { return !requests("getClassAlbum").empty() && !page->noScoreDateView->isHidden(); }));
  ASSERT_EQ(page->ClassroomNameLB->text(), "空班");
  waitForNoHud();
  ASSERT_TRUE(driver.tapText("切换"));
  ASSERT_TRUE(driver.tapText("一年级一班"));
  ASSERT_TRUE(driver.tapText("确认"));
  ASSERT_TRUE(waitFor([&] { return !page->albumArr.empty(); }));
  EXPECT_FALSE(page->classroomAlbumCllectionView->isHidden());

  // One push reloads once, however often the page appeared.
  ASSERT_TRUE(driver.tapText("班级动态"));
  for (int i = 0; i < 3; ++i) {
    nav->pushViewController(std::make_shared<kit::ViewController>(), false);
    nav->popViewController(false);
    driver.settle();
  }
  BPushModel mark;
  mark.type = 2;
  mark.src_id = "1";
  ASSERT_TRUE(sqliteADO::saveBPushModel(mark));
  VORDataTool::sharedVORDataTool().reloadPushList();
  driver.runUntil([] { return false; }, 0.3);
  platform.clearReceived();
  kit::NotificationCenter::defaultCenter().post(DrelClassPlusHomePageViewController::kPushNotification);
  driver.runUntil([] { return false; }, 0.5);
  EXPECT_EQ(requests("getClassTalk").size(), 1u);
  sqliteADO::deleteBPushModelWithTypeAndParam(2, "1");
  VORDataTool::sharedVORDataTool().reloadPushList();
}

TEST_F(FeedScreensTest, AUserWithoutClassesSeesTheNoClassPictureAndNothingIsSent) {
  signInAs(li, {});
  platform.clearReceived();
  openPage();
  driver.runUntil([] { return false; }, 0.5);
  driver.advance(1.0);
  EXPECT_FALSE(page->nullDataImageView->isHidden());
  EXPECT_TRUE(page->classroomSelectBGV->isHidden());
  EXPECT_TRUE(page->m_rightBtn->isHidden());
  EXPECT_TRUE(requests("getClassTalk").empty());
  EXPECT_TRUE(requests("getClassAlbum").empty());
}

TEST_F(FeedScreensTest, ThePagersModes) {
  nav = std::make_shared<kit::NavigationController>(std::make_shared<kit::ViewController>());
  nav->setNavigationBarHidden(true);
  window->setRootViewController(nav);

  // Album: row 4 of 12 first, titled without a counter; praise type 1 then 2.
  std::vector<DrelClassroomAlbumDTO> records(12);
  openPage();  // only for a real post id
  ASSERT_TRUE(waitForPosts(10));
  const std::string springId =
      std::to_string(ClassTalk::initWithData(page->classTalkListArr[static_cast<std::size_t>(rowOf("今天的春游"))]).talkID);
  for (auto& r : records) {
    r.encodeFromDictionary({{"talkId", springId}, {"isPraise", "0"}, {"supportnum", "3"}, {"replynum", "3"}});
  }
  auto album = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumber(records, kit::IndexPath::forRow(4, 0));
  nav->pushViewController(album, false);
  driver.settle();
  EXPECT_EQ(album->titleLabel()->text(), "照片详情");
  EXPECT_EQ(album->currentPage(), 4);
  auto albumPage = std::dynamic_pointer_cast<PhotoScrollViewContentView>(album->photoScrollView->subviews()[4]);
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(albumPage->goodBtn));
  ASSERT_TRUE(waitFor([&] { return albumPage->isGood; }));
  EXPECT_EQ(albumPage->goodNumber->text(), "赞(4)");
  ASSERT_TRUE(driver.tap(albumPage->goodBtn));
  ASSERT_TRUE(waitFor([&] { return !albumPage->isGood; }));
  EXPECT_EQ(requests("praiseTalk")[0].field("type"), "1");
  EXPECT_EQ(requests("praiseTalk")[1].field("type"), "2");
  waitForNoHud();
  ASSERT_TRUE(driver.tap(album->backBtn()));
  driver.advance(1.0);
  ASSERT_NE(nav->topViewController(), album);

  // General: 2 of 4, then the last page; an element neither text nor image is black.
  std::vector<PhotoShowElement> elements = {std::string("http://127.0.0.1:9/a.png"), kit::Image::blank({10, 10}),
                                            std::monostate{}, std::string("http://127.0.0.1:9/d.png")};
  auto general = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForGeneral(elements, 2, false);
  nav->pushViewController(general, false);
  driver.settle();
  EXPECT_EQ(general->titleLabel()->text(), "照片详情(3/4)");
  // A finger swipes most of a page to the left; the pager settles on the last page.
  ASSERT_TRUE(driver.drag(general->photoScrollView, kit::Point(-200, 0)));
  driver.settle();
  EXPECT_EQ(general->photoScrollView->contentOffset().x, 3 * 320);
  EXPECT_EQ(general->titleLabel()->text(), "照片详情(4/4)");
  auto black = std::dynamic_pointer_cast<PhotoScrollViewContentView>(general->photoScrollView->subviews()[2]);
  EXPECT_FALSE(black->photoIMG->image());
  EXPECT_EQ(black->photoIMG->backgroundColor(), kit::Color::black());
  EXPECT_FALSE(general->m_rightBtn && !general->m_rightBtn->isHidden() && general->m_rightBtn->title() == "删除");
  ASSERT_TRUE(driver.tap(general->backBtn()));
  driver.advance(1.0);
  ASSERT_NE(nav->topViewController(), general);

  // Chat: no counter.
  auto chat = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForChat(elements, 0, false);
  nav->pushViewController(chat, false);
  driver.settle();
  EXPECT_EQ(chat->titleLabel()->text(), "照片详情");
  ASSERT_TRUE(driver.tap(chat->backBtn()));
  driver.advance(1.0);
  ASSERT_NE(nav->topViewController(), chat);

  // Composer: deleting the only picture tells the delegate with nothing left and pops.
  struct Listener : DrelClassroomPlusPhotoShowDetailViewControllerDelegate {
    std::optional<std::size_t> left;
    void deletePhotoDelegate(kit::Button&, const std::vector<PhotoShowElement>& rest) override { left = rest.size(); }
  };
  auto listener = std::make_shared<Listener>();
  auto composer = DrelClassroomPlusPhotoShowDetailViewController::initWithalbumNumberForSendTalk(
      {kit::Image::blank({10, 10})}, 0, true);
  composer->delegate = listener;
  nav->pushViewController(composer, false);
  driver.settle();
  EXPECT_EQ(composer->titleLabel()->text(), "照片详情(1/1)");
  ASSERT_TRUE(driver.tapText("删除"));
  driver.advance(0.5);
  EXPECT_EQ(listener->left, 0u);
  EXPECT_NE(nav->topViewController(), composer);
}

// --- Posting ----------------------------------------------------------------------------------------

class FeedSendingTest : public FeedScreensTest {
 protected:
  void TearDown() override {
    kit::PhotoLibrary::reset();
    // The stand-in's store is shared by the whole executable: the parent added to the
    // fourth class leaves it again.
    platform.store().execute("DELETE FROM standin_class_members WHERE classroomId = ? AND userId = ?", {fourth, sun});
    FeedScreensTest::TearDown();
  }

  void SetUp() override {
    FeedScreensTest::SetUp();
    standin::StandinStore& store = platform.store();
    namespace dir = standin::directory;
    store.execute(
        "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '2')",
        {third, wang});
    auto rows = store.query("SELECT id FROM standin_classrooms WHERE name = '动态四班'");
    fourth = rows.empty() ? dir::createClassroom(store, wang, "动态四班", "1", "") : dir::text(rows.front(), "id");
    signInAs(wang, {{"1", "一年级一班"}, {third, "动态三班"}, {fourth, "动态四班"}});
    defaults().setString("KEY_CURRENT_CHILERENID", "-100");
  }

  static kit::ImagePtr picture(int width, int height, std::uint8_t shade) {
    return kit::Image::withBitmap(kit::Bitmap::filled(width, height, {shade, 90, 200, 255}), kit::Size(width, height));
  }

  // The composer opened from the page's "发言", with `count` pictures picked from the album.
  std::shared_ptr<SendMoodViewController> openComposer(const std::string& words, int count) {
    openPage();
    EXPECT_TRUE(waitFor([&] { return !page->classTalkListArr.empty(); }));
    waitForNoHud();
    EXPECT_TRUE(driver.tap(page->m_rightBtn)) << "发言";
    driver.settle();
    auto composer = std::dynamic_pointer_cast<SendMoodViewController>(nav->topViewController());
    if (!composer) return nullptr;
    if (!words.empty()) {
      EXPECT_TRUE(write(composer, words));
    }
    if (count > 0) {
      std::vector<kit::ImagePtr> album;
      for (int i = 0; i < count; ++i) album.push_back(picture(40 + 10 * i, 30, static_cast<std::uint8_t>(20 * i)));
      auto picker = openAlbum(composer, album);
      if (!picker) return nullptr;
      // Ticked last to first; they come in album order.
      for (int i = count - 1; i >= 0; --i) EXPECT_TRUE(tickAlbumPicture(i)) << i;
      EXPECT_TRUE(driver.tapText(kit::ImagePickerController::kDoneTitle));
      driver.advance(1.0);  // the picker slides away
    }
    return composer;
  }

  // The strip's + tile, then "相册" on the sheet, with `album` in the photo library.
  std::shared_ptr<kit::ImagePickerController> openAlbum(const std::shared_ptr<SendMoodViewController>& composer,
                                                        std::vector<kit::ImagePtr> album) {
    kit::PhotoLibrary::setPictures(std::move(album));
    return openLibrary(composer);
  }
  std::shared_ptr<kit::ImagePickerController> openLibrary(const std::shared_ptr<SendMoodViewController>& composer) {
    const auto addTile = driver.find([&](kit::View& view) {
      return dynamic_cast<LumoImageViewEx*>(&view) && view.tag() == static_cast<int>(composer->imageArr.size()) &&
             view.isDescendantOf(composer->imageContView.get());
    });
    EXPECT_TRUE(addTile && driver.tap(addTile)) << "the strip's + tile";
    driver.settle();
    EXPECT_TRUE(driver.tapSheetButton("相册"));
    driver.settle();
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(nav->presentedViewController());
    EXPECT_TRUE(picker);
    return picker;
  }

  // The words typed into the composer's pad (what it held first is emptied by the
  // delete key).
  bool write(const std::shared_ptr<SendMoodViewController>& composer, const std::string& words) {
    auto pad = composer->writePad;
    if (!driver.tap(pad)) return false;
    const auto held = kit::text::toUtf16(pad->text()).size();
    if (held > 0 && !driver.deleteBackward(pad, static_cast<int>(held))) return false;
    return driver.typeText(pad, words) && pad->text() == words;
  }

  // The composer's class chooser opened, `tick` done on it, and left by its back
  // button.
  bool chooseClasses(const std::shared_ptr<SendMoodViewController>& composer,
                     const std::function<bool(const std::shared_ptr<DrelSelectClassroomViewController>&)>& tick) {
    waitForNoHud();
    if (!driver.tap(composer->shareToClassroomBtn)) return false;
    driver.settle();
    auto chooser = std::dynamic_pointer_cast<DrelSelectClassroomViewController>(nav->topViewController());
    if (!chooser || !tick(chooser)) return false;
    if (!driver.tap(chooser->backBtn())) return false;
    driver.settle();
    return nav->topViewController() == composer;
  }

  // "发表", then the alert's "确定", as a person sends.
  bool send(const std::shared_ptr<SendMoodViewController>& composer) {
    waitForNoHud();
    if (!driver.tap(composer->m_rightBtn)) return false;
    auto alerts = kit::AlertView::visibleAlerts();
    if (alerts.empty() || alerts.back()->tag() != SendMoodViewController::kConfirmTag) return false;
    return driver.tapAlertButton("确定");
  }

  bool tickAlbumPicture(int index) {
    return driver.tap(driver.findByAccessibilityLabel("photo " + std::to_string(index + 1)));
  }

  void confirm(const std::shared_ptr<SendMoodViewController>& composer) {
    ASSERT_TRUE(driver.tap(composer->m_rightBtn)) << "发表";
    auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), "是否确认发送");
    EXPECT_EQ(alerts.back()->tag(), SendMoodViewController::kConfirmTag);
    ASSERT_TRUE(driver.tapAlertButton("确定"));
  }

  std::vector<int> uploadedWidths() {
    std::vector<int> widths;
    for (const auto& r : requests("sendClassChatAttachment")) {
      if (r.outcome != standin::Outcome::Answered || r.files.empty()) continue;
      auto info = kit::image::probe(r.files.front().data);
      widths.push_back(info ? info->width : -1);
    }
    return widths;
  }

  std::string fourth;
};

TEST_F(FeedSendingTest, ATeacherPostsThreePicturesToTwoOfHisThreeClasses) {
  auto composer = openComposer("三张照片", 3);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->classroomNames, "全部班级");
  ASSERT_EQ(composer->imageArrOriginal.size(), 3u);
  EXPECT_EQ(composer->imageArrOriginal[0]->size().width, 40);

  // The chooser: the fourth class deselected.
  ASSERT_TRUE(driver.tap(composer->shareToClassroomBtn));
  driver.settle();
  auto chooser = std::dynamic_pointer_cast<DrelSelectClassroomViewController>(nav->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(tapClassCheck(chooser, 2));
  ASSERT_TRUE(driver.tap(chooser->backBtn()));
  driver.settle();
  ASSERT_EQ(nav->topViewController(), composer);
  EXPECT_EQ(composer->classroomIds, "1," + third);
  EXPECT_EQ(composer->classroomNames, "一年级一班,动态三班");

  platform.clearReceived();
  confirm(composer);
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  EXPECT_EQ(uploadedWidths(), (std::vector<int>{40, 50, 60}));
  for (const auto& r : requests("sendClassChatAttachment")) {
    EXPECT_EQ(r.field("filetype"), "0");
    EXPECT_EQ(r.files.front().fileName, "pic.jpg");
    EXPECT_EQ(r.files.front().contentType, "image/jpg");
  }
  auto talks = requests("sendTalk");
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0].field("commandtype"), "sendTalk ");
  EXPECT_TRUE(talks[0].path.ends_with("sendTalk"));
  EXPECT_EQ(talks[0].field("classids"), "1," + third);
  EXPECT_EQ(talks[0].field("userid"), "0");
  EXPECT_EQ(talks[0].field("type"), "0");
  EXPECT_EQ(talks[0].field("pic_w"), "40,50,60");
  EXPECT_EQ(talks[0].field("pic_h"), "30,30,30");

  // In the two chosen classes, not in the fourth.
  auto rows = platform.store().query(
      "SELECT classroomId FROM standin_feed_post_classes WHERE postId = (SELECT MAX(id) FROM standin_feed_posts) "
      "ORDER BY classroomId");
  std::set<std::string> classes;
  for (const auto& r : rows) classes.insert(standin::directory::text(r, "classroomId"));
  EXPECT_EQ(classes, (std::set<std::string>{"1", third}));
  EXPECT_EQ(platform.store().query("SELECT id FROM standin_feed_photos WHERE postId = (SELECT MAX(id) FROM "
                                   "standin_feed_posts)").size(),
            3u);

  // The page the composer came from reloads and shows the post first.
  ASSERT_TRUE(waitFor([&] {
    return !page->classTalkListArr.empty() && page->classTalkListArr.front().value("content", "") == "三张照片";
  }));

  // A parent of each chosen class sees it first with its three photos; a parent of the
  // class left out does not.
  auto firstPostOf = [&](const std::string& parent, const std::vector<std::pair<std::string, std::string>>& classes,
                         const std::string& classId) {
    nav.reset();
    page.reset();
    signInAs(parent, classes);
    defaults().setString("KEY_CURRENT_CHILERENID", "1");
    defaults().setString(DrelClassPlusHomePageViewController::kSelectedClassKey, classId);
    openPage();
    EXPECT_TRUE(waitFor([&] { return !page->isRequest; }));  // the list's answer has come
    return page->classTalkListArr.empty() ? kit::Json::object() : page->classTalkListArr.front();
  };
  platform.store().execute(
      "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '3')",
      {fourth, sun});
  for (const std::string& classId : {std::string("1"), third}) {
    const kit::Json top = firstPostOf(li, {{"1", "一年级一班"}, {third, "动态三班"}}, classId);
    EXPECT_EQ(top.value("content", ""), "三张照片") << classId;
    const std::string pictures = top.value("picUrl", "");
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), ','), 2) << pictures;
  }
  EXPECT_NE(firstPostOf(sun, {{fourth, "动态四班"}}, fourth).value("content", ""), "三张照片");
}

TEST_F(FeedSendingTest, AnAlbumVideoAddsItsStillUnchangedToBothLists) {
  auto composer = openComposer("一段视频", 0);
  ASSERT_TRUE(composer);
  // A photo and a movie in the album, both large enough for the strip to take a
  // scaled display copy of a photo; the movie shows by its still.
  kit::PhotoLibrary::setItems({{picture(600, 600, 40), false, ""},
                               {picture(640, 480, 90), true, kit::paths::join(kit::paths::tmp(), "clip.mp4")}});
  auto picker = openLibrary(composer);
  ASSERT_TRUE(picker);
  ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("video 2")));
  ASSERT_TRUE(tickAlbumPicture(0));
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kDoneTitle));
  driver.advance(1.0);  // the picker slides away
  ASSERT_EQ(composer->imageArr.size(), 2u);
  ASSERT_EQ(composer->imageArrOriginal.size(), 2u);
  // The photo: a display copy shown, the full picture kept for the upload.
  EXPECT_NE(composer->imageArr[0], composer->imageArrOriginal[0]);
  EXPECT_EQ(composer->imageArrOriginal[0]->size(), kit::Size(600, 600));
  // The video's still: the one decoded picture in both lists, at its own size.
  EXPECT_EQ(composer->imageArr[1], composer->imageArrOriginal[1]);
  EXPECT_EQ(composer->imageArr[1]->size(), kit::Size(640, 480));
}

TEST_F(FeedSendingTest, TheOlderRangeChooserHandsItsClassesToTheComposer) {
  sqliteADO::deleteMymanageClassTable();
  sqliteADO::deleteMyjoinedClassTable();
  for (const auto& [id, name, managed] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"1", "一年级一班", true}, {fourth, "动态四班", true}, {third, "动态三班", false}}) {
    MyClassListDTO c;
    c.classroomIdStr = id;
    c.classNameStr = name;
    ASSERT_TRUE(managed ? sqliteADO::saveMyManageClassInfoToDB(c) : sqliteADO::saveMyJoinedClassInfoToDB(c));
  }
  auto composer = openComposer("", 0);
  ASSERT_TRUE(composer);
  const std::string sentIds = *composer->classroomIds;

  auto confirmChoice = [&] {
    return driver.tap(driver.find([](kit::View& view) {
      auto* button = dynamic_cast<kit::Button*>(&view);
      return button && button->title() == SendMoodSelectClassViewController::kConfirmTitle;
    }));
  };
  auto openChooser = [&] {
    auto chooser = std::make_shared<SendMoodSelectClassViewController>();
    nav->pushViewController(chooser, false);
    driver.settle();
    return chooser;
  };
  // The managed classes, then the joined one, under the all-classes row.
  auto chooser = openChooser();
  EXPECT_TRUE(driver.findByText(SendMoodSelectClassViewController::kTitle));
  ASSERT_EQ(chooser->cells.size(), 4u);
  EXPECT_EQ(chooser->cells[1]->classname, "一年级一班");
  EXPECT_EQ(chooser->cells[3]->classname, "动态三班");
  ASSERT_TRUE(driver.tapRow(chooser->tableView, kit::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(driver.tapRow(chooser->tableView, kit::IndexPath::forRow(3, 0)));
  ASSERT_TRUE(confirmChoice());
  driver.settle();
  EXPECT_EQ(nav->topViewController(), composer);
  EXPECT_EQ(composer->classids, "1," + third);
  // What the composer sends stays the choice of its own chooser.
  EXPECT_EQ(*composer->classroomIds, sentIds);

  // The all-classes row ticks every class.
  chooser = openChooser();
  ASSERT_TRUE(driver.tapRow(chooser->tableView, kit::IndexPath::forRow(0, 0)));
  for (const auto& cell : chooser->cells) EXPECT_TRUE(cell->isSelected());
  ASSERT_TRUE(confirmChoice());
  driver.settle();
  EXPECT_EQ(composer->classids, "1," + fourth + "," + third);

  // Nothing ticked: nothing is posted and the screen still goes back.
  chooser = openChooser();
  ASSERT_TRUE(confirmChoice());
  driver.settle();
  EXPECT_EQ(nav->topViewController(), composer);
  EXPECT_EQ(composer->classids, "1," + fourth + "," + third);
}

TEST_F(FeedSendingTest, TheChecksBeforeAnythingIsSent) {
  auto composer = openComposer("", 0);
  ASSERT_TRUE(composer);
  platform.clearReceived();
  // Nothing to post.
  ASSERT_TRUE(send(composer));
  ASSERT_FALSE(kit::AlertView::visibleAlerts().empty());
  EXPECT_EQ(kit::AlertView::visibleAlerts().back()->message(), "发送内容不能为空");
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  // The placeholder is nothing too.
  ASSERT_TRUE(write(composer, SendMoodViewController::kPlaceholder));
  ASSERT_TRUE(send(composer));
  ASSERT_FALSE(kit::AlertView::visibleAlerts().empty());
  EXPECT_EQ(kit::AlertView::visibleAlerts().back()->message(), "发送内容不能为空");
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  // 251 units typed: the pad keeps the first 250, so the input never holds 251.
  ASSERT_FALSE(write(composer, std::string(251, 'a')));
  EXPECT_EQ(composer->writePad->text(), std::string(250, 'a'));
  // No class: the chooser's all-classes tick taken off.
  ASSERT_TRUE(chooseClasses(composer, [&](const std::shared_ptr<DrelSelectClassroomViewController>& chooser) {
    return driver.tap(chooser->selectAllButton());
  }));
  EXPECT_EQ(composer->classroomIds.value_or(""), "");
  EXPECT_EQ(composer->writePad->text(), std::string(250, 'a'));
  ASSERT_TRUE(send(composer));
  EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
  driver.runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(requests("sendTalk").empty());
  // 250 units to one class: a words-only post, "发表" off until its answer.
  ASSERT_TRUE(chooseClasses(composer, [&](const std::shared_ptr<DrelSelectClassroomViewController>& chooser) {
    return tapClassCheck(chooser, 0);
  }));
  ASSERT_TRUE(send(composer));
  EXPECT_FALSE(composer->m_rightBtn->isEnabled());
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  auto talks = requests("sendTalk");
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0].field("type"), "-1");
  EXPECT_EQ(talks[0].field("picurl"), "");
  EXPECT_EQ(talks[0].field("classids"), "1");
}

TEST_F(FeedSendingTest, TheSheetAndTheStripLimit) {
  auto composer = openComposer("", 8);
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->imageArr.size(), 8u);
  // Two more from the album: refused, the picker stays open.
  auto picker = openAlbum(composer, {picture(40, 30, 1), picture(40, 30, 2)});
  ASSERT_TRUE(picker);
  ASSERT_TRUE(tickAlbumPicture(0));
  ASSERT_TRUE(tickAlbumPicture(1));
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kDoneTitle));
  ASSERT_FALSE(kit::AlertView::visibleAlerts().empty());
  EXPECT_EQ(kit::AlertView::visibleAlerts().back()->message(), "最多选择9张图片");
  EXPECT_EQ(nav->presentedViewController(), picker);
  EXPECT_EQ(composer->imageArr.size(), 8u);
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  ASSERT_TRUE(tickAlbumPicture(1)) << "ticked off";
  ASSERT_TRUE(driver.tapText(kit::ImagePickerController::kDoneTitle));
  driver.settle();
  EXPECT_EQ(composer->imageArr.size(), 9u);
  EXPECT_NEAR(composer->imageContView->frame().height(), SendMoodViewController::stripHeight(9, 320), 1e-9);
}

TEST_F(FeedSendingTest, AFailedChainKeepsWhatWentUpAndTheNextTryFinishesIt) {
  auto composer = openComposer("再试一次", 3);
  ASSERT_TRUE(composer);
  platform.clearReceived();
  // The second upload refused.
  int uploads = 0;
  platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment",
                           [&uploads](const standin::CommandRequest&) {
                             ++uploads;
                             return standin::replies::refusal("上传失败");
                           });
  ASSERT_TRUE(composer->imageStr.empty()) << "nothing went up yet";
  // First picture up through the real handler: reinstall it for one call.
  standin::installFeedCommands(platform);
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "sendClassChatAttachment"; });
  confirm(composer);
  ASSERT_TRUE(waitFor([&] { return platform.heldCount() == 1; }));
  platform.releaseHeld(1);
  ASSERT_TRUE(waitFor([&] { return composer->imageArrOriginal.size() == 2 && platform.heldCount() == 1; }));
  platform.holdRequests({});
  platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment",
                           [&uploads](const standin::CommandRequest&) {
                             ++uploads;
                             return standin::replies::refusal("上传失败");
                           });
  platform.releaseHeld(1);
  ASSERT_TRUE(waitFor([&] { return composer->m_rightBtn->isEnabled(); }));
  EXPECT_EQ(uploads, 1);
  EXPECT_EQ(composer->imageArrOriginal.size(), 2u);
  EXPECT_EQ(composer->imageArr.size(), 3u);
  EXPECT_TRUE(requests("sendTalk").empty());

  // A picture answer without an address: that picture stays and nothing is posted.
  const kit::Json addressless[] = {kit::Json{{"ret", 0}}, kit::Json{{"ret", 0}, {"data", kit::Json::object()}},
                                   kit::Json{{"ret", 0}, {"data", {{"url", ""}, {"width", 40}, {"height", 30}}}}};
  for (const kit::Json& answer : addressless) {
    SCOPED_TRACE(answer.dump());
    platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment",
                             [answer](const standin::CommandRequest&) { return standin::Reply(answer); });
    platform.clearReceived();
    ASSERT_TRUE(send(composer));
    ASSERT_TRUE(waitFor([&] { return !requests("sendClassChatAttachment").empty() && composer->m_rightBtn->isEnabled(); }));
    EXPECT_EQ(composer->imageArrOriginal.size(), 2u);
    EXPECT_EQ(std::count(composer->imageStr.begin(), composer->imageStr.end(), ','), 0);
    EXPECT_TRUE(requests("sendTalk").empty());
    driver.advance(1.5);
  }

  // The post refused: the next try posts without uploading again.
  standin::installFeedCommands(platform);
  platform.registerCommand(standin::Service::Terminal, "sendTalk",
                           [](const standin::CommandRequest&) { return standin::replies::refusal("发送失败"); });
  platform.clearReceived();
  ASSERT_TRUE(send(composer));
  ASSERT_TRUE(waitFor([&] { return !requests("sendTalk").empty() && composer->m_rightBtn->isEnabled(); }));
  EXPECT_EQ(uploadedWidths(), (std::vector<int>{50, 60}));
  EXPECT_TRUE(composer->imageArrOriginal.empty());
  standin::installFeedCommands(platform);
  platform.clearReceived();
  ASSERT_TRUE(send(composer));
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  EXPECT_TRUE(requests("sendClassChatAttachment").empty());
  auto talks = requests("sendTalk");
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0].field("pic_w"), "40,50,60");
}

TEST_F(FeedSendingTest, ATransportFailureOfAnUploadOrOfThePostLosesNothing) {
  auto composer = openComposer("断网了", 2);
  ASSERT_TRUE(composer);
  auto broken = [](const standin::CommandRequest&) { return standin::Reply(kit::Json::object(), 500); };
  platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment", broken);
  confirm(composer);
  ASSERT_TRUE(waitFor([&] { return composer->m_rightBtn->isEnabled(); }));
  EXPECT_NE(driver.findByText("请求失败"), nullptr);
  EXPECT_EQ(composer->imageArrOriginal.size(), 2u);
  EXPECT_EQ(composer->imageArr.size(), 2u);
  EXPECT_TRUE(composer->imageStr.empty());

  standin::installFeedCommands(platform);
  platform.registerCommand(standin::Service::Terminal, "sendTalk", broken);
  driver.advance(1.5);
  ASSERT_TRUE(send(composer));
  ASSERT_TRUE(waitFor([&] { return composer->imageArrOriginal.empty() && composer->m_rightBtn->isEnabled(); }));
  EXPECT_NE(driver.findByText("请求失败"), nullptr);
  EXPECT_EQ(std::count(composer->imageStr.begin(), composer->imageStr.end(), ','), 1);
  EXPECT_EQ(nav->topViewController(), composer);

  standin::installFeedCommands(platform);
  platform.clearReceived();
  ASSERT_TRUE(send(composer));
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  EXPECT_TRUE(requests("sendClassChatAttachment").empty());
  ASSERT_EQ(requests("sendTalk").size(), 1u);
  EXPECT_EQ(requests("sendTalk")[0].field("picurl"), composer->imageStr);
}

TEST_F(FeedSendingTest, AVideoPostGoesUpAsVideoThenStillAndAParentPlaysIt) {
  // The back camera films the test pattern; the microphone is silent.
  const kit::Json audio = kit::Config::shared().value("audio");
  kit::Config::shared().set("audio.device", "null");
  kit::media::CaptureDevice::resetDevices();
  auto composer = openComposer("升旗的视频", 0);
  ASSERT_TRUE(composer);
  // The strip's + tile, then "拍视频" on the sheet.
  auto addTile = driver.find([&](kit::View& view) {
    return dynamic_cast<LumoImageViewEx*>(&view) && view.tag() == 0 && view.isDescendantOf(composer->imageContView.get());
  });
  ASSERT_TRUE(addTile);
  ASSERT_TRUE(driver.tap(addTile));
  driver.settle();
  ASSERT_TRUE(driver.tapSheetButton("拍视频"));
  driver.settle();
  auto recorder = std::dynamic_pointer_cast<ClassVideoViewController>(nav->topViewController());
  ASSERT_TRUE(recorder);
  // A finger holds "按住拍" while the camera records, then lifts.
  ASSERT_TRUE(driver.holdWhile(recorder->videoBtn, [] {
    for (int i = 0; i < 150; ++i) kit::RunLoop::main().advance(0.01);
  }));
  ASSERT_TRUE(waitFor([&] {
    kit::dispatch::waitGlobalIdle();
    return composer->videoPreview != nullptr;
  }));
  EXPECT_EQ(nav->topViewController(), composer);
  EXPECT_TRUE(composer->imageContView->isHidden());
  // A quick tap on the preview (down and up with no time between) plays the recording.
  ASSERT_TRUE(driver.tap(composer->videoPreview));
  auto preview = std::dynamic_pointer_cast<ClassPlayVideoViewController>(nav->topViewController());
  ASSERT_TRUE(preview) << "the player opens on the tap";
  driver.advance(1.0);
  ASSERT_TRUE(driver.tap(preview->backToPrevious));
  driver.advance(1.0);
  ASSERT_EQ(nav->topViewController(), composer);
  ASSERT_TRUE(composer->videoPreview);

  // An upload answer without an address fails the post, for the video and for its
  // still alike: nothing goes out with an empty address.
  struct Case {
    const char* emptyFor;  // the file type whose upload comes back without an address
    std::size_t uploads;
  };
  for (const Case& c : {Case{"1", 1}, Case{"0", 2}}) {
    SCOPED_TRACE(c.emptyFor);
    platform.registerCommand(standin::Service::Terminal, "sendClassChatAttachment",
                             [type = std::string(c.emptyFor)](const standin::CommandRequest& r) {
                               const std::string url = r.param("filetype") == type ? "" : "http://127.0.0.1/feed/v.mp4";
                               return standin::Reply(kit::Json{{"ret", 0}, {"data", {{"url", url}}}});
                             });
    platform.clearReceived();
    confirm(composer);
    ASSERT_TRUE(waitFor([&] {
      return requests("sendClassChatAttachment").size() == c.uploads && composer->m_rightBtn->isEnabled();
    }));
    EXPECT_TRUE(requests("sendTalk").empty());
    EXPECT_EQ(nav->topViewController(), composer);
    driver.advance(1.5);
  }
  standin::installFeedCommands(platform);

  platform.clearReceived();
  confirm(composer);
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  auto uploads = requests("sendClassChatAttachment");
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].field("filetype"), "1");
  EXPECT_EQ(uploads[0].files.front().fileName, "video.mp4");
  EXPECT_EQ(uploads[0].files.front().contentType, "video/mp4");
  EXPECT_EQ(uploads[1].field("filetype"), "0");
  EXPECT_EQ(uploads[1].files.front().fileName, "pic.jpg");
  auto talks = requests("sendTalk");
  ASSERT_EQ(talks.size(), 1u);
  EXPECT_EQ(talks[0].field("type"), "1");
  EXPECT_FALSE(talks[0].field("vidourl").value_or("").empty());
  EXPECT_FALSE(talks[0].field("picurl").value_or("").empty());
  // The still's answer crosswise: its height as pic_w, its width as pic_h (640 × 480).
  EXPECT_EQ(talks[0].field("pic_w"), "480");
  EXPECT_EQ(talks[0].field("pic_h"), "640");
  kit::Config::shared().set("audio", audio);

  // A parent of the class plays it.
  nav.reset();
  page.reset();
  signInAs(li, {{"1", "一年级一班"}, {third, "动态三班"}});
  defaults().setString("KEY_CURRENT_CHILERENID", "1");
  openPage();
  ASSERT_TRUE(waitFor([&] {
    return !page->classTalkListArr.empty() && page->classTalkListArr.front().value("content", "") == "升旗的视频";
  }));
  const ClassTalk posted = ClassTalk::initWithData(page->classTalkListArr.front());
  ASSERT_TRUE(posted.videoUrl);
  ASSERT_TRUE(tapVideo(0));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<ClassPlayVideoViewController>(nav->topViewController()) != nullptr; }));
  auto player = std::dynamic_pointer_cast<ClassPlayVideoViewController>(nav->topViewController());
  ASSERT_TRUE(driver.tap(player->playVideoBtn()));
  EXPECT_TRUE(player->isPlaying);
}

// --- Sharing into classes -------------------------------------------------------------------------

TEST_F(FeedSendingTest, AnActivitySharedIntoTwoClassesShowsAsALinkCardThatOpensTheActivity) {
  openPage();
  ShareInformationDTO item;
  item.shareId = "501";
  item.studentId = "0";
  item.picurl = "http://127.0.0.1/pic/501.png";
  item.title = "亲子阅读月";
  item.url = "http://127.0.0.1:" + std::to_string(standin::testPlatform().ports().content) + standin::kActivityPagePath;
  item.type = "2";
  auto activity = std::make_shared<ActivityWebViewController>(item.url, "1", true, item);
  nav->pushViewController(activity, false);
  driver.settle();
  kit::ShareService::shared().reset();
  ASSERT_TRUE(driver.tapText("分享"));
  ASSERT_TRUE(driver.tapSheetButton("班级+"));
  driver.settle();
  auto share = std::dynamic_pointer_cast<ShareToClassZoneViewController>(nav->topViewController());
  ASSERT_TRUE(share);
  EXPECT_EQ(share->classroomNames, "全部班级");
  EXPECT_EQ(share->classroomIds, "1," + third + "," + fourth);

  // Two of the three classes.
  ASSERT_TRUE(driver.tap(share->shareToClassroomBtn));
  driver.settle();
  auto chooser = std::dynamic_pointer_cast<DrelSelectClassroomViewController>(nav->topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(tapClassCheck(chooser, 2));
  nav->popViewController(false);
  driver.settle();
  EXPECT_EQ(share->shareToClassroomLabel->text(), "一年级一班,动态三班");

  // A refusal shows its msg and keeps the screen.
  platform.registerCommand(standin::Service::Terminal, "shareToClass",
                           [](const standin::CommandRequest&) { return standin::replies::refusal("暂时不能分享"); });
  ASSERT_TRUE(driver.tap(share->m_rightBtn));
  ASSERT_TRUE(waitFor([&] { return driver.findByText("暂时不能分享") != nullptr; }));
  EXPECT_EQ(nav->topViewController(), share);
  standin::installFeedCommands(platform);

  int successes = 0;
  kit::NotificationCenter::defaultCenter().addObserver(this, ShareToClassZoneViewController::kSendShareSuccess,
                                                       [&successes](const kit::Notification&) { ++successes; });
  platform.clearReceived();
  driver.advance(1.5);  // the refusal's tip is gone
  ASSERT_TRUE(driver.tap(share->m_rightBtn));
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == activity; }));
  kit::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(successes, 1);
  auto sent = requests("shareToClass");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("id"), "501");
  EXPECT_EQ(sent[0].field("picurl"), item.picurl);
  EXPECT_EQ(sent[0].field("title"), "亲子阅读月");
  EXPECT_EQ(sent[0].field("url"), item.url);
  EXPECT_EQ(sent[0].field("content"), "");
  EXPECT_EQ(sent[0].field("type"), "2");
  EXPECT_EQ(sent[0].field("classIds"), "1," + third);

  // A parent of both classes sees the card at the top of the feed; it opens the activity.
  nav.reset();
  page.reset();
  signInAs(li, {{"1", "一年级一班"}, {third, "动态三班"}});
  defaults().setString("KEY_CURRENT_CHILERENID", "1");
  openPage();
  ASSERT_TRUE(waitFor([&] { return !page->classTalkListArr.empty(); }));
  const kit::Json& top = page->classTalkListArr.front();
  EXPECT_EQ(top.value("share_title", ""), "亲子阅读月");
  EXPECT_EQ(top.value("share_url", ""), item.url);
  auto cell = cellAt(0);
  ASSERT_TRUE(cell && cell->classTalk() && cell->linkClick);
  EXPECT_EQ(cell->shareType, 1);
  driver.advance(1.5);  // the page's waiting view is gone
  ASSERT_TRUE(driver.tap(cell->infoView));
  driver.advance(1.0);
  auto opened = std::dynamic_pointer_cast<ActivityWebViewController>(nav->topViewController());
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->shareDto().isFromClassroomPlus);
  EXPECT_EQ(opened->shareDto().shareId, "501");
}

TEST_F(FeedSendingTest, ATopicSharedIntoTheClassOpensFromItsPostWithoutAShareButton) {
  // 王老师 shares the stand-in's topic into 一年级一班, as the topic page's "班级+" does.
  const std::string url = standin::topics::detailUrl("801");
  Calls shared;
  HttpConnctionManager::sharedInstance().shareToClass("801", "0", "", "孩子的阅读习惯", "", "话题：孩子的阅读习惯", url,
                                                      "1", "1", shared.success(), shared.failure());
  ASSERT_TRUE(wait(shared));
  ASSERT_EQ(shared.answer.value("ret", -1), 0) << shared.answer.dump();

  // The post in the feed is a topic card; a tap on the card opens the topic page.
  openPage();
  ASSERT_TRUE(waitFor([&] {
    return !page->classTalkListArr.empty() && page->classTalkListArr.front().value("share_url", "") == url;
  }));
  auto cell = cellAt(0);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->shareType, 0) << "a topic";
  driver.advance(1.5);  // the page's waiting view is gone
  kit::ShareService::shared().reset();
  ASSERT_TRUE(driver.tap(cell->infoView));
  driver.advance(1.0);
  auto topic = std::dynamic_pointer_cast<TopicDetailViewController>(nav->topViewController());
  ASSERT_TRUE(topic);
  EXPECT_EQ(topic->topic().topicId, "801");
  EXPECT_EQ(topic->topic().topicDetailUrl, url);
  EXPECT_EQ(topic->titleLabel()->text(), "正文");
  ASSERT_TRUE(driver.runUntil([&] { return topic->topicConentView() && !topic->topicConentView()->isLoading(); }, 10.0));
  // No share button on a page from the feed: the right button shows no "分享" and
  // opens no share menu.
  EXPECT_NE(topic->m_rightBtn->title(), "分享");
  EXPECT_EQ(driver.findByText("分享"), nullptr);
  driver.tap(topic->m_rightBtn);
  driver.settle();
  EXPECT_EQ(kit::ShareService::shared().menusShown(), 0u);
  EXPECT_EQ(nav->topViewController(), topic);
}

TEST_F(FeedSendingTest, TheChatPictureModeLeavesOutTheChatsClassAndWaitsForItsNotices) {
  MyClassListDTO group;
  group.classroomIdStr = third;
  group.classNameStr = "动态三班";
  group.taskid = "g-third";
  sqliteADO::deleteUserAllClassTable();
  for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"1", "一年级一班"}, {fourth, "动态四班"}}) {
    MyClassListDTO c;
    c.classroomIdStr = id;
    c.classNameStr = name;
    c.taskid = "g-" + id;
    ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(c));
  }
  ASSERT_TRUE(sqliteADO::saveUserAllClassInfoToDB(group));
  openPage();

  ADTChatMessage message;
  message.m_chatId = "g-third";
  message.m_chatType = 1;
  message.m_strSmallPicUrl = "http://127.0.0.1/pic/small.jpg";
  message.locationInfoStr = "北京市海淀区";
  auto share = std::make_shared<ShareToClassZoneViewController>("ShareToClassZoneViewController", "", message, 1,
                                                                kit::Image::blank({10, 10}));
  nav->pushViewController(share, false);
  driver.settle();
  EXPECT_EQ(share->shareTypeInSendShare, 1);
  ASSERT_EQ(share->classroomList.size(), 2u);
  for (const auto& record : share->classroomList) EXPECT_NE(record->taskid, "g-third");
  EXPECT_TRUE(share->shareTitleLabel->isHidden());
  EXPECT_TRUE(share->bottomBGV->isHidden());
  EXPECT_EQ(share->shareContentInputText->text(), "北京市海淀区");
  EXPECT_EQ(share->locationInfoStr, "北京市海淀区");
  EXPECT_TRUE(share->sendPicImage);

  // "发布" only waits; either notice closes the screen.
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(share->m_rightBtn));
  driver.runUntil([] { return false; }, 0.2);
  EXPECT_TRUE(requests("shareToClass").empty());
  EXPECT_EQ(nav->topViewController(), share);
  kit::NotificationCenter::defaultCenter().post(ShareToClassZoneViewController::kSharePicFailed);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), page);

  // A one-to-one chat's picture: every class stays.
  message.m_chatType = 0;
  message.locationInfoStr.reset();
  auto second = std::make_shared<ShareToClassZoneViewController>("ShareToClassZoneViewController", "", message, 1,
                                                                 kit::Image::blank({10, 10}));
  nav->pushViewController(second, false);
  driver.settle();
  EXPECT_EQ(second->classroomList.size(), 3u);
  EXPECT_EQ(second->shareContentInputText->text(), "");
  kit::NotificationCenter::defaultCenter().post(ShareToClassZoneViewController::kShareToClassroomGroupSuccess);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), page);
}

}  // namespace
}  // namespace hl::catalogue_test
