// The vote screens through the UI driver: the option editor's checks, rows and
// footer; the parent's choice, submit and thank-you page against the stand-in; the
// voter list; and a vote from the teacher's editor to the parent and back to the
// teacher's voter list.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/Window.h"
#include "messages/NotificationDetailViewController.h"
#include "messages/PHomeworkListViewController.h"
#include "messages/PNotificationDetailViewController.h"
#include "messages/SendNotificationViewController.h"
#include "tests/CommandTableSupport.h"
#include "votes/ParentVoteViewController.h"
#include "votes/VoteDetailViewController.h"
#include "votes/VoteViewController.h"

namespace hl::catalogue_test {
namespace {

constexpr const char* kVotesTeacher = "1001";  // 王老师, class 1
constexpr const char* kVotesParent = "1002";   // 李明家长, child 1 in class 1

class VotesTest : public CommandTableTest {
 protected:
  void SetUp() override {
    CommandTableTest::SetUp();
    kit::Application::shared().reset();
    window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    // A blank screen stays at the bottom of the stack, so a test can tell that a pushed screen was
    // popped by finding this one on top.
    home = std::make_shared<kit::ViewController>();
    navigation = std::make_shared<kit::NavigationController>(home);
    navigation->setNavigationBarHidden(true);
    window->setRootViewController(navigation);
    driver.settle();
  }

  void TearDown() override {
    // The screens leave first, then outstanding requests end and the run loop is drained, and only
    // then do the window and the base fixture go. In another order, work left by this test could
    // run in the next one.
    window->setRootViewController(nullptr);
    navigation.reset();
    platform.clearFaults();
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    kit::UserDefaults::standard().removeObjectForKey("account");
    for (const char* user : {kVotesTeacher, kVotesParent}) {
      // These keys must be spelled as signIn writes them, or a role would stay behind in the
      // shared defaults.
      kit::UserDefaults::standard().removeObjectForKey(std::string("KEY_CURRENT_USER_TYPE_votes-") + user);
    }
    kit::testing::finishRequestsInFlight();
    kit::RunLoop::main().drain();
    kit::Keyboard::reset();
    window.reset();
    CommandTableTest::TearDown();
  }

  // Makes a new session on the server and stores the matching user, child, role and token on the
  // client, as a login would leave them. It may be called again within a test to change user or to
  // replace an expired session.
  void signIn(const std::string& userId) {
    session = platform.store().createSession(userId);
    kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);
    // Each sign-in returns to child 1, which also undoes a different child set by an earlier case.
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", "1");
    kit::UserDefaults::standard().removeObjectForKey("KEY_IS_OUTDEATE_TOKEN");
    // The role the login screen chose, which picks the mailboxes' box: whatever an
    // earlier test of the process left signed in.
    kit::UserDefaults::standard().setString("account", "votes-" + userId);
    // The key is built from the account name stored just above: user 1001 has the account
    // votes-1001, and so the key KEY_CURRENT_USER_TYPE_votes-1001 with the value 1. Any other user
    // gets 2, the parent's role.
    kit::UserDefaults::standard().setString("KEY_CURRENT_USER_TYPE_votes-" + userId,
                                            userId == kVotesTeacher ? "1" : "2");
    LoginReturnInfoDTO login;
    login.userId = userId;
    login.token = session.token;
    // The same user can sign in several times in one test, so the old record goes before the one
    // with the new token is saved.
    sqliteADO::deleteLoginuserreturnInfo(userId);
    ASSERT_TRUE(sqliteADO::saveLoginUserReturnInfo(login));
  }

  // Hands the screen back with its own type, so a test can create, show and keep it in one
  // statement. The push is not animated, so settling is enough before the first tap.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    navigation->pushViewController(screen, false);
    driver.settle();
    return screen;
  }

  // Separates the cases of a loop. Several waits end as soon as some tip is on screen, so a tip
  // left from the case before would end them before the new answer had come.
  void popAll() {
    navigation->popToRootViewController(false);
    driver.settle();
    driver.advance(1.5);  // tips of the last case go
  }

  // The whole text has to match; a tip that merely contains the words does not count.
  bool shows(const std::string& tip) const {
    const auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), tip) != texts.end();
  }

  int spinners() const {
    int count = 0;
    // Each test adds 0 or 1. A waiting view that is already fading out is not counted, so the
    // result can be 0 while one is still on screen.
    for (const auto& hud : driver.findAllOf<kit::ProgressHUD>()) count += hud->isWaitingView() && !hud->isHiding();
    return count;
  }

  // Asks the table for the cell at each call, so after a delete or a scroll it gives the row now
  // at that index. The result is null if the cell is of another class.
  std::shared_ptr<VoteTableViewCell> row(VoteViewController& vote, int index) {
    return std::dynamic_pointer_cast<VoteTableViewCell>(
        vote.voteTableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(index, 0)));
  }

  // Types `text` into option `index` and ends the edit with the return key.
  void typeOption(VoteViewController& vote, int index, const std::string& text) {
    auto cell = row(vote, index);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver.typeText(cell->optionContent(), text));
    // The return key matters: while an edit is open a cover lies over the screen and takes the
    // next tap, so a tap on a button right after typing would only end the edit.
    ASSERT_TRUE(driver.pressReturn(cell->optionContent()));
  }

  // The composer's "投票" on its bar: the vote editor.
  std::shared_ptr<VoteViewController> openVote(const SendNotificationViewController& composer) {
    // In the tool bar the caption is a label beside the button, not the button's own title. The
    // search therefore goes through each item's parts and takes the button of the item whose label
    // has the wanted text.
    std::shared_ptr<kit::Button> button;
    for (const auto& cell : composer.toolBar->subviews()) {
      std::shared_ptr<kit::Button> found;
      bool named = false;
      for (const auto& part : cell->subviews()) {
        if (auto b = std::dynamic_pointer_cast<kit::Button>(part)) found = b;
        if (auto label = std::dynamic_pointer_cast<kit::Label>(part); label && label->text() == "投票") named = true;
      }
      // Decided after all parts have been seen, so it does not matter whether the label or the
      // button comes first.
      if (named) button = found;
    }
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. Callers assert on the returned screen instead.
    EXPECT_TRUE(driver.tap(button));
    driver.advance(1.0);
    // Read after the transition has had time to end. If another screen is on top the cast gives
    // null.
    return std::dynamic_pointer_cast<VoteViewController>(navigation->topViewController());
  }

  // A vote editor pushed on its own, showing `options`.
  std::shared_ptr<VoteViewController> editor(const std::vector<std::string>& options) {
    auto vote = std::make_shared<VoteViewController>();
    // The options are set before the push, so the first layout already shows them.
    vote->setVoteOptionsArr(options);
    return push(vote);
  }

  // The parent's vote page for a notice of `id` with the options A and B.
  std::shared_ptr<ParentVoteViewController> parentVote(const std::string& id) {
    // Builds the page without a notice behind it: the letters, texts and message id that a notice
    // would supply are set by hand, before the push.
    auto vote = std::make_shared<ParentVoteViewController>();
    std::vector<MessageDetailVoteJsonHomeAndSchoolDTO> options(2);
    options[0].voteOption = "A";
    options[0].voteContent = "同意";
    options[1].voteOption = "B";
    options[1].voteContent = "不同意";
    vote->setVoteOptionArr(options);
    vote->setMessageId(id);
    return push(vote);
  }

  std::shared_ptr<kit::Button> optionButton(ParentVoteViewController& vote, int index) {
    auto cell = std::dynamic_pointer_cast<ParentVoteTableViewCell>(
        vote.tableView()->cellForRowAtIndexPath(kit::IndexPath::forRow(index, 0)));
    // Null if the row is missing or is not a vote row.
    return cell ? cell->joinBtn() : nullptr;
  }

  std::shared_ptr<kit::Window> window;
  std::shared_ptr<kit::ViewController> home;
  std::shared_ptr<kit::NavigationController> navigation;
  kit::UIDriver driver;
};

// A delegate that keeps what "完成" handed over.
class VoteDoneRecorder : public VoteViewControllerDelegate {
 public:
  // Keeps copies, because the editor is popped once it has handed its options over. The call count
  // tells a handover of nothing from no handover at all.
  void doneBtnActionVoteViewControllerDelegate(kit::Button&, const kit::Json& options,
                                               const std::vector<std::string>& texts) override {
    records = options;
    initial = texts;
    ++calls;
  }
  kit::Json records;
  std::vector<std::string> initial;
  int calls = 0;
};

// --- The option editor -----------------------------------------------------------------------

TEST_F(VotesTest, TheEditorChecksTheEnteredOptionsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* tip;  // nullptr: handed over and popped
  };
  // The rows are checked from the top and the first bad one chooses the tip: a too-long option
  // before an empty one gives the long tip, and an empty one before a too-long one gives the empty
  // tip. Length is counted in characters, not bytes: nine Chinese characters are 27 bytes in UTF-8
  // and pass, ten do not.
  const Case cases[] = {
      {"spaces only", {"好", "   "}, VoteViewController::kEmptyOptionTip},
      {"spaces around and inside pass", {" 晴 天 ", "雨天"}, nullptr},
      {"nine characters", {"一二三四五六七八九", "好"}, nullptr},
      {"ten characters", {"一二三四五六七八九十", "好"}, VoteViewController::kLongOptionTip},
      {"empty after a too-long option", {"一二三四五六七八九十", ""}, VoteViewController::kLongOptionTip},
      {"only the second of three empty", {"好", "", "十个字十个字十个字十"}, VoteViewController::kEmptyOptionTip},
      {"one option", {"好"}, VoteViewController::kTooFewTip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto recorder = std::make_shared<VoteDoneRecorder>();
    auto vote = editor(c.options);
    vote->delegate = recorder;
    ASSERT_TRUE(driver.tap(vote->doneBtn()));
    if (c.tip) {
      EXPECT_TRUE(shows(c.tip));
      EXPECT_EQ(navigation->topViewController(), vote);
      EXPECT_EQ(recorder->calls, 0);
    } else {
      // Time for the pop to finish before the top screen is read.
      driver.advance(1.0);
      EXPECT_EQ(navigation->topViewController(), home);
      ASSERT_EQ(recorder->calls, 1);
      ASSERT_EQ(recorder->records.size(), c.options.size());
      for (std::size_t i = 0; i < c.options.size(); ++i) {
        EXPECT_EQ(recorder->records[i]["content"], c.options[i]) << "texts travel with their spaces";
        // The letter follows from the position, so index 0 must carry the letter for 0 whatever
        // the text is.
        EXPECT_EQ(recorder->records[i]["id"], VoteViewController::optionLetter(i));
      }
      EXPECT_EQ(recorder->initial, c.options);
    }
    // A refused case leaves its editor on the stack, so it is removed here before the next one is
    // pushed.
    popAll();
  }
}

TEST_F(VotesTest, ATapOnDoneDuringAnEditOnlyEndsTheEdit) {
  auto recorder = std::make_shared<VoteDoneRecorder>();
  // The second option starts empty, so the handover at the end can only succeed if the typed text
  // was kept.
  auto vote = editor({"同意", ""});
  vote->delegate = recorder;
  auto cell = row(*vote, 1);
  ASSERT_TRUE(driver.typeText(cell->optionContent(), "不同意"));
  EXPECT_FALSE(vote->hiddenKeyboardBtn()->isHidden()) << "the cover lies over the screen while typing";
  // The finger lands on the cover, not on "完成".
  EXPECT_FALSE(driver.tap(vote->doneBtn()));
  EXPECT_FALSE(cell->optionContent()->isFirstResponder());
  EXPECT_EQ(recorder->calls, 0) << "the first tap only ended the edit";
  // Ending the edit is what moves the text from the field into the option list.
  EXPECT_EQ(vote->voteOptionsArr(), (std::vector<std::string>{"同意", "不同意"}));
  // The cover is gone now, so the same tap reaches the button.
  ASSERT_TRUE(driver.tap(vote->doneBtn()));
  EXPECT_EQ(recorder->calls, 1);
}

TEST_F(VotesTest, TheOptionListIsGroupedOnWhiteFromSystemSevenAndPlainBefore) {
  // The configuration is shared by the whole process, so the value is kept here and put back at
  // the end.
  const kit::Json keptVersion = kit::Config::shared().value("device.systemVersion");
  struct Case {
    const char* version;
    kit::TableViewStyle style;
  };
  for (const Case& c : {Case{"8.0", kit::TableViewStyle::Grouped}, Case{"6.1", kit::TableViewStyle::Plain}}) {
    SCOPED_TRACE(c.version);
    kit::Config::shared().set("device.systemVersion", c.version);
    // Built after the version is set, because a table's style is chosen when it is created. The
    // screen is not pushed; creating it is enough to read the style.
    auto vote = std::make_shared<VoteViewController>();
    EXPECT_EQ(vote->voteTableView()->style(), c.style);
  }
  // If no version was configured before, 8.0 is written in place of a null.
  kit::Config::shared().set("device.systemVersion", keptVersion.is_null() ? kit::Json("8.0") : keptVersion);
}

TEST_F(VotesTest, RowsAreNumberedJoinedAndRenumberedAfterADelete) {
  auto vote = editor({"甲", "乙", "丙"});
  auto first = row(*vote, 0);
  EXPECT_EQ(first->voteOptionNumberLabel()->text(), "1");
  EXPECT_TRUE(first->lineOne()->isHidden()) << "no line above the first disc";
  EXPECT_FALSE(first->lineTwo()->isHidden());
  EXPECT_TRUE(first->deleteOptionBtn()->isHidden()) << "delete is revealed by a swipe";

  // A left swipe shortens the field and shows delete; a right one hides it again.
  const double full = first->optionContent()->frame().width();
  ASSERT_TRUE(driver.swipe(first->voteOptionNumberImage(), kit::swipe::Left));
  EXPECT_FALSE(first->deleteOptionBtn()->isHidden());
  // The field gives up 40 points for the delete button.
  EXPECT_EQ(first->optionContent()->frame().width(), full - 40);
  ASSERT_TRUE(driver.swipe(first->voteOptionNumberImage(), kit::swipe::Right));
  EXPECT_TRUE(first->deleteOptionBtn()->isHidden());
  EXPECT_EQ(first->optionContent()->frame().width(), full);

  // The swipe to the right has hidden the button again, so it must be revealed once more before it
  // can be tapped.
  ASSERT_TRUE(driver.swipe(first->voteOptionNumberImage(), kit::swipe::Left));
  ASSERT_TRUE(driver.tap(first->deleteOptionBtn()));
  EXPECT_EQ(vote->voteOptionsArr(), (std::vector<std::string>{"乙", "丙"}));
  // The cells are asked for again after the delete, since the rows have moved up by one and the
  // earlier cell no longer stands for row 0.
  EXPECT_EQ(row(*vote, 0)->voteOptionNumberLabel()->text(), "1");
  EXPECT_EQ(row(*vote, 0)->optionContent()->text(), "乙");
  EXPECT_TRUE(row(*vote, 0)->lineOne()->isHidden()) << "the new first row shows the first row's lines";
  EXPECT_EQ(row(*vote, 1)->voteOptionNumberLabel()->text(), "2");

  auto recorder = std::make_shared<VoteDoneRecorder>();
  vote->delegate = recorder;
  ASSERT_TRUE(driver.tap(vote->doneBtn()));
  ASSERT_EQ(recorder->calls, 1);
  // Letters are given out at the handover, from the current order: the option that was second and
  // would have been B is now first and gets A, and the third becomes B. A deleted option leaves no
  // gap.
  EXPECT_EQ(recorder->records, (kit::Json{{{"content", "乙"}, {"id", "A"}}, {{"content", "丙"}, {"id", "B"}}}));
}

// A finger drawn sideways across an option (its field included) reveals and hides
// its delete button; drawn upwards it moves the list and reveals nothing.
TEST_F(VotesTest, AFingerDrawnSidewaysAcrossAnOptionRevealsItsDelete) {
  auto vote = editor({"甲", "乙", "丙"});
  auto second = row(*vote, 1);
  auto field = second->optionContent();
  // Drags are given in window coordinates, so the middle of the field is converted once and serves
  // as the start of every drag below.
  const kit::Point p = field->convertToWindow({field->bounds().midX(), field->bounds().midY()});
  // Draws through four points, so the finger is seen to move and not to jump. For dx = -90 they
  // lie at 0, -30, -60 and -90 from the start.
  auto across = [&](double dx, double dy) {
    return driver.dragAt({p, {p.x + dx / 3, p.y + dy / 3}, {p.x + dx * 2 / 3, p.y + dy * 2 / 3}, {p.x + dx, p.y + dy}});
  };

  // Comes first, while the row is still closed, so a wrongly revealed button would be noticed.
  ASSERT_TRUE(across(0, -60));
  EXPECT_TRUE(second->deleteOptionBtn()->isHidden());
  driver.advance(1.0);  // the list settles back
  // Starts on the text field itself, so the swipe has to be recognised even though the field could
  // take the touch for editing.
  ASSERT_TRUE(across(-90, 0));
  EXPECT_FALSE(second->deleteOptionBtn()->isHidden());
  EXPECT_FALSE(field->isFirstResponder()) << "a swipe is no tap on the field";
  ASSERT_TRUE(across(90, 0));
  EXPECT_TRUE(second->deleteOptionBtn()->isHidden());

  // Opened again, because the drag to the right has just closed it.
  ASSERT_TRUE(across(-90, 0));
  ASSERT_TRUE(driver.tap(second->deleteOptionBtn()));
  EXPECT_EQ(vote->voteOptionsArr(), (std::vector<std::string>{"甲", "丙"}));
}

TEST_F(VotesTest, DeletingEveryRowLeavesTooFewOptions) {
  auto vote = editor({"甲", "乙"});
  for (int i = 0; i < 2; ++i) {
    // Row 0 is fetched anew in each turn: after the first delete the former second row has moved
    // up into its place.
    auto cell = row(*vote, 0);
    ASSERT_TRUE(driver.swipe(cell->voteOptionNumberImage(), kit::swipe::Left));
    ASSERT_TRUE(driver.tap(cell->deleteOptionBtn()));
  }
  EXPECT_TRUE(vote->voteOptionsArr().empty());
  EXPECT_FALSE(vote->addOptionBtn()->isHidden()) << "the add button stays";
  ASSERT_TRUE(driver.tap(vote->doneBtn()));
  // An empty list gets the same tip as a single option, since both are below the minimum.
  EXPECT_TRUE(shows(VoteViewController::kTooFewTip));
  EXPECT_EQ(navigation->topViewController(), vote);
}

TEST_F(VotesTest, TheAddButtonGoesAtNineOptionsAndComesBackAfterADelete) {
  auto vote = editor({""});
  auto& table = *vote->voteTableView();
  EXPECT_EQ(table.numberOfRowsInSection(0), 1) << "one empty row at first";
  // Starts from one row, so i runs from 1 to 8 and eight taps make nine rows. Each tap must land,
  // which also shows that the button is still there at eight options.
  for (int i = 1; i < VoteViewController::kMaxOptions; ++i) ASSERT_TRUE(driver.tap(vote->addOptionBtn())) << i;
  EXPECT_EQ(table.numberOfRowsInSection(0), 9);
  // Below 1 and not exactly 0, so a footer with a tiny height passes as well.
  EXPECT_LT(vote->heightForFooterInSection(table, 0), 1);
  EXPECT_TRUE(vote->addOptionBtn()->isHidden());
  // Checked besides the hidden flag, because what counts for the user is that the button cannot be
  // seen.
  EXPECT_FALSE(vote->addOptionBtn()->isVisibleOnScreen());
  auto ninth = row(*vote, 8);
  ASSERT_TRUE(ninth);
  EXPECT_FALSE(ninth->lineOne()->isHidden());
  EXPECT_TRUE(ninth->lineTwo()->isHidden()) << "no line below the ninth disc";
  EXPECT_EQ(ninth->voteOptionNumberLabel()->text(), "9");

  // The eighth row, a finger drawn sideways across it, then its delete.
  const kit::Rect eighthRect = table.rectForRowAtIndexPath(kit::IndexPath::forRow(7, 0));
  const double shown = table.bounds().height();
  // Scrolls only if the row's lower edge lies below the visible part; a drag needs the row on
  // screen.
  if (eighthRect.maxY() > table.contentOffset().y + shown) {
    // The offset is limited to the furthest the list can scroll. With a content height of 450 and
    // 400 shown, a row starting at 350 gives min(350, 50) = 50, so the list stops at its end and
    // the row is still in view.
    ASSERT_TRUE(driver.scrollTo(vote->voteTableView(), {0, std::min(eighthRect.minY(), table.contentSize().height - shown)}));
  }
  // Taken after the scroll, so that the drag works on the cell now on screen.
  auto eighth = row(*vote, 7);
  ASSERT_TRUE(eighth);
  auto field = eighth->optionContent();
  const kit::Point p = field->convertToWindow({field->bounds().midX(), field->bounds().midY()});
  ASSERT_TRUE(driver.dragAt({p, {p.x - 30, p.y}, {p.x - 60, p.y}, {p.x - 90, p.y}}));
  ASSERT_FALSE(eighth->deleteOptionBtn()->isHidden());
  ASSERT_TRUE(driver.tap(eighth->deleteOptionBtn()));
  driver.settle();
  EXPECT_EQ(table.numberOfRowsInSection(0), 8);
  // With eight rows there is room for one more, so the footer has its full height and the button
  // returns.
  EXPECT_EQ(vote->heightForFooterInSection(table, 0), VoteViewController::kRowHeight);
  EXPECT_FALSE(vote->addOptionBtn()->isHidden());
}

TEST_F(VotesTest, ReopeningFromTheComposerShowsTheLastDoneNotAnEditLeftByBack) {
  signIn(kVotesTeacher);
  auto composer = push(std::make_shared<SendNotificationViewController>());
  auto vote = openVote(*composer);
  ASSERT_TRUE(vote);
  // A composer that has no vote yet opens the editor with one empty option.
  EXPECT_EQ(vote->voteOptionsArr(), std::vector<std::string>{""});
  typeOption(*vote, 0, "晴天");
  ASSERT_TRUE(driver.tap(vote->addOptionBtn()));
  typeOption(*vote, 1, "雨天");
  ASSERT_TRUE(driver.tap(vote->doneBtn()));
  driver.advance(1.0);
  // The composer must be back on top before the editor is opened again from its bar.
  ASSERT_EQ(navigation->topViewController(), composer);

  auto again = openVote(*composer);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->voteOptionsArr(), (std::vector<std::string>{"晴天", "雨天"}));
  // This edit is completed with the return key, so it is in the editor's own list; leaving by the
  // back button must still keep it from the composer.
  typeOption(*again, 1, "多云");
  ASSERT_TRUE(driver.tap(again->backBtn()));
  driver.advance(1.0);
  ASSERT_EQ(navigation->topViewController(), composer);

  auto third = openVote(*composer);
  ASSERT_TRUE(third);
  // The composer hands over what the last completed handover gave it, so the replaced second
  // option is not there.
  EXPECT_EQ(third->voteOptionsArr(), (std::vector<std::string>{"晴天", "雨天"}));
  // The row is checked too, since the list could be right while the cell showed another text.
  EXPECT_EQ(row(*third, 1)->optionContent()->text(), "雨天");
}

// --- The parent's vote -----------------------------------------------------------------------

TEST_F(VotesTest, TheParentChoosesExactlyOneOption) {
  signIn(kVotesParent);
  struct Case {
    const char* name;
    std::vector<int> taps;
    const char* sent;  // nullptr: nothing sent
  };
  // The taps are row indexes, and the last one decides: 0 then 1 sends B. Tapping 1 twice also
  // sends B, so a second tap does not clear the choice.
  const Case cases[] = {
      {"no choice", {}, nullptr},
      {"B after A", {0, 1}, "B"},
      {"a second tap keeps the choice", {1, 1}, "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each case, or a vote from the case before would be found again.
    platform.clearReceived();
    auto vote = parentVote("77");
    for (int index : c.taps) ASSERT_TRUE(driver.tap(optionButton(*vote, index)));
    if (!c.taps.empty()) {
      const int chosen = c.taps.back();
      EXPECT_TRUE(optionButton(*vote, chosen)->isSelected());
      // With exactly two options, 1 - chosen is the other one: 1 gives 0, and 0 gives 1.
      EXPECT_FALSE(optionButton(*vote, 1 - chosen)->isSelected());
    }
    ASSERT_TRUE(driver.tap(vote->submitBrn()));
    if (!c.sent) {
      EXPECT_TRUE(shows(ParentVoteViewController::kChooseTip));
      // Whatever may be under way has to reach the server first; otherwise a vote sent by mistake
      // could arrive after the check and go unseen.
      kit::testing::finishRequestsInFlight();
      for (const auto& r : platform.received()) EXPECT_NE(r.command, "sendVote");
    } else {
      // Waits for both signs of an answer: no waiting view and some text on screen. The absence of
      // a waiting view alone would also be true before the request had started.
      ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return spinners() == 0 && !driver.hudTexts().empty(); }, 10.0));
      bool found = false;
      for (const auto& r : platform.received()) {
        // The log holds other commands as well, so only the votes are compared, and found makes
        // sure that there was one.
        if (r.command != "sendVote") continue;
        found = true;
        EXPECT_EQ(r.field("option"), std::optional<std::string>(c.sent));
        EXPECT_EQ(r.field("id"), std::optional<std::string>("77"));
        EXPECT_EQ(r.field("studentid"), std::optional<std::string>("1"));
      }
      EXPECT_TRUE(found);
    }
    popAll();
  }
}

TEST_F(VotesTest, TheVoteSendsTheMessageIdAndTheChildAsTheyAre) {
  signIn(kVotesParent);
  struct Case {
    const char* name;
    std::string messageId;
    std::string child;
  };
  for (const Case& c : {Case{"a message without id", "", "1"}, Case{"no child chosen", "77", "-100"}}) {
    SCOPED_TRACE(c.name);
    platform.clearReceived();
    // Set after the sign-in, which always stores child 1.
    kit::UserDefaults::standard().setString("KEY_CURRENT_CHILERENID", c.child);
    auto vote = parentVote(c.messageId);
    ASSERT_TRUE(driver.tap(optionButton(*vote, 0)));
    ASSERT_TRUE(driver.tap(vote->submitBrn()));
    // Which tip appears is not checked here; the test is about the request that was sent.
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return spinners() == 0 && !driver.hudTexts().empty(); }, 10.0));
    // Stays empty if no vote arrives, which the assertion below reports. If there were several,
    // the last one is kept.
    std::optional<standin::ReceivedRequest> sent;
    for (const auto& r : platform.received()) {
      if (r.command == "sendVote") sent = r;
    }
    ASSERT_TRUE(sent);
    // For the first case this expects a field that is present and empty. A missing field would be
    // nullopt and would not match.
    EXPECT_EQ(sent->field("id"), std::optional<std::string>(c.messageId));
    EXPECT_EQ(sent->field("studentid"), std::optional<std::string>(c.child));
    popAll();
  }
}

// Refusal, transport failure and expired session: the tip, no spinner left, the
// choice kept and the page usable (its back button pops it).
TEST_F(VotesTest, AFailedVoteEndsItsSpinnerAndKeepsThePageUsable) {
  struct Case {
    const char* name;
    int fault;  // 0 refuse, 1 transport, 2 expired session
    std::string tip;
  };
  for (const Case& c : {Case{"refused", 0, "您已经投过票了"}, Case{"transport failure", 1, "请求失败"},
                        Case{"expired session", 2, "请求失败"}}) {
    SCOPED_TRACE(c.name);
    // Signs in again for each case, because the last one uses up its session.
    signIn(kVotesParent);
    platform.clearFaults();
    auto vote = parentVote("77");
    ASSERT_TRUE(driver.tap(optionButton(*vote, 1)));
    // The tip text is given to the server as the reason for its refusal, so this case also shows
    // that the page displays the server's own words. The other two cases expect a general text.
    if (c.fault == 0) platform.injectFault(standin::Service::Terminal, "sendVote", standin::CommandFault::refuse(1, c.tip));
    if (c.fault == 1) platform.injectFault(standin::Service::Terminal, "sendVote", standin::CommandFault::fail());
    // Expired only after the page is open, so the vote is the first request of this page's submit
    // to meet it.
    if (c.fault == 2) platform.store().expireSession(session.token);
    ASSERT_TRUE(driver.tap(vote->submitBrn()));
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return shows(c.tip); }, 10.0));
    // Leaves the waiting view time to go before it is counted.
    driver.advance(0.6);
    EXPECT_EQ(spinners(), 0);
    // For an expired session the test does not say which screen is on top afterwards; it just lets
    // more time pass before the cleanup.
    if (c.fault == 2) {
      driver.advance(2.0);
    } else {
      EXPECT_EQ(navigation->topViewController(), vote);
      // The chosen letter must still be held, so the parent could submit again without choosing
      // anew.
      EXPECT_EQ(vote->voteOptionStr(), std::optional<std::string>("B"));
      driver.advance(1.0);
      ASSERT_TRUE(driver.tap(vote->backBtn()));
      driver.advance(1.0);
      EXPECT_EQ(navigation->topViewController(), home);
    }
    // Faults are cleared before the remaining requests are finished, so none of those meets a
    // fault meant for the vote.
    platform.clearFaults();
    kit::testing::finishRequestsInFlight();
    popAll();
  }
}

TEST_F(VotesTest, TheThankYouPageLeadsBackOnlyToANoticeDetail) {
  // No notice detail in the stack: neither button does anything.
  auto thanks = push(std::make_shared<ParentVoteResultViewController>());
  EXPECT_EQ(thanks->thanksLabel->text(), "谢谢参与投票");
  // Both taps must land on their buttons; only then does an unchanged top screen show that the
  // buttons found nowhere to go.
  ASSERT_TRUE(driver.tap(thanks->thankBackBtn));
  ASSERT_TRUE(driver.tap(thanks->backBtn()));
  driver.advance(1.0);
  EXPECT_EQ(navigation->topViewController(), thanks);
  popAll();

  // With a notice detail below, each of the two buttons leads back to it.
  signIn(kVotesParent);
  for (bool thankButton : {true, false}) {
    SCOPED_TRACE(thankButton ? "the thank-you button" : "the back button");
    auto notice = std::make_shared<PNotificationDetailViewController>("2");
    auto again = std::make_shared<ParentVoteResultViewController>();
    // Sets the whole stack at once, so the notice lies directly below the thank-you page without a
    // vote having been cast.
    navigation->setViewControllers({home, notice, again}, false);
    driver.settle();
    ASSERT_EQ(navigation->topViewController(), again);
    ASSERT_TRUE(driver.tap(thankButton ? again->thankBackBtn : again->backBtn()));
    driver.advance(1.0);
    EXPECT_EQ(navigation->topViewController(), notice);
    // Ended before the stack is emptied, so that its answer does not arrive during the next round.
    kit::testing::finishRequestsInFlight();  // the notice's own load
    popAll();
  }
}

// --- The voter lists -------------------------------------------------------------------------

TEST_F(VotesTest, TheVoterListShowsOneRowPerVoterUnderTheOption) {
  MessageDetailVoteJsonHomeAndSchoolDTO option;
  option.voteContent = "晴天";
  option.userList.resize(2);
  option.userList[0].userName = "李明家长";
  option.userList[0].picture = "";
  option.userList[1].userName = "孙家长";
  // An address with nothing expected to answer it; the test looks only at the first row's picture.
  option.userList[1].picture = "http://127.0.0.1:1/head.png";
  auto voters = std::make_shared<VoteDetailViewController>();
  voters->setMessageDetailVoteJsonHomeAndSchoolDto(option);
  // The two setters serve different parts: the option gives the text under the title, and this
  // list gives the rows.
  voters->setVoteForAgree(option.userList);
  push(voters);
  EXPECT_EQ(voters->titleLabel()->text(), "投票详情");
  EXPECT_EQ(voters->titleLittle->text(), "晴天");
  auto& table = *voters->voteDetailTableView;
  ASSERT_EQ(table.numberOfRowsInSection(0), 2);
  auto first = std::dynamic_pointer_cast<VoteDetailTableViewCell>(table.cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->userName()->text(), "李明家长");
  // An empty picture field must not turn into an address to load, yet the view still has an image
  // to show.
  EXPECT_EQ(first->userImg()->imageURL(), "") << "no address: the default picture";
  EXPECT_TRUE(first->userImg()->image());

  // An option nobody chose, and a page given no voters: no rows.
  for (bool setVoters : {true, false}) {
    auto empty = std::make_shared<VoteDetailViewController>();
    MessageDetailVoteJsonHomeAndSchoolDTO none;
    none.voteContent = "雨天";
    empty->setMessageDetailVoteJsonHomeAndSchoolDto(none);
    // The first round passes an empty list and the second passes nothing; both must end with no
    // rows.
    if (setVoters) empty->setVoteForAgree({});
    push(empty);
    EXPECT_EQ(empty->voteDetailTableView->numberOfRowsInSection(0), 0);
  }

  // The sample page against: five rows of its own, "不同意" under the title.
  auto against = push(std::make_shared<VoteForDisagreeViewController>());
  EXPECT_EQ(against->titleLittle->text(), "不同意");
  EXPECT_EQ(against->voteDetailTableView->numberOfRowsInSection(0), VoteForDisagreeViewController::kSampleRows);
}

// --- End to end --------------------------------------------------------------------------------

TEST_F(VotesTest, ATeachersVoteIsAnsweredByTheParentAndShowsInTheVoterList) {
  // 王老师 writes the options in the composer's editor and sends the notice.
  signIn(kVotesTeacher);
  // Pushed after the sign-in, so the composer finds the teacher's data when it loads.
  auto composer = push(std::make_shared<SendNotificationViewController>());
  auto vote = openVote(*composer);
  ASSERT_TRUE(vote);
  // Contains spaces and starts with a letter that is also used to mark options; the parent's page
  // is checked later for the same text unchanged.
  typeOption(*vote, 0, "A 选项 一");
  ASSERT_TRUE(driver.tap(vote->addOptionBtn()));
  typeOption(*vote, 1, "晴天");
  ASSERT_TRUE(driver.tap(vote->addOptionBtn()));
  typeOption(*vote, 2, "雨天");
  ASSERT_TRUE(driver.tap(vote->doneBtn()));
  driver.advance(1.0);
  ASSERT_EQ(navigation->topViewController(), composer);
  // To 王老师's class, through the composer's own send button and its confirmation.
  const std::string text = "周五春游，请投票 " + std::to_string(std::time(nullptr));
  // Recipient and text are set directly and not through their screens. The text ends with the
  // current time in seconds, so that this notice can be told from others in the mailbox.
  composer->classRoomIdsStr = "1";
  composer->recipientPerson = "一年级一班";
  composer->homeworkContentStr = text;
  // Emptied just before sending, so the count below covers this one send.
  platform.clearReceived();
  ASSERT_TRUE(driver.tap(composer->toolBar->sendButton()));
  ASSERT_TRUE(driver.tapAlertButton("确认"));
  ASSERT_TRUE(driver.runUntil([&] { return shows(HomeworkViewController::kSentTip); }, 20.0));
  std::size_t sends = 0;
  for (const auto& r : platform.received()) {
    if (r.command != "sendMessage") continue;
    ++sends;
    // The server must have received the same vote text that the composer holds. A request without
    // the field reads as empty and does not match.
    EXPECT_EQ(r.field("voteJson").value_or(""), composer->voteJsonStr);
  }
  EXPECT_EQ(sends, 1u);
  popAll();

  // 李明家长 finds it in the notice mailbox and opens it from its row.
  signIn(kVotesParent);
  auto mailbox = push(std::make_shared<PNotificationListViewController>("2,10"));
  int at = -1;
  // The mailbox fills when its answer arrives, so the list is searched again at each check until
  // the notice with this text is in it.
  ASSERT_TRUE(driver.waitFor([&] {
    for (std::size_t i = 0; i < mailbox->homeworkListArr.size(); ++i) {
      if (mailbox->homeworkListArr[i].messageContent == text) at = static_cast<int>(i);
    }
    return at >= 0;
  }));
  // The notice's own id, used again below for the second vote and for opening the teacher's
  // detail.
  const std::string id = mailbox->homeworkListArr[static_cast<std::size_t>(at)].dataMarkId.value_or("");
  ASSERT_FALSE(id.empty());
  driver.advance(1.5);  // the list's waiting view is gone
  ASSERT_TRUE(driver.tapRow(mailbox->tableView(), kit::IndexPath::forRow(at, 0)));
  driver.advance(1.0);
  auto notice = std::dynamic_pointer_cast<PNotificationDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(notice);
  // The page loads its details after it is shown, so whether the vote is open can be asked only
  // once they are there.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return notice->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  ASSERT_TRUE(notice->voteIsOpen());
  ASSERT_TRUE(driver.tap(notice->joinVoteView()->joinVoteBtn()));
  driver.advance(1.0);
  auto parentPage = std::dynamic_pointer_cast<ParentVoteViewController>(navigation->topViewController());
  ASSERT_TRUE(parentPage);
  ASSERT_EQ(parentPage->voteOptionArr().size(), 3u);
  EXPECT_EQ(parentPage->voteOptionArr()[0].voteContent, "A 选项 一") << "the option keeps its spaces";
  // Index 1 is the second option the teacher entered, the one whose voters are looked up at the
  // end.
  ASSERT_TRUE(driver.tap(optionButton(*parentPage, 1)));
  ASSERT_TRUE(driver.tap(parentPage->submitBrn()));
  // The thank-you page appears once the server has taken the vote. The time after it lets the
  // transition end before its button is tapped.
  ASSERT_TRUE(kit::RunLoop::main().runUntil(
      [&] { return std::dynamic_pointer_cast<ParentVoteResultViewController>(navigation->topViewController()) != nullptr; },
      10.0));
  driver.advance(1.0);
  auto thanks = std::dynamic_pointer_cast<ParentVoteResultViewController>(navigation->topViewController());
  ASSERT_TRUE(thanks);
  ASSERT_TRUE(driver.tap(thanks->thankBackBtn));
  driver.advance(1.0);
  // The return goes past the vote page as well, not just one step back, so the parent does not
  // land on a form already sent.
  EXPECT_EQ(navigation->topViewController(), notice) << "back on the notice";
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !notice->voteIsOpen(); }, 10.0)) << "the vote bar goes";

  // A second vote is refused by the server.
  Calls again;
  // Sent through the request manager, since the notice no longer offers the vote. It names another
  // option, to show that a changed choice is refused too.
  HttpConnctionManager::sharedInstance().sendVote(id, "C", "1", again.success(), again.failure());
  ASSERT_TRUE(wait(again));
  // A missing ret reads as 0 and would fail here, so the answer has to carry an explicit error
  // value.
  EXPECT_NE(again.answer.value("ret", 0), 0);
  popAll();

  // 王老师's voter list for "晴天" shows 李明家长.
  signIn(kVotesTeacher);
  auto detail = std::make_shared<NotificationDetailViewController>();
  // The id is set before the push, so the page knows which notice to load when it appears.
  detail->setDataMarkId(id);
  push(detail);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return detail->messageDetailHomeAndSchoolDto() != nullptr; }, 10.0));
  // A reference into the page's own data, usable as long as detail lives and keeps this answer.
  const auto& options = detail->messageDetailHomeAndSchoolDto()->voteJson;
  // The option is found by its text, so the test does not depend on the order in which the server
  // returns them.
  int sunny = -1;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].voteContent == "晴天") sunny = static_cast<int>(i);
  }
  ASSERT_GE(sunny, 0);
  int voteSection = -1;
  // The vote rows are found by the kind of their section, not by a fixed number, so the test does
  // not rely on which sections come before them.
  for (int section = 0; section < detail->tableView()->numberOfSections(); ++section) {
    if (detail->sectionKind(section) == TeacherMessageDetailViewController::Section::Vote) voteSection = section;
  }
  ASSERT_GE(voteSection, 0);
  driver.advance(1.5);  // the detail's waiting view is gone
  // Within the vote section the row index equals the option's index in voteJson.
  ASSERT_TRUE(driver.tapRow(detail->tableView(), kit::IndexPath::forRow(sunny, voteSection)));
  driver.advance(1.0);
  auto voters = std::dynamic_pointer_cast<VoteDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(voters);
  EXPECT_EQ(voters->titleLittle->text(), "晴天");
  // Exactly one voter: the vote counted once, and the refused second one did not move it to the
  // other option.
  ASSERT_EQ(voters->voteDetailTableView->numberOfRowsInSection(0), 1);
  auto cell = std::dynamic_pointer_cast<VoteDetailTableViewCell>(
      voters->voteDetailTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->userName()->text(), "李明家长");
}

}  // namespace
}  // namespace hl::catalogue_test
