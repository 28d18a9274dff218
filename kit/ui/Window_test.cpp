// The window hosting its first responder's input view and accessory bar.
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"

namespace kit {
namespace {

// A control that is no text input but opens a picker, as a date button does.
class PickerOwner : public Control {
 public:
  using Control::Control;
  bool canBecomeFirstResponder() const override { return true; }
  std::shared_ptr<View> inputView() const override { return picker; }
  std::shared_ptr<View> inputAccessoryView() const override { return bar; }

  // Null means no input view; SetUp fills both and ReloadingShowsTheViewsSetWhileFirstResponder
  // clears them again. Assigning them tells the window nothing, so a change made while this is
  // first responder needs reloadInputViews() to show.
  std::shared_ptr<View> picker;
  std::shared_ptr<View> bar;
};

// Puts a picker owner and a button lying under the picker's place into a 320 by 568 window. Each
// button appends its name to taps and each keyboard notification lands in notes, so a test can
// tell which view took a touch and which frames were announced, in order.
class InputViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run loop, application and notification centre are shared by the whole process, so
    // whatever an earlier test left in them has to go before the window is made.
    RunLoop::main().reset();
    Application::shared().reset();
    NotificationCenter::defaultCenter().removeAll();
    window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    for (const auto* name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                             Keyboard::WillHideNotification, Keyboard::DidHideNotification}) {
      // The observer runs long after this loop ends, so it captures its own copy of the name.
      std::string n = name;
      NotificationCenter::defaultCenter().addObserver(this, n, [this, n](const Notification& note) {
        notes.push_back({n, Keyboard::frameBegin(note), Keyboard::frameEnd(note)});
      });
    }
    // Something of the screen under where the picker comes up.
    behind = std::make_shared<Button>(Rect(0, 300, 320, 268));
    // This button spans y 300 to 568, so kDone and kRow both fall on it once the picker and bar
    // are gone.
    behind->addAction(controlEvent::TouchUpInside, [this](Control&) { taps.push_back("behind"); });
    window->addSubview(behind);

    owner = std::make_shared<PickerOwner>(Rect(10, 100, 100, 40));
    // A height of 216 on a 568 point screen puts the picker's top at 568 - 216 = 352.
    owner->picker = std::make_shared<View>(Rect(0, 0, 320, 216));
    owner->picker->setBackgroundColor(Color::whiteColor());
    row = std::make_shared<Button>(Rect(0, 88, 320, 40));
    row->addAction(controlEvent::TouchUpInside, [this](Control&) { taps.push_back("row"); });
    owner->picker->addSubview(row);
    owner->bar = std::make_shared<View>(Rect(0, 0, 320, 44));
    // With the bar's top at 352 - 44 = 308, this button covers x 260 to 320 and y 308 to 352,
    // which makes kDone its centre.
    done = std::make_shared<Button>(Rect(260, 0, 60, 44));
    done->addAction(controlEvent::TouchUpInside, [this](Control&) { taps.push_back("done"); });
    owner->bar->addSubview(done);
    window->addSubview(owner);
  }
  void TearDown() override {
    // The observers hold a bare pointer to this fixture, so they must be removed before it is
    // destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    Application::shared().reset();
  }

  struct Note {
    std::string name;
    Rect begin, end;
  };

  // Where the accessory's done button and the picker's middle row sit on a 568
  // point screen: keys 352…568, the bar 44 points above them.
  static constexpr Point kDone{290, 330};
  // The picker's top, the row's offset inside it, and half the row's height of 40: y 460.
  static constexpr Point kRow{160, 352 + 88 + 20};

  std::shared_ptr<Window> window;
  std::shared_ptr<Button> behind;
  std::shared_ptr<PickerOwner> owner;
  std::shared_ptr<Button> row, done;
  std::vector<Note> notes;
  std::vector<std::string> taps;
};

TEST_F(InputViewTest, InputViewTakesTheKeyboardsPlaceAndTakesTouchesUntilTheResponderResigns) {
  ASSERT_TRUE(owner->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::isVisible());
  EXPECT_EQ(owner->picker->convertRect(owner->picker->bounds(), nullptr), Rect(0, 352, 320, 216));
  EXPECT_EQ(owner->bar->convertRect(owner->bar->bounds(), nullptr), Rect(0, 308, 320, 44));

  EXPECT_TRUE(window->sendTap(kDone));
  EXPECT_TRUE(window->sendTap(kRow));
  // A tap on the picker where it has no row is the picker's, not the screen's below.
  EXPECT_TRUE(window->sendTap({160, 360}));
  // The third tap, at y 360, lies above the row's top at 440 and adds no name; had it fallen
  // through, "behind" would be listed too.
  EXPECT_EQ(taps, (std::vector<std::string>{"done", "row"}));

  ASSERT_TRUE(owner->resignFirstResponder());
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(owner->picker->superview(), nullptr);
  EXPECT_EQ(owner->bar->superview(), nullptr);
  EXPECT_EQ(window->inputViewHost(), nullptr);
  taps.clear();
  window->sendTap(kDone);
  window->sendTap(kRow);
  // The same two points now reach the button underneath, so no hosted view is left over them.
  EXPECT_EQ(taps, (std::vector<std::string>{"behind", "behind"}));
}

TEST_F(InputViewTest, KeyboardNotificationsCoverTheAccessoryBarToo) {
  ASSERT_TRUE(owner->becomeFirstResponder());
  ASSERT_TRUE(owner->resignFirstResponder());
  // The picker's 216 and the bar's 44 make 260, so the top is 568 - 260 = 308. Hidden, the same
  // rectangle starts at the screen's lower edge.
  const Rect shown(0, 308, 320, 260);
  const Rect below(0, 568, 320, 260);
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[0].name, Keyboard::WillShowNotification);
  EXPECT_EQ(notes[1].name, Keyboard::DidShowNotification);
  EXPECT_EQ(notes[1].begin, below);
  EXPECT_EQ(notes[1].end, shown);
  EXPECT_EQ(notes[2].name, Keyboard::WillHideNotification);
  EXPECT_EQ(notes[3].name, Keyboard::DidHideNotification);
  EXPECT_EQ(notes[3].begin, shown);
  EXPECT_EQ(notes[3].end, below);
}

TEST_F(InputViewTest, ViewsAddedWhileThePickerIsUpGoUnderIt) {
  ASSERT_TRUE(owner->becomeFirstResponder());
  // Added last and as large as the window, this would win every touch if plain adding order
  // decided. The second tap, at y 100, is clear of the bar and picker and shows that the cover
  // does take touches elsewhere.
  auto cover = std::make_shared<Button>(window->bounds());
  cover->addAction(controlEvent::TouchUpInside, [this](Control&) { taps.push_back("cover"); });
  window->addSubview(cover);
  window->sendTap(kDone);
  window->sendTap({160, 100});
  EXPECT_EQ(taps, (std::vector<std::string>{"done", "cover"}));
}

TEST_F(InputViewTest, HandingOverToATextFieldSwapsTheInputViewsWithoutHidingTheKeyboard) {
  auto field = std::make_shared<TextField>(Rect(10, 150, 300, 30));
  auto fieldBar = std::make_shared<View>(Rect(0, 0, 320, 30));
  field->setInputAccessoryView(fieldBar);
  window->addSubview(field);
  ASSERT_TRUE(owner->becomeFirstResponder());
  // Drops the notes of the first showing, so that only those of the handover are counted.
  notes.clear();

  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(Keyboard::isVisible());
  EXPECT_EQ(owner->picker->superview(), nullptr);
  EXPECT_EQ(owner->bar->superview(), nullptr);
  // The keys come back in the picker's place, the field's own bar above them.
  EXPECT_EQ(fieldBar->convertRect(fieldBar->bounds(), nullptr), Rect(0, 322, 320, 30));
  // Just the show pair: a hide in between would have added two more.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].name, Keyboard::DidShowNotification);
  EXPECT_EQ(notes[1].begin, Rect(0, 308, 320, 260));
  // The field's bar is 30 high where the owner's was 44: 216 + 30 = 246, and 568 - 246 = 322.
  EXPECT_EQ(notes[1].end, Rect(0, 322, 320, 246));

  // Going back the other way must release the field's bar and host the same picker and bar a
  // second time.
  ASSERT_TRUE(owner->becomeFirstResponder());
  EXPECT_EQ(fieldBar->superview(), nullptr);
  EXPECT_EQ(owner->picker->window(), window);
  EXPECT_TRUE(window->sendTap(kDone));
  EXPECT_EQ(taps, (std::vector<std::string>{"done"}));
}

TEST_F(InputViewTest, ABarHoldingTheResponderStaysWhereItsOwnerPutIt) {
  // A chat bar whose own field is being edited: moving the bar would take the focus.
  auto bar = std::make_shared<View>(Rect(0, 500, 320, 44));
  auto field = std::make_shared<TextField>(Rect(10, 5, 240, 34));
  field->setInputAccessoryView(bar);
  bar->addSubview(field);
  window->addSubview(bar);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(bar->superview(), window);
  EXPECT_EQ(bar->frame(), Rect(0, 500, 320, 44));
  ASSERT_FALSE(notes.empty());
  // The announced frame is that of the keys alone, without the bar's 44 points, since the window
  // does not host this bar.
  EXPECT_EQ(notes.back().end, Keyboard::shownFrame());  // the owner moves the bar itself
  field->setInputAccessoryView(nullptr);                // the bar and its field hold each other
}

TEST_F(InputViewTest, ReloadingShowsTheViewsSetWhileFirstResponder) {
  // Keeps the picker and its row alive while the owner's pointer is null.
  auto picker = owner->picker;
  owner->picker = nullptr;
  owner->bar = nullptr;
  ASSERT_TRUE(owner->becomeFirstResponder());
  // The owner is first responder but is no text input and offers no input view, so nothing comes
  // up.
  EXPECT_FALSE(Keyboard::isVisible());
  EXPECT_EQ(window->inputViewHost(), nullptr);

  owner->picker = picker;
  owner->reloadInputViews();
  EXPECT_TRUE(Keyboard::isVisible());
  // The bar is still null here, yet the row sits at the same point, because the picker's place is
  // measured from the bottom of the screen.
  EXPECT_TRUE(window->sendTap(kRow));
  EXPECT_EQ(taps, (std::vector<std::string>{"row"}));
}

}  // namespace
}  // namespace kit
