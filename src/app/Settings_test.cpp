// The settings screen, the feedback page and the about page driven through a
// window: the rows by role, the logout confirmation and what it clears, the cache
// clearing on the global queue, and the feedback limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutMeViewController.h"
#include "app/AppTestSupport.h"
#include "app/BaseViewController.h"
#include "app/FeedbackViewController.h"
#include "app/SettingTableViewCell.h"
#include "app/SettingViewController.h"
#include "app/LoginOutInquiryView.h"
#include "app/SystemSettingMainTableview.h"
#include "app/SystemsetTableviewCell.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "chat/IMServerManager.h"
#include "classes/SchoolDetailViewController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

namespace fs = std::filesystem;

// Runs the settings screen, the feedback page and the about page on a navigation stack in a 320 by
// 568 window. A test first calls signInAs, because the rows depend on the stored role, then open,
// which pushes a screen and settles it; taps follow, and the results are read from the stack, the
// tips, the user defaults or the Caches folder. FeedbackLimitTest adds an already opened feedback
// page to this fixture, while the closing test of older rows and cells builds its own window. Work
// on the global queue has to be waited for before the main loop is settled, or its tip is missed.
class SettingsTest : public testing::AppStoreTest {
 protected:
  void SetUp() override {
    AppStoreTest::SetUp();
    kit::RunLoop::main().reset();
    kit::Application::shared().reset();
    kit::AlertView::removeAll();
    // The logout test expects a logoutCount of exactly 1, so counts and a login left by an earlier
    // test have to go.
    IMServerManager::sharedInstance().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    root = std::make_shared<BaseViewController>();
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  // Takes down what this fixture added before the base class clears its own part, the reverse of
  // SetUp.
  void TearDown() override {
    kit::AlertView::removeAll();
    kit::Application::shared().reset();
    kit::RunLoop::main().reset();
    IMServerManager::sharedInstance().reset();
    AppStoreTest::TearDown();
  }

  // selectType goes into the defaults under a key ending in the account, while the record's own
  // type stays 1. A call with "3" thus changes the role the screen sees without changing the
  // record. A failed ASSERT here leaves just this helper: the failure is recorded, and the calling
  // test runs on.
  static void signInAs(const std::string& selectType) {
    ASSERT_TRUE(LoginUserUtil::writeDictionaryToPlist(
        kit::Json{{"userId", "1001"}, {"type", 1}, {"userName", "王老师"}, {"account", "13800000001"}}));
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    defaults.setString("KEY_REMOTEID", "1001");
    defaults.setString("account", "13800000001");
    defaults.setString("KEY_CURRENT_USER_TYPE_13800000001", selectType);
    defaults.setString("KEY_IS_LOGINED", "1");
    // Sign-on values that a logout has to remove; they are stored here so that their absence
    // afterwards means something.
    defaults.setString("KEY_ZUV_TEL", "13800000001");
    defaults.setString("KEY_ZUV_NAME", "王老师");
  }

  template <class Screen>
  std::shared_ptr<Screen> open() {
    // The caller receives a second owner beside the navigation stack, so a screen can be popped
    // and still be inspected.
    auto screen = std::make_shared<Screen>();
    navigation->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  // Asks the table for its cells section by section and flattens the titles into one list, so a
  // test checks rows and order together. A cell of another class appears as "?" at its place,
  // which makes the comparison fail there without a null access.
  std::vector<std::string> titles(const std::shared_ptr<SettingViewController>& screen) {
    std::vector<std::string> out;
    auto table = screen->m_tableView;
    for (int section = 0; section < table->numberOfSections(); ++section) {
      for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
        auto cell = std::dynamic_pointer_cast<SettingTableViewCell>(
            table->cellForRowAtIndexPath(kit::IndexPath{section, row}));
        out.push_back(cell ? cell->titleLabel()->text() : "?");
      }
    }
    return out;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<BaseViewController> root;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

TEST_F(SettingsTest, RowsByRole) {
  const std::vector<std::string> five = {"反馈意见", "关于我们", "修改密码", "清空缓存", "退出登录"};
  // Teachers and parents get the same rows, two in each of the first two sections and one for
  // logout. Each pass overwrites the role and pushes a new screen above the previous one.
  for (const char* type : {"1", "2"}) {
    signInAs(type);
    EXPECT_EQ(titles(open<SettingViewController>()), five) << type;
  }
  // Without the password and cache rows, 2 + 1 titles are left.
  signInAs("3");
  EXPECT_EQ(titles(open<SettingViewController>()), (std::vector<std::string>{"反馈意见", "关于我们", "退出登录"}));
}

TEST_F(SettingsTest, LogoutAfterConfirmationClearsTheFlagsEndsTheChatAndReturnsToTheLogin) {
  signInAs("1");
  // Stands in for the broker's answer, so the chat counts as logged in without a connection and
  // the later isLogined check has something to end.
  IMServerManager::sharedInstance().didConnect(0);  // as when the broker took the login
  ASSERT_TRUE(IMServerManager::sharedInstance().isLogined());
  auto screen = open<SettingViewController>();

  // "取消" keeps everything.
  ASSERT_TRUE(driver.tapText("退出登录"));
  ASSERT_NE(driver.topAlert(), nullptr);
  EXPECT_EQ(driver.topAlert()->message(), SettingViewController::kLogoutMessage);
  ASSERT_TRUE(driver.tapAlertButton("取消"));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  // The flag is still there after cancelling, so its absence further down can be put down to the
  // confirmation.
  EXPECT_EQ(kit::UserDefaults::standard().stringForKey("KEY_IS_LOGINED"), "1");

  ASSERT_TRUE(driver.tapText("退出登录"));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  driver.advance(1.0);
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  EXPECT_FALSE(defaults.hasKey("KEY_IS_LOGINED"));
  EXPECT_FALSE(defaults.hasKey("KEY_ZUV_TEL"));
  EXPECT_FALSE(defaults.hasKey("KEY_ZUV_NAME"));
  // Logging out ends the session but does not forget who was signed in, so the id and the account
  // stay.
  EXPECT_EQ(defaults.stringForKey("KEY_REMOTEID"), "1001");
  EXPECT_EQ(defaults.stringForKey("account"), "13800000001");
  EXPECT_FALSE(IMServerManager::sharedInstance().isLogined());
  // Exactly one: the cancelled round ended no chat session, and the confirmed one ended it once.
  EXPECT_EQ(IMServerManager::sharedInstance().logoutCount(), 1);
  // The root screen stands where the login screen would be; reaching it shows that the stack was
  // popped to the bottom.
  EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SettingsTest, ClearingTheCacheEmptiesTheCachesFolderOnTheGlobalQueue) {
  signInAs("2");
  const fs::path caches = kit::paths::caches();
  // One file lies two folders deep and one directly in Caches, so emptying must reach into
  // subfolders as well as loose files.
  fs::create_directories(caches / "images" / "deep");
  std::ofstream(caches / "images" / "deep" / "a.jpg") << "x";
  std::ofstream(caches / "b.dat") << "y";
  auto screen = open<SettingViewController>();
  ASSERT_TRUE(driver.tapText("清空缓存"));
  // The order matters: the files go on the global queue, and the tip is then shown on the main
  // thread. Settling first could run the main loop before the tip was handed to it.
  kit::dispatch::waitGlobalIdle();
  driver.settle();
  // The folder itself has to survive; what it holds is removed.
  EXPECT_TRUE(fs::exists(caches));
  EXPECT_TRUE(fs::is_empty(caches));
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{SettingViewController::kClearedText});

  // A screen that left meanwhile shows no tip: not while it is still alive off screen
  // (its view gets none)...
  const auto tipsOn = [](kit::View& view) {
    // Counts the tips directly on one view. A tip that is already hiding does not count, and the
    // text is accepted in either of the two labels.
    std::size_t tips = 0;
    for (const auto& child : view.subviews()) {
      auto hud = std::dynamic_pointer_cast<kit::ProgressHUD>(child);
      const bool tip = hud && !hud->isHiding() &&
                       (hud->labelText() == SettingViewController::kClearedText ||
                        hud->detailsLabelText() == SettingViewController::kClearedText);
      tips += tip ? 1 : 0;
    }
    return tips;
  };
  // Lets the first tip run out, so the zero counts further down speak of the second clearing.
  driver.advance(1.5);
  ASSERT_EQ(tipsOn(*screen->view()), 0u);
  std::ofstream(caches / "c.dat") << "z";
  // Called directly and followed at once by the pop, so the screen has left before the main loop
  // gets to show a tip. The test's own pointer keeps it alive, which is the case being checked.
  screen->clearCache();
  navigation->popViewController(false);
  driver.settle();
  kit::dispatch::waitGlobalIdle();
  driver.settle();
  EXPECT_FALSE(fs::exists(caches / "c.dat"));
  EXPECT_EQ(tipsOn(*screen->view()), 0u);
  // Looks beyond the screen's own view: the tip must not turn up elsewhere in the window either.
  EXPECT_TRUE(driver.hudTexts().empty());
  // ...nor once it is gone, and the folder is emptied all the same.
  std::ofstream(caches / "d.dat") << "w";
  screen->clearCache();
  // A weak pointer watches without owning. The stack let go of the screen at the pop, so the
  // test's pointer is the last one unless the clearing job holds another; the check comes before
  // the queue is waited for, so that such a job could still show up.
  std::weak_ptr<SettingViewController> gone = screen;
  screen.reset();
  EXPECT_TRUE(gone.expired()) << "the job does not keep the screen";
  kit::dispatch::waitGlobalIdle();
  driver.settle();
  EXPECT_FALSE(fs::exists(caches / "d.dat"));
  EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(SettingsTest, TouristsCannotChangeThePassword) {
  signInAs("1");
  // Set on top of a teacher's sign-in, whose list includes the password row. The row therefore
  // stays visible and can be tapped, and the refusal comes from the tap.
  kit::UserDefaults::standard().setBool("KEY_IS_TOURIST", true);
  auto screen = open<SettingViewController>();
  ASSERT_TRUE(driver.tapText("修改密码"));
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{SettingViewController::kTouristText});
}

TEST_F(SettingsTest, FeedbackAndAboutRowsOpenTheirPages) {
  signInAs("1");
  open<SettingViewController>();
  ASSERT_TRUE(driver.tapText("反馈意见"));
  driver.settle();
  EXPECT_NE(std::dynamic_pointer_cast<FeedbackViewController>(navigation->topViewController()), nullptr);
  // An empty page shows the whole allowance, as the counter tells what is left and not what was
  // typed.
  EXPECT_NE(driver.findByText("255字"), nullptr);
  // Back to the settings screen, whose next row could not be tapped from the feedback page.
  navigation->popViewController(false);
  driver.settle();
  ASSERT_TRUE(driver.tapText("关于我们"));
  driver.settle();
  auto about = std::dynamic_pointer_cast<AboutMeViewController>(navigation->topViewController());
  ASSERT_NE(about, nullptr);
  // The line break at the end belongs to the label's text, and the comparison is exact.
  EXPECT_EQ(about->appVersionLabel()->text(), "Pelmora :v1.0\n");
}

// The school sheet nothing shows: its two buttons open the chosen school's detail
// with its type; anything else opens nothing.
TEST_F(SettingsTest, TheSchoolSheetOpensTheSchoolDetailWithItsType) {
  signInAs("1");
  auto screen = open<SettingViewController>();
  // The handler takes the school from this field, so the test fills it by hand and calls the
  // handler directly with a sheet that is never shown.
  screen->m_currentDic = kit::Json{{"schoolId", "88"}, {"schoolName", "示范小学"}};
  kit::ActionSheet sheet("学校");
  for (int button : {0, 1}) {
    screen->clickedButtonAtIndex(sheet, button);
    driver.settle();
    auto detail = std::dynamic_pointer_cast<SchoolDetailViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    // The detail gets the school's fields plus the type: button 0 gives "1", button 1 gives "2".
    EXPECT_EQ(detail->school(),
              (kit::Json{{"schoolId", "88"}, {"schoolName", "示范小学"}, {"type", button == 0 ? "1" : "2"}}));
    navigation->popViewController(false);
    driver.settle();
  }
  // The type is added to a copy, so the screen's own entry does not carry the last choice into the
  // next one.
  EXPECT_FALSE(screen->m_currentDic.contains("type"));
  screen->clickedButtonAtIndex(sheet, 2);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
}

// --- The feedback limit ----------------------------------------------------------------------

class FeedbackLimitTest : public SettingsTest {
 protected:
  void SetUp() override {
    // The window and navigation come from the base fixture and have to exist before the page is
    // opened on them.
    SettingsTest::SetUp();
    signInAs("1");
    page = open<FeedbackViewController>();
  }
  // Measures with the kit's text length, because std::string's size counts UTF-8 bytes and would
  // overstate wide characters.
  std::size_t length() const { return kit::text::length(page->input->text()); }
  std::shared_ptr<FeedbackViewController> page;
};

TEST_F(FeedbackLimitTest, TypingStopsAt255AndDeletingStaysAllowed) {
  // The text is kept as typed: no autocorrection, no spell checking.
  EXPECT_EQ(page->input->traits().autocorrectionType, kit::AutocorrectionType::No);
  EXPECT_EQ(page->input->traits().spellCheckingType, kit::SpellCheckingType::No);
  int typed = 0;
  // True even though the last five of the 260 characters are dropped, so the length has to be
  // checked separately.
  ASSERT_TRUE(driver.typeText(page->input, std::string(260, 'a'), &typed));
  EXPECT_EQ(length(), 255u);
  EXPECT_EQ(page->m_numTipLab->text(), "0字");
  // Deleting at the limit is allowed.
  EXPECT_TRUE(page->input->deleteBackward());
  EXPECT_EQ(length(), 254u);
  // The counter follows deletions too: 255 − 254 = 1.
  EXPECT_EQ(page->m_numTipLab->text(), "1字");
}

TEST_F(FeedbackLimitTest, PastingAndInsertingNearTheLimit) {
  struct Case {
    const char* name;
    std::size_t start;        // length of the text before
    kit::TextRange range;     // where the user typed or pasted
    std::size_t pasted;       // characters of the replacement
    std::size_t expectedLength;
    std::size_t firstInserted;  // where the inserted "b"s must begin
  };
  // The room is 255 less what stays of the old text. Replacing 5 of 253 keeps 248, so 7 of the 20
  // pasted characters go in; inserting 10 at 250 has room for 5. At 255 with nothing selected
  // there is no room, so no "b" appears and the position is npos.
  const std::vector<Case> cases = {
      {"paste 300 into empty", 0, {0, 0}, 300, 255, 0},
      {"type the 255th", 254, {254, 0}, 1, 255, 254},
      {"insert 10 in the middle at 250", 250, {100, 0}, 10, 255, 100},
      {"insert 1 in the middle at 255", 255, {100, 0}, 1, 255, std::string::npos},
      {"replace a selection of 5 at 253", 253, {10, 5}, 20, 255, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever was typed before goes, then the start is typed and the "b"s pasted
    // over the range.
    ASSERT_TRUE(driver.typeText(page->input, ""));
    page->input->replaceText({0, kit::text::length(page->input->text())}, "");
    ASSERT_TRUE(driver.typeText(page->input, std::string(c.start, 'a')));
    ASSERT_EQ(length(), c.start);
    const bool allowed = page->input->replaceText(c.range, std::string(c.pasted, 'b'));
    // False is expected even for the 255th character, which fits and does appear in the text. The
    // return value therefore does not say whether something was inserted; the length and the
    // position of the "b"s do.
    EXPECT_FALSE(allowed);
    EXPECT_EQ(length(), c.expectedLength);
    const std::string text = page->input->text();
    EXPECT_EQ(text.find('b'), c.firstInserted);
    if (c.firstInserted != std::string::npos) {
      // The characters after the insertion are the ones that were there.
      EXPECT_EQ(text.back(), c.range.end() == c.start ? 'b' : 'a');
    }
    // Every case ends at 255 characters, the one without room included, so nothing is left to
    // type.
    EXPECT_EQ(page->m_numTipLab->text(), "0字");
  }
}

TEST_F(FeedbackLimitTest, WideCharactersCountAsThePlatformCountsThem) {
  // An emoji is two UTF-16 units: one that no longer fits whole is left out.
  ASSERT_TRUE(driver.typeText(page->input, std::string(254, 'a')));
  int typed = 0;
  // One unit is free and the emoji needs two, 254 + 2 = 256. Taking half of it would leave a
  // broken surrogate pair, so nothing is typed and the text stays as it was.
  ASSERT_TRUE(driver.typeText(page->input, "😀", &typed));
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(page->input->text(), std::string(254, 'a'));
  // Everything cut: the whole count is back.
  page->input->replaceText({0, 254}, "");
  EXPECT_EQ(page->m_numTipLab->text(), "255字");
  // The refused emoji and the deletion leave nothing behind that counts, so a single paste can
  // fill the full 255 again.
  page->input->replaceText({0, 0}, std::string(300, 'c'));
  EXPECT_EQ(length(), 255u);
  EXPECT_EQ(page->m_numTipLab->text(), "0字");
}

// The keyboard coming up shrinks the box to end 55 above it, the button 20 below the
// box, the counter in the box's last line.
TEST_F(FeedbackLimitTest, TheKeyboardShrinksTheBoxAndLiftsTheButton) {
  // Read before the keyboard comes up, because the box must keep its top edge and give way at the
  // bottom.
  const double top = page->inputBg->frame().y();
  ASSERT_TRUE(driver.tap(page->input));
  driver.settle();
  ASSERT_TRUE(kit::Keyboard::isVisible());
  const kit::Rect screen = kit::Screen::mainBounds();
  const kit::Rect box = page->inputBg->frame();
  EXPECT_DOUBLE_EQ(box.y(), top);
  EXPECT_DOUBLE_EQ(box.height(), (screen.height() - 20) - top - kit::Keyboard::kHeight - 55);
  EXPECT_DOUBLE_EQ(page->input->frame().height(), box.height() - 35);
  // The button is placed in the page's coordinates, from the box's lower edge. The counter's y
  // further down comes from the box's height alone, since it is measured inside the box.
  EXPECT_DOUBLE_EQ(page->submitFeedBackBtn()->frame().y(), box.maxY() + 20);
  EXPECT_DOUBLE_EQ(page->m_numTipLab->frame().x(), screen.width() - 70);
  EXPECT_DOUBLE_EQ(page->m_numTipLab->frame().y(), box.height() - 30);
}

TEST_F(FeedbackLimitTest, EmptyOrSpacesOnlyIsRefusedWithoutSending) {
  // Spaces alone count as no text and meet the same refusal as an empty box.
  for (const std::string text : {"", "   "}) {
    ASSERT_TRUE(driver.typeText(page->input, ""));
    page->input->replaceText({0, kit::text::length(page->input->text())}, "");
    ASSERT_TRUE(driver.typeText(page->input, text));
    ASSERT_TRUE(driver.tap(page->submitFeedBackBtn()));
    EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{FeedbackViewController::kInvalidText});
    // Lets the tip disappear before the next round, which expects exactly one tip on the screen.
    driver.advance(1.5);
  }
}

}  // namespace
}  // namespace hl

namespace hl {
namespace {

TEST(SettingsFamilyTest, OlderRowsAndCellLayouts) {
  SystemsetTableviewCell cell;
  cell.setBackrgoundType(3);
  EXPECT_EQ(cell.backgroundImageView->image()->name(), "button_log_out");
  // Set on the same cell after 3, so the check holds whether 7 leaves the picture alone or chooses
  // the same one again.
  cell.setBackrgoundType(7);
  EXPECT_EQ(cell.backgroundImageView->image()->name(), "button_log_out");

  SystemSettingMainTableview table(kit::Rect(0, 0, 320, 400), kit::TableViewStyle::Plain);
  EXPECT_EQ(table.separatorColor(), kit::Color::clear());

  LoginOutInquiryView inquiry(kit::Rect(0, 0, 200, 100));
  // Asking twice must return the same label, and the single subview in the next check shows that
  // the second call added no other.
  EXPECT_EQ(inquiry.titleLabel(), inquiry.titleLabel());
  EXPECT_EQ(inquiry.subviews().size(), 1u);

  // The older school row: the join switch toggles and tells the delegate.
  struct Delegate : SettingTableViewCellDelegate {
    void onChangeSchoolOpenStatus(bool flag, const std::string& schoolId) override {
      // Joins the flag and the school id into one entry, so the last comparison covers the values
      // and the order of the calls.
      calls.push_back((flag ? "1:" : "0:") + schoolId);
    }
    void onLogout() override { calls.push_back("logout"); }
    std::vector<std::string> calls;
  };
  auto delegate = std::make_shared<Delegate>();
  // This test has no fixture, so it clears the main run loop itself before it builds a window.
  kit::RunLoop::main().reset();
  auto window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  kit::UIDriver driver;
  auto school = std::make_shared<SettingTableViewCell>();
  // The rows lie at 100 to 150 and 200 to 250, apart from each other, so a tap meets the intended
  // one.
  school->setFrame(kit::Rect(0, 100, 320, 50));
  window->addSubview(school);
  school->m_Delegate = delegate;
  // isJoin 1 makes the switch start selected, so the tap turns it off and the delegate hears
  // "0:42".
  school->setCellWithTag(0, true, kit::Json{{"schoolName", "实验小学"}, {"schoolId", "42"}, {"isJoin", 1}});
  EXPECT_EQ(school->m_tipLab->text(), "实验小学");
  std::shared_ptr<kit::Button> join;
  // The switch is looked up among the content view's children by its type; if there were several
  // buttons, the last one would be taken.
  for (const auto& view : school->contentView()->subviews()) {
    if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) join = button;
  }
  ASSERT_NE(join, nullptr);
  EXPECT_TRUE(join->isSelected());
  ASSERT_TRUE(driver.tap(join));
  auto logoutRow = std::make_shared<SettingTableViewCell>();
  logoutRow->setFrame(kit::Rect(0, 200, 320, 50));
  window->addSubview(logoutRow);
  logoutRow->m_Delegate = delegate;
  // Tag 4 makes this the logout row, which needs no school data and gets a null value.
  logoutRow->setCellWithTag(4, false, kit::Json());
  ASSERT_NE(logoutRow->m_logoutBtn, nullptr);
  ASSERT_TRUE(driver.tap(logoutRow->m_logoutBtn));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"0:42", "logout"}));
}

}  // namespace
}  // namespace hl
