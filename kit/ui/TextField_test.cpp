/*
 * Checks focus, keyboard notifications and editing on two text fields and one text view, in a
 * window built anew for each test. Both recorders and the keyboard observer write into the
 * fixture's log, so a test can compare the order of events across them. Tests clear the log when
 * only the later steps matter. The recorders' flags refuse the start or the end of editing.
 */
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit {
namespace {

using Log = std::vector<std::string>;

// Logs delegate calls and keyboard notifications into one sequence.
class Recorder : public TextFieldDelegate {
 public:
  explicit Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    m_log.push_back(m_name + ".shouldBegin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField&) override { m_log.push_back(m_name + ".didBegin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    m_log.push_back(m_name + ".shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { m_log.push_back(m_name + ".didEnd"); }
  // At most 11 characters, digits only (a phone number field).
  bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override {
    // An empty replacement passes this loop, so deletions are allowed.
    for (char c : replacement)
      if (c < '0' || c > '9') return false;
    // The length after the change: 11 digits plus one typed gives 12 and is refused. size() counts
    // bytes and range.length UTF-16 units, which agree for digits.
    return field.text().size() - range.length + replacement.size() <= 11;
  }
  bool textFieldShouldReturn(TextField& field) override {
    m_log.push_back(m_name + ".return");
    // Resigns from inside the callback, so pressReturn goes on with a field that has already lost
    // focus.
    field.resignFirstResponder();
    return true;
  }
  bool allowBegin = true;
  bool allowEnd = true;

 private:
  std::string m_name;
  Log& m_log;
};

class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These objects are shared by the whole process; clearing them first keeps one test's state
    // out of the next.
    RunLoop::main().reset();
    Application::shared().reset();
    NotificationCenter::defaultCenter().removeAll();
    window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    for (const auto* name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                             Keyboard::WillHideNotification, Keyboard::DidHideNotification}) {
      std::string n = name;
      // Registered under the fixture's address, so the single removeObserver(this) in TearDown
      // drops all four before the captured pointer goes stale.
      NotificationCenter::defaultCenter().addObserver(this, n, [this, n](const Notification& note) {
        log.push_back(n);
        frames.push_back(Keyboard::frameEnd(note));
      });
    }
    a = std::make_shared<TextField>(Rect(10, 100, 300, 30));
    b = std::make_shared<TextField>(Rect(10, 140, 300, 30));
    // The fields hold their delegates weakly; these members keep the recorders alive.
    ra = std::make_shared<Recorder>("A", log);
    rb = std::make_shared<Recorder>("B", log);
    a->setDelegate(ra);
    b->setDelegate(rb);
    window->addSubview(a);
    window->addSubview(b);
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    Application::shared().reset();
  }

  std::shared_ptr<Window> window;
  std::shared_ptr<TextField> a, b;
  std::shared_ptr<Recorder> ra, rb;
  Log log;
  std::vector<Rect> frames;
  UIDriver driver;
};

TEST_F(TextFieldTest, FocusBringsTheKeyboardAndResigningTakesItAway) {
  EXPECT_TRUE(driver.tap(a));
  EXPECT_TRUE(a->isFirstResponder());
  EXPECT_TRUE(a->isEditing());
  EXPECT_EQ(log, (Log{"A.shouldBegin", "A.didBegin", Keyboard::WillShowNotification, Keyboard::DidShowNotification}));
  // The keyboard takes the bottom 216 points of the 568 high window, so its top is at 352.
  EXPECT_EQ(frames.front(), Rect(0, 568 - 216, 320, 216));
  EXPECT_TRUE(Keyboard::isVisible());

  log.clear();
  EXPECT_TRUE(a->resignFirstResponder());
  EXPECT_EQ(log, (Log{"A.shouldEnd", "A.didEnd", Keyboard::WillHideNotification, Keyboard::DidHideNotification}));
  EXPECT_FALSE(Keyboard::isVisible());
}

TEST_F(TextFieldTest, MovingFocusBetweenFieldsKeepsTheKeyboardUp) {
  a->becomeFirstResponder();
  log.clear();
  EXPECT_TRUE(b->becomeFirstResponder());
  // B is asked before A has to give way, and A ends before B begins. No hide notification appears,
  // because A sees the window handing the focus over; the show pair is posted again for B.
  EXPECT_EQ(log, (Log{"B.shouldBegin", "A.shouldEnd", "A.didEnd", "B.didBegin", Keyboard::WillShowNotification,
                      Keyboard::DidShowNotification}));
  EXPECT_FALSE(a->isFirstResponder());
}

TEST_F(TextFieldTest, DelegateCanRefuseFocusAndItsLoss) {
  ra->allowBegin = false;
  EXPECT_FALSE(a->becomeFirstResponder());
  EXPECT_EQ(log, (Log{"A.shouldBegin"}));
  ra->allowBegin = true;
  a->becomeFirstResponder();
  ra->allowEnd = false;
  // B's own delegate agrees, but A's refusal makes B's takeFocus fail.
  EXPECT_FALSE(b->becomeFirstResponder());
  EXPECT_TRUE(a->isFirstResponder());
  // Leaving the window takes the focus whatever the delegate says.
  a->removeFromSuperview();
  EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(TextFieldTest, TypingGoesThroughShouldChange) {
  int typed = 0;
  int changes = 0;
  a->addAction(controlEvent::EditingChanged, [&](Control&) { ++changes; });
  // Of the 14 characters the "a" is refused, the next digits fill the field to 11, and the last
  // two 9s would exceed the limit. Only accepted characters count as typed or send EditingChanged.
  EXPECT_TRUE(driver.typeText(a, "138a0013800099", &typed));
  EXPECT_EQ(a->text(), "13800138000");
  EXPECT_EQ(typed, 11);
  EXPECT_EQ(changes, 11);
  EXPECT_TRUE(driver.deleteBackward(a, 2));
  EXPECT_EQ(a->text(), "138001380");
  a->setText("anything");  // code is not asked
  EXPECT_EQ(a->text(), "anything");
}

TEST_F(TextFieldTest, ReturnKeyAsksTheDelegate) {
  a->becomeFirstResponder();
  log.clear();
  EXPECT_TRUE(driver.pressReturn(a));
  EXPECT_EQ(log.front(), "A.return");
  EXPECT_FALSE(a->isFirstResponder());
}

TEST_F(TextFieldTest, HiddenOrDisabledFieldsTakeNoFocus) {
  // Hidden and windowless fields fail the on-screen check, the disabled one
  // canBecomeFirstResponder; both come before the delegate is asked.
  b->setHidden(true);
  EXPECT_FALSE(b->becomeFirstResponder());
  b->setHidden(false);
  b->setEnabled(false);
  EXPECT_FALSE(driver.typeText(b, "1"));
  auto outside = std::make_shared<TextField>();
  EXPECT_FALSE(outside->becomeFirstResponder());
}

TEST_F(TextFieldTest, SecureFieldShowsBulletsAndPlaceholderWhenEmpty) {
  a->setPlaceholder("请输入密码");
  EXPECT_EQ(a->displayedTexts(), (std::vector<std::string>{"请输入密码"}));
  a->setSecureTextEntry(true);
  a->setText("1234");
  EXPECT_EQ(a->displayedTexts(), (std::vector<std::string>{"\u2022\u2022\u2022\u2022"}));
}

TEST_F(TextFieldTest, TextViewEditsThroughItsDelegateInUtf16Ranges) {
  // Sets no limit despite its name: it records each range and agrees.
  struct Limit : TextViewDelegate {
    std::vector<TextRange> ranges;
    bool shouldChangeTextInRange(TextView&, TextRange range, const std::string&) override {
      ranges.push_back(range);
      return true;
    }
  };
  auto view = std::make_shared<TextView>(Rect(0, 200, 320, 100));
  auto limit = std::make_shared<Limit>();
  view->setDelegate(limit);
  window->addSubview(view);
  EXPECT_TRUE(driver.typeText(view, "中😀a"));
  EXPECT_EQ(view->text(), "中😀a");
  // Stops the test here if a call is missing, since the next check reads index 2.
  ASSERT_EQ(limit->ranges.size(), 3u);
  EXPECT_EQ(limit->ranges[2].location, 3u);  // the emoji counts two units
  // The first call removes "a", the second both units of the emoji; half a pair left behind would
  // break the next check.
  EXPECT_TRUE(view->deleteBackward());
  EXPECT_TRUE(view->deleteBackward());
  EXPECT_EQ(view->text(), "中");
  // This delegate doesn't log, so the last entry comes from the keyboard: it came up and hasn't
  // been hidden since.
  EXPECT_EQ(log.back(), Keyboard::DidShowNotification);
}

}  // namespace
}  // namespace kit
