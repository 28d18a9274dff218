// The pop-ups and pickers: the apply-reason panel's layouts and confirm paths, the
// search record and class lists, the drop-down menu's heights and folding, and the
// alert with spare values. Driven through the window as a person would.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/Renderer.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "ui/ApplyReasonView.h"
#include "ui/CustomAlertView.h"
#include "ui/DropDownMenu.h"
#include "ui/SearchRecordView.h"
#include "ui/SelectClassroomView.h"

namespace hl {
namespace {

// Every test here goes through process-wide objects: the main run loop, the shared application and
// the configuration. They are reset around each test so that timers, windows or settings of one do
// not reach the next.
class PopUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    // The expected frames below are worked out from this size, so changing it breaks them.
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    kit::Application::shared().reset();
    // Takes back settings such as the system version of 6.1 that one test sets, which would
    // otherwise move the panel in later tests.
    kit::Config::shared().reset();
  }

  std::shared_ptr<kit::Window> window;
  kit::UIDriver driver;
};

// --- ApplyReasonView ---------------------------------------------------------------------------

struct ReasonRecorder : ApplyReasonViewDelegate {
  // The text is copied during the callback because the view clears its input afterwards. The
  // sender serves only for comparing identity and is null when the Return key confirmed.
  struct Confirm {
    kit::Button* sender;
    std::string text;
  };
  std::vector<Confirm> confirms;
  std::vector<kit::Button*> cancels;
  int endedEditing = 0;
  void textViewDidEndEditingApplyReasonViewDelegate(kit::TextView&) override { ++endedEditing; }
  void sureBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender,
                                            kit::TextView& textViewContent) override {
    confirms.push_back({sender.get(), textViewContent.text()});
  }
  void cancelBtnActionApplyReasonViewDelegate(const std::shared_ptr<kit::Button>& sender) override {
    cancels.push_back(sender.get());
  }
};

class ApplyReasonViewTest : public PopUpTest {
 protected:
  // Builds the apply layout, hooks up the recorder and puts the view in the window, where typing
  // and taps can reach it. The items have to be created first: the accessors the tests use return
  // what creatApplyReasonViewItem made.
  std::shared_ptr<ApplyReasonView> show() {
    auto view = std::make_shared<ApplyReasonView>(window->bounds());
    view->creatApplyReasonViewItem();
    view->delegate = recorder;
    window->addSubview(view);
    return view;
  }
  std::shared_ptr<ReasonRecorder> recorder = std::make_shared<ReasonRecorder>();
};

TEST_F(ApplyReasonViewTest, ReturnConfirmsWithoutALineBreakAndClearsTheInput) {
  auto view = show();
  auto input = view->reasonContentTextView();
  ASSERT_TRUE(driver.typeText(input, "我是李老师的家长"));
  int typed = 0;
  ASSERT_TRUE(driver.typeText(input, "\n", &typed));
  EXPECT_EQ(typed, 0);  // the line feed never lands
  ASSERT_EQ(recorder->confirms.size(), 1u);
  // No button was pressed, so the delegate gets a null sender and must not rely on having one.
  EXPECT_EQ(recorder->confirms[0].sender, nullptr);
  EXPECT_EQ(recorder->confirms[0].text, "我是李老师的家长");
  EXPECT_EQ(input->text(), "");
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_FALSE(view->isHidden());  // the delegate hides it, not the view
}

TEST_F(ApplyReasonViewTest, TheButtonsConfirmAndCancel) {
  auto view = show();
  auto input = view->reasonContentTextView();
  ASSERT_TRUE(driver.typeText(input, "hello"));
  ASSERT_TRUE(driver.tapText("确定"));
  ASSERT_EQ(recorder->confirms.size(), 1u);
  EXPECT_EQ(recorder->confirms[0].sender, view->sureBtn().get());
  EXPECT_EQ(recorder->confirms[0].text, "hello");
  EXPECT_EQ(input->text(), "");

  ASSERT_TRUE(driver.typeText(input, "again"));
  ASSERT_TRUE(driver.tapText("取消"));
  EXPECT_EQ(recorder->cancels, std::vector<kit::Button*>{view->cancelBtn().get()});
  // Still the one confirmation from before: cancelling clears the input just as confirming does,
  // but reports only to the cancel callback.
  EXPECT_EQ(recorder->confirms.size(), 1u);
  EXPECT_EQ(input->text(), "");
  EXPECT_FALSE(input->isFirstResponder());
}

TEST_F(ApplyReasonViewTest, ATapOutsideThePanelOnlyEndsEditing) {
  auto view = show();
  auto input = view->reasonContentTextView();
  ASSERT_TRUE(driver.typeText(input, "keep"));
  // Above the panel: only the background button is there.
  ASSERT_TRUE(window->sendTap({160, 60}));
  // The panel begins at y 134, so the tap at y 60 misses it. Unlike the two buttons, the
  // background ends editing without clearing the text.
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_EQ(input->text(), "keep");
  EXPECT_EQ(recorder->endedEditing, 1);  // forwarded from the input
  EXPECT_TRUE(recorder->confirms.empty());
  EXPECT_TRUE(recorder->cancels.empty());
}

TEST_F(ApplyReasonViewTest, WithoutADelegateConfirmingStillClears) {
  auto view = show();
  view->delegate.reset();
  recorder.reset();
  // The line feed confirms in the same call that types the x. The input must be emptied by the
  // view itself, as no delegate is there to do it.
  ASSERT_TRUE(driver.typeText(view->reasonContentTextView(), "x\n"));
  EXPECT_EQ(view->reasonContentTextView()->text(), "");
}

// The backdrop dims the screen beneath it and lets it show: over a white screen, the
// area beside the panel is a mid grey, neither the screen's white nor a flat panel.
TEST_F(ApplyReasonViewTest, TheBackdropDimsTheScreenBeneath) {
  auto screen = std::make_shared<kit::View>(window->bounds());
  screen->setBackgroundColor(kit::Color::whiteColor());
  auto apply = std::make_shared<ApplyReasonView>(screen->bounds());
  apply->creatApplyReasonViewItem();
  screen->addSubview(apply);
  kit::render::Renderer renderer;
  kit::render::Options options;
  // One pixel per point, so the sample positions below can be read straight off the view frames.
  options.scale = 1;
  // Keeps status bar pixels out of the picture.
  options.drawStatusBar = false;
  const kit::render::Picture drawn = renderer.drawView(*screen, options);
  // One point left of the panel, one above and one below it: the panel spans x 20 to 300 and y 134
  // to 329.
  for (const auto& [x, y] : {std::pair{10, 300}, std::pair{160, 60}, std::pair{160, 500}}) {
    const kit::Rgba beside = drawn.pixel(x, y);
    EXPECT_EQ(beside.a, 255) << x << "," << y;
    // The wide range leaves room for the exact shade of the pattern while ruling out both an
    // undimmed white and solid black.
    EXPECT_GT(beside.r, 60) << x << "," << y;
    EXPECT_LT(beside.r, 190) << x << "," << y;
    EXPECT_EQ(beside.r, beside.g) << x << "," << y;
    EXPECT_EQ(beside.g, beside.b) << x << "," << y;
  }
  // The panel itself stays white.
  const kit::Rgba panel = drawn.pixel(160, 134 + 180);
  // The sample is at (140, 180) within the panel, in the gap between the cancel button, which ends
  // at 130, and the sure button, which starts at 150. It therefore reads the panel's own colour.
  EXPECT_GT(panel.r, 250);
}

TEST_F(ApplyReasonViewTest, TheThreeLayouts) {
  auto apply = show();
  EXPECT_EQ(apply->backgroundColor().patternImage, "alphaBalck");
  // The panel leaves 20 points on each side of the 320 wide window. The frames of its label, input
  // and buttons are relative to it, not to the screen: 20 + 110 and 150 + 110 leave the same 20
  // points at its edges.
  EXPECT_EQ(apply->backgroundView()->frame(), kit::Rect(20, 134, 280, 195));
  EXPECT_EQ(apply->invitationInfoLabel()->text(), "验证消息");
  EXPECT_EQ(apply->invitationInfoLabel()->frame(), kit::Rect(15, 0, 100, 35));
  EXPECT_EQ(apply->reasonContentTextView()->frame(), kit::Rect(10, 35, 260, 100));
  EXPECT_EQ(apply->cancelBtn()->frame(), kit::Rect(20, 148, 110, 35));
  EXPECT_EQ(apply->sureBtn()->frame(), kit::Rect(150, 148, 110, 35));
  EXPECT_EQ(apply->backgroundBtn()->frame(), apply->bounds());

  auto save = std::make_shared<ApplyReasonView>(window->bounds());
  save->creatSaveModelViewItem();
  // The input is 60 points lower than in the apply layout (40 instead of 100), so the panel
  // shrinks from 195 to 135 and the buttons move up from 148 to 88.
  EXPECT_EQ(save->backgroundView()->frame(), kit::Rect(20, 134, 280, 135));
  EXPECT_EQ(save->invitationInfoLabel()->text(), "请输入模板名称");
  EXPECT_EQ(save->reasonContentTextView()->frame(), kit::Rect(10, 35, 260, 40));
  EXPECT_EQ(save->sureBtn()->frame(), kit::Rect(150, 88, 110, 35));
  EXPECT_EQ(save->sureBtn()->backgroundImage()->name(), "save_template_button_sure_image");
  EXPECT_EQ(save->cancelBtn()->backgroundImage()->name(), "save_template_button_concel_image");

  auto logout = std::make_shared<ApplyReasonView>(window->bounds());
  logout->creatLogoutViewItem();
  // Centred in the window: (320 - 200) / 2 = 60 and (568 - 140) / 2 = 214.
  EXPECT_EQ(logout->backgroundView()->frame(), kit::Rect(60, 214, 200, 140));
  EXPECT_EQ(logout->invitationInfoLabel()->text(), "提示");
  EXPECT_EQ(logout->invitationInfoLabel()->font(), kit::Font::boldSystem(18));
  EXPECT_EQ(logout->remindContentLabel()->text(), "确定注销此账户");
  // Here the buttons are stacked at full width, cancel above sure, and fill the panel to its
  // bottom edge: 100 + 40 = 140.
  EXPECT_EQ(logout->cancelBtn()->frame(), kit::Rect(0, 60, 200, 40));
  EXPECT_EQ(logout->sureBtn()->frame(), kit::Rect(0, 100, 200, 40));
  EXPECT_EQ(logout->sureBtn()->backgroundImage(), nullptr);
}

TEST_F(ApplyReasonViewTest, BeforeSystem7ThePanelSits50PointsHigher) {
  // Has to be set before the items are created, since that call places the panel.
  kit::Config::shared().set("device.systemVersion", "6.1");
  auto view = std::make_shared<ApplyReasonView>(window->bounds());
  view->creatApplyReasonViewItem();
  // 134 - 50 = 84.
  EXPECT_EQ(view->backgroundView()->frame().y(), 84);
}

// --- SearchRecordView -------------------------------------------------------------------------

struct SearchRecorder : searchRecordViewDelegate {
  std::vector<std::string> chosen;
  // Rows only: the delete callback passes no index path, unlike the one for a chosen record.
  std::vector<long> deleted;
  void searchViewTableView(kit::TableView&, const kit::IndexPath&, const std::string& text) override {
    chosen.push_back(text);
  }
  void deleteCellAtPath(long row) override { deleted.push_back(row); }
};

TEST_F(PopUpTest, SearchRecordsReportTheChosenTextAndTheDeletedRow) {
  auto view = std::make_shared<SearchRecordView>(kit::Rect(0, 100, 320, 200));
  auto recorder = std::make_shared<SearchRecorder>();
  view->setDelegate(recorder);
  view->setDataSource({"13800000001", "13800000002", "13800000003"});
  view->setRowHeight(40);
  view->setIsDelete(true);
  view->setIsLabelCenter(true);
  window->addSubview(view);
  // The data and cell settings come first, then the reload, then settle, so that the cells exist
  // and carry them when the test asks for one.
  view->searchRecord()->reloadData();
  driver.settle();

  auto cell = view->searchRecord()->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "13800000002");
  EXPECT_EQ(cell->textLabel()->textAlignment(), kit::TextAlignment::Center);
  EXPECT_EQ(cell->frame().height(), 40);
  // The badge is looked up as the only button inside this cell; without the ancestor test the
  // badges of the other rows would match too.
  auto badge = driver.findAll([&](kit::View& v) {
    auto* b = dynamic_cast<kit::Button*>(&v);
    return b && v.isDescendantOf(cell.get());
  });
  ASSERT_EQ(badge.size(), 1u);
  // 20 points from the right edge (320 - 20 - 20 = 280) and centred in the row of 40: (40 - 20) /
  // 2 = 10.
  EXPECT_EQ(badge[0]->frame(), kit::Rect(280, 10, 20, 20));
  ASSERT_TRUE(driver.tap(badge[0]));
  EXPECT_EQ(recorder->deleted, std::vector<long>{1});
  EXPECT_EQ(view->deletePath, 1);

  // The third record is still in row 2 after the badge of row 1 was tapped: the view reports a
  // deletion and leaves its data to the delegate.
  ASSERT_TRUE(driver.tapRow(view->searchRecord(), {0, 2}));
  EXPECT_EQ(recorder->chosen, std::vector<std::string>{"13800000003"});
}

TEST_F(PopUpTest, SearchRecordsForClassChangesHaveABar) {
  auto view = SearchRecordView::initWithFrameForClassroomPlusChange(kit::Rect(0, 0, 320, 300));
  // The bar takes the top 40 points, which leaves 300 - 40 = 260 for the list.
  EXPECT_EQ(view->searchRecord()->frame(), kit::Rect(0, 40, 320, 260));
  EXPECT_EQ(view->cancelButton()->frame(), kit::Rect(0, 0, 60, 40));
  EXPECT_EQ(view->confirmButton()->frame(), kit::Rect(260, 0, 60, 40));
  EXPECT_EQ(view->confirmButton()->title(), "确认");
}

// --- SelectClassroomView ----------------------------------------------------------------------

struct ClassRecorder : SelectClassroomViewDelegate {
  std::vector<kit::IndexPath> confirmed;
  void sureBtnActionDelegate(kit::Button&, const kit::IndexPath& indexPath) override { confirmed.push_back(indexPath); }
};

// Follows one view through several showings. Choosing a row only marks it; the confirm button
// reports it and hides the view.
TEST_F(PopUpTest, TheClassListConfirmsTheChosenRowUntilAnotherIsChosen) {
  auto view = SelectClassroomView::initWithFrameForClassroomPlusChange(window->bounds(), 3);
  auto recorder = std::make_shared<ClassRecorder>();
  view->setDelegate(recorder);
  view->setDataSource({"一年级一班", "一年级二班", "二年级一班"});
  window->addSubview(view);
  driver.settle();

  // The list is 172 high for three classes and 128 for two in the attendance test below, so each
  // class adds 44 to a fixed 40. It sits at the bottom, and the dimmed button fills exactly what
  // is left above it.
  EXPECT_EQ(view->selectTableView()->frame(), kit::Rect(0, 568 - 172, 320, 172));
  EXPECT_EQ(view->dimmedButton()->frame(), kit::Rect(0, 0, 320, 568 - 172));
  EXPECT_EQ(view->dimmedButton()->alpha(), 0.5);

  // Confirming without a choice only hides.
  ASSERT_TRUE(driver.tapText("确认"));
  EXPECT_TRUE(view->isHidden());
  EXPECT_TRUE(recorder->confirmed.empty());

  // Each way out hides the view, so it is shown again before the next step; the same view is used
  // throughout to see what it remembers.
  view->setHidden(false);
  ASSERT_TRUE(driver.tapRow(view->selectTableView(), {0, 1}));
  EXPECT_FALSE(view->isHidden());
  EXPECT_TRUE(recorder->confirmed.empty());
  ASSERT_TRUE(driver.tapText("确认"));
  EXPECT_TRUE(view->isHidden());
  ASSERT_EQ(recorder->confirmed.size(), 1u);
  EXPECT_EQ(recorder->confirmed[0], (kit::IndexPath{0, 1}));

  view->setHidden(false);
  ASSERT_TRUE(driver.tapText("确认"));
  ASSERT_EQ(recorder->confirmed.size(), 2u);
  // The choice outlives hiding: confirming again without a new tap reports the same row.
  EXPECT_EQ(recorder->confirmed[1], (kit::IndexPath{0, 1}));

  view->setHidden(false);
  ASSERT_TRUE(driver.tapText("取消"));
  EXPECT_TRUE(view->isHidden());
  view->setHidden(false);
  ASSERT_TRUE(driver.tap(view->dimmedButton()));
  EXPECT_TRUE(view->isHidden());
  // Neither the cancel button nor the dimmed area reported anything, although a row was still
  // chosen.
  EXPECT_EQ(recorder->confirmed.size(), 2u);
}

TEST_F(PopUpTest, TheAttendanceClassListSitsAtTheTopOverAFullDimmedBackground) {
  auto view = SelectClassroomView::initWithFrameForClassroomPlusChangeAboutKaoqin(kit::Rect(0, 64, 320, 504), 2);
  EXPECT_EQ(view->selectTableView()->frame(), kit::Rect(0, 0, 320, 128));
  // Starts at 0 although the view itself lies at y 64, as subviews are placed in their parent's
  // coordinates.
  EXPECT_EQ(view->dimmedButton()->frame(), kit::Rect(0, 0, 320, 504));
  // The dimmed button lies behind the list.
  EXPECT_EQ(view->subviews().front(), view->dimmedButton());
}

// --- DropDownMenu -------------------------------------------------------------------------------

struct MenuRecorder : DropDownMenuDelegate {
  std::vector<int> chosen;
  int hides = 0;
  void selectMenu(DropDownMenu&, const kit::IndexPath& indexPath) override { chosen.push_back(indexPath.row); }
  void hideMenu(DropDownMenu&) override { ++hides; }
};

std::vector<std::string> texts(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("班级" + std::to_string(i));
  return out;
}

TEST_F(PopUpTest, DropDownHeights) {
  // The list is as high as its items but no higher than maxHeight, and the control adds 30: ten
  // items of 40 would need 400 and get 200, so the control is 230, while three need 120 and give
  // 150. Five items meet the limit exactly, and none leave just the 30.
  struct Case {
    int items;
    double itemHeight;
    double maxHeight;
    double list;
    double control;
  };
  const Case cases[] = {
      {10, 40, 200, 200, 230}, {3, 40, 200, 120, 150}, {5, 40, 200, 200, 230},
      {0, 40, 200, 0, 30},     {1, 44, 300, 44, 74},
  };
  auto recorder = std::make_shared<MenuRecorder>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    auto menu = std::make_shared<DropDownMenu>(kit::Rect(0, 64, 320, 0), c.maxHeight, 0, c.itemHeight, texts(c.items),
                                               0.8, recorder);
    window->addSubview(menu);
    EXPECT_EQ(menu->tabheight(), c.list);
    EXPECT_EQ(menu->frameHeight(), c.control);
    EXPECT_TRUE(menu->tv()->isHidden());
    menu->dropdown();
    EXPECT_TRUE(menu->showList());
    EXPECT_EQ(menu->frame().height(), c.control);
    EXPECT_EQ(menu->tv()->frame().height(), c.list);
    // Clears the window for the next case, so that menus do not pile up in it.
    menu->removeFromSuperview();
  }
}

TEST_F(PopUpTest, DropDownFoldsAfterAChoiceAndOnlyChangesWhenItCan) {
  auto other = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 568));
  auto recorder = std::make_shared<MenuRecorder>();
  auto menu = std::make_shared<DropDownMenu>(kit::Rect(0, 64, 320, 0), 200, 0, 40, texts(3), 0.8, recorder);
  window->addSubview(menu);
  // Added after the menu and thus in front of it, which lets the order of the subviews show
  // whether a call did anything.
  window->addSubview(other);

  menu->coilup();  // folded already: nothing
  EXPECT_EQ(window->subviews().back(), other);
  menu->dropdown();
  // Unfolding brings the menu in front of its siblings, so the list is not covered by them.
  EXPECT_EQ(window->subviews().back(), menu);
  EXPECT_EQ(menu->tv()->backgroundColor(), kit::Color::black().withAlpha(0.8));
  menu->dropdown();  // unfolded already: nothing
  EXPECT_EQ(menu->frame().height(), 150);

  menu->coilup();
  EXPECT_FALSE(menu->showList());
  EXPECT_TRUE(menu->tv()->isHidden());
  EXPECT_EQ(menu->frame().height(), 150);  // keeps its height, behind its siblings
  EXPECT_EQ(window->subviews().front(), menu);

  menu->dropdown();
  driver.settle();
  ASSERT_TRUE(driver.tapRow(menu->tv(), {0, 2}));
  EXPECT_EQ(recorder->chosen, std::vector<int>{2});
  // The choice is reported at once, but the list folds only after a short delay; time has to be
  // advanced before the folded state can be checked.
  EXPECT_TRUE(menu->showList());
  driver.advance(0.1);
  EXPECT_FALSE(menu->showList());
  EXPECT_TRUE(menu->tv()->isHidden());
  // Folding after a choice takes the height down to 0, unlike coilup above, which left it at 150.
  EXPECT_EQ(menu->frame().height(), 0);
  EXPECT_EQ(menu->tv()->frame().height(), 0);
  // The selection is gone as well, so no row is marked when the list unfolds again.
  EXPECT_FALSE(menu->tv()->indexPathForSelectedRow());
}

TEST_F(PopUpTest, ATouchOnTheMenuAsksToHideIt) {
  auto recorder = std::make_shared<MenuRecorder>();
  auto menu = std::make_shared<DropDownMenu>(kit::Rect(0, 64, 320, 100), 200, 40, 40, texts(1), 0.8, recorder);
  window->addSubview(menu);
  // Inside the menu's frame, which spans y 64 to 164. The list was never unfolded, yet the
  // delegate is asked.
  ASSERT_TRUE(window->sendTap({160, 80}));
  EXPECT_EQ(recorder->hides, 1);
}

TEST_F(PopUpTest, AMenuOutlivedByItsDelegateStaysQuiet) {
  auto recorder = std::make_shared<MenuRecorder>();
  auto menu = std::make_shared<DropDownMenu>(kit::Rect(0, 64, 320, 100), 200, 40, 40, texts(2), 0.8, recorder);
  window->addSubview(menu);
  // The test lets go of its recorder while the menu lives on. Folding after a choice must not
  // depend on anyone receiving it.
  recorder.reset();
  menu->dropdown();
  driver.settle();
  ASSERT_TRUE(driver.tapRow(menu->tv(), {0, 0}));
  driver.advance(0.1);
  EXPECT_FALSE(menu->showList());
}

// --- CustomAlertView ------------------------------------------------------------------------------

TEST_F(PopUpTest, TheAlertKeepsItsOwnersValues) {
  auto alert = std::make_shared<CustomAlertView>("提示", "确定删除吗？", std::weak_ptr<kit::AlertViewDelegate>(),
                                                 "取消", std::vector<std::string>{"确定"});
  alert->alertId = "42";
  alert->property = "classroom";
  // Stored as a std::string on purpose: a bare literal would be held as const char*, and the
  // any_cast below would throw.
  alert->wildProperty = std::string("anything");
  int tapped = -1;
  alert->setCompletion([&](kit::AlertView& a, int index) {
    tapped = index;
    // The completion gets the base class, so the owner casts back to reach its values; this holds
    // because the alert was made as a CustomAlertView.
    EXPECT_EQ(static_cast<CustomAlertView&>(a).alertId, "42");
  });
  alert->show();
  ASSERT_TRUE(driver.tapAlertButton("确定"));
  // With a cancel button present, the first of the other buttons has index 1.
  EXPECT_EQ(tapped, 1);
  EXPECT_EQ(std::any_cast<std::string>(alert->wildProperty), "anything");
}

}  // namespace
}  // namespace hl
