// The edit menu, the general pasteboard and the search bar: the menu shows only the
// items its responder allows, and only for a responder that can become first
// responder in a window; an item's tap hides the menu and sends the action once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/SearchBar.h"

namespace kit {
namespace {

struct EditMenuResponderStub : EditMenuResponder {
  bool canBecome = true;
  std::vector<std::string> allowed;
  std::vector<std::string> performed;
  bool canBecomeFirstResponder() const override { return canBecome; }
  bool canPerformAction(const std::string& action) const override {
    for (const auto& a : allowed) {
      if (a == action) return true;
    }
    return false;
  }
  void performMenuAction(const std::string& action) override { performed.push_back(action); }
  void editMenuDidHide() override { ++hidden; }
  int hidden = 0;
};

class EditMenuTest : public KeyWindowTest {
 protected:
  void SetUp() override {
    KeyWindowTest::SetUp();
    target = std::make_shared<View>(Rect(20, 200, 280, 100));
    window->addSubview(target);
    menu.setMenuItems({{"复制", "copy:"}, {"粘贴", "paste:"}});
    menu.setTargetRect(Rect(50, 40, 0, 0), target);
  }
  void TearDown() override {
    menu.hideMenu(false);
    KeyWindowTest::TearDown();
  }

  std::shared_ptr<Button> item(const std::string& title) {
    if (!menu.menuView()) return nullptr;
    for (const auto& v : menu.menuView()->subviews()) {
      auto b = std::dynamic_pointer_cast<Button>(v);
      if (b && b->title() == title) return b;
    }
    return nullptr;
  }

  MenuController& menu = MenuController::sharedMenuController();
  std::shared_ptr<View> target;
  std::shared_ptr<EditMenuResponderStub> responder = std::make_shared<EditMenuResponderStub>();
};

TEST_F(EditMenuTest, ShowsOnlyAllowedItemsForAResponderThatCanBecomeFirstResponder) {
  struct Case {
    bool canBecome;
    std::vector<std::string> allowed;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {true, {"copy:"}, {"复制"}},
      {true, {"copy:", "paste:"}, {"复制", "粘贴"}},
      {true, {}, {}},
      {false, {"copy:"}, {}},
  };
  for (const Case& c : cases) {
    responder->canBecome = c.canBecome;
    responder->allowed = c.allowed;
    EXPECT_EQ(menu.showMenu(responder, true), !c.shown.empty());
    EXPECT_EQ(menu.isMenuVisible(), !c.shown.empty());
    EXPECT_EQ(menu.visibleTitles(), c.shown);
    menu.hideMenu(false);
  }
  // A target outside any window shows nothing.
  responder->canBecome = true;
  responder->allowed = {"copy:"};
  menu.setTargetRect(Rect(), std::make_shared<View>());
  EXPECT_FALSE(menu.showMenu(responder, true));
}

TEST_F(EditMenuTest, AnItemTapHidesTheMenuAndSendsItsActionOnce) {
  responder->allowed = {"copy:"};
  ASSERT_TRUE(menu.showMenu(responder, true));
  auto strip = menu.menuView();
  EXPECT_EQ(strip->superview().get(), window.get());
  // Above the touch point, inside the window.
  EXPECT_LE(strip->frame().maxY(), 240);
  EXPECT_GE(strip->frame().x(), 0);
  auto copy = item("复制");
  ASSERT_TRUE(copy);
  const Point centre = copy->convertToWindow(Point{copy->bounds().width() / 2, copy->bounds().height() / 2});
  ASSERT_TRUE(window->sendTap(centre));
  EXPECT_EQ(responder->performed, std::vector<std::string>{"copy:"});
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(strip->superview(), nullptr);
}

// The menu goes by a touch beside it (which still reaches what lies there) and by
// the next menu; each time its responder hears of it once.
TEST_F(EditMenuTest, ATouchElsewhereOrTheNextMenuHidesItAndTellsItsResponder) {
  int taps = 0;
  auto beside = std::make_shared<Button>(Rect(20, 400, 100, 40));
  beside->addAction(controlEvent::TouchUpInside, [&](Control&) { ++taps; });
  window->addSubview(beside);
  responder->allowed = {"copy:"};

  ASSERT_TRUE(menu.showMenu(responder, true));
  ASSERT_TRUE(window->sendTap(Point{70, 420}));
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_EQ(responder->hidden, 1);
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(responder->performed.empty());

  // A touch on the strip itself keeps it until the item acts.
  ASSERT_TRUE(menu.showMenu(responder, true));
  auto copy = item("复制");
  ASSERT_TRUE(copy);
  ASSERT_TRUE(window->sendTap(copy->convertToWindow(Point{copy->bounds().width() / 2, 2})));
  EXPECT_EQ(responder->performed, std::vector<std::string>{"copy:"});
  EXPECT_EQ(responder->hidden, 2);

  // Another responder's menu takes the place of the first.
  auto other = std::make_shared<EditMenuResponderStub>();
  other->allowed = {"paste:"};
  ASSERT_TRUE(menu.showMenu(responder, true));
  ASSERT_TRUE(menu.showMenu(other, true));
  EXPECT_EQ(responder->hidden, 3);
  EXPECT_EQ(other->hidden, 0);
  EXPECT_EQ(menu.visibleTitles(), std::vector<std::string>{"粘贴"});
  menu.hideMenu(false);
  EXPECT_EQ(other->hidden, 1);
  menu.hideMenu(false);  // nothing shows: nobody is told again
  EXPECT_EQ(other->hidden, 1);
}

TEST(PasteboardTest, KeepsTextInProcessOrInTheStoreGiven) {
  Pasteboard& board = Pasteboard::generalPasteboard();
  board.setString("第一");
  EXPECT_EQ(board.string(), "第一");

  std::optional<std::string> desktop;
  board.setStore({[&] { return desktop; }, [&](const std::string& text) { desktop = text; }});
  EXPECT_EQ(board.string(), std::nullopt);
  board.setString("第二");
  EXPECT_EQ(desktop, "第二");
  EXPECT_EQ(board.string(), "第二");

  board.setStore({});
  EXPECT_EQ(board.string(), "第一");
}

struct SearchBarDelegateStub : SearchBarDelegate {
  std::vector<std::string> searches;
  void searchBarSearchButtonClicked(SearchBar& bar) override { searches.push_back(bar.text()); }
};

class SearchBarTest : public KeyWindowTest {};

TEST_F(SearchBarTest, TheReturnKeyIsTheSearchButton) {
  auto bar = std::make_shared<SearchBar>(Rect(0, 0, 320, 44));
  window->addSubview(bar);
  auto stub = std::make_shared<SearchBarDelegateStub>();
  bar->setDelegate(stub);
  bar->setPlaceholder("搜索");
  bar->setReturnKeyType(ReturnKeyType::Search);
  EXPECT_EQ(bar->searchField()->placeholder(), "搜索");
  EXPECT_EQ(bar->searchField()->returnKeyType(), ReturnKeyType::Search);
  ASSERT_TRUE(bar->becomeFirstResponder());
  ASSERT_TRUE(bar->searchField()->insertText("晨读"));
  ASSERT_TRUE(bar->searchField()->pressReturn());
  EXPECT_EQ(stub->searches, std::vector<std::string>{"晨读"});
  EXPECT_TRUE(bar->resignFirstResponder());
  EXPECT_FALSE(bar->searchField()->isFirstResponder());

  // The field kept after the bar has gone calls back no more.
  auto field = bar->searchField();
  window->addSubview(field);
  std::weak_ptr<SearchBar> gone = bar;
  bar->removeFromSuperview();
  bar.reset();
  ASSERT_TRUE(gone.expired());
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("x");
  field->pressReturn();
  EXPECT_EQ(stub->searches.size(), 1u);
}

// A delegate that takes the cancel button itself, as the mailboxes do.
class SearchBarCancelTaker : public SearchBarDelegate {
 public:
  void searchBarCancelButtonClicked(SearchBar& bar) override {
    (void)bar;
    ++cancels;
  }
  int cancels = 0;
};

// A delegate that leaves the cancel button to the bar.
class SearchBarCancelLeaver : public SearchBarDelegate {};


TEST_F(SearchBarTest, TheCancelButtonStandsBesideTheFieldOnlyWhenShown) {
  UIDriver driver;
  auto bar = std::make_shared<SearchBar>(Rect(0, 64, 320, 44));
  window->addSubview(bar);
  driver.settle();
  EXPECT_FALSE(driver.findByText(SearchBar::kCancelTitle));
  EXPECT_EQ(bar->searchField()->frame().maxX(), 312);

  bar->setShowsCancelButton(true);
  driver.settle();
  auto cancel = bar->cancelButton();
  ASSERT_TRUE(cancel);
  auto shown = driver.findByText(SearchBar::kCancelTitle);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown == cancel || shown->isDescendantOf(cancel.get()));
  // The field gives the button its room; both stay inside the bar.
  EXPECT_LE(bar->searchField()->frame().maxX(), cancel->frame().minX());
  EXPECT_LE(cancel->frame().maxX(), 320);

  bar->setShowsCancelButton(false);
  driver.settle();
  EXPECT_FALSE(driver.findByText(SearchBar::kCancelTitle));
  EXPECT_EQ(bar->searchField()->frame().maxX(), 312);
}

// "取消" clears the words and ends editing unless the delegate takes it, in which case
// the delegate alone decides.
TEST_F(SearchBarTest, CancelClearsAndEndsEditingUnlessTheDelegateTakesIt) {
  UIDriver driver;
  struct Case {
    const char* name;
    std::shared_ptr<SearchBarDelegate> delegate;
    bool barAnswers;
  };
  auto taker = std::make_shared<SearchBarCancelTaker>();
  const Case cases[] = {{"no delegate", nullptr, true},
                        {"a delegate that leaves it", std::make_shared<SearchBarCancelLeaver>(), true},
                        {"a delegate that takes it", taker, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = std::make_shared<SearchBar>(Rect(0, 64, 320, 44));
    bar->setShowsCancelButton(true);
    bar->setDelegate(c.delegate);
    window->addSubview(bar);
    driver.settle();
    ASSERT_TRUE(driver.typeText(bar->searchField(), "abc"));
    ASSERT_TRUE(Keyboard::isVisible());
    ASSERT_TRUE(driver.tap(bar->cancelButton()));
    driver.settle();
    EXPECT_EQ(bar->text(), c.barAnswers ? "" : "abc");
    EXPECT_EQ(Keyboard::isVisible(), !c.barAnswers);
    EXPECT_EQ(window->firstResponder() == bar->searchField(), !c.barAnswers);
    bar->resignFirstResponder();
    bar->removeFromSuperview();
  }
  EXPECT_EQ(taker->cancels, 1);
  Keyboard::reset();
}

}  // namespace
}  // namespace kit
