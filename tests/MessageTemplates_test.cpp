// The template screens against the stand-in, driven as a teacher would: the lists
// page by ten and show one kind per tab, the chooser hands a text back by both of
// its roads, the manager deletes once however often the swipe is confirmed and
// removes the template that was deleted even when the list has moved meanwhile, the
// search sends at most 100 characters and matches "%" and "_" literally, and the
// detail copies its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PlatformCommandsSupport.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "messages/ChooseModeViewController.h"
#include "messages/HomeworkListTableViewCell.h"
#include "messages/HomeworkModeViewController.h"
#include "messages/ManageModeViewController.h"
#include "messages/TemplateDetailsViewController.h"
#include "messages/TemplateSearchViewController.h"
#include "standin/MessageCommands.h"

namespace hl::commands_test {
namespace {

// Records the texts the screens hand back, with a separate list for each road. The chooser tests
// set one stub as both of its delegates, so the list that grows tells whether a text came from the
// chooser's own row or through the search.
struct TemplateComposerStub : HomeworkDelegate, ChooseModeViewControllerDelegate {
  std::vector<std::string> picked;    // onReturnSelectedHomeworkModel
  std::vector<std::string> searched;  // through the search
  void onReturnSelectedHomeworkModel(const std::string& text) override { picked.push_back(text); }
  void tableViewdidSelectRowAtIndexPathChooseModeViewDelegate(const std::string& text) override {
    searched.push_back(text);
  }
};

// Gives each test a window whose navigation stack starts with a plain controller in the composer's
// place; a stack of size 1 later means that the screens have closed again. Tests put rows in the
// platform's store, push a screen, act on it through the driver, and then compare three things:
// the screen's list, the requests received and the rows left in the store.
class MessageTemplatesTest : public PlatformCommandsTest {
 protected:
  // The base class goes first because the store is used right after it. The application is reset
  // before the window is made, so the new window starts in a clean application.
  void SetUp() override {
    PlatformCommandsTest::SetUp();
    // Only this teacher's rows are removed, which is enough for exact counts because the lists are
    // kept per user.
    platform.store().execute("DELETE FROM standin_templates WHERE userId = ?", {std::string(kTeacherId)});
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    composer = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(composer);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    driver.settle();
  }
  // The menu and the application are shared objects that outlive a test, so a copy menu left open
  // or an old window would otherwise show up in the next one.
  void TearDown() override {
    kit::MenuController::sharedMenuController().hideMenu(false);
    kit::Application::shared().reset();
    PlatformCommandsTest::TearDown();
  }

  // Writes straight to the store, so no request is recorded and the counts of received commands
  // stay those of the screen alone. The order is type, title, text, unlike the client's
  // templateSave, which takes the type last. The new id is returned for tests that later delete
  // the row behind the screen's back.
  std::string save(const std::string& type, const std::string& title, const std::string& text) {
    return standin::messages::saveTemplate(platform.store(), kTeacherId, type, title, text);
  }

  // Hands the same pointer back with its concrete type, so a test can create, show and keep a
  // screen in one line. The push is not animated, and the driver settles before the test goes on.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    navigation->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  // Lets every refresh control of the list come to rest (the screen's own end of a
  // request).
  bool settled(const SpeRefreshAndLoadViewController& screen) {
    // A header or footer that does not exist counts as at rest, which the search screen needs
    // because it has no header. The result is false if one is still refreshing after 10 seconds.
    return driver.runUntil(
        [&] {
          auto& table = *screen.tableView();
          return !(table._header() && table._header()->isRefreshing()) &&
                 !(table._footer() && table._footer()->isRefreshing());
        },
        10.0);
  }

  // The screens' requests have all been answered (an empty page changes nothing
  // that shows) and the main loop has turned.
  bool requestsDone() {
    // An empty operation queue shows that nothing is under way, but the screen may still have to
    // handle the last answer on the main loop; the second step gives it that chance.
    bool done = driver.runUntil(
        [] { return HttpConnctionManager::sharedInstance().operationQueue().operationCount() == 0; }, 10.0);
    // The condition is never true, so this simply runs the loop for 0.1 seconds. Its result is
    // dropped, and only the first wait decides what is returned.
    driver.runUntil([] { return false; }, 0.1);
    return done;
  }

  // A moment passes before the next tap, as it does for a person: the waiting views
  // hide by themselves and their fades end.
  void pause() { driver.advance(0.6); }

  // A finger pulls the list up past its last row and lets go: the load-more footer.
  void pullUp(const std::shared_ptr<kit::ScrollView>& list) {
    // The ASSERTs in this helper end only the helper, not the test that called it, though the
    // failure is still recorded.
    pause();
    // The lowest offset is the content height less the visible height: 800 points of rows in a
    // 504-point list give 296. A list shorter than its frame would give a negative value, so it is
    // clamped to 0.
    const double bottom = std::max(0.0, list->contentSize().height - list->bounds().height());
    if (list->contentOffset().y < bottom) {
      ASSERT_TRUE(driver.scrollTo(list, {0, bottom}));
    }
    // The finger moves up by 120 points from the very end, so the drag goes past the last row
    // instead of merely scrolling.
    ASSERT_TRUE(driver.drag(list, {0, -120}));
  }

  // A finger pulls the list down from its top and lets go: the refresh header.
  void pullDown(const std::shared_ptr<kit::ScrollView>& list) {
    pause();
    // From further down the same drag would only scroll back through the rows, so the list is
    // first brought to its top.
    if (list->contentOffset().y > 0) {
      ASSERT_TRUE(driver.scrollTo(list, {0, 0}));
    }
    ASSERT_TRUE(driver.drag(list, {0, 120}));
  }

  // Keeps order and duplicates, so comparing the result also catches rows listed twice or out of
  // place.
  static std::vector<std::string> titles(const std::vector<TemplateListDTO>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.templateTitle);
    return out;
  }

  // Reads the store and not the screen, in order of id, to show what a delete really removed on
  // the platform's side.
  std::vector<std::string> serverTitles(const std::string& type) {
    std::vector<std::string> out;
    for (auto& row : platform.store().query("SELECT title FROM standin_templates WHERE userId = ? AND type = ? ORDER "
                                            "BY id",
                                            {std::string(kTeacherId), type})) {
      out.push_back(row.value("title", ""));
    }
    return out;
  }

  // Returns the commands recorded since the last clearReceived, in order of arrival. Tests
  // therefore clear first and act afterwards, so that a count covers just that action.
  std::vector<standin::ReceivedRequest> requests(const std::string& command) {
    std::vector<standin::ReceivedRequest> out;
    for (auto& r : platform.received()) {
      if (r.command == command) out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<kit::Window> window;
  // The bottom of the stack: it is all that remains once the chooser and the search have closed.
  std::shared_ptr<kit::ViewController> composer;
  std::shared_ptr<kit::NavigationController> navigation;
  // Held by the fixture, so the recorded texts can still be read after the screen that delivered
  // them has left the stack.
  std::shared_ptr<TemplateComposerStub> stub = std::make_shared<TemplateComposerStub>();
  kit::UIDriver driver;
};

TEST_F(MessageTemplatesTest, ElevenNoticesPageAsTenAndOneAndEachTabListsOnlyItsKind) {
  // Eleven is one more than a page, so the second page holds a single row.
  for (int i = 1; i <= 11; ++i) save("2", "通知" + std::to_string(i), "通知内容" + std::to_string(i));
  save("14", "作业1", "作业内容");
  save("3", "点评1", "点评内容");

  auto list = push(std::make_shared<HomeworkModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return list->templateListArr.size() == 1; }, 10.0));
  // The list opens on type 14. The notice and the comment saved above must not appear in it.
  EXPECT_EQ(titles(list->templateListArr), std::vector<std::string>{"作业1"});
  // The line under the tabs marks scoreBtn, which is the tab of type 14 here.
  EXPECT_EQ(list->btnBottomLine->frame().x(), list->scoreBtn->frame().x());
  ASSERT_TRUE(settled(*list));

  // The first load has come to rest by now, so the requests counted below are the notices' pages
  // only.
  platform.clearReceived();
  pause();
  ASSERT_TRUE(driver.tap(list->notificationBtn));
  ASSERT_TRUE(driver.runUntil([&] { return list->templateListArr.size() == 10; }, 10.0));
  EXPECT_EQ(list->btnBottomLine->frame().x(), list->notificationBtn->frame().x());
  ASSERT_TRUE(settled(*list));
  pullUp(list->tableView());
  ASSERT_TRUE(driver.runUntil([&] { return list->templateListArr.size() == 11; }, 10.0));
  ASSERT_TRUE(settled(*list));
  // Page 3 is empty and the list cannot grow, so there is no size to wait for; the footer coming
  // to rest is the sign that the answer has arrived.
  pullUp(list->tableView());  // past the last page
  ASSERT_TRUE(settled(*list));
  EXPECT_EQ(list->templateListArr.size(), 11u);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 11);
  std::vector<std::string> expected;
  for (int i = 1; i <= 11; ++i) expected.push_back("通知" + std::to_string(i));
  EXPECT_EQ(titles(list->templateListArr), expected);
  const auto pages = requests("userTemplateList");
  // The tap asks for page 1 and the two pulls for pages 2 and 3, so index i carries page i + 1. A
  // list that started the new tab with the old tab's page number would fail here.
  ASSERT_EQ(pages.size(), 3u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].field("page"), std::to_string(i + 1));
    EXPECT_EQ(pages[i].field("pageSize"), "10");
    EXPECT_EQ(pages[i].field("type"), "2");
  }

  pause();
  ASSERT_TRUE(driver.tap(list->commentBtn));
  ASSERT_TRUE(driver.runUntil([&] { return list->templateListArr.size() == 1; }, 10.0));
  EXPECT_EQ(titles(list->templateListArr), std::vector<std::string>{"点评1"});
  ASSERT_TRUE(settled(*list));

  platform.clearReceived();
  pause();
  ASSERT_TRUE(driver.tap(list->officeTextBtn));
  // Checked straight after the tap, before waiting for an answer: the old tab's rows must go at
  // once.
  EXPECT_TRUE(list->templateListArr.empty());
  // No template of type 1 was saved, so the answer changes nothing visible and the wait has to be
  // on the request itself.
  ASSERT_TRUE(requestsDone());
  EXPECT_TRUE(list->templateListArr.empty());
  ASSERT_EQ(requests("userTemplateList").size(), 1u);
  EXPECT_EQ(requests("userTemplateList")[0].field("type"), "1");
  EXPECT_EQ(requests("userTemplateList")[0].field("page"), "1");
  EXPECT_EQ(list->btnBottomLine->frame().x(), list->officeTextBtn->frame().x());
}

TEST_F(MessageTemplatesTest, APageOfAnotherTabArrivingLateIsNotListed) {
  save("14", "作业1", "作业内容");
  save("2", "通知1", "通知内容");
  auto list = push(std::make_shared<HomeworkModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return list->templateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(settled(*list));

  // The homework page is held while the teacher moves on to the notices.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.field("type") == "14"; });
  // Asks for page 1 of type 14 again, and this is the request that gets held.
  pullDown(list->tableView());
  ASSERT_TRUE(platform.waitForHeld(1));
  // Removes the filter so that the next requests pass; the one already held stays held until
  // releaseAllHeld.
  platform.holdRequests({});
  pause();
  ASSERT_TRUE(driver.tap(list->notificationBtn));
  // Both tabs have one template, so a size of 1 would be true before the switch as well. Only the
  // title shows that the notices have arrived.
  ASSERT_TRUE(driver.runUntil([&] { return titles(list->templateListArr) == std::vector<std::string>{"通知1"}; }, 10.0));
  platform.releaseAllHeld();
  // The late page has been delivered once the manager has no request left and the
  // main loop has turned.
  ASSERT_TRUE(driver.runUntil([] { return HttpConnctionManager::sharedInstance().operationQueue().operationCount() == 0; },
                              10.0));
  // Gives the screen 0.2 seconds to act on the late page, so that the check below cannot pass
  // merely because it ran too early.
  driver.runUntil([] { return false; }, 0.2);
  EXPECT_EQ(titles(list->templateListArr), std::vector<std::string>{"通知1"});
}

TEST_F(MessageTemplatesTest, TheChooserReturnsATextDirectlyAndThroughItsSearch) {
  save("2", "家长会", "周六开家长会");
  save("2", "春游", "周五春游");
  save("14", "作业", "读课文");

  // The type is given on creation and the tab buttons are hidden, so the chooser stays with this
  // one kind: two of the three saved templates.
  auto chooser = push(std::make_shared<ChooseModeViewController>("2"));
  chooser->homeworkDelegate = stub;
  chooser->delegate = stub;
  ASSERT_TRUE(driver.runUntil([&] { return chooser->templateListArr.size() == 2; }, 10.0));
  EXPECT_TRUE(chooser->buttonView->isHidden());
  EXPECT_EQ(chooser->titleLabel()->text(), "模板选择");
  EXPECT_EQ(chooser->tableView()->frame().y(), 64);
  pause();
  // Section 0, row 1 is the second notice, "春游". What comes back is its text, not its title.
  ASSERT_TRUE(driver.tapRow(chooser->tableView(), kit::IndexPath{0, 1}));
  driver.settle();
  EXPECT_EQ(stub->picked, std::vector<std::string>{"周五春游"});
  // Choosing a row also closes the chooser, leaving only the composer.
  EXPECT_EQ(driver.navigationStack().size(), 1u);

  // The first chooser closed with the choice, so the second road needs a new one with its
  // delegates set again.
  chooser = push(std::make_shared<ChooseModeViewController>("2"));
  chooser->homeworkDelegate = stub;
  chooser->delegate = stub;
  ASSERT_TRUE(driver.runUntil([&] { return chooser->templateListArr.size() == 2; }, 10.0));
  pause();
  ASSERT_TRUE(driver.tap(chooser->searchBackgroundBtn));
  driver.settle();
  auto search = std::dynamic_pointer_cast<TemplateSearchViewController>(navigation->topViewController());
  ASSERT_TRUE(search);
  // The chooser opens the search with enterType "0", which makes a tapped result return its text.
  // The later search tests use "1", where a tapped result opens its detail.
  EXPECT_EQ(search->enterType, "0");
  EXPECT_EQ(search->templateType, "2");
  ASSERT_TRUE(driver.typeText(search->searchBar->searchField(), "家长"));
  ASSERT_TRUE(driver.pressReturn(search->searchBar->searchField()));
  ASSERT_TRUE(driver.runUntil([&] { return search->templateListArr.size() == 1; }, 10.0));
  pause();
  ASSERT_TRUE(driver.tapRow(search->tableView(), kit::IndexPath{0, 0}));
  driver.settle();
  EXPECT_EQ(stub->searched, std::vector<std::string>{"周六开家长会"});
  // Still the one text from the first half: a result from the search must not be reported by both
  // roads.
  EXPECT_EQ(stub->picked.size(), 1u);
  // The stack held the composer, the chooser and the search; one tap on a result closes both
  // screens.
  EXPECT_EQ(driver.navigationStack().size(), 1u);
}

TEST_F(MessageTemplatesTest, ADoubleConfirmedDeleteSendsOneRequestAndARefusalKeepsTheRow) {
  save("14", "甲", "甲内容");
  save("14", "乙", "乙内容");
  // The id is kept so that this row can later be removed from the store while the screen still
  // lists it.
  const std::string gone = save("14", "丙", "丙内容");
  auto manager = push(std::make_shared<ManageModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 3; }, 10.0));
  ASSERT_TRUE(settled(*manager));
  EXPECT_EQ(manager->titleForDeleteConfirmationButton(*manager->tableView(), kit::IndexPath{0, 0}), "删除");

  platform.clearReceived();
  // A confirmed delete is sent only after a short wait, and confirming again starts that wait
  // anew. The check below comes 0.4 seconds after the first confirmation but only 0.2 after the
  // second, when nothing may have been sent yet.
  ASSERT_TRUE(driver.deleteRow(manager->tableView(), kit::IndexPath{0, 0}));
  driver.advance(0.2);
  ASSERT_TRUE(driver.deleteRow(manager->tableView(), kit::IndexPath{0, 0}));
  driver.advance(0.2);
  EXPECT_TRUE(requests("userTemplateDelete").empty());  // the second confirmation restarted the wait
  driver.advance(0.2);
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 2; }, 10.0));
  EXPECT_EQ(titles(manager->templateListArr), (std::vector<std::string>{"乙", "丙"}));
  EXPECT_EQ(manager->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_NE(driver.findByText("成功"), nullptr);
  // A second request would need time to show itself, so a full second passes before the count is
  // taken.
  driver.advance(1.0);
  EXPECT_EQ(requests("userTemplateDelete").size(), 1u);
  EXPECT_EQ(serverTitles("14"), (std::vector<std::string>{"乙", "丙"}));

  // Gone from the server already: the refusal's text shows and the row stays.
  platform.store().execute("DELETE FROM standin_templates WHERE id = ?", {gone});
  // With "甲" gone, "丙" has moved from row 2 to row 1.
  ASSERT_TRUE(driver.deleteRow(manager->tableView(), kit::IndexPath{0, 1}));
  driver.advance(0.3);
  // The platform answers that the template does not exist. The row has to stay, because the screen
  // removes rows only for a delete that was accepted.
  ASSERT_TRUE(driver.runUntil([&] { return driver.findByText("模板不存在") != nullptr; }, 10.0));
  EXPECT_EQ(titles(manager->templateListArr), (std::vector<std::string>{"乙", "丙"}));
}

// A long template's title and text end before the row's "›" (cut with an ellipsis),
// as on every row of the manager; the chooser's rows, without the mark, keep their
// full width.
TEST_F(MessageTemplatesTest, TheManagersTextsEndBeforeTheRowsMark) {
  // Both texts are far too long for a 320-point row, so the title and the content each have to be
  // cut.
  save("14", "一个很长很长很长很长很长很长很长很长的标题", std::string(120, 'w'));
  auto manager = push(std::make_shared<ManageModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(settled(*manager));
  driver.settle();
  auto cell = std::dynamic_pointer_cast<HomeworkListTableViewCell>(
      manager->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_EQ(cell->accessoryType(), kit::CellAccessoryType::DisclosureIndicator);
  // The content view ends where the mark's space begins, so its right edge is the limit for both
  // labels.
  const double markLeft = cell->contentView()->frame().maxX();
  EXPECT_LT(markLeft, 320 - 15) << "the mark stands in the cell, right of the content";
  for (const auto& label : {cell->homeworkTittle(), cell->homeworkContent()}) {
    SCOPED_TRACE(label->text());
    EXPECT_NE(driver.findByText(label->text()), nullptr);
    // Takes the label's top right corner to window coordinates, so the check holds however deeply
    // the label is nested in the cell.
    EXPECT_LE(label->convertToWindow(kit::Point{label->bounds().width(), 0}).x, markLeft);
  }
  // Measured without a width limit, the text must be wider than its label. Otherwise the check
  // above could pass with a text that needed no cutting.
  EXPECT_GT(kit::measureText(cell->homeworkContent()->text(), cell->homeworkContent()->font(), kit::kUnboundedWidth).width,
            cell->homeworkContent()->frame().width())
      << "the text is longer than its room, so it ends in an ellipsis before the mark";

  // The same template is shown in the chooser, so the difference in width comes from the missing
  // mark and not from the text.
  auto chooser = push(std::make_shared<ChooseModeViewController>("14"));
  ASSERT_TRUE(driver.runUntil([&] { return chooser->templateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(settled(*chooser));
  driver.settle();
  auto plain = std::dynamic_pointer_cast<HomeworkListTableViewCell>(
      chooser->tableView()->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->accessoryType(), kit::CellAccessoryType::None);
  EXPECT_EQ(plain->homeworkContent()->frame().width(), 300);
}

// A row swiped to its "删除" takes its "›" along to the left: the mark is drawn beside
// the button, never over it, and comes back to the row's end when the row is put back.
TEST_F(MessageTemplatesTest, ASwipedRowsMarkStaysClearOfItsDeleteButton) {
  save("14", "甲", "甲内容");
  auto manager = push(std::make_shared<ManageModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 1; }, 10.0));
  ASSERT_TRUE(settled(*manager));
  driver.advance(1.5);  // the list's tips go
  auto table = manager->tableView();
  auto cell = table->cellForRowAtIndexPath(kit::IndexPath{0, 0});
  ASSERT_TRUE(cell);
  // The mark's grey pixels inside a stretch of the row (window points, drawn at 2
  // pixels a point); the row, the red button and its white title have none.
  const auto markPixels = [&](double left, double right) {
    // Pending layout is applied first, so the picture shows the row where it stands after the last
    // swipe or tap.
    window->layoutPass();
    kit::render::Renderer renderer;
    kit::render::Options options;
    options.drawStatusBar = false;
    const kit::render::Picture shot = renderer.drawScreen(options);
    const kit::Point top = cell->convertToWindow({0, 0});
    int count = 0;
    // Points become pixels by doubling: on a 320-point table the last 33 points, 287 to 320, are
    // pixel columns 574 to 639. Only the rows of pixels that belong to this cell are scanned.
    for (int y = static_cast<int>(top.y * 2); y < static_cast<int>((top.y + cell->bounds().height()) * 2); ++y) {
      for (int x = static_cast<int>(left * 2); x < static_cast<int>(right * 2); ++x) {
        const kit::Rgba p = shot.pixel(x, y);
        // A pixel counts when each channel is less than 12 from the mark's grey, so red and green
        // may lie between 188 and 210 and blue between 193 and 215. The margin allows for small
        // differences in drawing.
        count += std::abs(p.r - 199) < 12 && std::abs(p.g - 199) < 12 && std::abs(p.b - 204) < 12 ? 1 : 0;
      }
    }
    return count;
  };
  const double width = table->bounds().width();
  // Shows that the counter finds the mark before the swipe; without this, the zero expected over
  // the button would prove nothing.
  EXPECT_GT(markPixels(width - 33, width), 0) << "the mark at the row's end";

  ASSERT_TRUE(driver.swipe(cell, kit::swipe::Left));
  auto button = table->deleteConfirmationButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(), "删除");
  // Converted to window points, because markPixels takes its limits in those.
  const double buttonLeft = button->convertToWindow({0, 0}).x;
  EXPECT_EQ(markPixels(buttonLeft, width), 0) << "no mark over the delete button";
  // The same 33-point strip as before, now ending at the button's left edge instead of the
  // table's.
  EXPECT_GT(markPixels(buttonLeft - 33, buttonLeft), 0) << "the mark moved aside with the row";

  // Adding the content offset keeps the touch 35 points below the visible top of the list, however
  // far it is scrolled.
  ASSERT_TRUE(driver.tapAt(table, kit::Point{40, table->contentOffset().y + 35}));  // a touch puts the row back
  EXPECT_FALSE(table->deleteConfirmationButton());
  EXPECT_GT(markPixels(width - 33, width), 0);
}

TEST_F(MessageTemplatesTest, ADeleteAnsweredAfterARefreshRemovesTheDeletedTemplate) {
  // Only the id of "甲" is needed, to delete it from the store as another device would.
  const std::string a = save("14", "甲", "甲内容");
  save("14", "乙", "乙内容");
  save("14", "丙", "丙内容");
  save("14", "丁", "丁内容");
  auto manager = push(std::make_shared<ManageModeViewController>());
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 4; }, 10.0));
  ASSERT_TRUE(settled(*manager));

  // "丙" (row 2) is deleted; its answer waits while another device deletes "甲" and
  // the teacher pulls the list down, so "丙" moves up to row 1 and "丁" to row 2.
  platform.holdRequests([](const standin::ReceivedRequest& r) { return r.command == "userTemplateDelete"; });
  ASSERT_TRUE(driver.deleteRow(manager->tableView(), kit::IndexPath{0, 2}));
  // Lets the wait after the confirmation run out, so that the delete request leaves and can be
  // held.
  driver.advance(0.3);
  ASSERT_TRUE(platform.waitForHeld(1));
  // The refresh that follows must not be held; the delete already caught stays waiting.
  platform.holdRequests({});
  platform.store().execute("DELETE FROM standin_templates WHERE id = ?", {a});
  pullDown(manager->tableView());
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 3; }, 10.0));
  EXPECT_EQ(titles(manager->templateListArr), (std::vector<std::string>{"乙", "丙", "丁"}));

  // The answer now arrives for a row that has moved. Removing by the remembered row 2 would take
  // out "丁" and leave "乙" and "丙"; the check below requires that "丙" goes.
  platform.releaseAllHeld();
  ASSERT_TRUE(driver.runUntil([&] { return manager->templateListArr.size() == 2; }, 10.0));
  EXPECT_EQ(titles(manager->templateListArr), (std::vector<std::string>{"乙", "丁"}));
  EXPECT_EQ(manager->tableView()->numberOfRowsInSection(0), 2);
  // "甲" was removed directly from the store and "丙" by the held request, so the store and the
  // screen agree again.
  EXPECT_EQ(serverTitles("14"), (std::vector<std::string>{"乙", "丁"}));
}

TEST_F(MessageTemplatesTest, TheSearchSendsAtMostAHundredCharactersAndMatchesWildcardsLiterally) {
  // Each of these characters takes 3 bytes in UTF-8, so the keyword is 300 bytes long. It must
  // still be sent, which shows that the limit counts characters and not bytes.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "字";
  save("14", hundred, "长关键字");
  save("14", "100%完成", "满分");
  save("14", "全部完成", "都完成了");
  save("14", "a_b", "下划线");
  save("14", "axb", "字母");

  auto search = std::make_shared<TemplateSearchViewController>();
  // Both values are set before the push, so the screen has them from the moment it is shown.
  search->enterType = "1";
  search->templateType = "14";
  push(search);
  EXPECT_TRUE(requests("userTemplateSearch").empty());  // nothing until a search

  // When sent is false, the screen refuses the keyword itself and found is not looked at.
  struct Case {
    std::string keyword;
    bool sent;
    std::vector<std::string> found;
  };
  // The first two cases stand on either side of the limit, 100 and 101 characters. As wildcards,
  // "%" would match all five templates and "_" any text with at least one character; literally,
  // each occurs in just one of them.
  const Case cases[] = {
      {hundred, true, {hundred}},
      {hundred + "字", false, {}},
      {"%", true, {"100%完成"}},
      {"_", true, {"a_b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    platform.clearReceived();
    // What the last search typed is deleted first.
    const auto field = search->searchBar->searchField();
    ASSERT_TRUE(driver.typeText(field, ""));
    if (!field->text().empty()) {
      // The size is in bytes, so a Chinese keyword asks for more deletions than it has characters:
      // 300 for the 100 typed first. The surplus meets an empty field, and the next line confirms
      // that it is empty.
      ASSERT_TRUE(driver.deleteBackward(field, static_cast<int>(field->text().size())));
    }
    ASSERT_TRUE(field->text().empty());
    ASSERT_TRUE(driver.typeText(field, c.keyword));
    ASSERT_TRUE(driver.pressReturn(search->searchBar->searchField()));
    if (!c.sent) {
      EXPECT_NE(driver.findByText("搜索内容不能大于100个字符"), nullptr);
      // Time passes before the count, so that a request sent late in spite of the message would be
      // seen.
      driver.advance(1.5);
      EXPECT_TRUE(requests("userTemplateSearch").empty());
      continue;
    }
    // Every keyword that is sent finds one row, so the size would not change from case to case;
    // the titles show that the new result has replaced the old one.
    ASSERT_TRUE(driver.runUntil([&] { return titles(search->templateListArr) == c.found; }, 10.0));
    const auto sent = requests("userTemplateSearch");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("keyword"), c.keyword);
    EXPECT_EQ(sent[0].field("page"), "1");
    EXPECT_EQ(sent[0].field("type"), "14");
    // The next case types into the same screen, so this request's refresh must end first.
    ASSERT_TRUE(settled(*search));
  }

  // Opened from a list, a result opens its detail.
  pause();
  // The last case searched for "_", so the only row is "a_b", and its detail must show both title
  // and text.
  ASSERT_TRUE(driver.tapRow(search->tableView(), kit::IndexPath{0, 0}));
  driver.settle();
  auto detail = std::dynamic_pointer_cast<TemplateDetailsViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->templateName->text(), "a_b");
  EXPECT_EQ(detail->templateContent->text(), "下划线");
}

TEST_F(MessageTemplatesTest, PullingUpAfterASearchAppendsTheNextPage) {
  // Twelve matches make one full page and a second of two. "批评" has the same type but does not
  // contain the keyword, so it would stand out if the next page were loaded without it.
  for (int i = 1; i <= 12; ++i) save("3", "表扬" + std::to_string(i), "表现很好");
  save("3", "批评", "需要改进");
  auto search = std::make_shared<TemplateSearchViewController>();
  search->enterType = "1";
  search->templateType = "3";
  push(search);
  ASSERT_TRUE(driver.typeText(search->searchBar->searchField(), "表扬"));
  ASSERT_TRUE(driver.pressReturn(search->searchBar->searchField()));
  ASSERT_TRUE(driver.runUntil([&] { return search->templateListArr.size() == 10; }, 10.0));
  ASSERT_TRUE(settled(*search));
  EXPECT_EQ(search->tableView()->_header(), nullptr);  // no pull-down here
  // Cleared after the first page, so that only the request made by the pull is counted.
  platform.clearReceived();
  pullUp(search->tableView());
  ASSERT_TRUE(driver.runUntil([&] { return search->templateListArr.size() == 12; }, 10.0));
  // The first title is still "表扬1", so the second page was added behind the first and did not
  // replace it.
  EXPECT_EQ(search->templateListArr.front().templateTitle, "表扬1");
  EXPECT_EQ(search->templateListArr.back().templateTitle, "表扬12");
  ASSERT_EQ(requests("userTemplateSearch").size(), 1u);
  EXPECT_EQ(requests("userTemplateSearch")[0].field("page"), "2");
  // The next page has to repeat the keyword, or it would continue a different list.
  EXPECT_EQ(requests("userTemplateSearch")[0].field("keyword"), "表扬");
}

TEST_F(MessageTemplatesTest, CopyOnTheDetailPutsTheWholeTextOnThePasteboard) {
  // The pasteboard is shared and may hold text from elsewhere; emptied first, it can match at the
  // end only through this copy.
  kit::Pasteboard::generalPasteboard().setString("");
  auto detail = std::make_shared<TemplateDetailsViewController>();
  // The strings are set before the push, and the screen shows them in its labels without asking
  // the platform for the template here.
  detail->templateNameStr = "家长会";
  detail->tempateContentStr = "本周六上午九点召开家长会，请各位家长准时参加，并带好孩子的成绩单和作业本。";
  push(detail);
  EXPECT_EQ(detail->titleLabel()->text(), "模板详情");
  EXPECT_EQ(detail->templateName->text(), "家长会");

  // The long press on the text opens the shared menu, which must offer "复制" and nothing else.
  ASSERT_TRUE(driver.longPress(detail->templateContent));
  kit::MenuController& menu = kit::MenuController::sharedMenuController();
  ASSERT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(menu.visibleTitles(), std::vector<std::string>{"复制"});
  ASSERT_TRUE(driver.tapText("复制"));
  EXPECT_FALSE(menu.isMenuVisible());
  // Compared with the string given to the screen, so a text shortened for display would not pass.
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), detail->tempateContentStr);
}

}  // namespace
}  // namespace hl::commands_test
