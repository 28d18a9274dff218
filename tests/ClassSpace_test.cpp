// The older class space end to end over loopback against the stand-in's feed: the
// request pairs' forms at the older terminal address, the page's classes, rows and
// actions, the post detail, the album's paging and the photo page.
#include <gtest/gtest.h>

#include "feed/ClassAlbumViewController.h"
#include "feed/ClassPlayVideoViewController.h"
#include "feed/ClassSpaceClients.h"
#include "feed/ClassSpaceDetailViewController.h"
#include "feed/ClassSpaceViewController.h"
#include "feed/SendMoodViewController.h"
#include "classes/AddFriendInClassViewController.h"
#include "contacts/UserDetailViewController.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "standin/Directory.h"
#include "standin/FeedCommands.h"
#include "standin/LoginAccounts.h"
#include "store/LoginUserUtil.h"
#include "tests/CommandTableSupport.h"
#include "ui/DetailImageViewController.h"

namespace hl::catalogue_test {
namespace {

class ClassSpaceTest : public CommandTableTest {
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
    // A second class that 王老师 teaches in, made for this test only: TearDown takes it
    // away and puts the classes' id sequence back, so that the classes other tests
    // make keep their ids.
    auto sequence = store.query("SELECT seq FROM sqlite_sequence WHERE name = 'standin_classrooms'");
    // Read before createClassroom, which moves the sequence on. No row means that the sequence was
    // never started, and that is kept as nullopt, so that TearDown can tell "no row" from "a row
    // at 0".
    classSequence = sequence.empty() ? std::nullopt : std::optional<long long>(sequence.front().value("seq", 0LL));
    third = dir::createClassroom(store, zhao, "空间三班", "1", "");
    for (const std::string& member : {wang, li}) {
      store.execute(
          "INSERT OR IGNORE INTO standin_class_members (classroomId, userId, state, type) VALUES (?, ?, 'joined', '3')",
          {third, member});
    }
    // Every feed table is emptied, so that the exact counts below (20 posts on a first page, 5 in
    // the second class, 3 comments on the outing post) depend on the demo posts alone.
    for (const char* t : {"standin_feed_posts", "standin_feed_post_classes", "standin_feed_photos",
                          "standin_feed_replies", "standin_feed_praises", "standin_feed_files"}) {
      store.execute(std::string("DELETE FROM ") + t);
    }
    // The tests find these posts by their opening words, so a change to the demo texts or to their
    // numbers of photos, praises or comments has to be followed in the expectations.
    standin::feed::addDemoPosts(store, "1", third, {wang, zhao}, {li, sun});
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(kit::Json{{"userId", std::stol(wang)}, {"type", 1}}));
    // The page takes its classes from this table. It is cleared and filled in a fixed order, class
    // "1" first and the new one second, and the tests count on that: the new class has
    // selectedIndex 1 and is row 1 of the class menu.
    sqliteADO::deleteMymanageClassTable();
    for (const auto& [id, name] : std::vector<std::pair<std::string, std::string>>{{"1", "一年级一班"}, {third, "空间三班"}}) {
      MyClassListDTO c;
      c.classroomIdStr = id;
      c.classNameStr = name;
      ASSERT_TRUE(sqliteADO::saveMyManageClassInfoToDB(c));
    }
    // Without a remembered class the page opens on the first one, class "1". A value left by
    // another test would change which posts come first.
    kit::UserDefaults::standard().removeObjectForKey(ClassSpaceViewController::lastClassKey());
  }

  void TearDown() override {
    standin::StandinStore& store = platform.store();
    // Only rows of the class made in SetUp go, so the members of the classes other tests use are
    // untouched.
    store.execute("DELETE FROM standin_class_members WHERE classroomId = ?", {third});
    store.execute("DELETE FROM standin_classrooms WHERE id = ?", {third});
    if (classSequence) {
      // The class row must be gone by now, because SQLite gives the next id after the larger of
      // this number and the largest id in the table. With 7 saved, the test's class took 8; with
      // the row deleted and 7 put back, the next class gets 8 again.
      store.execute("UPDATE sqlite_sequence SET seq = ? WHERE name = 'standin_classrooms'", {*classSequence});
    } else {
      store.execute("DELETE FROM sqlite_sequence WHERE name = 'standin_classrooms'");
    }
    nav.reset();
    page.reset();
    window.reset();
    kit::Application::shared().reset();
    CommandTableTest::TearDown();
  }

  // Makes the screen the root of a new navigation controller. Whatever the screen pushes then
  // shows up as nav->topViewController(), which is how the tests learn where a tap led.
  template <class Screen>
  void show(std::shared_ptr<Screen> screen) {
    nav = std::make_shared<kit::NavigationController>(screen);
    nav->setNavigationBarHidden(true);
    window->setRootViewController(nav);
    driver.settle();
  }

  void openPage() {
    page = std::make_shared<ClassSpaceViewController>();
    show(page);
  }

  // Alternates between running the loop until the condition holds and advancing the driver, since
  // an answer needs the first and an animation or a timed tip the second. It gives up after 40
  // rounds, that is 10 seconds of running and 24 of advancing, and returns false. The condition is
  // called many times, so it must not change anything.
  bool waitFor(const std::function<bool()>& condition) {
    for (int round = 0; round < 40; ++round) {
      if (driver.runUntil(condition, 0.25)) return true;
      driver.advance(0.6);
    }
    // One more look, for a condition that the last advance made true.
    return condition();
  }

  // The matching requests, in the order in which the platform lists them, so front() is the first
  // and back() the latest. They add up over the whole test unless platform.clearReceived() is
  // called, which is why some tests clear before they count.
  std::vector<standin::ReceivedRequest> requests(const std::string& command) {
    std::vector<standin::ReceivedRequest> out;
    for (const auto& r : platform.received()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  // The list index of the first post whose words begin with `text`.
  long postIndex(const std::string& text) {
    for (std::size_t i = 0; i < page->tablist.size(); ++i) {
      if (page->tablist[i].content.starts_with(text)) return static_cast<long>(i);
    }
    // This marks the test as failed but doesn't stop it. As callers add 1 to get the row, the -1
    // turns into row 0, the class header's.
    ADD_FAILURE() << "no post " << text;
    return -1;
  }

  // Asks the server's table and not the page's list, so it works before a page is open and shows
  // whether a deletion really happened: the result is empty when no post matches. The text should
  // fit one post only, as the query sets no order among several.
  std::string postId(const std::string& text) {
    auto rows = platform.store().query("SELECT id FROM standin_feed_posts WHERE content LIKE ?", {text + "%"});
    return rows.empty() ? std::string() : std::to_string(rows.front().value("id", 0LL));
  }

  std::shared_ptr<kit::View> topScreenView() { return nav->topViewController()->view(); }

  // Drags the list until the content's `y` shows 100 points below its top, or as near
  // as the list's ends allow.
  void scrollListTo(double y) {
    auto table = page->tableview;
    // The furthest the list can be scrolled, or 0 when its content is shorter than its frame. With
    // content of 5000 in a frame of 500 the limit is 4500: y = 3000 gives a target of 2900, y = 50
    // gives 0, and y = 4900 gives 4500 instead of 4800.
    const double most = std::max(0.0, table->contentSize().height - table->frame().height());
    const double target = std::clamp(y - 100, 0.0, most);
    // The tips over the page go first: a finger on one would not reach the list.
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
    // Within a point of the target counts as being there, and no drag is made.
    if (std::abs(table->contentOffset().y - target) >= 1) {
      const double from = table->contentOffset().y;
      const bool moved = driver.scrollTo(table, kit::Point(0, target));
      EXPECT_TRUE(moved) << "from " << from << " to " << target;
    }
    driver.settle();
  }

  // Drags the list to the post's row and then to `part` of it, and taps that part as a
  // finger would. The row is the list index + 1 (the first row is the class header).
  bool tapInPostRow(int row, const std::function<std::shared_ptr<kit::View>(ClassSpaceCell&)>& part) {
    auto table = page->tableview;
    // The added 100 cancels the 100 that scrollListTo takes off, so the row's own top comes to the
    // list's top: a row at 800 is passed as 900 and scrolled to 800. This first drag brings the
    // row on screen, so that its parts have a window and a position to measure.
    scrollListTo(table->rectForRowAtIndexPath(kit::IndexPath::forRow(row, 0)).y() + 100);
    auto controller = page->rowController(row);
    // A part without a window isn't on screen and can't be touched. The caller gets false and its
    // ASSERT stops the test there.
    if (!controller || !part(*controller) || !part(*controller)->window()) return false;
    // The part's top in the list's own coordinates. In a tall row, such as one with nine photos,
    // the part may still be below the screen after the first drag.
    scrollListTo(part(*controller)->convertPoint(kit::Point(0, 0), table.get()).y);
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
    // The row is looked up again, not taken from before the drags, so the tap goes to the view
    // that the list holds now.
    return driver.tap(part(*page->rowController(row)));
  }

  std::shared_ptr<kit::Window> window;
  // Stays null in a test that shows another screen through show(), as the album test does.
  std::shared_ptr<ClassSpaceViewController> page;
  std::shared_ptr<kit::NavigationController> nav;
  kit::UIDriver driver;
  // Ids are kept as text, the form in which they are compared with request fields and with the
  // page's records.
  std::string wang, li, zhao, sun, third;
  std::optional<long long> classSequence;
};

// --- The request pairs -----------------------------------------------------------------------------

template <class Ret>
ClassSpaceSuccess<Ret> classSpaceTestSuccess(SuccessedBlock s) {
  // Fits a typed success block to the request table's untyped one. The record is dropped and an
  // empty object passed on, so the table checks what was sent and only that an answer came, not
  // what it held.
  return [s](const Ret&) { s(kit::Json::object()); };
}

FailureBlock classSpaceTestFailure(FailedBolck f) {
  // Passes the error on unchanged. The table's failure block takes two arguments, and the first
  // has no counterpart here, so it is null.
  return [f](const PlatformError& e) { f(nullptr, e); };
}

TEST_F(ClassSpaceTest, EachPairSendsItsCommandToTheOlderAddressWithoutAChild) {
  // Fetched before the table is built, because the calls capture it by value and the expected
  // fields repeat it.
  const std::string post = postId("今天的春游");
  const CommandCase cases[] = {
      {"getClassTalk",
       [](auto&, auto s, auto f) {
         GetClassTalkClient::sharedClient().getClassTalk("1", "1", "20", classSpaceTestSuccess<GetClassTalkRet>(s),
                                                         classSpaceTestFailure(f));
       },
       kTerminal, "getClassTalk", {{"classid", "1"}, {"page", "1"}, {"pageSize", "20"}}},
      {"getClassTalkDetail",
       [post](auto&, auto s, auto f) {
         GetClassTalkDetailClient::sharedClient().getClassTalkDetail(
             post, classSpaceTestSuccess<GetClassTalkDetailRet>(s), classSpaceTestFailure(f));
       },
       kTerminal, "getClassTalkDetail", {{"id", post}}},
      {"getClassTalkReply",
       [post](auto&, auto s, auto f) {
         // Replies are asked for by fromId and size, where posts and album photos go by page and
         // pageSize. The two ways of paging must not be mixed up in the field names.
         GetClassTalkReplyClient::sharedClient().getClassTalkReply(
             post, "0", "20", classSpaceTestSuccess<GetClassTalkReplyRet>(s), classSpaceTestFailure(f));
       },
       kTerminal, "getClassTalkReply", {{"id", post}, {"fromId", "0"}, {"size", "20"}}},
      {"praiseTalk type 1",
       [post](auto&, auto s, auto f) {
         // The second argument doesn't reach the server: this case passes "1", the next "2", and
         // both expect the post's id as the request. Whether a praise is added or taken back is
         // therefore the server's decision, from what it has stored.
         PraiseTalkClient::sharedClient().praiseTalk(post, "1", classSpaceTestSuccess<PraiseTalkRet>(s),
                                                     classSpaceTestFailure(f));
       },
       kTerminal, "praiseTalk", {{"id", post}}},
      {"praiseTalk type 2: the same request",
       [post](auto&, auto s, auto f) {
         PraiseTalkClient::sharedClient().praiseTalk(post, "2", classSpaceTestSuccess<PraiseTalkRet>(s),
                                                     classSpaceTestFailure(f));
       },
       kTerminal, "praiseTalk", {{"id", post}}},
      {"replyTalk",
       [post](auto&, auto s, auto f) {
         // The arguments are in the order of the expected fields. A comment on the post itself has
         // toId "0", and the two student ids go out as empty fields.
         ReplyTalkClient::sharedClient().replyTalk(post, "", "0", "", "好", classSpaceTestSuccess<ReplyTalkRet>(s),
                                                   classSpaceTestFailure(f));
       },
       kTerminal, "replyTalk", {{"id", post}, {"studentId", ""}, {"toId", "0"}, {"toStudentId", ""}, {"content", "好"}}},
      {"deleteTalk",
       [](auto&, auto s, auto f) {
         // A made-up id, so that the request's form can be checked without removing a post.
         DeleteTalkClient::sharedClient().deleteTalk("999999", classSpaceTestSuccess<CommonRet>(s),
                                                     classSpaceTestFailure(f));
       },
       kTerminal, "deleteTalk", {{"id", "999999"}}},
      {"deleteReplyTalk",
       [](auto&, auto s, auto f) {
         // This pair's answer is a ReplyTalkRet, although deleteTalk above has a CommonRet. The
         // adapter's type has to match the one the client calls back with.
         DeleteReplyTalkClient::sharedClient().deleteReplyTalk("999999", classSpaceTestSuccess<ReplyTalkRet>(s),
                                                               classSpaceTestFailure(f));
       },
       kTerminal, "deleteReplyTalk", {{"id", "999999"}}},
      {"getClassAlbum",
       [](auto&, auto s, auto f) {
         GetClassAlbumClient::sharedClient().getClassAlbum("1", "1", "20", classSpaceTestSuccess<GetClassAlbumRet>(s),
                                                           classSpaceTestFailure(f));
       },
       kTerminal, "getClassAlbum", {{"classid", "1"}, {"page", "1"}, {"pageSize", "20"}}},
  };
  for (const CommandCase& c : cases) expectRequest(c);
}

TEST_F(ClassSpaceTest, AnswersReachSuccessWhateverRetAndAFailureWithoutABlockDoesNothing) {
  // A refusal is an answer: the success block gets it.
  std::optional<GetClassTalkRet> refused;
  // Class 999 is not one of the test's classes, so the server answers with a ret other than "0".
  // There is no failure block: if the refusal were treated as a failure, nothing would set
  // `refused` and the wait would end after 10 seconds.
  GetClassTalkClient::sharedClient().getClassTalk(
      "999", "1", "20", [&](const GetClassTalkRet& r) { refused = r; }, nullptr);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return refused.has_value(); }, 10.0));
  EXPECT_NE(refused->ret, "0");
  EXPECT_FALSE(refused->msg.empty());
  EXPECT_TRUE(refused->data.empty());

  // A detail with praisers {id, name} and comments.
  std::optional<GetClassTalkDetailRet> detail;
  GetClassTalkDetailClient::sharedClient().getClassTalkDetail(
      postId("今天的春游"), [&](const GetClassTalkDetailRet& r) { detail = r; }, nullptr);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail.has_value(); }, 10.0));
  EXPECT_EQ(detail->ret, "0");
  EXPECT_EQ(detail->data.type, "0");
  // An ASSERT, because the next line reads the first praiser.
  ASSERT_EQ(detail->data.praiseTop.size(), 3u);
  EXPECT_FALSE(detail->data.praiseTop[0].praiserid.empty());
  EXPECT_EQ(detail->data.replyList.size(), 3u);

  // No handler: a transport failure. Without a failure block nothing is called; with
  // one, the error arrives.
  platform.removeCommand(standin::Service::Terminal, "praiseTalk");
  // Only requests from here on may count for waitForReceived(1) below.
  platform.clearReceived();
  bool succeeded = false;
  PraiseTalkClient::sharedClient().praiseTalk("1", "1", [&](const PraiseTalkRet&) { succeeded = true; }, nullptr);
  // Shows only that the first request went out. Its missing failure block leaves nothing to wait
  // for, so the second call's error is the sign that the loop has run on.
  ASSERT_TRUE(platform.waitForReceived(1));
  std::optional<PlatformError> error;
  PraiseTalkClient::sharedClient().praiseTalk("1", "1", [&](const PraiseTalkRet&) { succeeded = true; },
                                              [&](const PlatformError& e) { error = e; });
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return error.has_value(); }, 10.0));
  // Both calls share this flag, so a success wrongly reported by either one shows up here.
  EXPECT_FALSE(succeeded);
}

// --- The page ------------------------------------------------------------------------------------------

TEST_F(ClassSpaceTest, TheRememberedClassOpensAndTheFirstWhenItIsGone) {
  // Set before the page is made, since the page looks for its remembered class as it opens.
  kit::UserDefaults::standard().setString(ClassSpaceViewController::lastClassKey(), third);
  openPage();
  ASSERT_TRUE(waitFor([&] { return !page->tablist.empty(); }));
  EXPECT_EQ(page->classLabel->text(), "空间三班");
  EXPECT_EQ(page->selectedIndex, 1u);
  // front() is the very first request, so this also shows that the page didn't ask for class "1"
  // before turning to the remembered one.
  EXPECT_EQ(requests("getClassTalk").front().field("classid"), third);
  EXPECT_EQ(requests("getClassTalk").front().field("pageSize"), "20");

  page.reset();
  nav.reset();
  platform.clearReceived();
  // No saved class has this id. The page falls back to the first class and writes that one's id
  // over the stale one, as checked below.
  kit::UserDefaults::standard().setString(ClassSpaceViewController::lastClassKey(), "4242");
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; })) << "the first page of 20";
  EXPECT_EQ(page->classLabel->text(), "一年级一班");
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(ClassSpaceViewController::lastClassKey()), "1");
  // 20 posts and the class header in row 0.
  EXPECT_EQ(page->tableview->numberOfRowsInSection(0), 21);
}

TEST_F(ClassSpaceTest, WithoutAClassThereIsOnlyTheFirstRowAndNoRequest) {
  // Undoes what SetUp saved. It has to come before openPage, as the page builds its class menu
  // from this table.
  sqliteADO::deleteMymanageClassTable();
  platform.clearReceived();
  openPage();
  EXPECT_EQ(page->tableview->numberOfRowsInSection(0), 1);
  EXPECT_FALSE(page->classMenu);
  // The taps do land on the buttons, but with no class chosen they open nothing and send nothing.
  // The requests were cleared before the page opened, so the last check covers opening as well.
  ASSERT_TRUE(driver.tap(page->albumButton));
  ASSERT_TRUE(driver.tap(page->classMemberButton));
  driver.settle();
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_TRUE(platform.received().empty());
}

TEST_F(ClassSpaceTest, SwitchingClassShowsOnlyThatClasssFirstPage) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  // Held on to for the comparison below. As long as this pointer lives, the old row can't be
  // freed, so a new row can't turn up at the same address and pass for it.
  auto firstRow = page->rowController(1);
  ASSERT_TRUE(firstRow);
  driver.tap(page->classButton);
  ASSERT_TRUE(page->classMenu->showList());
  // Row 1 of the menu is the second class saved in SetUp.
  ASSERT_TRUE(driver.tapRow(page->classMenu->tv(), kit::IndexPath::forRow(1, 0)));
  // The second class has 5 posts, less than a page. A count of 25 would mean that they were added
  // to the first class's 20 instead of replacing them.
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 5; }));
  EXPECT_EQ(page->classLabel->text(), "空间三班");
  // Posts with these words belong to class "1" only, so one found here would be left over from the
  // class shown before.
  for (const TalkInfo& post : page->tablist) EXPECT_EQ(post.content.find("班级小记"), std::string::npos);
  EXPECT_EQ(page->rowController(1)->talkId, page->tablist[0].talkid);
  EXPECT_NE(page->rowController(1), firstRow) << "the row cache was emptied";
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey(ClassSpaceViewController::lastClassKey()), third);

  // The members of the class now shown.
  scrollListTo(0);
  ASSERT_TRUE(driver.tap(page->classMemberButton));
  ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<AddFriendInClassViewController>(nav->topViewController()) != nullptr; }));
  // This command spells the field classId, while getClassTalk above uses classid.
  EXPECT_EQ(requests("findClassroomByClassId").back().field("classId"), third);
}

TEST_F(ClassSpaceTest, CommentsAreCheckedSentAndTheFirstPageReloads) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  const long at = postIndex("下周一起");
  // The index and the row stay valid through the reloads below, because a new comment doesn't move
  // its post in the list.
  const int rowIndex = static_cast<int>(at) + 1;
  const auto replyOf = [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.replyButton; };
  auto row = page->rowController(rowIndex);
  // Measured before the comment field opens, to show that the cell grows to make room for it.
  const double closed = row->cell->frame().height();
  ASSERT_TRUE(tapInPostRow(rowIndex, replyOf));
  driver.settle();
  EXPECT_TRUE(row->commentShown);
  EXPECT_GT(row->cell->frame().height(), closed);
  ASSERT_TRUE(driver.tap(row->commentField));
  // Return on an empty field gives only a tip. That nothing was sent is checked before the first
  // valid comment, while the count must still be 0.
  ASSERT_TRUE(driver.pressReturn(row->commentField));
  EXPECT_TRUE(driver.findByText("评论不可为空"));
  EXPECT_TRUE(requests("replyTalk").empty());

  ASSERT_TRUE(driver.typeText(row->commentField, "收到"));
  ASSERT_TRUE(driver.pressReturn(row->commentField));
  // The count is text and comes from the server with the reloaded page, so "1" shows both that the
  // comment was stored and that the list was fetched again.
  ASSERT_TRUE(waitFor([&] { return !page->tablist.empty() && page->tablist[static_cast<std::size_t>(at)].replyNum == "1"; }));
  const auto sent = requests("replyTalk");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("toId"), "0");
  EXPECT_EQ(sent[0].field("content"), "收到");
  auto reloaded = page->rowController(static_cast<int>(at) + 1);
  // The reload replaced the row objects, so everything after this has to use the new row. The old
  // one still exists only because `row` holds it.
  EXPECT_NE(reloaded, row);
  ASSERT_EQ(reloaded->commentLines.size(), 1u);
  EXPECT_TRUE(reloaded->commentLines[0]->text().ends_with("回复：收到")) << reloaded->commentLines[0]->text();
  // A comment on the post names one person, its writer, and so has one link.
  EXPECT_EQ(reloaded->commentLines[0]->links().size(), 1u);
  EXPECT_FALSE(reloaded->commentShown);

  // A long press on that line answers its writer: the comment id goes as toId.
  const std::string commentId = page->tablist[static_cast<std::size_t>(at)].replyList[0].commentid;
  ASSERT_TRUE(tapInPostRow(rowIndex, replyOf));
  driver.settle();
  ASSERT_TRUE(reloaded->commentShown);
  auto line = reloaded->commentLines[0];
  scrollListTo(line->convertPoint(kit::Point(0, 0), page->tableview.get()).y);
  // Held 0.2 seconds longer than the long-press time, so that the press is recognised and doesn't
  // count as a tap.
  ASSERT_TRUE(driver.longPress(line, ClassSpaceCell::kLongPressSeconds + 0.2));
  EXPECT_EQ(reloaded->commentField->placeholder(), "王老师");
  ASSERT_TRUE(driver.tap(reloaded->commentField));
  ASSERT_TRUE(driver.typeText(reloaded->commentField, "好的"));
  ASSERT_TRUE(driver.pressReturn(reloaded->commentField));
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() > static_cast<std::size_t>(at) && page->tablist[static_cast<std::size_t>(at)].replyNum == "2"; }));
  EXPECT_EQ(requests("replyTalk").back().field("toId"), commentId);
  const TalkComment& answer = page->tablist[static_cast<std::size_t>(at)].replyList[1];
  // toId means two things: in the request it was the comment's id, but in the record that comes
  // back it is the user id of that comment's writer, who is 王老师 here.
  EXPECT_EQ(answer.toId, wang);
  EXPECT_EQ(answer.content, "好的");
}

TEST_F(ClassSpaceTest, TwoPraisesBringTheCountBackAndARefusedOneIsUndone) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  const int rowIndex = static_cast<int>(postIndex("下周一起")) + 1;
  auto row = page->rowController(rowIndex);
  const auto praiseOf = [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.praiseButton; };
  // The starting state that the counts below build on: 2 praises, none of them the user's.
  ASSERT_EQ(row->praiseCount, 2u);
  ASSERT_FALSE(row->isPraised);
  // The server's praise turns on and off with the row.
  auto praisedThere = [&] {
    return !platform.store()
                .query("SELECT 1 FROM standin_feed_praises WHERE userId = ? AND postId = ?", {wang, std::stoll(row->talkId)})
                .empty();
  };
  ASSERT_TRUE(tapInPostRow(rowIndex, praiseOf));
  // Read straight after the tap, without a wait: the row shows 3 before the server's answer is in.
  EXPECT_EQ(row->praiseCountLabel->text(), "赞(3)");
  // The server must have stored the first praise before the second tap, which is to take it back.
  ASSERT_TRUE(waitFor(praisedThere));
  ASSERT_TRUE(tapInPostRow(rowIndex, praiseOf));
  ASSERT_TRUE(waitFor([&] { return !praisedThere(); }));
  driver.settle();
  EXPECT_EQ(row->praiseCount, 2u);
  EXPECT_EQ(row->praiseCountLabel->text(), "赞(2)");

  // The server refuses: the row goes back to what it showed.
  platform.registerCommand(standin::Service::Terminal, "praiseTalk", [](const standin::CommandRequest&) {
    return standin::Reply(kit::Json{{"ret", -1}, {"msg", "不行"}});
  });
  // The refusal is held until the row has shown the praise, so that the row's state
  // between the tap and the answer is read whatever the machine's speed.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "praiseTalk"; });
  ASSERT_TRUE(tapInPostRow(rowIndex, praiseOf));
  // The answer is still held, so the 3 is the row's own doing.
  EXPECT_EQ(row->praiseCount, 3u);
  ASSERT_TRUE(platform.waitForHeld(1));
  // The filter is emptied first, so that later praise requests aren't held, and then the waiting
  // one is let go.
  platform.holdRequests({});
  platform.releaseAllHeld();
  ASSERT_TRUE(waitFor([&] { return row->praiseCount == 2u; }));
  EXPECT_FALSE(row->isPraised);
  EXPECT_EQ(row->praiseCountLabel->text(), "赞(2)");
  // A transport failure likewise.
  platform.removeCommand(standin::Service::Terminal, "praiseTalk");
  ASSERT_TRUE(tapInPostRow(rowIndex, praiseOf));
  ASSERT_TRUE(waitFor([&] { return row->praiseCount == 2u; }));
  EXPECT_EQ(row->praiseCountLabel->text(), "赞(2)");
}

TEST_F(ClassSpaceTest, APhotoOpensTheViewerAVideoThePlayerAndAPersonTheProfile) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  const long photos = postIndex("今天的春游");
  auto row = page->rowController(static_cast<int>(photos) + 1);
  // An ASSERT, because the tap below uses tile 4.
  ASSERT_EQ(row->tiles.size(), 9u);
  ASSERT_TRUE(tapInPostRow(static_cast<int>(photos) + 1,
                           [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.tiles[4]; }));
  driver.settle();
  // The viewer may be presented by the page or by its navigation controller, so both are asked,
  // here and when checking that it has gone.
  auto presented = page->presentedViewController() ? page->presentedViewController() : nav->presentedViewController();
  auto viewer = std::dynamic_pointer_cast<DetailImageViewController>(presented);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->imagesArr().size(), 9u);
  // Counted from 0, like the tiles: the fifth photo was tapped and the viewer starts on it.
  EXPECT_EQ(viewer->imageIndexNumber(), 4);
  ASSERT_TRUE(driver.tap(viewer->backBtn()));
  // Gives the viewer time to leave. While it is still presented, it would be in the way of the
  // next tap on the list.
  driver.advance(1.0);
  ASSERT_FALSE(page->presentedViewController() || nav->presentedViewController());

  const long video = postIndex("升旗仪式的视频");
  auto videoRow = page->rowController(static_cast<int>(video) + 1);
  ASSERT_EQ(videoRow->tiles.size(), 1u);
  ASSERT_TRUE(tapInPostRow(static_cast<int>(video) + 1,
                           [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.tiles[0]; }));
  driver.settle();
  // The player is pushed, unlike the photo viewer, so it is found on top of the navigation stack.
  auto player = std::dynamic_pointer_cast<ClassPlayVideoViewController>(nav->topViewController());
  ASSERT_TRUE(player);
  ASSERT_TRUE(driver.tap(player->backToPrevious));
  driver.settle();
  ASSERT_EQ(nav->topViewController(), page);

  ASSERT_TRUE(tapInPostRow(static_cast<int>(photos) + 1, [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.headerBtn; }));
  driver.settle();
  auto profile = std::dynamic_pointer_cast<UserDetailViewController>(nav->topViewController());
  ASSERT_TRUE(profile);
  // The profile opened is that of the post's writer, taken from the row whose head picture was
  // tapped.
  EXPECT_EQ(profile->myNewFriendListDTO().friendUserId, wang);
}

// --- The post detail -------------------------------------------------------------------------------------

TEST_F(ClassSpaceTest, TheDetailShowsEachTileAndLineOnceAndPraiseSwitchesOnlyItsRow) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  const long at = postIndex("今天的春游");
  auto row = page->rowController(static_cast<int>(at) + 1);
  // Kept from before the detail opens: the checks at the end are about these same row objects, not
  // about ones made anew by a reload.
  auto other = page->rowController(static_cast<int>(postIndex("下周一起")) + 1);
  ASSERT_TRUE(row->isPraised) << "王老师 praised it";
  // The row's own time line (its centre is a photo tile).
  ASSERT_TRUE(tapInPostRow(static_cast<int>(at) + 1, [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.timeLabel; }));
  driver.settle();
  auto detail = std::dynamic_pointer_cast<ClassSpaceDetailViewController>(nav->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return detail->detail.has_value(); }));
  // Fetched twice more, one after the other: each praise (on, then off again) asks
  // for the post anew.
  for (const char* praised : {"0", "1"}) {
    const std::size_t asked = requests("getClassTalkDetail").size();
    for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
    ASSERT_TRUE(driver.tap(detail->praiseButton));
    ASSERT_TRUE(waitFor([&] {
      // Both conditions are needed. The count shows that one tap caused exactly one new fetch, and
      // the praise state shows that its answer has been taken in.
      return requests("getClassTalkDetail").size() == asked + 1 && detail->detail && detail->detail->isPraise == praised;
    })) << praised;
  }
  EXPECT_EQ(detail->tiles.size(), 9u);
  // The detail has been filled three times by now. Tiles added without removing the old ones would
  // make 27 subviews, even if the `tiles` list itself held 9.
  EXPECT_EQ(detail->imagePanel->subviews().size(), 9u);
  EXPECT_EQ(detail->commentLines.size(), 3u);
  std::size_t lines = 0;
  // The comment cell may hold other views, so only its comment lines are counted, again to catch
  // lines left from an earlier fill.
  for (const auto& v : detail->commentCell->contentView()->subviews()) lines += dynamic_cast<AttributedLabel*>(v.get()) ? 1 : 0;
  EXPECT_EQ(lines, 3u);
  EXPECT_EQ(detail->praisersLabel->links().size(), 3u);

  // Read after the loop, which ended with the post praised again. The next tap therefore takes one
  // off.
  const unsigned long before = row->praiseCount, otherBefore = other->praiseCount;
  for (int i = 0; i < 20 && !driver.hudTexts().empty(); ++i) driver.advance(0.25);
  ASSERT_TRUE(driver.tap(detail->praiseButton));
  ASSERT_TRUE(waitFor([&] { return detail->detail && detail->detail->isPraise == "0"; }));
  EXPECT_FALSE(row->isPraised);
  EXPECT_EQ(row->praiseCount, before - 1);
  EXPECT_EQ(other->praiseCount, otherBefore) << "other rows don't change";
  // 王老师 is no longer among the three praisers.
  EXPECT_EQ(detail->praisersLabel->links().size(), 2u);
}

TEST_F(ClassSpaceTest, TheDetailDeletesTheUsersOwnPostAndTheServerRefusesAnothers) {
  openPage();
  ASSERT_TRUE(waitFor([&] { return page->tablist.size() == 20; }));
  // A post's detail, opened by a tap on its row's time line.
  auto openDetail = [&](const std::string& text) -> std::shared_ptr<ClassSpaceDetailViewController> {
    const int at = static_cast<int>(postIndex(text)) + 1;
    // Failure is handed back as null for the caller to assert on, because ASSERT can't be used in
    // a lambda that returns a value.
    if (!tapInPostRow(at, [](ClassSpaceCell& c) -> std::shared_ptr<kit::View> { return c.timeLabel; })) return nullptr;
    driver.settle();
    auto detail = std::dynamic_pointer_cast<ClassSpaceDetailViewController>(nav->topViewController());
    if (!detail || !waitFor([&] { return detail->detail.has_value(); })) return nullptr;
    return detail;
  };
  auto others = openDetail("运动会");
  ASSERT_TRUE(others);
  EXPECT_EQ(others->talkId, postId("运动会"));
  ASSERT_TRUE(driver.tap(others->deleteButton));
  ASSERT_TRUE(waitFor([&] { return requests("deleteTalk").size() == 1; }));
  // A refusal leaves nothing on the page to wait for, so time is simply let pass in which a wrong
  // closing of the detail would show.
  driver.advance(1.0);
  EXPECT_EQ(nav->topViewController(), others) << "refused: it stays";
  EXPECT_FALSE(postId("运动会").empty());
  ASSERT_TRUE(driver.tap(others->backBtn()));
  driver.settle();
  ASSERT_EQ(nav->topViewController(), page);

  const std::string own = postId("下周一起");
  auto mine = openDetail("下周一起");
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->talkId, own);
  // From here on a getClassTalk can only be the reload after the deletion, which is expected
  // exactly once.
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(mine->deleteButton));
  // The tip is looked for first because it goes away by itself, while the return to the page
  // lasts.
  ASSERT_TRUE(waitFor([&] { return driver.findByText("删除成功") != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return nav->topViewController() == page; }));
  // A new request alone isn't enough: the list must have been filled again and no longer begin
  // with the deleted post.
  ASSERT_TRUE(waitFor([&] {
    return requests("getClassTalk").size() == 1 && !page->tablist.empty() && page->tablist[0].talkid != own;
  })) << requests("getClassTalk").size() << " " << page->tablist.size() << " " << own;
  EXPECT_TRUE(postId("下周一起").empty());
}

// --- The album ---------------------------------------------------------------------------------------------

TEST_F(ClassSpaceTest, AlbumPagesEndAtAShortPageAndAPullDownStartsAgain) {
  // 27 photos in class 1: a page of 20, then one of 7.
  auto rows = platform.store().query("SELECT COUNT(*) AS n FROM standin_feed_photos ph JOIN standin_feed_post_classes c "
                                     "ON c.postId = ph.postId WHERE c.classroomId = '1'");
  // Photos are counted through their posts' classes, as a photo has no class of its own. Only the
  // missing ones are added: if 12 were there, i would run from 12 to 26 and add 15.
  const long long have = rows.front().value("n", 0LL);
  const std::string target = postId("今天的春游");
  for (long long i = have; i < 27; ++i) {
    // The positions start at 100 and so come after the post's own nine photos. The added rows
    // share one picture, since it is their number and their size of 300 × 600 that matter.
    platform.store().execute(
        "INSERT INTO standin_feed_photos (postId, position, path, smallPath, width, height, smallWidth, smallHeight) "
        "VALUES (?, ?, '/feed/files/1.png', '/feed/files/1_small.png', 300, 600, 300, 600)",
        {std::stoll(target), 100 + i});
  }
  auto album = std::make_shared<ClassAlbumViewController>("1");
  show(album);
  ASSERT_TRUE(waitFor([&] { return album->datalist.size() == 20; }));
  // The page to ask for next, already moved on after page 1 arrived.
  EXPECT_EQ(album->iPage, 2);
  // A 300 × 600 photo in a 320-point waterfall: (320 − 25) / 2 × 2.
  EXPECT_EQ(album->datalist[19].smallpath_w, "300");
  EXPECT_NEAR(album->waterViewHeightOfFlowViewAtIndex(*album->waterview, 19), 295, 1e-9);
  // A full page of 20 may have another one after it.
  EXPECT_FALSE(album->waterview->isDataEnd());
  // A finger drags the waterfall to its end and on past its foot: the next page is
  // asked for.
  auto water = album->waterview;
  driver.settle();
  // The content height must include the tiles just loaded before the end is worked out from it.
  water->layoutIfNeeded();
  const double end = std::max(0.0, water->contentSize().height - water->bounds().height());
  ASSERT_TRUE(driver.scrollTo(water, kit::Point(0, end)));
  // At the end already, the finger goes 60 points further up. It is this pull past the foot, not
  // reaching the end, that asks for more.
  ASSERT_TRUE(driver.drag(water, kit::Point(0, -60)));
  ASSERT_TRUE(waitFor([&] { return album->datalist.size() == 27; }))
      << "at " << water->contentOffset().y << " of " << end << ", content " << water->contentSize().height;
  EXPECT_TRUE(driver.findByText("没有更多了"));
  // The second page had 7 photos, fewer than 20, so it was the last.
  EXPECT_TRUE(album->waterview->isDataEnd());
  EXPECT_EQ(requests("getClassAlbum").back().field("page"), "2");
  // A pull-down replaces the list with page 1.
  platform.clearReceived();
  driver.advance(2.0);  // the tip goes
  ASSERT_TRUE(driver.scrollTo(water, kit::Point(0, 0)));
  {
    // A finger on the waterfall pulls its top down just past the refresh distance,
    // 10 points a move, and lets go.
    const kit::Point start = water->convertToWindow(kit::Point(water->bounds().midX(), 40));
    std::vector<kit::Point> path;
    // With a distance of 60, the moves would be at 0, 10, 20, 30, 40 and 50, and the last one at
    // 61. That last point is added apart so that the pull goes past the limit whatever the
    // distance is.
    for (double y = 0; y < ZBWaterView::kRefreshPullDistance; y += 10) path.push_back({start.x, start.y + y});
    path.push_back({start.x, start.y + ZBWaterView::kRefreshPullDistance + 1});
    ASSERT_TRUE(driver.dragAt(path));
  }
  // Page 1 takes the place of the old list: 20 photos, where adding it to the 27 would give 47.
  ASSERT_TRUE(waitFor([&] { return requests("getClassAlbum").size() == 1 && album->datalist.size() == 20; }))
      << requests("getClassAlbum").size() << " asked, " << album->datalist.size() << " shown";
  EXPECT_EQ(requests("getClassAlbum")[0].field("page"), "1");

  // A tile opens its photo's page.
  driver.settle();
  ASSERT_FALSE(water->visibleCells().empty());
  // The tile tapped must be the first, because the texts below are compared with datalist[0].
  ASSERT_EQ(water->visibleCells()[0]->index(), 0);
  ASSERT_TRUE(driver.tap(water->visibleCells()[0]->imageButton()));
  driver.settle();
  auto photo = std::dynamic_pointer_cast<ClassPhotoViewController>(nav->topViewController());
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->ownerLabel->text(), "来自" + album->datalist[0].from + "发的帖子");
  EXPECT_EQ(photo->praiseLabel->text(), "赞(" + album->datalist[0].supportnum + ")");
  EXPECT_EQ(photo->replyLabel->text(), "回复(" + album->datalist[0].replynum + ")");
}

}  // namespace
}  // namespace hl::catalogue_test
